// orbitest-cli against real kernel errors: a small disc tree served by faultfs with one plan
// per case, scanned as drive X (and, for the compare commands, a second mount as drive Y).
// Each case checks the pass and fail lists, the four counters, the byte total, the summary,
// the message boxes and the exit status of the JSON report.
//
// The disc tree, in the byte order in which faultfs lists it:
//   a\deep\d.txt  100 bytes      b\b1.bin  5000 bytes      root.txt  10 bytes
//   a\z.txt      3000 bytes      b\b2.bin  2048 bytes                (10158 bytes in all)
// A clean walk leaves workList = X:\, X:\a\, X:\b\, X:\a\deep\, and the file pass visits
// root.txt, a\z.txt, b\b1.bin, b\b2.bin, a\deep\d.txt in this order.
#include "FaultFsMount.h"
#include "ReportJson.h"
#include "support/ChildProcess.h"
#include "support/Cli.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace orbitest::test {
namespace {

using Entries = std::vector<std::string>;
using Counters = std::array<const char*, 4>; // passedDirectories, passedFiles, failedDirectories, failedFiles

const std::string A = R"(X:\a\)";
const std::string B = R"(X:\b\)";
const std::string Deep = R"(X:\a\deep\)";
const std::string RootTxt = R"(X:\root.txt)";
const std::string Z = R"(X:\a\z.txt)";
const std::string B1 = R"(X:\b\b1.bin)";
const std::string B2 = R"(X:\b\b2.bin)";
const std::string D = R"(X:\a\deep\d.txt)";
const std::string Marker = ".-=== No matching directory or files ===-.";

const Entries allEntries = { A, B, Deep, RootTxt, Z, B1, B2, D };
const Counters cleanCounters = { "Directory: 4/4", "Files: 5/5", "Directory: 0/4", "Files: 0/5" };
const Counters oneFileFailed = { "Directory: 4/4", "Files: 4/5", "Directory: 0/4", "Files: 1/5" };
const Counters bFailedInTheWalk = { "Directory: 3/4", "Files: 3/3", "Directory: 1/4", "Files: 0/3" };
const char* const cleanFullSummary
    = "On drive X: scaned 10158 Bytes and it has no errors on directory or file structure.";

std::string damaged(int bytes, int directories, int files)
{
    return "On X: drive scaned " + std::to_string(bytes) + " Bytes.\r\nYou have " + std::to_string(directories)
        + ". directory and " + std::to_string(files) + ". file(s) that are damaged !";
}

void buildDisc(TempTree& t)
{
    t.file("a/deep/d.txt", 100, 1).file("a/z.txt", 3000, 2);
    t.file("b/b1.bin", 5000, 3).file("b/b2.bin", 2048, 4);
    t.file("root.txt", 10, 5);
}

// The tree of the Turns cases: d1\x\ and d2\, each with a file; the plans add vanishing
// names to d1 and d2.
void buildTurnsTree(TempTree& t)
{
    t.file("d1/x/f.txt", 10, 6).file("d2/g.txt", 20, 7);
}

std::vector<std::string> scan(const char* command, std::vector<std::string> extra = {})
{
    std::vector<std::string> args = { "--map", "X={mnt}", "--drive", "X" };
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(command);
    return args;
}

std::vector<std::string> compareWithY(const char* command)
{
    return { "--map", "X={mnt}", "--map", "Y={ref}", "--drive", "X", "--reference", R"(Y:\)", command };
}

// Runs orbitest-cli on mounted trees with a configuration folder of its own, so that no
// drives file or settings of the user running the tests take part.
class CliRunner {
public:
    std::vector<std::string> command(
        const std::vector<std::string>& args, const std::string& mnt, const std::string& ref)
    {
        std::vector<std::string> argv = cliCommand({});
        for (std::string arg : args) {
            for (const auto& [token, value] :
                { std::pair<std::string, std::string> { "{mnt}", mnt }, { "{ref}", ref } }) {
                if (const auto at = arg.find(token); at != std::string::npos)
                    arg.replace(at, token.size(), value);
            }
            argv.push_back(arg);
        }
        argv.push_back("--json");
        return argv;
    }

