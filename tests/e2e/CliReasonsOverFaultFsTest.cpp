// Why and where, end to end: orbitest-cli scans a small tree served by faultfs with one fault
// per case and must name the reason of the failed entry, in words under its FAIL line and as an
// object of the JSON report's failures, and say what the run lost after the summary.
//
// The tree, in the byte order in which faultfs lists it:
//   a\deep\d.txt  100 bytes      b\b1.bin  5000 bytes      root.txt  10 bytes
//   a\z.txt      3000 bytes      b\b2.bin  2048 bytes
#include "FaultFsMount.h"
#include "LoopMount.h"
#include "ReportJson.h"
#include "support/ChildProcess.h"
#include "support/Cli.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

namespace orbitest::test {
namespace {

void buildDisc(TempTree& t)
{
    t.file("a/deep/d.txt", 100, 1).file("a/z.txt", 3000, 2);
    t.file("b/b1.bin", 5000, 3).file("b/b2.bin", 2048, 4);
    t.file("root.txt", 10, 5);
}

// The JSON object of one failure; a number of -1 stands for null, seconds are checked apart.
struct ExpectedFailure {
    std::string entry;
    std::string kind;
    std::optional<std::string> error;
    long long offset = -1;
    long long readable = -1;
    long long size = -1;
    long long listed = -1;
};

struct ReasonCase {
    const char* label;
    const char* plan;
    std::vector<std::string> options; // before the command
    const char* command;
    std::string reasonLine; // a regular expression for the line under the entry's FAIL line
    ExpectedFailure failure;
    std::string loss; // the lines after the summary; empty: none
};

void PrintTo(const ReasonCase& c, std::ostream* os)
{
    *os << c.label;
}

class CliReasons : public ::testing::TestWithParam<ReasonCase> {
protected:
    ProcessResult run(const std::string& mountPoint, bool json)
    {
        const ReasonCase& c = GetParam();
        std::vector<std::string> argv = cliCommand({ "--map", "X=" + mountPoint, "--drive", "X" });
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        if (json)
            argv.push_back("--json");
        argv.push_back(c.command);
        return runProcess(argv, std::chrono::seconds(60),
            { "XDG_CONFIG_HOME=" + m_config.root().string(), "HOME=" + m_config.root().string() });
    }

private:
    TempConfig m_config;
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

long long numberOrNull(const QJsonValue& value)
{
    return value.isNull() ? -1 : integer(value);
}

TEST_P(CliReasons, NameTheReasonUnderTheFailLineAndInTheJsonReport)
{
    const ReasonCase& c = GetParam();
    TempTree source;
    buildDisc(source);
    FaultFsMount disc(source.root().string(), c.plan);
    FAULTFS_REQUIRE_LIVE(disc);
    const ExpectedFailure& want = c.failure;

    const ProcessResult plain = run(disc.path(), false);
    ASSERT_FALSE(plain.timedOut) << plain.err;
    EXPECT_EQ(plain.exitCode, 1) << plain.describe() << "\n" << plain.err;
    const std::vector<std::string> lines = linesOf(plain.out);
    const auto failLine = std::find(lines.begin(), lines.end(), "FAIL " + want.entry);
    ASSERT_NE(failLine, lines.end()) << plain.out;
    ASSERT_NE(failLine + 1, lines.end());
    EXPECT_TRUE(std::regex_match(*(failLine + 1), std::regex(c.reasonLine)))
        << "the line under the FAIL line: " << *(failLine + 1);
    // What is lost follows the summary, the last lines of the report.
    const std::string lossAtTheEnd = c.loss.empty() ? std::string() : c.loss + "\n";
    ASSERT_GE(plain.out.size(), lossAtTheEnd.size());
    EXPECT_EQ(plain.out.substr(plain.out.size() - lossAtTheEnd.size()), lossAtTheEnd) << plain.out;
    EXPECT_EQ(plain.err.find("What is lost"), std::string::npos) << "told twice: " << plain.err;

    const ProcessResult json = run(disc.path(), true);
    ASSERT_FALSE(json.timedOut) << json.err;
    QJsonObject report;
    ASSERT_NO_THROW(report = parseReport(json.out)) << json.out;
    const QJsonArray failures = report["failures"].toArray();
    // One object a failed entry, in fail-list order.
    ASSERT_EQ(static_cast<std::size_t>(failures.size()), strings(report["failed"]).size()) << json.out;
    QJsonObject got;
    for (const QJsonValue each : failures)
        if (text(each.toObject()["entry"]) == want.entry)
            got = each.toObject();
    ASSERT_FALSE(got.isEmpty()) << json.out;
    EXPECT_EQ(text(got["kind"]), want.kind);
    if (want.error)
        EXPECT_EQ(text(got["error"]), *want.error);
    else
        EXPECT_TRUE(got["error"].isNull());
    EXPECT_EQ(numberOrNull(got["offset"]), want.offset);
    EXPECT_EQ(numberOrNull(got["readable"]), want.readable);
    EXPECT_EQ(numberOrNull(got["size"]), want.size);
    EXPECT_EQ(numberOrNull(got["listed"]), want.listed);
    if (want.kind == "slow")
        EXPECT_GE(got["seconds"].toDouble(), 1.0); // longer than the limit, or it would not have failed
    else
        EXPECT_TRUE(got["seconds"].isNull());
    const std::vector<std::string> messages = strings(report["messages"]);
    const std::string lossMessage = std::regex_replace(c.loss, std::regex("\n"), "\r\n");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), lossMessage), c.loss.empty() ? 0 : 1) << json.out;
}

