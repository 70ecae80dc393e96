// orbitest-cli over several drives at once: each drive's report is the report of a run on that
// drive alone, the exit status is the worst of theirs, and a drive another run holds is busy.

#include "CliTestSupport.h"

#include "cli/DriveRun.h"
#include "platform/DriveLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <thread>

namespace orbitest::test {
namespace {

// A report with its date and read times taken out, which is all two runs of one drive may
// differ in.
std::string undated(const std::string& report)
{
    static const std::regex date(R"("date":"[^"]*")");
    static const std::regex profile(R"("profile":\[[^\]]*\])");
    return std::regex_replace(std::regex_replace(report, date, "\"date\":\"\""), profile, "\"profile\":[]");
}

class CliManyDrivesTest : public CliTest {
protected:
    // A clean drive X (the disc tree) and one Z that fails: it holds an empty file, which
    // --mark-zero counts as failed, and a link that leaves the drive (a warning).
    CliManyDrivesTest()
    {
        sameTrees();
        file(m_base / "other" / "c.txt", "ccccc");
        file(m_base / "other" / "empty.txt", "");
        m_tree.link("other/gone", "/nonexistent-target-of-a-test");
    }

    Args drives(Args args) const
    {
        Args all = mapped({ "--map", "Z=" + (m_base / "other").string() });
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
};

TEST_F(CliManyDrivesTest, EachDrivesReportIsThatOfARunOnItAlone)
{
    for (const std::string& format : { std::string("--json"), std::string("--mark-zero") }) {
        const CliRun x = cli(drives({ "--drive", "X", format, "full" }));
        const CliRun z = cli(drives({ "--drive", "Z", format, "full" }));
        const std::string pattern = (m_base / "report-%L.out").string();
        const CliRun both = cli(drives({ "--drive", "X", "--drive", "Z", format, "--report", pattern, "full" }));
        EXPECT_EQ(both.status, std::max(x.status, z.status)) << both.err;
        if (format == "--mark-zero") {
            EXPECT_EQ(both.status, 1);
        }
        EXPECT_EQ(undated(contentOf(m_base / "report-X.out")), undated(x.out)) << format;
        EXPECT_EQ(undated(contentOf(m_base / "report-Z.out")), undated(z.out)) << format;

        // Without --report the reports follow each other on standard output, in the order given.
        const CliRun printed = cli(drives({ "--drive", "Z", "--drive", "X", format, "full" }));
        EXPECT_EQ(printed.status, both.status);
        EXPECT_EQ(undated(printed.out), undated(z.out + x.out)) << format;
    }
}

TEST_F(CliManyDrivesTest, OptionsThatWouldMixTheDrivesAreRefused)
{
    struct Case {
        Args args;
        std::string error;
    };
    const Case cases[] = {
        { { "--drive", "X", "--drive", "X", "full" }, "--drive X is given twice" },
        { { "--drive", "X", "--drive", "Z", "--report", "one.txt", "full" }, "--report needs %L" },
        { { "--drive", "X", "--drive", "Z", "--output", "list.txt", "hash" }, "--output needs %L" },
        { { "--drive", "X", "--drive", "Z", "--output", "-", "hash" }, "--output - cannot take" },
        { { "--drive", "X", "--eject", "full" }, "--eject is only for station" },
    };
    for (const Case& c : cases) {
        const CliRun run = cli(drives(c.args));
        EXPECT_EQ(run.status, 2) << c.error;
        EXPECT_TRUE(contains(run.err, c.error)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST_F(CliManyDrivesTest, ADriveAnotherRunHoldsIsBusyAndTheOthersAreStillChecked)
{
    Drive held;
    held.letter = 'X';
    held.kind = DriveKind::Mapped;
    held.root = disc.string();
    const auto lock = DriveLock::take(held);
    ASSERT_TRUE(std::holds_alternative<DriveLock>(lock));

    const CliRun alone = cli(drives({ "--drive", "X", "full" }));
    EXPECT_EQ(alone.status, 2);
    EXPECT_TRUE(contains(alone.err, "Drive X: is busy: another run is reading it.")) << alone.err;
    EXPECT_TRUE(alone.out.empty());

    const CliRun both = cli(drives({ "--drive", "X", "--drive", "Z", "full" }));
    EXPECT_EQ(both.status, 2);
    EXPECT_TRUE(contains(both.err, "X: orbitest-cli: Drive X: is busy")) << both.err;
    EXPECT_TRUE(contains(both.out, "On drive Z:")) << both.out;
}

TEST_F(CliManyDrivesTest, AStopReachesEveryDrivesRun)
{
    // Files that take long enough to read that the stop comes first: holes, read as zeros.
    m_tree.sparseFile("disc/big.bin", 64ull << 30);
    m_tree.sparseFile("other/big.bin", 64ull << 30);
    auto child = start(drives({ "--drive", "X", "--drive", "Z", "--json", "full" }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    child->signal(SIGINT);
    const ProcessResult result = child->wait(std::chrono::seconds(60));
    EXPECT_EQ(result.status(), 3) << result.err;
    // Two reports, each of a stopped run.
    std::size_t stopped = 0;
    for (std::size_t at = 0; (at = result.out.find("\"stopped\":true", at)) != std::string::npos; ++at)
        ++stopped;
    EXPECT_EQ(stopped, 2u) << result.out.substr(0, 400);
}

TEST(DriveRunArgumentsTest, ADrivesRunHasItsLetterAndItsOwnFiles)
{
    struct Case {
        Args given;
        Args expected;
    };
    const Case cases[] = {
        { { "--drive", "E", "--drive=F", "full" }, { "--drive", "G", "full" } },
        { { "--report", "r-%L.json", "--json", "full" }, { "--drive", "G", "--report", "r-G.json", "--json", "full" } },
        { { "--report=d%N-%L-%%.txt", "size" }, { "--drive", "G", "--report", "d7-G-%.txt", "size" } },
        { { "--map", "E=/m", "verify", "--", "--drive" },
            { "--drive", "G", "--map", "E=/m", "verify", "--", "--drive" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::runArguments(c.given, 'G', "7"), c.expected);
}

} // namespace
} // namespace orbitest::test
