// The surface command: what each bad or slow range hits, the lists, the exit status and the
// summary, over a memory medium and a fixed layout.
#include "commands/surface/SurfaceCommand.h"
#include "SurfaceFakes.h"

#include <gtest/gtest.h>
#include <ostream>

namespace orbitest::test {
namespace {

// start and count are sectors: area(30, 10, ...) covers 30 to 39.
LayoutArea area(std::int64_t start, std::int64_t count, HitKind kind, std::string name, std::string detail = {})
{
    return { { start, count }, kind, std::move(name), std::move(detail) };
}

// The sector count comes before the detail here, unlike in SectorHit, because most expected hits
// have no detail and can leave it out.
SectorHit hit(HitKind kind, std::string name, std::int64_t sectors, std::string detail = {})
{
    return { kind, std::move(name), std::move(detail), sectors };
}

struct HitCase {
    const char* name;
    SectorRange range;
    std::vector<SectorHit> hits;

    // GoogleTest finds this friend through the argument's type and prints the case's name in a
    // failure message instead of the raw bytes of the struct.
    friend void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }
};

// A small disc: system area 0-15, descriptors 16-17, path table 18, root records 19, DIR's
// records 20-21, a file of two extents (30-39 and 50-54), a second name of the first extent, a
// file 40-44, an empty file, nothing at 45-49 and from 55 on.
VolumeLayout smallDisc()
{
    VolumeLayout layout;
    layout.fileSystem = "ISO 9660";
    // The order is deliberately not that of the sectors: SPLIT.BIN's extent at 50 comes before its
    // extent at 30. EMPTY has no sectors but starts at 44, inside B.TXT, so a hit on 44 must not
    // name it.
    layout.areas = {
        area(0, 16, HitKind::VolumeStructure, "system area"),
        area(16, 2, HitKind::VolumeStructure, "volume descriptors"),
        area(18, 1, HitKind::VolumeStructure, "path table"),
        area(19, 1, HitKind::Directory, "E:\\", "directory record"),
        area(20, 2, HitKind::Directory, "E:\\DIR\\", "directory record"),
        area(50, 5, HitKind::File, "E:\\DIR\\SPLIT.BIN"),
        area(30, 10, HitKind::File, "E:\\DIR\\SPLIT.BIN"),
        area(30, 10, HitKind::File, "E:\\DIR\\LINK.BIN"),
        area(40, 5, HitKind::File, "E:\\B.TXT"),
        area(44, 0, HitKind::File, "E:\\EMPTY"),
    };
    // The passed and failed lists are expected in this order, which differs from the order of the
    // areas above.
    layout.entries = { "E:\\", "E:\\B.TXT", "E:\\EMPTY", "E:\\DIR\\", "E:\\DIR\\LINK.BIN", "E:\\DIR\\SPLIT.BIN" };
    return layout;
}

class RangeHits : public ::testing::TestWithParam<HitCase> { };

TEST_P(RangeHits, NameWhatTheRangeHits)
{
    const LayoutIndex index(smallDisc());
    // The vectors are compared element by element, so the order of the hits counts too: in these
    // cases files come by name, not by sector, and unused space comes last.
    EXPECT_EQ(index.hitsIn(GetParam().range), GetParam().hits);
}

// The counts are sectors of the range that belong to the named item, added up over its extents.
// BothExtentsOfAFile covers 38 to 57: LINK.BIN has 38-39, SPLIT.BIN has 38-39 and 50-54, which
// makes 7, B.TXT has 40-44, and 45-49 with 55-57 give 8 unused. That adds up to 22 for 20 sectors,
// because the two shared ones count for both names. An empty range hits nothing, not even unused
// space.
INSTANTIATE_TEST_SUITE_P(LayoutIndex, RangeHits,
    ::testing::Values(HitCase { "SystemArea", { 3, 2 }, { hit(HitKind::VolumeStructure, "system area", 2) } },
        HitCase { "AcrossTwoStructures", { 15, 3 },
            { hit(HitKind::VolumeStructure, "system area", 1),
                hit(HitKind::VolumeStructure, "volume descriptors", 2) } },
        HitCase { "DirectoryRecord", { 21, 1 }, { hit(HitKind::Directory, "E:\\DIR\\", 1, "directory record") } },
        HitCase { "FileWithTwoNames", { 35, 2 },
            { hit(HitKind::File, "E:\\DIR\\LINK.BIN", 2), hit(HitKind::File, "E:\\DIR\\SPLIT.BIN", 2) } },
        HitCase {
            "FileAndUnusedSpace", { 43, 5 }, { hit(HitKind::File, "E:\\B.TXT", 2), hit(HitKind::Unused, "", 3) } },
        HitCase { "BothExtentsOfAFile", { 38, 20 },
            { hit(HitKind::File, "E:\\B.TXT", 5), hit(HitKind::File, "E:\\DIR\\LINK.BIN", 2),
                hit(HitKind::File, "E:\\DIR\\SPLIT.BIN", 7), hit(HitKind::Unused, "", 8) } },
        HitCase { "PastEverything", { 1000, 4 }, { hit(HitKind::Unused, "", 4) } },
        HitCase { "EmptyRange", { 30, 0 }, {} }));

class SurfaceCommandTest : public ::testing::Test {
protected:
    SurfaceRun scan(std::int64_t sectors, std::vector<SectorRange> bad, VolumeMapper* mapper = nullptr,
        SurfaceMapOutput* output = nullptr)
    {
        medium = std::make_unique<MemoryMedium>(clock, sectors * Sector);
        medium->bad = std::move(bad);
        medium->slow = slow;
        SurfaceRequest request;
        request.medium = "/dev/sr0";
        request.root = "E:\\";
        request.mapFile = output ? "disc.map" : "";
        request.options.rule.limitNs = 500'000'000;
        const SurfaceServices services { *medium, mapper, output, clock, observer };
        return SurfaceCommand::run(request, services);
    }