    std::vector<std::string> environment() const
    {
        return { "XDG_CONFIG_HOME=" + m_config.root().string(), "HOME=" + m_config.root().string() };
    }

private:
    TempConfig m_config;
};

struct CliCase {
    const char* label;
    void (*build)(TempTree&);
    const char* plan; // faultfs plan of drive X
    const char* referencePlan; // plan of a second mount of the same tree as drive Y, or nullptr
    std::vector<std::string> args; // {mnt} and {ref} stand for the mount points
    int exitCode;
    Entries passed;
    Entries failed;
    Counters counters;
    std::int64_t totalBytes;
    std::string summary;
    Entries messages;
};
void PrintTo(const CliCase& c, std::ostream* os)
{
    *os << c.label;
}

void expectReport(const QJsonObject& report, const CliCase& c)
{
    EXPECT_EQ(strings(report["passed"]), c.passed);
    EXPECT_EQ(strings(report["failed"]), c.failed);
    const QJsonObject counters = report["counters"].toObject();
    EXPECT_EQ(text(counters["passedDirectories"]), c.counters[0]);
    EXPECT_EQ(text(counters["passedFiles"]), c.counters[1]);
    EXPECT_EQ(text(counters["failedDirectories"]), c.counters[2]);
    EXPECT_EQ(text(counters["failedFiles"]), c.counters[3]);
    EXPECT_EQ(integer(report["totalBytes"]), c.totalBytes);
    EXPECT_EQ(text(report["summary"]), c.summary);
    // What is lost, which follows every summary with failures, has cases of its own
    // (CliReasonsOverFaultFsTest.cpp).
    Entries messages = strings(report["messages"]);
    std::erase_if(messages, [](const std::string& m) { return m.starts_with("What is lost:"); });
    EXPECT_EQ(messages, c.messages);
}

class CliOverFaultFs : public ::testing::TestWithParam<CliCase> { };

TEST_P(CliOverFaultFs, ReportsTheDamage)
{
    const CliCase& c = GetParam();
    TempTree source;
    c.build(source);
    FaultFsMount disc(source.root().string(), c.plan);
    FAULTFS_REQUIRE_LIVE(disc);
    std::optional<FaultFsMount> reference;
    if (c.referencePlan) {
        reference.emplace(source.root().string(), c.referencePlan);
        FAULTFS_REQUIRE_LIVE(*reference);
    }

    CliRunner cli;
    const ProcessResult result = runProcess(cli.command(c.args, disc.path(), reference ? reference->path() : ""),
        std::chrono::seconds(60), cli.environment());
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, c.exitCode) << result.describe() << "\n" << result.err;
    QJsonObject report;
    ASSERT_NO_THROW(report = parseReport(result.out)) << result.out;
    expectReport(report, c);
    EXPECT_FALSE(boolean(report["stopped"]));
}

