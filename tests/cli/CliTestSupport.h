#pragma once

// The built orbitest-cli run on real temporary trees: a fixture with a disc and a reference
// folder, mapped to drive letters with --map, and a config folder of the test's own. The program
// runs through support's ChildProcess, with the descriptors a test gives it or pipes.

#include "support/ChildProcess.h"
#include "support/Cli.h"
#include "support/JsonReader.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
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
        const Args argv = cliCommand(args);
        return std::make_unique<ChildProcess>(unprivileged ? asNobody(argv) : argv, Args { configVariable() });
    }

    // Starts the program with the descriptors the test gives it (a log opened for appending as
    // standard output, a pipe as standard input, a terminal, a descriptor 3): descriptors maps
    // each of the child's descriptors to one of this process's. A standard output or error not
    // given is collected as start() does; standard input not given is /dev/null.
    std::unique_ptr<ChildProcess> startWith(const Args& args, const std::map<int, int>& descriptors) const
    {
        return std::make_unique<ChildProcess>(cliCommand(args),
            ChildSetup { .environment = { configVariable() }, .descriptors = descriptors, .closed = {} });
    }

    // Runs the program with a standard output that cannot take what it writes: /dev/full, no
    // descriptor at all, or a pipe whose reading end is already closed.
    CliRun cliWithOutput(const Args& args, Output output) const
    {
        ChildSetup setup;
        setup.environment = { configVariable() };
        int ends[2] = { -1, -1 };
        if (output == Output::FullDevice) {
            ends[1] = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            setup.descriptors.emplace(1, ends[1]);
        }
        if (output == Output::Closed)
            setup.closed.push_back(1);
        if (output == Output::ClosedPipe) {
            EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            ::close(ends[0]);
            setup.descriptors.emplace(1, ends[1]);
        }
        ChildProcess child(cliCommand(args), setup);
        if (ends[1] >= 0)
            ::close(ends[1]);
        return finish(child);
    }

    static CliRun finish(ChildProcess& child)
    {
        ProcessResult result = child.wait(std::chrono::seconds(120));
        return { result.status(), std::move(result.out), std::move(result.err) };
    }

    CliRun cli(const Args& args, bool unprivileged = false) const { return finish(*start(args, unprivileged)); }

    // Disc as X:, reference as Y:.
    Args mapped(Args args) const
    {
        Args all { "--map", "X=" + disc.string(), "--map", "Y=" + reference.string() };
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    std::string configVariable() const { return "XDG_CONFIG_HOME=" + m_config.root().string(); }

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

// "entry kind" for each object of a JSON report's failures, in their order.
inline std::vector<std::string> failureKinds(const JsonValue& report)
{
    std::vector<std::string> kinds;
    for (const JsonValue& failure : report["failures"].items())
        kinds.push_back(failure["entry"].text() + " " + failure["kind"].text());
    return kinds;
}

inline bool holds(const std::vector<std::string>& items, const std::string& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A file's content, empty when it cannot be read.
inline std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace orbitest::test
