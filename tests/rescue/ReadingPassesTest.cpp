// The rescue of one damaged file over the memory disc: what the copy and its map hold, and in
// which order the passes read.
#include "RescueFixture.h"
#include "support/TempTree.h"

#include <ostream>

namespace orbitest::test {
namespace {

struct DamagedFile {
    const char* name;
    std::int64_t size;
    std::vector<ByteRange> bad;
    bool shortReads;

    friend void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }
};

class DamagedFiles : public RescueFixture, public ::testing::WithParamInterface<DamagedFile> { };

// The copy holds the source's bytes outside the bad sectors and zeros in them; the map marks
// exactly those sectors bad and everything else read; the result names them.
TEST_P(DamagedFiles, CopyHoldsEveryReadableSectorAndZerosElsewhere)
{
    const DamagedFile& c = GetParam();
    const std::string content = patternBytes(static_cast<std::size_t>(c.size), 7);
    DiscFile& source = file("X:\\F.BIN", content);
    source.bad = c.bad;
    source.shortReads = c.shortReads;

    const RescueRun run = rescue();

    const std::vector<ByteRange> lost = sectorsOf(c.bad, c.size);
    ASSERT_EQ(run.files.size(), 1u);
    const FileRescueResult& result = run.files[0];
    EXPECT_EQ(target.data("F.BIN"), zeroed(content, lost));
    EXPECT_EQ(result.badRanges, lost);
    std::int64_t lostBytes = 0;
    for (const ByteRange& range : lost)
        lostBytes += range.size;
    EXPECT_EQ(result.lost, lostBytes);
    EXPECT_EQ(result.read, c.size - lostBytes);
    if (lost.empty()) {
        EXPECT_EQ(result.state, FileRescueState::Whole);
        EXPECT_FALSE(target.has("F.BIN.ddrescue-map"));
        return;
    }
    EXPECT_EQ(result.state, FileRescueState::Partial);
    EXPECT_EQ(result.map, "/target/F.BIN.ddrescue-map");
    const RescueMap map = mapOf("F.BIN", c.size);
    EXPECT_EQ(rangesWith(map, SectorStatus::Bad), lost);
    EXPECT_EQ(map.bytesWith(SectorStatus::Read), c.size - lostBytes);
    EXPECT_EQ(map.phase, RescuePhase::Finished);
    EXPECT_EQ(rescueVerdict(run), ExitStatus::Failed);
}

INSTANTIATE_TEST_SUITE_P(ReadingPasses, DamagedFiles,
    ::testing::Values(DamagedFile { "Healthy", 300 * KiB + 5, {}, true },
        DamagedFile { "OneSectorInTheMiddle", 300 * KiB, { { 150 * KiB, 2 * KiB } }, true },
        DamagedFile { "OneSectorDirectReads", 300 * KiB, { { 150 * KiB, 2 * KiB } }, false },
        DamagedFile { "FirstSector", 300 * KiB, { { 0, 2 * KiB } }, false },
        DamagedFile { "ShortLastSector", 300 * KiB + 100, { { 300 * KiB, 100 } }, true },
        DamagedFile { "SeveralRanges", 1024 * KiB,
            { { 10 * KiB, 4 * KiB }, { 64 * KiB, 64 * KiB }, { 500 * KiB, 2 * KiB }, { 1000 * KiB, 24 * KiB } },
            false },
        DamagedFile { "RangesOffTheSectorGrid", 400 * KiB, { { 100 * KiB + 7, 10 }, { 200 * KiB - 1, 2 } }, true },
        DamagedFile { "LargeArea", 4096 * KiB, { { 1000 * KiB, 1500 * KiB } }, true },
        DamagedFile { "EverySector", 40 * KiB, { { 0, 40 * KiB } }, false }),
    [](const auto& item) { return std::string(item.param.name); });

// The large reads of the copying passes (pass 1 and the pass over what it skipped), by offset
// in KiB.
std::vector<std::int64_t> largeReads(const DiscFile& file)
{
    std::vector<std::int64_t> offsets;
    for (const DiscFile::Read& read : file.reads) {
        if (read.length > SectorSize)
            offsets.push_back(read.offset / KiB);
    }
    return offsets;
}

struct TroubleKind {
    const char* name;
    bool slow; // else bad