INSTANTIATE_TEST_SUITE_P(FaultfsCliScans, CliOverFaultFs,
    ::testing::Values(CliCase { "NoFaults", buildDisc, "", nullptr, scan("full"), 0, allEntries, {}, cleanCounters,
                          10158, cleanFullSummary, {} },
        CliCase { "ListingFailsAtOnce", buildDisc, "list-fail /b", nullptr, scan("full"), 1, { A, Deep, RootTxt, Z, D },
            { B }, bFailedInTheWalk, 3110, damaged(3110, 1, 0), {} },
        // a\ fails after delivering deep\, which stays accepted and is still checked.
        CliCase { "ListingFailsAfterASubdirectory", buildDisc, "list-fail /a after=1", nullptr, scan("full"), 1,
            { B, Deep, RootTxt, B1, B2, D }, { A }, { "Directory: 3/4", "Files: 4/4", "Directory: 1/4", "Files: 0/4" },
            7158, damaged(7158, 1, 0), {} },
        CliCase { "OpenFailsWithEio", buildDisc, "open-fail /b/b1.bin errno=EIO", nullptr, scan("full"), 1,
            { A, B, Deep, RootTxt, Z, B2, D }, { B1 }, oneFileFailed, 5158, damaged(5158, 0, 1), {} },
        CliCase { "OpenFailsWithEacces", buildDisc, "open-fail /a/z.txt errno=EACCES", nullptr, scan("size"), 1,
            { A, B, Deep, RootTxt, B1, B2, D }, { Z }, oneFileFailed, 7158, damaged(7158, 0, 1), {} },
        // The size is counted before the read fails.
        CliCase { "ReadFailsAtAnOffset", buildDisc, "read-fail /b/b1.bin offset=2048", nullptr, scan("full"), 1,
            { A, B, Deep, RootTxt, Z, B2, D }, { B1 }, oneFileFailed, 10158, damaged(10158, 0, 1), {} },
        CliCase { "ReadFaultUnseenBySizeScan", buildDisc, "read-fail /b/b1.bin offset=2048", nullptr, scan("size"), 0,
            allEntries, {}, cleanCounters, 10158,
            "ON drive X: scaned 10158 Bytes and it has no errors on directory or file structure.", {} },
        CliCase { "MoreBytesThanTheSize", buildDisc, "size /b/b1.bin reported=100", nullptr, scan("full"), 1,
            { A, B, Deep, RootTxt, Z, B2, D }, { B1 }, oneFileFailed, 5258, damaged(5258, 0, 1), {} },
        CliCase { "FewerBytesThanTheSize", buildDisc, "size /b/b1.bin reported=9000", nullptr, scan("full"), 1,
            { A, B, Deep, RootTxt, Z, B2, D }, { B1 }, oneFileFailed, 14158, damaged(14158, 0, 1), {} },
        CliCase { "ZeroSizeIsNeverRead", buildDisc, "size /root.txt reported=0", nullptr, scan("full"), 0, allEntries,
            {}, cleanCounters, 10148,
            "On drive X: scaned 10148 Bytes and it has no errors on directory or file structure.", {} },
        CliCase { "ZeroSizeMarkedBad", buildDisc, "size /root.txt reported=0", nullptr, scan("full", { "--mark-zero" }),
            1, { A, B, Deep, Z, B1, B2, D }, { RootTxt }, oneFileFailed, 10148, damaged(10148, 0, 1), {} },
        CliCase { "OneVanishingNameIsDropped", buildDisc, "vanish /phantom", nullptr, scan("full"), 0, allEntries, {},
            cleanCounters, 10158, cleanFullSummary, {} },
        CliCase { "DirsOnly", buildDisc, "read-fail /b/b1.bin offset=0", nullptr, scan("dirs"), 0, { A, B, Deep }, {},
            { "Directory: 4/4", "Files: 0/0", "Directory: 0/4", "Files: 0/0" }, 0,
            "Drive X: has no errors on directory structure.", {} },
        CliCase { "DirsWithAListingFailure", buildDisc, "list-fail /b", nullptr, scan("dirs"), 1, { A, Deep }, { B },
            { "Directory: 3/4", "Files: 0/0", "Directory: 1/4", "Files: 0/0" }, 0,
            "On X: drive you have 1. directory that are damaged !", {} }),
    [](const auto& item) { return std::string(item.param.label); });

// The per-block time limit: with --wait 1 a block that takes 1.5 s fails its file, one
// that takes 0.2 s does not.
INSTANTIATE_TEST_SUITE_P(FaultfsCliWait, CliOverFaultFs,
    ::testing::Values(CliCase { "SlowerThanTheWaitFails", buildDisc, "delay /a/deep/d.txt ms=1500", nullptr,
                          scan("full", { "--wait", "1" }), 1, { A, B, Deep, RootTxt, Z, B1, B2 }, { D }, oneFileFailed,
                          10158, damaged(10158, 0, 1), {} },
        CliCase { "FasterThanTheWaitPasses", buildDisc, "delay /a/deep/d.txt ms=200", nullptr,
            scan("full", { "--wait", "1" }), 0, allEntries, {}, cleanCounters, 10158, cleanFullSummary, {} }),
    [](const auto& item) { return std::string(item.param.label); });

