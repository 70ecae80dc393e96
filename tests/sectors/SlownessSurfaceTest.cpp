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
