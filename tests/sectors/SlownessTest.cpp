// One table of stalls through the three kinds of reading: the file pass of a full scan, the
// rescue and the surface scan, each over its memory stand-in on a fake clock, one read of 2 KiB
// stalled. All three must give the read the same class by the one rule: fast (at most 0.25 s),
// weak (within the wait setting, far slower than the run's median) or slow (over the wait
// setting), and the rescue and the surface scan must name exactly the stalled sector.
#include "RescueFixture.h"
#include "SlownessTable.h"
#include "engine/ScanEngine.h"
#include "support/MemoryFileSystem.h"
#include "support/ScriptedView.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace orbitest::test {
namespace {

class Stalls : public ::testing::TestWithParam<Stall> { };

// The walks of a full scan over fs as drive X, under the wait setting waitSeconds.
struct FullScan {
    FullScan(MemoryFileSystem& fs, FakeClock& clock, int waitSeconds)
    {
        state.setView(&view);
        state.scanRoot = "X:\\";
        state.settings = { .turns = 3, .waitSeconds = waitSeconds, .drive = "X", .markZeroLength = false };
        ScanEngine engine(state, fs, clock, boxes);
        engine.scanDirectoryStructure();
        engine.scanFiles(true);
    }

    ScanState state;
    ScriptedView view;
    RecordingBoxes boxes;
};

// The full scan's file pass: a slow block fails the file, a weak one warns of it.
TEST_P(Stalls, TheFilePassClassifiesTheBlock)
{
    const Stall& c = GetParam();
    FakeClock clock;
    MemoryFileSystem fs(&clock);
    fs.readNs = 1 * Ms;
    fs.addRoot("X:\\");
    Faults faults;
    faults.slowBlocks = { { static_cast<int>(StalledBlock), c.stallNs - fs.readNs } };
    fs.addFile("X:\\f", 64 * 2048).faults = faults;
    fs.addFile("X:\\g", 64 * 2048);
    const FullScan scan(fs, clock, c.waitSeconds);
    const ScanState& state = scan.state;

    const bool failed = state.failed.indexOf("X:\\f") >= 0;
    EXPECT_EQ(failed, c.expected == Expected::Slow);
    const std::vector<Warning>& warnings = state.failures.warnings();
    ASSERT_EQ(warnings.size(), c.expected == Expected::Weak ? 1u : 0u);
    if (c.expected == Expected::Weak) {
        EXPECT_EQ(warnings[0].details.kind, FailureKind::SlowArea);
        EXPECT_EQ(warnings[0].details.count, 1);
        EXPECT_EQ(warnings[0].details.offset, StalledBlock * 2048);
        EXPECT_EQ(warnings[0].details.nanoseconds, c.stallNs);
    }
}

// The rescue reads on past the stalled sector and names it alone, slow or weak.
TEST_P(Stalls, TheRescueNamesTheSector)
{
    const Stall& c = GetParam();
    FakeClock clock;
    MemoryFileSystem listing(&clock);
    listing.addRoot("X:\\");
    MemoryDisc disc(clock);
    MemoryTarget target;
    CountingObserver observer;
    const std::string content = patternBytes(256 * 1024, 3);
    listing.addFile("X:\\F.BIN", static_cast<std::int64_t>(content.size()));
    disc.add("X:\\F.BIN", content).slow = { { StalledBlock * 2048, 2048, c.stallNs } };
    RescueRequest request { "X:\\", {} };
    request.options.passes.slowReadNs = ReadRule::ofWait(c.waitSeconds).limitNs;

    const RescueRun run = RescueCommand::run(request, { listing, disc, target, clock, observer });

    ASSERT_EQ(run.files.size(), 1u);
    const FileRescueResult& file = run.files[0];
    EXPECT_EQ(file.state, FileRescueState::Whole);
    EXPECT_EQ(target.data("F.BIN"), content);
    const std::vector<TimedRange> sector { { StalledBlock * 2048, 2048, 1, c.stallNs } };
    EXPECT_EQ(file.slowRanges, c.expected == Expected::Slow ? sector : std::vector<TimedRange> {});
    EXPECT_EQ(file.weakRanges, c.expected == Expected::Weak ? sector : std::vector<TimedRange> {});
}

INSTANTIATE_TEST_SUITE_P(OneRule, Stalls, StallTable, stallName);

} // namespace
} // namespace orbitest::test

namespace orbitest::test {
namespace {

// Three yearly full scans of one file as its disc declines: healthy; 64 KiB weak; 256 KiB weak
// with 4 KiB unreadable inside. The third fails the file for the read error and still warns of
// the weak blocks read before it; the profile's bin is both failed and weak.
TEST(YearlyFullScans, TheThirdNamesTheWeakAreaAndTheReadError)
{
    constexpr int FirstWeak = 100; // the block the weak area begins at
    struct Year {
        int weakBlocks;
        std::int64_t readErrorAt; // -1: none
        int warnedBlocks; // the weak blocks read before the error
    };
    const Year years[] = { { 0, -1, 0 }, { 32, -1, 32 }, { 128, (FirstWeak + 64) * 2048, 64 } };
    for (const Year& year : years) {
        SCOPED_TRACE(year.weakBlocks);
        FakeClock clock;
        MemoryFileSystem fs(&clock);
        fs.readNs = 1 * Ms;
        fs.addRoot("X:\\");
        Faults faults;
        for (int block = FirstWeak; block < FirstWeak + year.weakBlocks; ++block)
            faults.slowBlocks[block] = 400 * Ms;
        faults.readErrorAt = year.readErrorAt;
        fs.addFile("X:\\disc.img", 1024 * 2048).faults = faults;
        const FullScan scan(fs, clock, 2);
        const ScanState& state = scan.state;

        EXPECT_EQ(state.failed.indexOf("X:\\disc.img") >= 0, year.readErrorAt >= 0);
        const std::vector<Warning>& warnings = state.failures.warnings();
        ASSERT_EQ(warnings.size(), year.warnedBlocks > 0 ? 1u : 0u);
        if (year.warnedBlocks == 0)
            continue;
        EXPECT_EQ(warnings[0].details.kind, FailureKind::SlowArea);
        EXPECT_EQ(warnings[0].details.count, year.warnedBlocks);
        const std::vector<RateSample>& bins = state.profile.points();
        const auto weakBin = std::find_if(bins.begin(), bins.end(), [](const RateSample& b) { return b.weak; });
        ASSERT_NE(weakBin, bins.end());
        EXPECT_EQ(weakBin->failed, year.readErrorAt >= 0);
    }
}

} // namespace
} // namespace orbitest::test