// Listings without entry types, as iso9660 and udf give them: the platform asks each entry what it
// is. The tree is walked as with types; an entry that cannot be asked (its lookup fails) is
// tried as a file and fails, and the entries after it are still checked. With types, a
// directory whose lookup fails counts as there and fails at its own listing.
INSTANTIATE_TEST_SUITE_P(FaultfsCliUntyped, CliOverFaultFs,
    ::testing::Values(CliCase { "UntypedListingsGiveTheSameLists", buildDisc, "untyped /", nullptr, scan("full"), 0,
                          allEntries, {}, cleanCounters, 10158, cleanFullSummary, {} },
        CliCase { "UntypedFileWhoseLookupFailsFailsAlone", buildDisc, "untyped /\nlookup-fail /b/b1.bin\n", nullptr,
            scan("full"), 1, { A, B, Deep, RootTxt, Z, B2, D }, { B1 }, oneFileFailed, 5158, damaged(5158, 0, 1), {} },
        CliCase { "UntypedDirectoryWhoseLookupFailsFailsAsAFile", buildDisc, "untyped /\nlookup-fail /a/deep\n",
            nullptr, scan("full"), 1, { A, B, RootTxt, Z, B1, B2 }, { R"(X:\a\deep)" },
            { "Directory: 3/3", "Files: 4/5", "Directory: 0/3", "Files: 1/5" }, 10058, damaged(10058, 0, 1), {} },
        CliCase { "UntypedVanishingNameFailsAsAFile", buildDisc, "untyped /\nvanish /phantom\n", nullptr, scan("full"),
            1, allEntries, { R"(X:\phantom)" }, { "Directory: 4/4", "Files: 5/6", "Directory: 0/4", "Files: 1/6" },
            10158, damaged(10158, 0, 1), {} },
        CliCase { "TypedDirectoryWhoseLookupFailsFailsItsListing", buildDisc, "lookup-fail /a/deep\n", nullptr,
            scan("full"), 1, { A, B, RootTxt, Z, B1, B2 }, { Deep },
            { "Directory: 3/4", "Files: 4/4", "Directory: 1/4", "Files: 0/4" }, 10058, damaged(10058, 1, 0), {} }),
    [](const auto& item) { return std::string(item.param.label); });

// Failed existence checks of names that are listed as directories but vanish: counted over
// the whole walk; the first starts the count, Turns more are tolerated, and the next one
// fails the directory being listed at its next step (d1\x\, listed after the names in d1,
// is then never accepted).
const std::string D1 = R"(X:\d1\)";
const std::string D2 = R"(X:\d2\)";
const std::string X1 = R"(X:\d1\x\)";
const Counters turnsClean = { "Directory: 4/4", "Files: 0/0", "Directory: 0/4", "Files: 0/0" };
const char* const dirsClean = "Drive X: has no errors on directory structure.";
const char* const oneDirectoryDamaged = "On X: drive you have 1. directory that are damaged !";

INSTANTIATE_TEST_SUITE_P(FaultfsCliTurns, CliOverFaultFs,
    ::testing::Values(CliCase { "Turns1TwoFailedChecksPass", buildTurnsTree, "vanish /d1/v1\nvanish /d1/v2\n", nullptr,
                          scan("dirs", { "--turns", "1" }), 0, { D1, D2, X1 }, {}, turnsClean, 0, dirsClean, {} },
        CliCase { "Turns1ThirdFailedCheckFailsTheDirectory", buildTurnsTree,
            "vanish /d1/v1\nvanish /d1/v2\nvanish /d1/v3\n", nullptr, scan("dirs", { "--turns", "1" }), 1, { D2 },
            { D1 }, { "Directory: 2/3", "Files: 0/0", "Directory: 1/3", "Files: 0/0" }, 0, oneDirectoryDamaged, {} },
        // Two failures in d1, the third in d2: d2 fails, though it holds one vanishing name
        // only, and although its listing would have ended normally at that step.
        CliCase { "Turns1CountRunsAcrossDirectories", buildTurnsTree, "vanish /d1/v1\nvanish /d1/v2\nvanish /d2/v3\n",
            nullptr, scan("dirs", { "--turns", "1" }), 1, { D1, X1 }, { D2 },
            { "Directory: 3/4", "Files: 0/0", "Directory: 1/4", "Files: 0/0" }, 0, oneDirectoryDamaged, {} },
        CliCase { "Turns3FourFailedChecksPass", buildTurnsTree,
            "vanish /d1/v1\nvanish /d1/v2\nvanish /d1/v3\nvanish /d1/v4\n", nullptr, scan("dirs", { "--turns", "3" }),
            0, { D1, D2, X1 }, {}, turnsClean, 0, dirsClean, {} },
        CliCase { "Turns3FifthFailedCheckFailsTheDirectory", buildTurnsTree,
            "vanish /d1/v1\nvanish /d1/v2\nvanish /d1/v3\nvanish /d1/v4\nvanish /d1/v5\n", nullptr,
            scan("dirs", { "--turns", "3" }), 1, { D2 }, { D1 },
            { "Directory: 2/3", "Files: 0/0", "Directory: 1/3", "Files: 0/0" }, 0, oneDirectoryDamaged, {} }),
    [](const auto& item) { return std::string(item.param.label); });