const char* const IoError = "Input/output error";
const std::string B1 = R"(X:\b\b1.bin)";

INSTANTIATE_TEST_SUITE_P(FaultfsCliReasons, CliReasons,
    ::testing::Values(
        ReasonCase { "ReadFailsAtAnOffset", "read-fail /b/b1.bin offset=2048", {}, "full",
            "    read error at byte 2,048 of 5,000: Input/output error", { B1, "read", IoError, 2048, 2048, 5000 },
            "What is lost:\n1 file is damaged; 2,952 bytes could not be read." },
        ReasonCase { "SlowerThanTheWait", "delay /a/deep/d.txt ms=1500", { "--wait", "1" }, "full",
            R"(    block at byte 0 took [0-9]+\.[0-9] s \(limit 1 s\))",
            { R"(X:\a\deep\d.txt)", "slow", std::nullopt, 0, 0, 100 },
            "What is lost:\n1 file is damaged; 100 bytes could not be read." },
        ReasonCase { "FewerBytesThanTheSize", "size /b/b1.bin reported=9000", {}, "full",
            "    ended at byte 5,000 of 9,000: 4,000 bytes missing", { B1, "short", std::nullopt, 5000, 5000, 9000 },
            "What is lost:\n1 file is damaged; 4,000 bytes could not be read." },
        ReasonCase { "MoreBytesThanTheSize", "size /b/b1.bin reported=100", {}, "full",
            R"(    went on past its size of 100 bytes \(the block at byte 0\))",
            { B1, "long", std::nullopt, 0, 100, 100 }, "What is lost:\n1 file is damaged." },
        ReasonCase { "GoneAtItsOpen", "open-fail /b/b1.bin errno=ENOENT", {}, "full",
            "    gone when it was opened: No such file or directory", { B1, "vanished", "No such file or directory" },
            "What is lost:\n1 file is damaged; its size is not known." },
        ReasonCase { "OpenRefused", "open-fail /a/z.txt errno=EACCES", {}, "size",
            "    could not be opened: Permission denied", { R"(X:\a\z.txt)", "open", "Permission denied" },
            "What is lost:\n1 file is damaged; its size is not known." },
        ReasonCase { "TypeCouldNotBeAsked", "untyped /\nlookup-fail /b/b1.bin\n", {}, "full",
            "    could not be looked at: Input/output error", { B1, "lookup", IoError },
            "What is lost:\n1 file is damaged; its size is not known." },
        ReasonCase { "ListingRefused", "list-fail /b", {}, "full", "    could not be listed: Input/output error",
            { R"(X:\b\)", "listing", IoError, -1, -1, -1, 0 },
            "What is lost:\nThe contents of 1 directory were not checked (not every entry in them could be listed)." },
        ReasonCase { "ListingBreaksOff", "list-fail /a after=1", {}, "full",
            "    the listing broke off after 1 entry: Input/output error",
            { R"(X:\a\)", "listing", IoError, -1, -1, -1, 1 },
            "What is lost:\nThe contents of 1 directory were not checked (not every entry in them could be listed)." },
        ReasonCase { "EntriesVanishBeyondTheTurns", "vanish /a/v1\nvanish /a/v2\nvanish /a/v3\n", { "--turns", "1" },
            "dirs",
            R"(    entries listed in it vanished more often than the turns setting allows \(4 entries listed\))",
            { R"(X:\a\)", "vanished", std::nullopt, -1, -1, -1, 4 },
            "What is lost:\nThe contents of 1 directory were not checked (not every entry in them could be listed)." }),
    [](const auto& item) { return std::string(item.param.label); });

