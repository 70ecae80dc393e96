// The surface scan as the tenth command, through its row of the command table over a memory
// medium and a fixed layout: the frame around it (caption, counters, summary box, "Done."), the
// lists filled from the map with a failure record for each entry a bad sector hits, the read
// profile handed to the scan state, the wait setting as the slow-read limit, a STOP at a yield,
// an image named below "\", and the guard.
#include "SurfaceFakes.h"

#include "commands/CommandTexts.h"
#include "commands/surface/SurfaceInFrame.h"
#include "support/InFrameCommands.h"

#include <gtest/gtest.h>

#include <numeric>

namespace orbitest::test {
namespace {

using Strings = std::vector<std::string>;

// A small disc of 3 MiB: the root's records at 19, DIR's at 20, A.BIN at 30-39, DIR\B.BIN at
// 40-49; nothing from 50 on.
LayoutReading smallDisc(const std::string& root)
{
    LayoutReading reading;
    reading.found = true;
    reading.layout.fileSystem = "ISO 9660";
    reading.layout.areas = {
        { { 0, 16 }, HitKind::VolumeStructure, "system area", "" },
        { { 19, 1 }, HitKind::Directory, root, "directory record" },
        { { 20, 1 }, HitKind::Directory, root + "DIR\\", "directory record" },
        { { 30, 10 }, HitKind::File, root + "A.BIN", "" },
        { { 40, 10 }, HitKind::File, root + "DIR\\B.BIN", "" },
    };
    reading.layout.entries = { root, root + "A.BIN", root + "DIR\\", root + "DIR\\B.BIN" };
    return reading;
}

// Drive X: and its medium: the listing the frame's engine walks, the sectors the scan reads and
// the layout it maps them with.
struct SurfaceDrive {
    SurfaceDrive()
    {
        listing.addRoot("X:\\");
        mapper.reading = smallDisc("X:\\");
    }

    FakeClock clock;
    MemoryFileSystem listing { &clock };
    MemoryMedium medium { clock, 3 * 1024 * 1024 };
    FixedMapper mapper;
};

class SurfaceInFrameTest : public ::testing::Test, protected SurfaceDrive, protected InFrameCommands {
protected:
    SurfaceInFrameTest()
        : InFrameCommands(listing, clock)
    {
    }