// The compare commands. Entries are compared without their drive letter; reference
// entries that the scan recorded in neither list follow the marker line. A reference
// listing that fails shows its message, and no comparison takes place.
INSTANTIATE_TEST_SUITE_P(FaultfsCliCompare, CliOverFaultFs,
    ::testing::Values(
        CliCase { "CompareReportsWhatTheScanNeverReached", buildDisc, "list-fail /b", "", compareWithY("compare"), 1,
            { A, Deep, RootTxt, Z, D }, { B, Marker, R"(Y:\b\b1.bin)", R"(Y:\b\b2.bin)" }, bFailedInTheWalk, 3110,
            damaged(3110, 1, 0) + "\r\nCompared drive Y: have 2 files or directory that don't match!", {} },
        CliCase { "CompareSizeReportsWhatTheScanNeverReached", buildDisc, "list-fail /b", "",
            compareWithY("compare-size"), 1, { A, Deep, RootTxt, Z, D },
            { B, Marker, R"(Y:\b\b1.bin)", R"(Y:\b\b2.bin)" }, bFailedInTheWalk, 3110,
            damaged(3110, 1, 0) + "\r\nCompared drive Y: have 2 files or directory that don't match!", {} },
        // The reference is the scanned disc: its listing fails to start on b\ as the walk
        // did, so the comparison is skipped and nothing follows the marker.
        CliCase { "CompareReferenceOnTheDiscCannotBeListed", buildDisc, "list-fail /b", nullptr,
            { "--map", "X={mnt}", "--drive", "X", "--reference", R"(X:\)", "compare" }, 1, { A, Deep, RootTxt, Z, D },
            { B, Marker }, bFailedInTheWalk, 3110,
            damaged(3110, 1, 0) + "\r\nCompared drive X: compare was not completed!",
            { "Something is wrong with X:\\ ...\r\nTerminating current process ." } },
        // A clean disc, a reference whose listing breaks off in a\: nothing was compared,
        // and neither the summary nor the exit status claim that everything matched.
        CliCase { "CompareReferenceListingBreaksOff", buildDisc, "", "list-fail /a after=1", compareWithY("compare"), 1,
            allEntries, { Marker }, cleanCounters, 10158,
            std::string(cleanFullSummary) + "\r\nCompared drive Y: compare was not completed!",
            { "Something is wrong with Y:\\ .\r\nTerminating current process ." } }),
    [](const auto& item) { return std::string(item.param.label); });

// --- STOP by a signal during a slow read ----------------------------------------------------

struct StopCase {
    const char* label;
    int signal;
};
void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.label;
}

class CliStop : public ::testing::TestWithParam<StopCase> { };