// The disc of the weak-area cases: buildDisc's tree and a 3 MiB big.bin whose two blocks at 2 MiB
// each wait 0.8 s, scanned with --wait 2.
class CliWeakAreas : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildDisc(source);
        source.file("big.bin", 3 << 20, 6);
        disc.emplace(source.root().string(), "delay /big.bin ms=800 offset=2097152 length=4096\n");
        environment = { "XDG_CONFIG_HOME=" + config.root().string(), "HOME=" + config.root().string() };
        scan = cliCommand({ "--map", "X=" + disc->path(), "--drive", "X", "--wait", "2" });
    }

    TempTree source;
    std::optional<FaultFsMount> disc;
    TempConfig config;
    std::vector<std::string> environment;
    std::vector<std::string> scan;
};

// A weak area: two blocks of a 3 MiB file read, but each waits 0.8 s where the others take a
// moment. The file passes with a warning that names them; nothing else is named; the profile
// marks the stretch they lie in; --fail-on-slow turns the warning into exit status 1.
TEST_F(CliWeakAreas, NameTheSlowRangeAndNothingElse)
{
    FAULTFS_REQUIRE_LIVE(*disc);

    std::vector<std::string> textRun = scan;
    textRun.push_back("full");
    const ProcessResult plain = runProcess(textRun, std::chrono::seconds(60), environment);
    ASSERT_FALSE(plain.timedOut) << plain.err;
    EXPECT_EQ(plain.exitCode, 0) << plain.describe() << "\n" << plain.err; // a warning is no failure
    const std::vector<std::string> lines = linesOf(plain.out);
    const auto passLine = std::find(lines.begin(), lines.end(), R"(PASS X:\big.bin)");
    ASSERT_NE(passLine, lines.end()) << plain.out;
    ASSERT_NE(passLine + 1, lines.end());
    EXPECT_TRUE(std::regex_match(*(passLine + 1),
        std::regex(
            R"(    read slowly: 2 blocks far slower than the others, the slowest 0\.[89] s at byte 2,09[79],[0-9]{3})")))
        << *(passLine + 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("    "); }), 1)
        << plain.out;

    std::vector<std::string> json = scan;
    json.insert(json.end(), { "--fail-on-slow", "--json", "full" });
    const ProcessResult strict = runProcess(json, std::chrono::seconds(60), environment);
    ASSERT_FALSE(strict.timedOut) << strict.err;
    EXPECT_EQ(strict.exitCode, 1) << strict.describe() << "\n" << strict.err;
    QJsonObject report;
    ASSERT_NO_THROW(report = parseReport(strict.out)) << strict.out;
    EXPECT_TRUE(report["failures"].toArray().isEmpty());
    const QJsonArray warnings = report["warnings"].toArray();
    ASSERT_EQ(warnings.size(), 1) << strict.out;
    const QJsonObject warning = warnings[0].toObject();
    EXPECT_EQ(text(warning["entry"]), R"(X:\big.bin)");
    EXPECT_EQ(text(warning["kind"]), "slow-area");
    EXPECT_EQ(integer(warning["count"]), 2);
    EXPECT_GE(integer(warning["offset"]), 2097152);
    EXPECT_LT(integer(warning["offset"]), 2097152 + 4096);
    EXPECT_EQ(integer(warning["size"]), 3 << 20);
    EXPECT_GE(warning["seconds"].toDouble(), 0.8);
    // The profile: every byte read, and the slow blocks marked in the one stretch that holds them.
    long long read = 0;
    int slowPoints = 0;
    for (const QJsonValue each : report["profile"].toArray()) {
        const QJsonObject point = each.toObject();
        const long long begin = read;
        read += integer(point["bytes"]);
        EXPECT_EQ(integer(point["at"]), read);
        EXPECT_FALSE(boolean(point["failed"]));
        EXPECT_FALSE(boolean(point["slow"])); // no read went over the limit
        if (boolean(point["weak"])) {
            ++slowPoints;
            // big.bin, listed first in the root, is read first: its slow blocks lie at 2 MiB.
            EXPECT_LE(begin, 2097152);
            EXPECT_GE(read, 2097152 + 4096);
        }
    }
    EXPECT_EQ(read, 10158 + (3 << 20));
    EXPECT_EQ(slowPoints, 1);
}

