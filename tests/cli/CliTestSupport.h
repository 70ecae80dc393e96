#pragma once

// The built orbitest-cli run on real temporary trees: a fixture with a disc and a reference
// folder, mapped to drive letters with --map, and a config folder of the test's own.

#include "support/ChildProcess.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orbitest::test {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

struct CliRun {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Where the program's standard output goes when it cannot be written.
enum class Output { FullDevice, Closed, ClosedPipe };

// The disc (disc/) and reference (reference/) trees in a temporary folder, and a config folder
// of the test's own, so that no drives file or settings of the user take part.
class CliTest : public ::testing::Test {
protected:
    CliTest() { m_tree.dir("disc").dir("reference"); }

    // A file at path, below the test's folder, with its parent directories.
    void file(const fs::path& path, const std::string& content = "data") { m_tree.file(path.string(), content); }

    // Disc and reference with the same small tree: Data\a.txt (3 bytes), Data\Sub\b.txt (4 bytes).
    void sameTrees()
    {
        for (const auto& root : { disc, reference }) {
            file(root / "Data" / "a.txt", "aaa");
            file(root / "Data" / "Sub" / "b.txt", "bbbb");
        }
    }

    // Starts the program with its output collected through pipes, so it never sees a terminal
    // and draws no progress line. With unprivileged, a root test run starts it as nobody, so
    // that permissions hold for it.
    std::unique_ptr<ChildProcess> start(const Args& args, bool unprivileged = false) const
    {
        Args argv { ORBITEST_CLI_PATH };
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>(
            unprivileged ? asNobody(argv) : argv, Args { "XDG_CONFIG_HOME=" + m_config.root().string() });
    }

    // Runs the program with a standard output that cannot take what it writes: /dev/full, no
    // descriptor at all, or a pipe whose reading end is already closed. Standard error goes to a
    // file of the test's folder.
    CliRun cliWithOutput(const Args& args, Output output) const
    {
        const std::string errPath = (m_base / "err").string();
        const std::string config = "XDG_CONFIG_HOME=" + m_config.root().string();
        std::vector<std::string> argv { ORBITEST_CLI_PATH };
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& a : argv)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            if (output == Output::FullDevice)
                ::dup2(::open("/dev/full", O_WRONLY), 1);
            if (output == Output::Closed)
                ::close(1);
            if (output == Output::ClosedPipe) {
                int ends[2];
                if (::pipe(ends) != 0)
                    ::_exit(125);
                ::close(ends[0]);
                ::dup2(ends[1], 1);
            }
            ::putenv(const_cast<char*>(config.c_str()));
            ::execv(ORBITEST_CLI_PATH, pointers.data());
            ::_exit(127);
        }
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        CliRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        std::ifstream in(errPath, std::ios::binary);
        run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return run;
    }

    static CliRun finish(ChildProcess& child)
    {
        ProcessResult result = child.wait(std::chrono::seconds(120));
        const int status = result.timedOut ? -1 : result.exitCode >= 0 ? result.exitCode : 128 + result.signal;
        return { status, std::move(result.out), std::move(result.err) };
    }

    CliRun cli(const Args& args, bool unprivileged = false) const { return finish(*start(args, unprivileged)); }

    // Disc as X:, reference as Y:.
    Args mapped(Args args) const
    {
        Args all { "--map", "X=" + disc.string(), "--map", "Y=" + reference.string() };
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    TempTree m_tree;
    TempConfig m_config;
    const fs::path m_base = m_tree.root();
    const fs::path disc = m_base / "disc";
    const fs::path reference = m_base / "reference";
};

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace orbitest::test