// b1.bin takes four reads of 0.7 s each. The signal comes during one of them: the read ends at
// the next block, b1.bin stands in neither list and is named as not finished, b2.bin and
// a\deep\d.txt are never checked, the report is printed and says that the scan was stopped, and
// the exit status is 3.
TEST_P(CliStop, DuringASlowReadEndsTheReadAndReports)
{
    TempTree source;
    buildDisc(source);
    FaultFsMount disc(source.root().string(), "delay /b/b1.bin ms=700\n");
    FAULTFS_REQUIRE_LIVE(disc);

    CliRunner cli;
    ChildProcess child(cli.command(scan("full", { "--wait", "2" }), disc.path(), ""), cli.environment());
    ASSERT_TRUE(waitUntilReading(child.pid(), disc.path("/b/b1.bin"), std::chrono::seconds(30)))
        << "orbitest-cli never read b1.bin";
    child.signal(GetParam().signal);
    const ProcessResult result = child.wait(std::chrono::seconds(60));
    ASSERT_FALSE(result.timedOut) << "orbitest-cli hung after the signal\n" << result.err;
    EXPECT_EQ(result.exitCode, 3) << result.describe() << "\n" << result.err;

    QJsonObject report;
    ASSERT_NO_THROW(report = parseReport(result.out)) << result.out;
    EXPECT_TRUE(boolean(report["stopped"]));
    EXPECT_EQ(text(report["unfinished"]), B1);
    expectReport(report,
        CliCase { "", nullptr, nullptr, nullptr, {}, 3, { A, B, Deep, RootTxt, Z }, {},
            { "Directory: 4/4", "Files: 2/2", "Directory: 0/4", "Files: 0/2" }, 8010,
            "On drive X: scaned 8010 Bytes and it has no errors on directory or file structure.\r\n" + B1
                + " was not finished: the stop came during its read.\r\n"
                  "The scan was stopped: not every entry was checked!",
            {} });
}

INSTANTIATE_TEST_SUITE_P(FaultfsCli, CliStop,
    ::testing::Values(StopCase { "Sigterm", SIGTERM }, StopCase { "Sigint", SIGINT }),
    [](const auto& item) { return std::string(item.param.label); });

// --- A second signal ends the program at once ------------------------------------------------

struct SecondSignalCase {
    const char* label;
    int first;
    int second;
};
void PrintTo(const SecondSignalCase& c, std::ostream* os)
{
    *os << c.label;
}

class CliSecondSignal : public ::testing::TestWithParam<SecondSignalCase> { };

// b1.bin's read waits 30 s. The first signal asks for a stop, which waits for the read as a
// STOP does; the second, of either kind, ends the program of that signal while the read still
// waits, because a FUSE read is interruptible. The bound is loose: it only has to be well below
// the 30 s the read would take.
TEST_P(CliSecondSignal, EndsTheProgramDuringABlockedRead)
{
    TempTree source;
    buildDisc(source);
    FaultFsMount disc(source.root().string(), "delay /b/b1.bin ms=30000\n");
    FAULTFS_REQUIRE_LIVE(disc);

    CliRunner cli;
    ChildProcess child(cli.command(scan("full", { "--wait", "9" }), disc.path(), ""), cli.environment());
    ASSERT_TRUE(waitUntilReading(child.pid(), disc.path("/b/b1.bin"), std::chrono::seconds(30)))
        << "orbitest-cli never read b1.bin";
    child.signal(GetParam().first);
    ASSERT_TRUE(waitUntilDelivered(child.pid(), GetParam().first, std::chrono::seconds(10)));
    // The first signal only asks for a stop: the read goes on waiting.
    ASSERT_TRUE(waitUntilReading(child.pid(), disc.path("/b/b1.bin"), std::chrono::seconds(5)));
    const auto secondAt = std::chrono::steady_clock::now();
    child.signal(GetParam().second);
    const ProcessResult result = child.wait(std::chrono::seconds(60));
    const auto took = std::chrono::steady_clock::now() - secondAt;
    ASSERT_FALSE(result.timedOut) << "orbitest-cli hung after the second signal\n" << result.err;
    EXPECT_EQ(result.signal, GetParam().second) << result.describe();
    EXPECT_LT(took, std::chrono::seconds(10)) << "the program waited for the read to end";
}

INSTANTIATE_TEST_SUITE_P(FaultfsCli, CliSecondSignal,
    ::testing::Values(SecondSignalCase { "SigintSigint", SIGINT, SIGINT },
        SecondSignalCase { "SigintSigterm", SIGINT, SIGTERM }, SecondSignalCase { "SigtermSigint", SIGTERM, SIGINT }),
    [](const auto& item) { return std::string(item.param.label); });

} // namespace
} // namespace orbitest::test