// The same weak area through the rescue: the file is copied whole and warned of, exact to the
// sectors of the delayed range; a warning alone exits 0, with --fail-on-slow 1. A command that
// reads nothing refuses --fail-on-slow.
TEST_F(CliWeakAreas, TheRescueWarnsOfThemAndSizeRefusesFailOnSlow)
{
    FAULTFS_REQUIRE_LIVE(*disc);
    TempTree targets;

    for (const bool failOnSlow : { false, true }) {
        std::vector<std::string> argv = scan;
        if (failOnSlow)
            argv.push_back("--fail-on-slow");
        argv.insert(argv.end(), { "--json", "rescue", "--to", targets.path(failOnSlow ? "strict" : "plain") });
        const ProcessResult result = runProcess(argv, std::chrono::seconds(60), environment);
        ASSERT_FALSE(result.timedOut) << result.err;
        EXPECT_EQ(result.exitCode, failOnSlow ? 1 : 0) << result.describe() << "\n" << result.err;
        QJsonObject report;
        ASSERT_NO_THROW(report = parseReport(result.out)) << result.out;
        const QJsonArray warnings = report["warnings"].toArray();
        ASSERT_EQ(warnings.size(), 1) << result.out;
        const QJsonObject warning = warnings[0].toObject();
        EXPECT_EQ(text(warning["entry"]), R"(X:\big.bin)");
        EXPECT_EQ(text(warning["kind"]), "slow-area");
        EXPECT_EQ(integer(warning["offset"]), 2097152);
        EXPECT_GE(integer(warning["count"]), 1);
        EXPECT_LE(integer(warning["count"]), 2);
        EXPECT_GE(warning["seconds"].toDouble(), 0.8);
        for (const QJsonValue file : report["rescue"].toObject()["files"].toArray())
            EXPECT_EQ(text(file.toObject()["state"]), "whole") << result.out;
    }

    std::vector<std::string> size = scan;
    size.insert(size.end(), { "--fail-on-slow", "size" });
    const ProcessResult refused = runProcess(size, std::chrono::seconds(60), environment);
    EXPECT_EQ(refused.exitCode, 2) << refused.describe();
    EXPECT_NE(refused.err.find("--fail-on-slow"), std::string::npos) << refused.err;
}