    CommandOutcome runSurface(bool image = false)
    {
        CommandRequest request(Command::Surface);
        request.surface.medium = &medium;
        request.surface.mapper = &mapper;
        request.surface.mediumName = image ? "disc.iso" : "/dev/sr0";
        request.surface.image = image;
        return runRow(request);
    }
};

TEST_F(SurfaceInFrameTest, FillsTheListsFromTheMapAndCountsAsTheFullScan)
{
    medium.bad = { { 20, 1 }, { 33, 2 }, { 60, 1 } };

    const CommandOutcome outcome = runSurface();

    ASSERT_FALSE(outcome.summary.empty());
    EXPECT_TRUE(outcome.completed);
    ASSERT_TRUE(outcome.surface);
    EXPECT_EQ(outcome.surface->badSectors, 4);
    EXPECT_EQ(mapper.askedRoot, "X:\\");
    EXPECT_EQ(state.passed.items(), (Strings { "X:\\", "X:\\DIR\\B.BIN" }));
    EXPECT_EQ(state.failed.items(), (Strings { "X:\\A.BIN", "X:\\DIR\\" }));
    EXPECT_EQ(kinds(), (Strings { "bad-sectors", "bad-sectors" }));
    const Failure file = state.failures.details(*state.failures.find(0));
    EXPECT_EQ(file.size, 2 * Sector);
    EXPECT_EQ(file.offset, 33 * Sector);
    EXPECT_EQ(state.failures.details(*state.failures.find(1)).offset, 20 * Sector);
    EXPECT_EQ(
        commands.counters(), (CounterCaptions { "Directory: 1/2", "Files: 1/2", "Directory: 1/2", "Files: 1/2" }));
    ASSERT_EQ(boxes.informations.size(), 1u);
    EXPECT_EQ(boxes.informations.front(), outcome.summary);
    EXPECT_EQ(outcome.summary.rfind("On X: drive scaned 1536 sectors (3145728 Bytes).\r\n", 0), 0u) << outcome.summary;
    EXPECT_EQ(commands.scanCaption(), IdleCaption);
    EXPECT_EQ(state.activity(), DoneActivity);
    EXPECT_EQ(outcome.verdict, ExitStatus::Failed);
    // The gauge went over the medium; the scan state holds the medium's bytes and its profile.
    EXPECT_NE(std::find(view.progress().begin(), view.progress().end(), 50), view.progress().end());
    EXPECT_EQ(state.totalBytes, 3 * 1024 * 1024);
    EXPECT_EQ(state.bytesRead.load(), 3 * 1024 * 1024 - 4 * Sector);
    const std::vector<RateSample>& profile = state.profile.points();
    ASSERT_EQ(profile.size(), 3u);
    EXPECT_EQ(profile.back().end, 3 * 1024 * 1024);
    EXPECT_TRUE(profile[0].failed);
    EXPECT_FALSE(profile[1].failed);
    EXPECT_GT(profile[1].nanoseconds, 0);
    // The profile holds what the forward reads gave; the bad areas' edges are read again after them.
    const std::int64_t profiled = std::accumulate(profile.begin(), profile.end(), std::int64_t { 0 },
        [](std::int64_t sum, const RateSample& p) { return sum + p.bytes; });
    EXPECT_LE(profiled, 3 * 1024 * 1024 - 4 * Sector);
    EXPECT_GE(profiled, 3 * 1024 * 1024 - 3 * 64 * 1024);
}

// Bad sectors that no file uses fail no entry, yet the run has failed.
TEST_F(SurfaceInFrameTest, ABadSectorInUnusedSpaceFailsTheRunButNoEntry)
{
    medium.bad = { { 900, 3 } };
    const CommandOutcome outcome = runSurface();
    EXPECT_EQ(state.failed.count(), 0u);
    EXPECT_EQ(state.passed.count(), 4u);
    EXPECT_EQ(outcome.verdict, ExitStatus::Failed);
    EXPECT_NE(outcome.summary.find("0. bad sectors lie in the volume's structures and 3. in space no file uses."),
        std::string::npos)
        << outcome.summary;
}

TEST_F(SurfaceInFrameTest, AHealthyMediumFailsNothing)
{
    const CommandOutcome outcome = runSurface();
    EXPECT_EQ(outcome.verdict, ExitStatus::Passed);
    EXPECT_EQ(outcome.summary, "On drive X: scaned 1536 sectors (3145728 Bytes) and it has no bad sectors.");
}

// A read slower than the wait setting is a slow range; one the setting allows is not.
TEST_F(SurfaceInFrameTest, TheWaitSettingIsTheSlowReadLimit)
{
    medium.slow = { { { 35, 1 }, 1'500'000'000 } };
    state.settings.waitSeconds = 1;
    CommandOutcome outcome = runSurface();
    ASSERT_EQ(outcome.surface->slowRanges.size(), 1u);
    EXPECT_EQ(outcome.surface->slowRanges[0].hits.front().name, "X:\\A.BIN");
    EXPECT_EQ(lastLine(outcome.summary), "1. areas read slowly.");
    EXPECT_EQ(outcome.verdict, ExitStatus::Passed) << "slow is a warning";

    state.settings.waitSeconds = 2;
    outcome = runSurface();
    EXPECT_TRUE(outcome.surface->slowRanges.empty());
}

TEST_F(SurfaceInFrameTest, AStopAtAYieldEndsTheScanWithItsSummary)
{
    state.unfinished = "X:\\earlier scan's stop"; // left by the command before
    // STOP once a third of the medium has been read.
    view.onYield = [this](int) {
        if (state.bytesRead.load() * 3 >= medium.size())
            state.stopRequested = true;
    };
    const CommandOutcome outcome = runSurface();
    expectEndedByTheStop(outcome, "Surface scan was not completed!");
    EXPECT_FALSE(outcome.surface->notScanned.empty());
    EXPECT_EQ(mapper.calls, 0) << "a stopped scan is not mapped";
    EXPECT_EQ(outcome.verdict, ExitStatus::Failed);
}

// An image given instead of the drive's medium is named below "\" and by its name.
TEST_F(SurfaceInFrameTest, AnImageIsNamedBelowTheRootAndByItsName)
{
    mapper.reading = smallDisc("\\");
    medium.bad = { { 45, 1 } };
    const CommandOutcome outcome = runSurface(true);
    EXPECT_EQ(mapper.askedRoot, "\\");
    EXPECT_EQ(state.failed.items(), Strings { "\\DIR\\B.BIN" });
    EXPECT_EQ(outcome.summary.rfind("On image disc.iso scaned ", 0), 0u) << outcome.summary;
}

TEST_F(SurfaceInFrameTest, NothingRunsWithoutAMediumOrADrive)
{
    CommandRequest request(Command::Surface);
    EXPECT_TRUE(runRow(request).summary.empty()) << "no medium";
    state.settings.drive = "";
    EXPECT_FALSE(rowCanStart(Command::Surface));
    EXPECT_TRUE(runSurface().summary.empty()) << "no drive";
    EXPECT_TRUE(boxes.informations.empty());
    EXPECT_TRUE(medium.reads.empty());
}

} // namespace
} // namespace orbitest::test
