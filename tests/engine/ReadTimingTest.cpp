// Weak areas and the read profile: blocks that read, but far slower than the run's typical
// block, give their file a warning (the file passes); the rate over the run is sampled per MiB.
#include "EngineFixture.h"

#include "engine/ReadTiming.h"

#include <numeric>

namespace orbitest::test {
namespace {

constexpr std::int64_t Ms = 1'000'000;

struct WeakAreaCase {
    std::string name;
    std::int64_t everyBlockNs; // how long each block read takes
    std::map<int, std::int64_t> slowBlocks; // block (0-based) -> added time
    std::int64_t readErrorAt = -1;
    bool passes = true;
    std::int64_t count = 0; // slow blocks the warning counts; 0: no warning
    std::int64_t slowestNs = -1;
    std::int64_t slowestAt = -1;
};

void PrintTo(const WeakAreaCase& c, std::ostream* out)
{
    *out << c.name;
}

class WeakAreas : public EngineFixture, public ::testing::WithParamInterface<WeakAreaCase> { };

// X:\f is 50 blocks of 2048 bytes; two more files read at the usual pace make up the run's median.
TEST_P(WeakAreas, WarnOfBlocksFarSlowerThanTheRunsMedian)
{
    const WeakAreaCase& c = GetParam();
    state.settings.waitSeconds = 2;
    fs.readNs = c.everyBlockNs;
    fs.addFile("X:\\a", 20 * 2048);
    Faults faults;
    faults.slowBlocks = c.slowBlocks;
    faults.readErrorAt = c.readErrorAt;
    fs.addFile("X:\\f", 50 * 2048).faults = faults;
    fs.addFile("X:\\z", 20 * 2048);
    engine.scanDirectoryStructure();
    engine.scanFiles(true);

    EXPECT_EQ(state.passed.indexOf("X:\\f") >= 0, c.passes);
    const std::vector<Warning>& warnings = state.failures.warnings();
    if (c.count == 0) {
        EXPECT_TRUE(warnings.empty()) << warnings.front().entry;
        return;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].entry, "X:\\f");
    EXPECT_EQ(warnings[0].details.kind, FailureKind::SlowArea);
    EXPECT_EQ(warnings[0].details.count, c.count);
    EXPECT_EQ(warnings[0].details.nanoseconds, c.slowestNs);
    EXPECT_EQ(warnings[0].details.offset, c.slowestAt);
    EXPECT_EQ(warnings[0].details.size, 50 * 2048);
    // The profile marks where the slow blocks lie: in X:\f, which the run reads after X:\a.
    std::int64_t begin = 0;
    for (const RateSample& point : state.profile.points()) {
        const bool holdsASlowBlock = std::any_of(c.slowBlocks.begin(), c.slowBlocks.end(), [&](const auto& slow) {
            const std::int64_t end = 20 * 2048 + (slow.first + 1) * 2048;
            return slow.second + c.everyBlockNs >= ReadRule::TimesMedian * c.everyBlockNs
                && slow.second + c.everyBlockNs > ReadRule::WeakMinimumNs && end > begin && end <= point.end;
        });
        EXPECT_EQ(point.weak, holdsASlowBlock) << "the point ending at " << point.end;
        begin = point.end;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, WeakAreas,
    ::testing::Values(WeakAreaCase { "EvenPace", 1 * Ms, {} },
        WeakAreaCase { "OneBlockFarSlower", 1 * Ms, { { 10, 499 * Ms } }, -1, true, 1, 500 * Ms, 10 * 2048 },
        WeakAreaCase { "SeveralNameTheSlowest", 1 * Ms, { { 3, 399 * Ms }, { 30, 899 * Ms }, { 31, 299 * Ms } }, -1,
            true, 3, 900 * Ms, 30 * 2048 },
        // Slower than a quarter of a second, but the whole disc is slow: not ten times the median.
        WeakAreaCase { "NotTenTimesTheMedian", 100 * Ms, { { 10, 400 * Ms } } },
        // Ten times the median, but quick enough: no weak area.
        WeakAreaCase { "UnderAQuarterSecond", 1 * Ms, { { 10, 199 * Ms } } },
        // Over the wait setting the block fails its file; no warning besides.
        WeakAreaCase { "OverTheWaitFails", 1 * Ms, { { 10, 2'500 * Ms } }, -1, false },
        // A weak area that grew into a read error: the file fails, and the weak area read before
        // the error stays its warning.
        WeakAreaCase {
            "AFailedFileIsStillWarnedOf", 1 * Ms, { { 3, 499 * Ms } }, 20 * 2048, false, 1, 500 * Ms, 3 * 2048 }),
    [](const ::testing::TestParamInfo<WeakAreaCase>& item) { return item.param.name; });

TEST_F(EngineFixture, TheProfileSamplesTheRunPerMebibyte)
{
    fs.readNs = 1 * Ms;
    fs.addFile("X:\\small", 1000);
    fs.addFile("X:\\big", 3 << 20);
    Faults broken;
    broken.readErrorAt = 4096;
    fs.addFile("X:\\broken", 10000).faults = broken;
    engine.scanDirectoryStructure();
    engine.scanFiles(true);

    const std::vector<RateSample>& points = state.profile.points();
    const std::int64_t read = 1000 + (3 << 20) + 4096;
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points.back().end, read);
    EXPECT_EQ(std::accumulate(points.begin(), points.end(), std::int64_t { 0 },
                  [](std::int64_t sum, const RateSample& p) { return sum + p.bytes; }),
        read);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        EXPECT_GE(points[i].bytes, RateProfile::FirstStep);
        EXPECT_FALSE(points[i].failed) << i;
    }
    EXPECT_TRUE(points.back().failed); // X:\broken's read failed in the last stretch
    EXPECT_EQ(state.bytesRead.load(), read);
    // Each block's read took 1 ms: 2048 bytes a millisecond.
    EXPECT_EQ(points[1].bytes * 1'000'000 / points[1].nanoseconds, 2048);

    engine.scanDirectoryStructure();
    EXPECT_TRUE(state.profile.points().empty());
}

TEST(RateProfile, KeepsAtMostMaxPointsOverAnyLength)
{
    RateProfile profile;
    const std::int64_t blocks = 5 * static_cast<std::int64_t>(RateProfile::MaxPoints) * 512; // 5 x MaxPoints MiB
    for (std::int64_t i = 0; i < blocks; ++i)
        profile.add(2048, 1000);
    profile.finish();
    const std::vector<RateSample>& points = profile.points();
    EXPECT_LE(points.size(), RateProfile::MaxPoints);
    EXPECT_GE(points.size(), RateProfile::MaxPoints / 4);
    EXPECT_EQ(points.back().end, blocks * 2048);
    std::int64_t sum = 0;
    for (const RateSample& point : points)
        sum += point.bytes;
    EXPECT_EQ(sum, blocks * 2048);
}

// Bins lie at the same positions whatever the blocks that filled them: two runs over the same
// bytes, one in 2048-byte blocks, one in odd sizes of files that end anywhere, give bins that end
// at the same multiples of the step, each holding exactly its bytes and the time of its bytes.
TEST(RateProfile, BinsLieAtTheSamePositionsForTheSameBytes)
{
    const std::int64_t total = 3 * static_cast<std::int64_t>(RateProfile::MaxPoints) * RateProfile::FirstStep + 12345;
    RateProfile even;
    for (std::int64_t at = 0; at < total; at += 2048)
        even.add(std::min<std::int64_t>(2048, total - at), std::min<std::int64_t>(2048, total - at));
    RateProfile odd;
    for (std::int64_t at = 0, size = 1; at < total; size = size * 7 % 300'001 + 1) {
        const std::int64_t bytes = std::min(size, total - at);
        odd.add(bytes, bytes); // a nanosecond a byte
        at += bytes;
    }
    even.finish();
    odd.finish();
    ASSERT_EQ(even.step(), odd.step());
    ASSERT_EQ(even.points().size(), odd.points().size());
    EXPECT_LE(even.points().size(), RateProfile::MaxPoints);
    EXPECT_GT(even.points().size(), RateProfile::MaxPoints / 2);
    for (std::size_t i = 0; i < even.points().size(); ++i) {
        const RateSample& e = even.points()[i];
        const RateSample& o = odd.points()[i];
        const std::int64_t end = std::min(total, static_cast<std::int64_t>(i + 1) * even.step());
        EXPECT_EQ(e.end, end) << i;
        EXPECT_EQ(o.end, end) << i;
        EXPECT_EQ(e.bytes, o.bytes) << i;
        EXPECT_EQ(e.bytes, end - static_cast<std::int64_t>(i) * even.step()) << i;
        // Time shared by bytes: a nanosecond a byte in both runs, but for rounding at the edges.
        EXPECT_NEAR(static_cast<double>(o.nanoseconds), static_cast<double>(o.bytes), 2.0) << i;
        EXPECT_EQ(e.nanoseconds, e.bytes) << i;
    }
}

struct MedianCase {
    std::string name;
    std::vector<std::int64_t> times;
    std::int64_t median;
};

void PrintTo(const MedianCase& c, std::ostream* out)
{
    *out << c.name;
}

class BlockTimesMedian : public ::testing::TestWithParam<MedianCase> { };

// The estimate is never below the true median and at most 25% above it.
TEST_P(BlockTimesMedian, IsTheMedianWithinItsBucket)
{
    BlockTimes times;
    for (const std::int64_t t : GetParam().times)
        times.add(t);
    const std::int64_t estimate = times.median();
    EXPECT_GE(estimate, GetParam().median);
    EXPECT_LE(estimate, GetParam().median + GetParam().median / 4);
}

INSTANTIATE_TEST_SUITE_P(Runs, BlockTimesMedian,
    ::testing::Values(MedianCase { "OneBlock", { 1'000'000 }, 1'000'000 },
        MedianCase { "FastRunWithSlowTail", { 50'000, 50'000, 50'000, 60'000, 900'000'000 }, 50'000 },
        MedianCase { "SlowMajority", { 10, 300'000'000, 310'000'000, 320'000'000 }, 300'000'000 },
        MedianCase { "Tiny", { 1, 2, 3 }, 2 }),
    [](const ::testing::TestParamInfo<MedianCase>& item) { return item.param.name; });

} // namespace
} // namespace orbitest::test