// The 1024-byte blocks of the file at path inside an ext4 image, in file order (debugfs).
std::vector<std::int64_t> blocksOf(const std::string& image, const std::string& path)
{
    const ProcessResult listed = runProcess({ "debugfs", "-R", "blocks " + path, image });
    EXPECT_EQ(listed.exitCode, 0) << listed.describe() << listed.err;
    std::vector<std::int64_t> blocks;
    std::istringstream words(listed.out);
    for (std::int64_t block = 0; words >> block;)
        blocks.push_back(block);
    return blocks;
}

// The read-ahead window of a block device ("/dev/loop3"), in bytes; 128 KiB when sysfs does not say.
std::int64_t readAheadOf(const std::string& device)
{
    std::ifstream in("/sys/block/" + device.substr(device.rfind('/') + 1) + "/queue/read_ahead_kb");
    std::int64_t kib = 0;
    return (in >> kib) && kib > 0 ? kib * 1024 : 128 * 1024;
}

// A kernel file system damaged in its block device: an ext4 image served through faultfs with a
// bad 4 KiB range inside one file's blocks, on a loop device, mounted read-only. The reason of
// the damaged file names where its read failed: at or before the bad range, and no further
// before it than the kernel's read-ahead, which fails a whole stretch around a bad block. The
// scan does not read the area again to narrow it down (that is the rescue's job).
TEST(CliReasonsOnADamagedDevice, NameWhereTheReadFailedWithinTheReadAhead)
{
    if (const auto why = LoopMount::whyUnavailable())
        GTEST_SKIP() << *why;
    TempTree tree;
    tree.file("files/first.bin", 300 * 1024, 31)
        .file("files/hit.bin", 600 * 1024, 32)
        .file("files/last.bin", 200 * 1024, 33);
    TempTree images;
    const std::string image = images.path("disc.img");
    const ProcessResult made = runProcess(
        { "mkfs.ext4", "-q", "-F", "-b", "1024", "-O", "^has_journal", "-d", tree.path("files"), image, "16M" });
    ASSERT_EQ(made.exitCode, 0) << made.describe() << made.err << "(.ci/setup.sh installs e2fsprogs)";
    const std::vector<std::int64_t> blocks = blocksOf(image, "/hit.bin");
    ASSERT_EQ(blocks.size(), 600u);
    constexpr std::int64_t Bad = 160 * 1024; // file bytes [160 KiB, 164 KiB): four blocks in a row
    ASSERT_EQ(blocks[163], blocks[160] + 3);
    FaultFsMount served(
        images.path(), "read-fail /disc.img offset=" + std::to_string(blocks[160] * 1024) + " length=4096\n");
    FAULTFS_REQUIRE_LIVE(served);
    LoopMount disc(served.path("/disc.img"), "ext4");
    LOOP_MOUNT_REQUIRE_LIVE(disc);
    TempConfig config;

    const ProcessResult run = runProcess(cliCommand({ "--map", "X=" + disc.path(), "--drive", "X", "--json", "full" }),
        std::chrono::seconds(120), { "XDG_CONFIG_HOME=" + config.root().string(), "HOME=" + config.root().string() });
    ASSERT_FALSE(run.timedOut) << run.err;
    EXPECT_EQ(run.exitCode, 1) << run.describe() << "\n" << run.err;
    QJsonObject report;
    ASSERT_NO_THROW(report = parseReport(run.out)) << run.out;
    EXPECT_EQ(strings(report["failed"]), std::vector<std::string> { R"(X:\hit.bin)" });
    const QJsonArray failures = report["failures"].toArray();
    ASSERT_EQ(failures.size(), 1) << run.out;
    const QJsonObject failure = failures[0].toObject();
    EXPECT_EQ(text(failure["kind"]), "read");
    EXPECT_EQ(text(failure["error"]), "Input/output error");
    EXPECT_EQ(integer(failure["size"]), 600 * 1024);
    const long long offset = integer(failure["offset"]);
    EXPECT_LE(offset, Bad);
    EXPECT_GE(offset, Bad - readAheadOf(disc.device())) << "read-ahead window " << readAheadOf(disc.device());
    EXPECT_EQ(integer(failure["readable"]), offset);
}

} // namespace
} // namespace orbitest::test
