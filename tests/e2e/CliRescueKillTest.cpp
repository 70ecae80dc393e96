// orbitest-cli rescue killed at every system call it makes into the target folder: a SIGKILL
// injected by strace (-e inject=SYSCALL:signal=KILL:when=N) at each call of a copy, its map, the
// record and their replacements, then a rerun into the same folder. Whatever the moment, the
// rerun ends as one uninterrupted run: the same copies, the same maps, the same record, nothing
// left behind. Two runs are cut: a first rescue of a damaged disc, and a rerun from a copy of the
// disc without the damage that makes the damaged file whole (its map removed).
#include "FaultFsMount.h"
#include "support/ChildProcess.h"
#include "support/Cli.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace orbitest::test {
namespace {

constexpr std::size_t ClipSize = 600 * 1024;
const char* const BadPlan = "read-fail /clip.mpg offset=131072 length=8192\n"
                            "read-fail /clip.mpg offset=393216 length=2048\n";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// What a target folder holds, as it matters to a rerun: every file's content, with the map's
// status line and comments left out and the record's facts in place of its lines.
std::map<std::string, std::string> folderState(const std::string& folder)
{
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (!entry.is_regular_file()) {
            state[name] = "(not a file)";
            continue;
        }
        std::string content = readFile(entry.path().string());
        std::istringstream lines(content);
        if (name == ".orbitest-rescue") {
            std::map<std::string, std::string> facts; // the last line about a path holds
            for (std::string line; std::getline(lines, line);) {
                if (line.empty() || line[0] == '#')
                    continue;
                facts[line.substr(line.rfind(' ') + 1)] = line;
            }
            content.clear();
            for (const auto& [path, fact] : facts)
                content += fact + "\n";
        } else if (name.ends_with(".ddrescue-map")) {
            std::string blocks;
            bool statusLine = true;
            for (std::string line; std::getline(lines, line);) {
                if (line.empty() || line[0] == '#')
                    continue;
                if (!std::exchange(statusLine, false))
                    blocks += line + "\n";
            }
            content = blocks;
        }
        state[name] = content;
    }
    return state;
}

// One system call the rescue made into the target, as strace numbers it for the injection: the
// n-th call of its name in its thread.
struct TargetCall {
    std::string name;
    int number = 0;
    std::string line; // as traced, for the failure message
};

// The calls of the worker thread (not the first thread, which opens the folder) that strace
// traced, each with its number; a call whose number another thread reaches too is left out, as
// the injection would hit that thread first.
std::vector<TargetCall> targetCalls(const std::string& trace)
{
    std::istringstream lines(trace);
    std::map<std::string, std::map<std::string, int>> counts; // thread -> name -> calls
    std::vector<std::pair<std::string, TargetCall>> calls;
    std::string firstThread;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        const std::size_t nameAt = line.find_first_not_of(' ', space);
        const std::size_t paren = line.find('(', nameAt);
        if (nameAt == std::string::npos || paren == std::string::npos || line.find("resumed>") != std::string::npos)
            continue;
        const std::string thread = line.substr(0, space);
        const std::string name = line.substr(nameAt, paren - nameAt);
        if (firstThread.empty())
            firstThread = thread;
        const int number = ++counts[thread][name];
        if (thread != firstThread)
            calls.push_back({ thread, TargetCall { name, number, line } });
    }
    std::vector<TargetCall> kept;
    for (const auto& [thread, call] : calls) {
        bool reachedElsewhere = false;
        for (const auto& [other, names] : counts) {
            const auto it = names.find(call.name);
            reachedElsewhere |= other != thread && it != names.end() && it->second >= call.number;
        }
        if (!reachedElsewhere)
            kept.push_back(call);
    }
    return kept;
}

std::optional<std::string> straceProgram()
{
    for (const char* candidate : { "/usr/bin/strace", "/bin/strace" })
        if (std::filesystem::exists(candidate))
            return std::string(candidate);
    return std::nullopt;
}