    FakeClock clock;
    std::unique_ptr<MemoryMedium> medium;
    std::vector<MemoryMedium::Slow> slow;
    CountingObserver observer;
};

// Each bad range names what it hits; the entries it hits fail, the rest pass, in the map's order.
TEST_F(SurfaceCommandTest, BadSectorsFailTheEntriesTheyHit)
{
    FixedMapper mapper;
    mapper.reading.found = true;
    mapper.reading.layout = smallDisc();

    const SurfaceRun run = scan(100, { { 17, 1 }, { 21, 1 }, { 52, 1 }, { 47, 2 } }, &mapper);

    EXPECT_EQ(mapper.askedRoot, "E:\\");
    EXPECT_EQ(run.end, SurfaceEnd::Completed);
    EXPECT_EQ(run.sectors, 100);
    EXPECT_EQ(run.badSectors, 5);
    ASSERT_EQ(run.badRanges.size(), 4u);
    EXPECT_EQ(run.badRanges[0].range, (SectorRange { 17, 1 }));
    EXPECT_EQ(run.badRanges[0].hits, std::vector<SectorHit> { hit(HitKind::VolumeStructure, "volume descriptors", 1) });
    EXPECT_EQ(
        run.badRanges[1].hits, std::vector<SectorHit> { hit(HitKind::Directory, "E:\\DIR\\", 1, "directory record") });
    EXPECT_EQ(run.badRanges[2].hits, std::vector<SectorHit> { hit(HitKind::Unused, "", 2) });
    EXPECT_EQ(run.badRanges[3].hits, std::vector<SectorHit> { hit(HitKind::File, "E:\\DIR\\SPLIT.BIN", 1) });
    EXPECT_EQ(run.failed, (std::vector<std::string> { "E:\\DIR\\", "E:\\DIR\\SPLIT.BIN" }));
    EXPECT_EQ(run.passed, (std::vector<std::string> { "E:\\", "E:\\B.TXT", "E:\\EMPTY", "E:\\DIR\\LINK.BIN" }));
    EXPECT_EQ(run.failedDirectories, 1);
    EXPECT_EQ(run.failedFiles, 1);
    EXPECT_EQ(run.badStructureSectors, 1);
    EXPECT_EQ(run.badUnusedSectors, 2);
    EXPECT_EQ(run.fileSystem, "ISO 9660");
    EXPECT_TRUE(run.unmapped.empty());
    EXPECT_EQ(surfaceVerdict(run), ExitStatus::Failed);
    EXPECT_EQ(surfaceSummary(run, 'E'),
        "On E: drive scaned 100 sectors (204800 Bytes).\r\n"
        "You have 5. bad sectors in 4. areas: 1. directory and 1. file(s) that are damaged !\r\n"
        "1. bad sectors lie in the volume's structures and 2. in space no file uses.");
}

// Slow ranges are mapped too, exact to the sector, but fail nothing: a clean disc read slowly
// exits 0. One slow sector names only what lies there, not its cluster's neighbours.
TEST_F(SurfaceCommandTest, SlowRangesAreMappedAndPass)
{
    FixedMapper mapper;
    mapper.reading.found = true;
    mapper.reading.layout = smallDisc();
    slow = { { { 40, 1 }, 900'000'000 } };

    const SurfaceRun run = scan(100, {}, &mapper);

    ASSERT_EQ(run.slowRanges.size(), 1u);
    EXPECT_EQ(run.slowRanges[0].range, (SectorRange { 40, 1 }));
    EXPECT_EQ(run.slowRanges[0].hits, (std::vector<SectorHit> { hit(HitKind::File, "E:\\B.TXT", 1) }));
    EXPECT_TRUE(run.failed.empty());
    EXPECT_EQ(run.passed.size(), 6u);
    EXPECT_EQ(surfaceVerdict(run), ExitStatus::Passed);
    EXPECT_EQ(surfaceSummary(run, 'E'),
        "On drive E: scaned 100 sectors (204800 Bytes) and it has no bad sectors.\r\n1. areas read slowly.");
}

// A medium whose file system is not known is scanned all the same; its ranges stay unmapped.
TEST_F(SurfaceCommandTest, UnknownFileSystemLeavesRangesUnmapped)
{
    FixedMapper mapper;
    mapper.reading.why = "no ISO 9660 or UDF file system was found";

    const SurfaceRun run = scan(64, { { 9, 1 } }, &mapper);

    ASSERT_EQ(run.badRanges.size(), 1u);
    EXPECT_TRUE(run.badRanges[0].hits.empty());
    EXPECT_EQ(run.unmapped, "no ISO 9660 or UDF file system was found");
    EXPECT_TRUE(run.passed.empty());
    EXPECT_TRUE(run.failed.empty());
    EXPECT_EQ(surfaceVerdict(run), ExitStatus::Failed);
    EXPECT_EQ(surfaceSummary(run, '\0'),
        "On image /dev/sr0 scaned 64 sectors (131072 Bytes).\r\n"
        "You have 1. bad sectors in 1. areas: 0. directory and 0. file(s) that are damaged !\r\n"
        "The bad sectors could not be named: no ISO 9660 or UDF file system was found.");
}

struct StopCase {
    const char* name;
    std::vector<SectorRange> bad; // of a 1000-sector medium read in 32-sector clusters, stopped after 3 reads
    int mapperCalls; // the file system is read only to name bad sectors met before the stop
    std::vector<BadRange> badRanges; // without their hits
    std::vector<std::string> failed;
    std::vector<std::string> passed; // never an entry the stop left partly unread
    const char* summary;

    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class StoppedScan : public SurfaceCommandTest, public ::testing::WithParamInterface<StopCase> { };

// A stop ends the reading at once (orbitest-cli exits 3 for it). Bad sectors met before it are bad sectors: an area
// a read failed over is counted and named as bad even though the stop came before it was read
// sector by sector, never left as merely not scanned; the entries it hits fail, and the entries
// the stop left partly unread neither pass nor fail.
TEST_P(StoppedScan, CountsAndNamesTheBadSectorsMetBeforeIt)
{
    const StopCase& c = GetParam();
    FixedMapper mapper;
    mapper.reading.found = true;
    mapper.reading.layout = smallDisc();
    mapper.reading.layout.areas.push_back(area(100, 100, HitKind::File, "E:\\LATE.BIN"));
    mapper.reading.layout.entries.push_back("E:\\LATE.BIN");
    observer.stopAfter = 3;

    const SurfaceRun run = scan(1000, c.bad, &mapper);

    EXPECT_EQ(run.end, SurfaceEnd::Stopped);
    EXPECT_EQ(surfaceVerdict(run), ExitStatus::Failed) << "not read whole; the run's status says it was stopped";
    EXPECT_EQ(mapper.calls, c.mapperCalls);
    ASSERT_EQ(run.badRanges.size(), c.badRanges.size());
    std::int64_t bad = 0;
    for (std::size_t i = 0; i < c.badRanges.size(); ++i) {
        EXPECT_EQ(run.badRanges[i].range, c.badRanges[i].range);
        EXPECT_EQ(run.badRanges[i].notReadAlone, c.badRanges[i].notReadAlone);
        EXPECT_EQ(run.badRanges[i].hits.empty(), c.mapperCalls == 0);
        bad += c.badRanges[i].range.count;
    }
    EXPECT_EQ(run.badSectors, bad);
    EXPECT_EQ(run.failed, c.failed);
    EXPECT_EQ(run.passed, c.passed);
    ASSERT_FALSE(run.notScanned.empty());
    EXPECT_EQ(run.notScanned.back().end(), 1000);
    for (const SectorRange& unread : run.notScanned) {
        for (const BadRange& b : run.badRanges) {
            EXPECT_FALSE(unread.start < b.range.end() && b.range.start < unread.end())
                << "bad area left as not scanned";
        }
    }
    EXPECT_EQ(surfaceSummary(run, 'E'), c.summary);
}

INSTANTIATE_TEST_SUITE_P(SurfaceCommand, StoppedScan,
    ::testing::Values(StopCase { "BeforeAnyBadSector", { { 500, 1 } }, 0, {}, {}, {},
                          "On drive E: scaned 1000 sectors (2048000 Bytes) and it has no bad sectors.\r\n"
                          "Surface scan was not completed!" },
        StopCase { "PastABadSectorInAFile", { { 40, 1 } }, 1, { BadRange { { 32, 32 }, {}, 32 } },
            { "E:\\B.TXT", "E:\\DIR\\LINK.BIN", "E:\\DIR\\SPLIT.BIN" }, { "E:\\", "E:\\EMPTY", "E:\\DIR\\" },
            "On E: drive scaned 1000 sectors (2048000 Bytes).\r\n"
            "You have 32. bad sectors in 1. areas: 0. directory and 3. file(s) that are damaged !\r\n"
            "32. of them lie where a read failed and were not read one by one before the stop.\r\n"
            "0. bad sectors lie in the volume's structures and 14. in space no file uses.\r\n"
            "Surface scan was not completed!" },
        StopCase { "PastABadSectorInTheStructures", { { 17, 1 } }, 1, { BadRange { { 0, 32 }, {}, 32 } },
            { "E:\\", "E:\\DIR\\", "E:\\DIR\\LINK.BIN", "E:\\DIR\\SPLIT.BIN" }, { "E:\\EMPTY" },
            "On E: drive scaned 1000 sectors (2048000 Bytes).\r\n"
            "You have 32. bad sectors in 1. areas: 2. directory and 2. file(s) that are damaged !\r\n"
            "32. of them lie where a read failed and were not read one by one before the stop.\r\n"
            "19. bad sectors lie in the volume's structures and 8. in space no file uses.\r\n"
            "Surface scan was not completed!" }));

// The mapfile's outcome is in the run and the summary; a mapfile that cannot be written exits 4.
TEST_F(SurfaceCommandTest, MapFileOutcomeIsReported)
{
    MemoryMapOutput output;
    SurfaceRun run = scan(64, {}, nullptr, &output);
    EXPECT_FALSE(output.saves.empty());
    EXPECT_NE(output.saves.back().find("# Mapfile of a surface scan of /dev/sr0 by Orbitest."), std::string::npos);
    EXPECT_EQ(surfaceVerdict(run), ExitStatus::Passed);
    EXPECT_EQ(surfaceSummary(run, 'E'),
        "On drive E: scaned 64 sectors (131072 Bytes) and it has no bad sectors.\r\nMap file disc.map written.");

    MemoryMapOutput failing;
    failing.failWith = "cannot write disc.map: No space left on device";
    run = scan(64, {}, nullptr, &failing);
    EXPECT_EQ(run.mapFileError, failing.failWith);
    EXPECT_EQ(surfaceVerdict(run), ExitStatus::NotWritten);
    EXPECT_NE(surfaceSummary(run, 'E').find("Map file disc.map not written: cannot write disc.map"), std::string::npos);
}

// A medium of no bytes (an empty drive) is not scanned; one that could not be opened says why.
TEST_F(SurfaceCommandTest, MediumWithoutDataIsUnreadable)
{
    const SurfaceRun run = scan(0, {});
    EXPECT_EQ(run.end, SurfaceEnd::Unreadable);
    EXPECT_EQ(surfaceVerdict(run), ExitStatus::Failed);
    EXPECT_EQ(
        surfaceSummary(run, 'E'), "Surface scan of /dev/sr0 failed: the medium holds no data (no disc in the drive?)");
    EXPECT_TRUE(medium->reads.empty());

    const SurfaceRun refused = unreadableSurface("/dev/sr1", "access denied");
    EXPECT_EQ(surfaceSummary(refused, 'F'), "Surface scan of /dev/sr1 failed: access denied");
}

} // namespace
} // namespace orbitest::test