    friend void PrintTo(const TroubleKind& c, std::ostream* os) { *os << c.name; }
};

class SkipAhead : public RescueFixture, public ::testing::WithParamInterface<TroubleKind> { };

// After a read that fails or is slow the first pass skips 64 KiB, then twice as much after each
// further one up to the largest skip, and starts again at 64 KiB after a good read; the second
// pass reads what was skipped, without skipping.
TEST_P(SkipAhead, SkipsDoubleAndResetOnGoodData)
{
    const std::string content = patternBytes(2048 * KiB, 3);
    DiscFile& source = file("X:\\F.BIN", content);
    const std::vector<ByteRange> trouble { { 256 * KiB, 512 * KiB }, { 1536 * KiB, 2 * KiB } };
    if (GetParam().slow) {
        for (const ByteRange& range : trouble)
            source.slow.push_back({ range.pos, range.size, 2'000'000'000 });
    } else {
        source.bad = trouble;
    }
    request.options.passes.maxSkip = 256 * KiB;
    request.options.passes.slowReadNs = 1'000'000'000;

    const RescueRun run = rescue();

    std::vector<std::int64_t> pass1 { 0, 64, 128, 192, 256, 384, 576, 896 };
    for (std::int64_t at = 960; at <= 1536; at += 64)
        pass1.push_back(at);
    for (std::int64_t at = 1664; at < 2048; at += 64)
        pass1.push_back(at);
    std::vector<std::int64_t> expected = pass1;
    for (const std::int64_t at : { 320, 448, 512, 640, 704, 768, 832, 1600 })
        expected.push_back(at);
    const std::vector<std::int64_t> reads = largeReads(source);
    ASSERT_GE(reads.size(), expected.size());
    EXPECT_EQ(std::vector<std::int64_t>(reads.begin(), reads.begin() + static_cast<std::ptrdiff_t>(expected.size())),
        expected);
    if (GetParam().slow) {
        EXPECT_EQ(run.files[0].state, FileRescueState::Whole); // slow data is good data
        EXPECT_EQ(target.data("F.BIN"), content);
        EXPECT_FALSE(source.pastCache);
    } else {
        EXPECT_EQ(target.data("F.BIN"), zeroed(content, trouble));
        EXPECT_TRUE(source.pastCache);
    }
}

INSTANTIATE_TEST_SUITE_P(ReadingPasses, SkipAhead,
    ::testing::Values(TroubleKind { "AfterErrors", false }, TroubleKind { "AfterSlowReads", true }),
    [](const auto& item) { return std::string(item.param.name); });

// The sector reads after the copying passes, by offset in KiB.
std::vector<std::int64_t> sectorReads(const DiscFile& file)
{
    std::vector<std::int64_t> offsets;
    for (const DiscFile::Read& read : file.reads) {
        if (read.length <= SectorSize)
            offsets.push_back(read.offset / KiB);
    }
    return offsets;
}

struct TrimCase {
    const char* name;
    ByteRange bad;
    std::vector<std::int64_t> sectorReads; // KiB

    friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::int64_t> steps(std::int64_t from, std::int64_t to, std::int64_t step)
{
    std::vector<std::int64_t> out;
    for (std::int64_t at = from; step > 0 ? at <= to : at >= to; at += step)
        out.push_back(at);
    return out;
}

std::vector<std::int64_t> joined(const std::vector<std::vector<std::int64_t>>& parts)
{
    std::vector<std::int64_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

class Trimming : public RescueFixture, public ::testing::WithParamInterface<TrimCase> { };

// A failed large read over [64 KiB, 128 KiB) is trimmed from its leading edge forward and its
// trailing edge backward until a sector fails; the sectors between are scraped once; each of
// these reads comes after its cached pages were dropped.
TEST_P(Trimming, ReadsTheEdgesInwardThenScrapesTheRest)
{
    const TrimCase& c = GetParam();
    DiscFile& source = file("X:\\F.BIN", patternBytes(256 * KiB, 5));
    source.bad = { c.bad };
    source.shortReads = false;

    const RescueRun run = rescue();

    EXPECT_EQ(sectorReads(source), c.sectorReads);
    EXPECT_EQ(source.drops, static_cast<int>(c.sectorReads.size()));
    EXPECT_EQ(run.files[0].badRanges, sectorsOf({ c.bad }, 256 * KiB));
}

INSTANTIATE_TEST_SUITE_P(ReadingPasses, Trimming,
    ::testing::Values(
        TrimCase { "TwoBadSectors", { 100 * KiB, 4 * KiB }, joined({ steps(64, 100, 2), steps(126, 102, -2) }) },
        TrimCase { "FourBadSectors", { 100 * KiB, 8 * KiB },
            joined({ steps(64, 100, 2), steps(126, 106, -2), steps(102, 104, 2) }) },
        TrimCase { "AtTheLeadingEdge", { 64 * KiB, 2 * KiB }, joined({ steps(64, 64, 2), steps(126, 66, -2) }) }),
    [](const auto& item) { return std::string(item.param.name); });

TEST_F(RescueFixture, RetriesAlternateDirectionOverTheBadSectors)
{
    DiscFile& source = file("X:\\F.BIN", patternBytes(64 * KiB, 5));
    source.bad = { { 10 * KiB, 2 * KiB }, { 30 * KiB, 2 * KiB } };
    request.options.passes.retries = 2;

    const RescueRun run = rescue();

    const std::vector<std::int64_t> reads = sectorReads(source);
    ASSERT_GE(reads.size(), 4u);
    EXPECT_EQ(std::vector<std::int64_t>(reads.end() - 4, reads.end()), (std::vector<std::int64_t> { 10, 30, 30, 10 }));
    const RescueMap map = mapOf("F.BIN", 64 * KiB);
    EXPECT_EQ(map.phase, RescuePhase::Finished);
    EXPECT_EQ(run.files[0].lost, 4 * KiB);
}

// A file whose reads all take a second, with a budget of three seconds: three reads, then the
// map says what was not tried; a rerun without a budget completes the file.
TEST_F(RescueFixture, TimeBudgetEndsTheFileWithTheRestNotTried)
{
    const std::string content = patternBytes(1024 * KiB, 9);
    DiscFile& source = file("X:\\F.BIN", content);
    source.slow = { { 0, 1024 * KiB, 1'000'000'000 } };
    request.options.passes.maxTimeNs = 3'000'000'000;

    RescueRun run = rescue();

    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].state, FileRescueState::Partial);
    EXPECT_EQ(run.files[0].why, "its time budget ran out");
    EXPECT_EQ(run.files[0].read, 3 * 64 * KiB);
    const RescueMap map = mapOf("F.BIN", 1024 * KiB);
    EXPECT_EQ(map.bytesWith(SectorStatus::Read), 3 * 64 * KiB);
    EXPECT_EQ(map.bytesWith(SectorStatus::NotTried), 1024 * KiB - 3 * 64 * KiB);
    EXPECT_EQ(target.data("F.BIN").substr(0, 3 * 64 * KiB), content.substr(0, 3 * 64 * KiB));

    request.options.passes.maxTimeNs = 0;
    run = rescue();
    EXPECT_EQ(run.files[0].state, FileRescueState::Whole);
    EXPECT_EQ(target.data("F.BIN"), content);
    EXPECT_FALSE(target.has("F.BIN.ddrescue-map"));
}

// A slow area read again a sector at a time to name its slow sectors costs its slowness a sector:
// bounded, the timing pass takes no longer than the copy before it, and the copy is the same.
TEST_F(RescueFixture, BoundedTimingTakesNoLongerThanTheCopy)
{
    const std::string content = patternBytes(1024 * KiB, 10);
    file("X:\\F.BIN", content).slow = { { 256 * KiB, 256 * KiB, 3'000'000'000 } };
    request.options.passes.slowReadNs = 1'000'000'000;
    request.options.passes.clusterSize = 256 * KiB;
    request.options.passes.boundedTiming = true;
    const std::int64_t started = clock.now;

    const RescueRun run = rescue();

    EXPECT_EQ(run.files[0].state, FileRescueState::Whole);
    EXPECT_EQ(target.data("F.BIN"), content);
    EXPECT_FALSE(run.files[0].slowRanges.empty());
    // The copy reads the slow area once (3 s); the timing pass may take as long again, one read
    // more at most; unbounded it would read the area's 128 sectors, 3 s each.
    EXPECT_LE(clock.now - started, 3 * 3'000'000'000LL);
}

} // namespace
} // namespace orbitest::test