class CliRescueKill : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strace = straceProgram();
        if (!m_strace)
            GTEST_SKIP() << "strace (Debian package strace) is not installed";
        m_source.file("clip.mpg", ClipSize, 21).file("readme.txt", "hello");
    }

    std::vector<std::string> rescueCommand(const std::string& drive, const std::string& to) const
    {
        return cliCommand({ "--map", "X=" + drive, "--drive", "X", "--wait", "5", "rescue", "--to", to });
    }

    ProcessResult run(const std::vector<std::string>& argv) const
    {
        return runProcess(argv, std::chrono::seconds(120),
            { "XDG_CONFIG_HOME=" + m_config.root().string(), "HOME=" + m_config.root().string() });
    }

    // strace's arguments that trace (and may cut) only the calls into the folder to and its files.
    std::vector<std::string> traced(const std::string& to) const
    {
        std::vector<std::string> argv { *m_strace, "-f", "-qq" };
        for (const std::string& name : { std::string(), std::string("/clip.mpg"), std::string("/readme.txt"),
                 std::string("/clip.mpg.ddrescue-map"), std::string("/.clip.mpg.ddrescue-map.orbitest-new"),
                 std::string("/.orbitest-rescue"), std::string("/..orbitest-rescue.orbitest-new") }) {
            argv.push_back("-P");
            argv.push_back(to + name);
        }
        return argv;
    }

    // Cuts the rescue of drive into a folder that prepare() readies at every call it makes there,
    // reruns it each time, and compares the folder with one uninterrupted run's.
    void cutAtEveryCall(const std::string& drive, const std::function<void(const std::string&)>& prepare)
    {
        TempTree reference;
        const std::string whole = reference.path("out");
        prepare(whole);
        ASSERT_NE(run(rescueCommand(drive, whole)).status(), -1);
        const auto expected = folderState(whole);

        TempTree dry;
        const std::string tracedFolder = dry.path("out");
        prepare(tracedFolder);
        std::vector<std::string> argv = traced(tracedFolder);
        argv.insert(argv.end(), { "-o", dry.path("trace") });
        const std::vector<std::string> cli = rescueCommand(drive, tracedFolder);
        argv.insert(argv.end(), cli.begin(), cli.end());
        ASSERT_NE(run(argv).status(), -1);
        const std::vector<TargetCall> calls = targetCalls(readFile(dry.path("trace")));
        ASSERT_GT(calls.size(), 10u) << readFile(dry.path("trace"));

        int cut = 0;
        for (const TargetCall& call : calls) {
            SCOPED_TRACE("killed at " + call.line);
            TempTree scratch;
            const std::string to = scratch.path("out");
            prepare(to);
            std::vector<std::string> killing = traced(to);
            killing.insert(killing.end(),
                { "-o", "/dev/null", "-e",
                    "inject=" + call.name + ":signal=KILL:when=" + std::to_string(call.number) });
            const std::vector<std::string> rescue = rescueCommand(drive, to);
            killing.insert(killing.end(), rescue.begin(), rescue.end());
            const ProcessResult killed = run(killing);
            cut += killed.status() != 0 && killed.status() != 1;
            const ProcessResult rerun = run(rescueCommand(drive, to));
            EXPECT_NE(rerun.status(), 4) << rerun.err;
            EXPECT_EQ(folderState(to), expected);
        }
        EXPECT_GT(cut, static_cast<int>(calls.size()) / 2) << "the kills did not take";
    }

    std::optional<std::string> m_strace;
    TempTree m_source;
    TempConfig m_config;
};

TEST_F(CliRescueKill, AFirstRescueCutAtAnyCallEndsAsOneRun)
{
    FaultFsMount damaged(m_source.path(), BadPlan);
    FAULTFS_REQUIRE_LIVE(damaged);
    cutAtEveryCall(damaged.path(), [](const std::string&) {});
}

TEST_F(CliRescueKill, ARerunThatMakesTheFileWholeCutAtAnyCallEndsAsOneRun)
{
    FaultFsMount damaged(m_source.path(), BadPlan);
    FAULTFS_REQUIRE_LIVE(damaged);
    FaultFsMount healthy(m_source.path(), "");
    FAULTFS_REQUIRE_LIVE(healthy);
    cutAtEveryCall(healthy.path(), [&](const std::string& to) {
        const ProcessResult partial = run(rescueCommand(damaged.path(), to));
        ASSERT_EQ(partial.exitCode, 1) << partial.err;
        ASSERT_TRUE(std::filesystem::exists(to + "/clip.mpg.ddrescue-map"));
    });
}

} // namespace
} // namespace orbitest::test
