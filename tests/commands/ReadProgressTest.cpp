// The reads in words for the progress line and the status bar, and the rate they are told at.
#include "commands/ReadProgress.h"

#include <gtest/gtest.h>

namespace orbitest::test {
namespace {

// Checks the progress text against fixed numbers, then the sorting of capacities into media, then
// the rate that such a text is built from. The text rows are independent of each other. The rate
// test is one sequence: each sample builds on those before it, so its steps cannot be reordered.
struct ProgressCase {
    std::string name;
    std::int64_t bytesRead;
    double bytesPerSecond;
    ReadGoal goal;
    std::string text;
};

void PrintTo(const ProgressCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProgressText : public ::testing::TestWithParam<ProgressCase> { };

TEST_P(ProgressText, SaysWhatWasReadHowFastAndWhatIsLeft)
{
    const ProgressCase& c = GetParam();
    EXPECT_EQ(readProgressText(c.bytesRead, c.bytesPerSecond, c.goal), c.text);
}

INSTANTIATE_TEST_SUITE_P(Reads, ProgressText,
    ::testing::Values(ProgressCase { "NoRateYet", 512, 0, {}, "512 B read" },
        ProgressCase { "NoGoal", 1'234'567'890, 10'400'000, {}, "1.23 GB read, 10.4 MB/s" },
        ProgressCase { "TimeToGo", 100'000'000, 10'000'000, { .usedBytes = 1'000'000'000, .medium = std::nullopt },
            "100 MB read, 10.0 MB/s, 1 min 30 s to go" },
        ProgressCase { "Dvd", 1'000'000'000, 11'080'000, { .usedBytes = 4'700'000'000, .medium = DvdSpeed },
            "1.00 GB read, 11.1 MB/s (8.0x DVD), 5 min 33 s to go" },
        ProgressCase { "Cd", 0, 1'228'800, { .usedBytes = 700'000'000, .medium = CdSpeed },
            "0 B read, 1.23 MB/s (8.0x CD), 9 min 29 s to go" },
        ProgressCase {
            "PastTheGoal", 2'000, 1'000, { .usedBytes = 1'000, .medium = std::nullopt }, "2.00 kB read, 1.00 kB/s" },
        ProgressCase { "Hours", 0, 1'000'000, { .usedBytes = 25'000'000'000, .medium = BdSpeed },
            "0 B read, 1.00 MB/s (0.2x BD), 6 h 56 min to go" },
        ProgressCase { "AboutWhileEstimated", 5'000'000, 500'000,
            { .usedBytes = 20'000'000, .medium = std::nullopt, .approximate = true },
            "5.00 MB read, 500 kB/s, about 30 s to go" }),
    [](const ::testing::TestParamInfo<ProgressCase>& item) { return item.param.name; });

struct GoalCase {
    std::string name;
    ReadGoal drive;
    std::int64_t filesListed;
    bool everythingListed;
    std::int64_t filesMeasured;
    std::int64_t bytesMeasured;
    ReadGoal goal;
};

void PrintTo(const GoalCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunGoal : public ::testing::TestWithParam<GoalCase> { };

// A drive that knows its used bytes (a disc, a mounted image) is the goal; off a disc the goal is
// what the walks have found, "about" until every file the directory walk listed has been measured.
TEST_P(RunGoal, IsTheDrivesUseOrWhatTheWalksFound)
{
    const GoalCase& c = GetParam();
    ScanState::WalkProgress walked;
    walked.filesListed = c.filesListed;
    walked.everythingListed = c.everythingListed;
    walked.filesMeasured = c.filesMeasured;
    walked.bytesMeasured = c.bytesMeasured;
    const ReadGoal goal = runGoal(c.drive, walked);
    EXPECT_EQ(goal.usedBytes, c.goal.usedBytes);
    EXPECT_EQ(goal.approximate, c.goal.approximate);
    EXPECT_EQ(goal.medium.has_value(), c.goal.medium.has_value());
}

INSTANTIATE_TEST_SUITE_P(Reads, RunGoal,
    ::testing::Values(GoalCase { "DiscUsedBytes", { .usedBytes = 700'000'000, .medium = CdSpeed }, 10, true, 2, 5,
                          { .usedBytes = 700'000'000, .medium = CdSpeed } },
        GoalCase { "FolderBeforeAnyFile", {}, 10, true, 0, 0, {} },
        GoalCase { "FolderHalfWay", {}, 10, true, 5, 10'000'000,
            { .usedBytes = 20'000'000, .medium = std::nullopt, .approximate = true } },
        GoalCase { "FolderAtItsLastFile", {}, 10, true, 10, 20'000'000, { .usedBytes = 20'000'000 } },
        GoalCase { "WalkStoppedEarly", {}, 4, false, 4, 8'000, { .usedBytes = 8'000, .approximate = true } },
        GoalCase { "OpticalDriveWithoutUse", { .usedBytes = 0, .medium = DvdSpeed }, 2, true, 1, 1'000,
            { .usedBytes = 2'000, .medium = DvdSpeed, .approximate = true } }),
    [](const ::testing::TestParamInfo<GoalCase>& item) { return item.param.name; });

TEST(MediumOfCapacity, TellsCdDvdAndBdBySize)
{
    EXPECT_EQ(mediumOfCapacity(737'280'000).name, "CD");
    EXPECT_EQ(mediumOfCapacity(4'700'000'000).name, "DVD");
    EXPECT_EQ(mediumOfCapacity(8'540'000'000).name, "DVD");
    EXPECT_EQ(mediumOfCapacity(25'000'000'000).name, "BD");
}

TEST(ReadRate, AveragesOverTheLastSecondsAndStartsAnewWithANewRun)
{
    // Sample times are in nanoseconds.
    constexpr std::int64_t Second = 1'000'000'000;
    ReadRate rate;
    rate.sample(0, 0);
    EXPECT_EQ(rate.bytesPerSecond(), 0);
    rate.sample(1'000'000, Second / 4);
    EXPECT_EQ(rate.bytesPerSecond(), 0); // too short a moment to tell
    rate.sample(10'000'000, Second);
    EXPECT_DOUBLE_EQ(rate.bytesPerSecond(), 10'000'000);
    // A steady 1 MB/s for twenty seconds: the old pace is forgotten.
    for (int s = 2; s <= 21; ++s)
        rate.sample(10'000'000 + (s - 1) * 1'000'000, s * Second);
    // An average since the start would be 30,000,000 / 21, about 1.43 MB/s, and miss the 1%
    // tolerance.
    EXPECT_NEAR(rate.bytesPerSecond(), 1'000'000, 10'000);
    EXPECT_EQ(rate.bytesRead(), 30'000'000);
    // The next run counts from 0 again.
    rate.sample(0, 22 * Second);
    // A byte count lower than the last one marks the new run; measured against the old samples the
    // rate would be negative.
    EXPECT_EQ(rate.bytesPerSecond(), 0);
    EXPECT_EQ(rate.bytesRead(), 0);
}

} // namespace
} // namespace orbitest::test
