// The reading of a whole medium: every bad sector found exactly, skip-ahead, trimming, slow
// areas, the read profile, a stop and the mapfile, over a memory medium on a fake clock.
#include "SurfaceFakes.h"
#include "sectors/RescueMap.h"

#include <gtest/gtest.h>
#include <ostream>
#include <set>

namespace orbitest::test {
namespace {

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = 1024 * KiB;

struct DamagedMedium {
    const char* name;
    std::int64_t size;
    std::vector<SectorRange> bad;
    bool shortReads;

    friend void PrintTo(const DamagedMedium& c, std::ostream* os) { *os << c.name; }
};

class DamagedMedia : public ::testing::TestWithParam<DamagedMedium> { };

// The bad ranges are exactly the bad sectors, merged where they touch, and every other byte read.
TEST_P(DamagedMedia, EveryBadSectorIsFoundExactly)
{
    const DamagedMedium& c = GetParam();
    FakeClock clock;
    MemoryMedium medium(clock, c.size);
    medium.bad = c.bad;
    medium.shortReads = c.shortReads;
    QuietSurfaceObserver observer;

    const SurfaceScanOutcome outcome = scanSurface(medium, observer, clock, SurfaceOptions {});

    EXPECT_EQ(outcome.end, PassesEnd::Finished);
    EXPECT_TRUE(medium.pastCache);
    std::vector<SectorRange> expected = c.bad;
    std::int64_t badBytes = 0;
    for (const SectorRange& range : expected)
        badBytes += std::min(range.end() * Sector, c.size) - range.start * Sector;
    EXPECT_EQ(sectorRanges(outcome.map, SectorStatus::Bad), expected);
    EXPECT_EQ(outcome.map.bytesWith(SectorStatus::Read), c.size - badBytes);
    EXPECT_EQ(outcome.map.bytesWith(SectorStatus::Read) + outcome.map.bytesWith(SectorStatus::Bad), c.size);
}

INSTANTIATE_TEST_SUITE_P(SurfaceScan, DamagedMedia,
    ::testing::Values(DamagedMedium { "Healthy", 3 * MiB, {}, false },
        DamagedMedium { "HealthyWithAShortLastSector", 3 * MiB + 100, {}, false },
        DamagedMedium { "FirstSector", 2 * MiB, { { 0, 1 } }, false },
        DamagedMedium { "LastSector", 2 * MiB, { { 2 * MiB / Sector - 1, 1 } }, false },
        DamagedMedium { "ShortLastSector", 2 * MiB + 700, { { 2 * MiB / Sector, 1 } }, false },
        DamagedMedium { "OneSectorInACluster", 2 * MiB, { { 100, 1 } }, false },
        DamagedMedium { "TwoSectorsAcrossAClusterEdge", 2 * MiB, { { 31, 2 } }, false },
        DamagedMedium { "SeveralRanges", 4 * MiB, { { 5, 1 }, { 40, 3 }, { 600, 17 }, { 1500, 1 } }, false },
        DamagedMedium { "AlternateSectors", 1 * MiB, { { 10, 1 }, { 12, 1 }, { 14, 1 }, { 16, 1 } }, false },
        DamagedMedium { "ALongAreaOverManyClusters", 8 * MiB, { { 1000, 700 } }, false },
        DamagedMedium { "EverySector", 256 * KiB, { { 0, 128 } }, false },
        DamagedMedium { "ShortReadsBeforeABadSector", 2 * MiB, { { 45, 2 }, { 300, 40 } }, true }));

// A long bad area costs few large reads: after a failure the forward pass skips ahead and reads
// the good data beyond the area before any sector of the area is read alone.
TEST(SurfaceScan, SkipsAheadPastABadAreaBeforeTrimmingIt)
{
    FakeClock clock;
    MemoryMedium medium(clock, 64 * MiB);
    const SectorRange area { 8 * MiB / Sector, 8 * MiB / Sector };
    medium.bad = { area };
    QuietSurfaceObserver observer;
    SurfaceOptions options;
    options.maxSkip = 4 * MiB;

    const SurfaceScanOutcome outcome = scanSurface(medium, observer, clock, options);

    ASSERT_EQ(sectorRanges(outcome.map, SectorStatus::Bad), std::vector<SectorRange> { area });
    const auto lastGoodLargeRead = std::find_if(medium.reads.rbegin(), medium.reads.rend(),
        [](const MemoryMedium::Read& r) { return r.length == 64 * KiB && !r.failed; });
    const auto firstSectorRead = std::find_if(
        medium.reads.begin(), medium.reads.end(), [](const MemoryMedium::Read& r) { return r.length == Sector; });
    ASSERT_NE(firstSectorRead, medium.reads.end());
    EXPECT_LT(std::distance(medium.reads.begin(), lastGoodLargeRead.base()),
        std::distance(medium.reads.begin(), firstSectorRead) + 1);
    // No large read of the area is ever repeated, and the first pass met the area only a few times.
    std::set<std::int64_t> failedLarge;
    for (const MemoryMedium::Read& r : medium.reads) {
        if (r.failed && r.length > Sector) {
            EXPECT_TRUE(failedLarge.insert(r.offset).second) << "read twice: " << r.offset;
        }
    }
    const auto pass1End = std::find_if(medium.reads.begin(), medium.reads.end(),
        [](const MemoryMedium::Read& r) { return r.offset + r.length >= 64 * MiB; });
    const long long failedInPass1
        = std::count_if(medium.reads.begin(), pass1End, [](const MemoryMedium::Read& r) { return r.failed; });
    EXPECT_LT(failedInPass1, 12);
}

// Trimming reads each edge of a failed area sector by sector, so a bad sector in the middle of a
// large read costs the sectors around it one read each, never the whole medium again.
TEST(SurfaceScan, TrimsEachFailedAreaFromBothEdges)
{
    FakeClock clock;
    MemoryMedium medium(clock, 1 * MiB);
    medium.bad = { { 20, 1 } };
    QuietSurfaceObserver observer;

    const SurfaceScanOutcome outcome = scanSurface(medium, observer, clock, SurfaceOptions {});

    ASSERT_EQ(sectorRanges(outcome.map, SectorStatus::Bad), std::vector<SectorRange>({ { 20, 1 } }));
    std::vector<std::int64_t> sectorReads;
    for (const MemoryMedium::Read& r : medium.reads) {
        if (r.length == Sector)
            sectorReads.push_back(r.offset / Sector);
    }
    // The cluster of sectors 0-31 failed: forward from 0 up to the bad sector, then backward from 31.
    std::vector<std::int64_t> expected;
    for (std::int64_t s = 0; s <= 20; ++s)
        expected.push_back(s);
    for (std::int64_t s = 31; s > 20; --s)
        expected.push_back(s);
    EXPECT_EQ(sectorReads, expected);
}

// A read slower than the wait setting gives its bytes, skips ahead as after an error and is read
// again sector by sector: the slow range is exactly the slow sectors; nothing slow is bad.
TEST(SurfaceScan, SlowReadsBecomeSlowRangesAndSkipAhead)
{
    FakeClock clock;
    MemoryMedium medium(clock, 4 * MiB);
    medium.slow = { { { 1024, 40 }, 900'000'000 } };
    QuietSurfaceObserver observer;
    SurfaceOptions options;
    options.rule.limitNs = 500'000'000;

    const SurfaceScanOutcome outcome = scanSurface(medium, observer, clock, options);

    EXPECT_TRUE(sectorRanges(outcome.map, SectorStatus::Bad).empty());
    EXPECT_EQ(outcome.map.bytesWith(SectorStatus::Read), 4 * MiB);
    // Sectors 1024-1063 lie in the clusters of sectors 1024-1055 and 1056-1087; read again alone,
    // only they are slow.
    ASSERT_EQ(outcome.slowRanges.size(), 1u);
    EXPECT_EQ(outcome.slowRanges[0].range, (SectorRange { 1024, 40 }));
    EXPECT_TRUE(outcome.weakRanges.empty());
    EXPECT_EQ(outcome.slowRanges[0].slowestNs, 900'000'000);
    ASSERT_EQ(outcome.profile.points.size(), 4u);
    EXPECT_FALSE(outcome.profile.points[1].slow);
    EXPECT_TRUE(outcome.profile.points[2].slow);
    // After the slow read at sector 1024 the next cluster is skipped and read in the second pass.
    const auto slowRead = std::find_if(medium.reads.begin(), medium.reads.end(),
        [](const MemoryMedium::Read& r) { return r.offset == 1024 * Sector; });
    ASSERT_NE(slowRead, medium.reads.end());
    ASSERT_NE(slowRead + 1, medium.reads.end());
    EXPECT_EQ((slowRead + 1)->offset, 1088 * Sector);
}

// The profile: one point a MiB, the rate of the forward reads, bad samples marked; a large
// medium gets larger samples, never more points than asked.
TEST(SurfaceScan, ProfileSamplesTheRateAndMarksBadSamples)
{
    FakeClock clock;
    MemoryMedium medium(clock, 3 * MiB + 5);
    medium.readNs = 1'000'000; // 64 KiB a millisecond
    medium.bad = { { MiB / Sector + 3, 1 } };
    QuietSurfaceObserver observer;

    const SurfaceScanOutcome outcome = scanSurface(medium, observer, clock, SurfaceOptions {});

    EXPECT_EQ(outcome.profile.sampleBytes, MiB);
    ASSERT_EQ(outcome.profile.points.size(), 4u);
    EXPECT_EQ(outcome.profile.points[2].offset, 2 * MiB);
    EXPECT_DOUBLE_EQ(outcome.profile.points[0].bytesPerSecond, 64.0 * KiB * 1000);
    EXPECT_FALSE(outcome.profile.points[0].bad);
    EXPECT_TRUE(outcome.profile.points[1].bad);
    EXPECT_FALSE(outcome.profile.points[2].bad);

    FakeClock bigClock;
    MemoryMedium big(bigClock, 100 * MiB);
    SurfaceOptions few;
    few.maxProfilePoints = 30;
    const SurfaceScanOutcome sampled = scanSurface(big, observer, bigClock, few);
    EXPECT_EQ(sampled.profile.sampleBytes, 4 * MiB);
    EXPECT_EQ(sampled.profile.points.size(), 25u);
}

// A stop ends the scan before its next read: what was not read is NotTried in the map, what was
// found bad stays bad, and the observer heard of every read.
TEST(SurfaceScan, StopLeavesTheRestUnread)
{
    FakeClock clock;
    MemoryMedium medium(clock, 4 * MiB);
    medium.bad = { { 3, 1 } };
    CountingObserver observer;
    observer.stopAfter = 10;

    const SurfaceScanOutcome outcome = scanSurface(medium, observer, clock, SurfaceOptions {});

    EXPECT_EQ(outcome.end, PassesEnd::Stopped);
    EXPECT_EQ(medium.reads.size(), 10u);
    EXPECT_EQ(observer.progress.size(), 10u);
    EXPECT_GT(outcome.map.bytesWith(SectorStatus::NotTried), 0);
    EXPECT_EQ(outcome.map.bytesWith(SectorStatus::Read), observer.progress.back().bytesRead);
}

// The mapfile is GNU ddrescue's: it parses back to the scan's map, says a clean sector '+' only
// when it read, and is saved during a long scan as well as at its end.
TEST(SurfaceScan, MapFileHoldsTheScansMap)
{
    FakeClock clock;
    MemoryMedium medium(clock, 2 * MiB);
    medium.bad = { { 7, 2 }, { 900, 1 } };
    medium.readNs = 1'000'000'000;
    QuietSurfaceObserver observer;
    MemoryMapOutput output;
    SurfaceOptions options;
    options.mapSaveIntervalNs = 10'000'000'000;

    const SurfaceScanOutcome outcome = scanSurface(medium, observer, clock, options, &output, "heading line");

    ASSERT_GE(output.saves.size(), 2u);
    EXPECT_EQ(output.saves.back().rfind("# heading line\n", 0), 0u);
    const MapReading last = parseRescueMap(output.saves.back(), 2 * MiB);
    ASSERT_TRUE(last.ok) << last.error;
    EXPECT_EQ(last.map.blocks(), outcome.map.blocks());
    EXPECT_EQ(last.map.phase, RescuePhase::Finished);
    EXPECT_EQ(sectorRanges(last.map, SectorStatus::Bad), std::vector<SectorRange>({ { 7, 2 }, { 900, 1 } }));
    const MapReading early = parseRescueMap(output.saves.front(), 2 * MiB);
    ASSERT_TRUE(early.ok) << early.error;
    EXPECT_GT(early.map.bytesWith(SectorStatus::NotTried), 0);
    EXPECT_TRUE(outcome.mapError.empty());

    MemoryMapOutput failing;
    failing.failWith = "No space left on device";
    FakeClock clock2;
    MemoryMedium medium2(clock2, 1 * MiB);
    const SurfaceScanOutcome failed = scanSurface(medium2, observer, clock2, SurfaceOptions {}, &failing);
    EXPECT_EQ(failed.mapError, "No space left on device");
    EXPECT_EQ(failed.map.bytesWith(SectorStatus::Read), 1 * MiB);
}

} // namespace
} // namespace orbitest::test
