// The table of stalls (SlownessTable.h) through the surface scan.
#include "SlownessTable.h"
#include "SurfaceFakes.h"
#include "commands/surface/SurfaceScan.h"

#include <gtest/gtest.h>

namespace orbitest::test {
namespace {

class SurfaceStalls : public ::testing::TestWithParam<Stall> { };

// The surface scan reads on past the stalled sector and names it alone, slow or weak.
TEST_P(SurfaceStalls, TheSurfaceScanNamesTheSector)
{
    const Stall& c = GetParam();
    FakeClock clock;
    MemoryMedium medium(clock, 4 * 1024 * 1024);
    const std::int64_t stalled = 700 + StalledBlock;
    medium.slow = { { { stalled, 1 }, c.stallNs } };
    QuietSurfaceObserver observer;
    SurfaceOptions options;
    options.rule = ReadRule::ofWait(c.waitSeconds);

    const SurfaceScanOutcome outcome = scanSurface(medium, observer, clock, options);

    EXPECT_TRUE(sectorRanges(outcome.map, SectorStatus::Bad).empty());
    const auto ranges = [](const std::vector<SlowRange>& slow) {
        std::vector<SectorRange> sectors;
        for (const SlowRange& range : slow)
            sectors.push_back(range.range);
        return sectors;
    };
    const std::vector<SectorRange> sector { { stalled, 1 } };
    EXPECT_EQ(ranges(outcome.slowRanges), c.expected == Expected::Slow ? sector : std::vector<SectorRange> {});
    EXPECT_EQ(ranges(outcome.weakRanges), c.expected == Expected::Weak ? sector : std::vector<SectorRange> {});
    for (const std::vector<SlowRange>* list : { &outcome.slowRanges, &outcome.weakRanges })
        for (const SlowRange& range : *list)
            EXPECT_EQ(range.slowestNs, c.stallNs);
}

INSTANTIATE_TEST_SUITE_P(OneRule, SurfaceStalls, StallTable, stallName);

} // namespace
} // namespace orbitest::test

namespace orbitest::test {
namespace {

// Three yearly surface scans of one disc as it declines: healthy; 64 KiB weak; 256 KiB weak with
// 4 KiB unreadable inside. Each later scan names more, and the third names both the weak area
// and the bad sectors in it; the profile's bin holds both.
TEST(YearlySurfaceScans, TheThirdNamesTheWeakAreaAndTheReadError)
{
    constexpr std::int64_t Start = 1100; // the sector the weak area begins at (all of it in the third MiB)
    struct Year {
        std::int64_t weakSectors;
        std::vector<SectorRange> bad;
    };
    const Year years[] = { { 0, {} }, { 32, {} }, { 128, { { Start + 60, 2 } } } };
    for (const Year& year : years) {
        SCOPED_TRACE(year.weakSectors);
        FakeClock clock;
        MemoryMedium medium(clock, 8 * 1024 * 1024);
        if (year.weakSectors > 0)
            medium.slow = { { { Start, year.weakSectors }, 400 * Ms } };
        medium.bad = year.bad;
        QuietSurfaceObserver observer;
        SurfaceOptions options;
        options.rule = ReadRule::ofWait(2);

        const SurfaceScanOutcome outcome = scanSurface(medium, observer, clock, options);

        EXPECT_EQ(sectorRanges(outcome.map, SectorStatus::Bad), year.bad);
        EXPECT_TRUE(outcome.slowRanges.empty());
        std::int64_t weak = 0;
        for (const SlowRange& range : outcome.weakRanges) {
            EXPECT_GE(range.range.start, Start);
            EXPECT_LE(range.range.end(), Start + year.weakSectors);
            weak += range.range.count;
        }
        // Every weak sector that still reads is named; the bad ones are bad, not weak.
        std::int64_t badInside = 0;
        for (const SectorRange& bad : year.bad)
            badInside += bad.count;
        EXPECT_EQ(weak, year.weakSectors - badInside);
        const auto bin
            = std::find_if(outcome.profile.points.begin(), outcome.profile.points.end(), [&](const ProfilePoint& p) {
                  return p.offset <= Start * Sector && Start * Sector < p.offset + outcome.profile.sampleBytes;
              });
        ASSERT_NE(bin, outcome.profile.points.end());
        EXPECT_EQ(bin->weak, year.weakSectors > 0);
        EXPECT_EQ(bin->bad, !year.bad.empty());
    }
}

} // namespace
} // namespace orbitest::test
