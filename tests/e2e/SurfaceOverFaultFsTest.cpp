// The surface scan end to end: disc images made here with xorriso (Rock Ridge and Joliet) and
// genisoimage (a UDF bridge), served through faultfs with bad and slow byte ranges and attached
// read-only to a loop device that no file system reads. Every bad sector must be found exactly
// and mapped to the file, directory or structure that lies there; where each lies is asked of
// isoinfo, not of the code under test. Skipped, with the reason, without root, loop devices,
// FUSE or the image tools.
#include "SurfaceImages.h"
#include "commands/surface/SurfaceCommand.h"
#include "platform/MonotonicClock.h"
#include "platform/sectors/SurfaceMapFile.h"
#include "platform/sectors/SurfaceMedium.h"
#include "platform/sectors/WalledLayoutReader.h"
#include "sectors/RescueMap.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace orbitest {

inline void PrintTo(const SectorHit& hit, std::ostream* os)
{
    *os << hitKindName(hit.kind) << " \"" << hit.name << "\" (" << hit.detail << ") x" << hit.sectors;
}

} // namespace orbitest

namespace orbitest::test {
namespace {

struct BadPlace {
    const char* name;
    std::string where; // an isoinfo path ("/Docs/", "/small.bin"), or a sector number
    std::int64_t sectorInside; // which sector of it
    std::int64_t count;
    SectorHit expected;

    friend void PrintTo(const BadPlace& c, std::ostream* os) { *os << c.name; }
};

class SurfaceOverFaultFs : public ::testing::TestWithParam<BadPlace> {
protected:
    void SetUp() override
    {
        if (const auto why = whyImagesUnavailable({ "xorriso", "isoinfo", "genisoimage" }))
            GTEST_SKIP() << *why;
        tree.file("content/Docs/report-long-name.txt", std::string(300000, 'r'));
        tree.file("content/Docs/Sub/a.txt", "abc");
        tree.file("content/small.bin", std::string(50000, 's'));
        tree.file("content/Long Folder Name/notes.txt", std::string(9000, 'n'));
        tree.dir("disc");
    }

    std::string makeIso(const std::vector<std::string>& command)
    {
        const ProcessResult made = runProcess(command);
        EXPECT_EQ(made.exitCode, 0) << made.describe() << made.err;
        return tree.path("disc/disc.iso");
    }

    // Scans the image through faultfs with the plan's ranges, on a loop device.
    SurfaceRun scan(const std::string& plan, std::int64_t slowNs = 0, const std::string& mapFile = {})
    {
        FaultFsMount mount(tree.path("disc"), plan);
        if (mount.unavailable())
            throw std::runtime_error(mount.message());
        EXPECT_TRUE(mount.live()) << mount.message();
        LoopDevice loop(mount.path("/disc.iso"));
        EXPECT_TRUE(loop.live()) << loop.message();
        MediumOpening opening = openSurfaceMedium(loop.device(), helper);
        EXPECT_TRUE(opening.reader) << opening.error;
        if (!opening.reader)
            return {};
        SurfaceRequest request;
        request.medium = loop.device();
        request.root = "X:\\";
        request.options.rule.limitNs = slowNs;
        request.mapFile = mapFile;
        std::string error;
        std::unique_ptr<SurfaceMapFile> output = mapFile.empty() ? nullptr : SurfaceMapFile::open(mapFile, error);
        MonotonicClock clock;
        QuietSurfaceObserver observer;
        return SurfaceCommand::run(request, { *opening.reader, opening.mapper.get(), output.get(), clock, observer });
    }

    TempTree tree;
    std::string helper = LAYOUT_HELPER; // the map's reader
};

// A bad range at the place named: found exactly, and mapped to what isoinfo says lies there.
TEST_P(SurfaceOverFaultFs, RockRidgeJolietBadSectorIsFoundAndNamed)
{
    const BadPlace& c = GetParam();
    const std::string image = makeIso({ "xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-V", "SURFACE", "-o",
        tree.path("disc/disc.iso"), tree.path("content") });
    const auto extents = isoExtents(image, "-R");
    std::int64_t start = 0;
    if (std::isdigit(static_cast<unsigned char>(c.where.front()))) {
        start = std::stoll(c.where);
    } else {
        ASSERT_EQ(extents.count(c.where), 1u) << c.where << " not in isoinfo's listing";
        start = extents.at(c.where);
    }
    start += c.sectorInside;

    const SurfaceRun run = scan(failRule(start, c.count));

    ASSERT_EQ(run.end, SurfaceEnd::Completed);
    EXPECT_EQ(run.fileSystem.rfind("ISO 9660", 0), 0u) << run.fileSystem << run.unmapped;
    ASSERT_EQ(run.badRanges.size(), 1u);
    EXPECT_EQ(run.badRanges[0].range.start, start);
    EXPECT_EQ(run.badRanges[0].range.count, c.count);
    EXPECT_NE(
        std::find(run.badRanges[0].hits.begin(), run.badRanges[0].hits.end(), c.expected), run.badRanges[0].hits.end())
        << "hits: " << ::testing::PrintToString(run.badRanges[0].hits);
    EXPECT_EQ(run.bytesRead, run.bytes - c.count * Sector);
    if (c.expected.kind == HitKind::File || c.expected.kind == HitKind::Directory) {
        EXPECT_NE(std::find(run.failed.begin(), run.failed.end(), c.expected.name), run.failed.end());
        EXPECT_EQ(std::find(run.passed.begin(), run.passed.end(), c.expected.name), run.passed.end());
    } else {
        EXPECT_TRUE(run.failed.empty()) << ::testing::PrintToString(run.failed);
    }
    if (c.expected.name != "X:\\small.bin") {
        EXPECT_NE(std::find(run.passed.begin(), run.passed.end(), "X:\\small.bin"), run.passed.end());
    }
    EXPECT_EQ(surfaceVerdict(run), ExitStatus::Failed);
}

INSTANTIATE_TEST_SUITE_P(Surface, SurfaceOverFaultFs,
    ::testing::Values(BadPlace { "TwoSectorsOfAFile", "/Docs/report-long-name.txt", 10, 2,
                          { HitKind::File, "X:\\Docs\\report-long-name.txt", "", 2 } },
        BadPlace { "LastSectorOfAFile", "/small.bin", 24, 1, { HitKind::File, "X:\\small.bin", "", 1 } },
        BadPlace { "FileInAFolderWithBlanks", "/Long Folder Name/notes.txt", 0, 1,
            { HitKind::File, "X:\\Long Folder Name\\notes.txt", "", 1 } },
        BadPlace { "DirectoryRecord", "/Docs/", 0, 1, { HitKind::Directory, "X:\\Docs\\", "directory record", 1 } },
        // Rock Ridge is found in the root's records: without them the disc shows its Joliet tree.
        BadPlace {
            "RootDirectoryRecord", "/", 0, 1, { HitKind::VolumeStructure, "ISO 9660 directory record", "/", 1 } },
        BadPlace { "SystemArea", "0", 5, 3, { HitKind::VolumeStructure, "system area", "", 3 } },
        BadPlace { "VolumeDescriptorSetTerminator", "18", 0, 1,
            { HitKind::VolumeStructure, "volume descriptor (unreadable)", "", 1 } }));

// The Joliet tree has directory records of its own, which the mounted disc (Rock Ridge) never
// reads: a bad one is a structure, and no entry fails for it.
TEST_F(SurfaceOverFaultFs, JolietDirectoryRecordIsNamed)
{
    const std::string image = makeIso(
        { "xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-o", tree.path("disc/disc.iso"), tree.path("content") });
    const auto joliet = isoExtents(image, "-J");
    ASSERT_EQ(joliet.count("/Docs/Sub/"), 1u);
    const std::int64_t sector = joliet.at("/Docs/Sub/");

    const SurfaceRun run = scan(failRule(sector, 1));

    ASSERT_EQ(run.badRanges.size(), 1u);
    EXPECT_EQ(run.badRanges[0].range, (SectorRange { sector, 1 }));
    EXPECT_EQ(run.badRanges[0].hits,
        std::vector<SectorHit>({ { HitKind::VolumeStructure, "Joliet directory record", "/Docs/Sub", 1 } }));
    EXPECT_TRUE(run.failed.empty()) << ::testing::PrintToString(run.failed);
}

// Several ranges at once, a slow one among them, and the mapfile: ddrescue's view of the device
// agrees with the scan's.
TEST_F(SurfaceOverFaultFs, SeveralRangesSlowAreaAndMapFile)
{
    const std::string image = makeIso(
        { "xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-o", tree.path("disc/disc.iso"), tree.path("content") });
    const auto extents = isoExtents(image, "-R");
    const std::int64_t report = extents.at("/Docs/report-long-name.txt");
    const std::int64_t small = extents.at("/small.bin");
    const std::string plan = failRule(report + 3, 4) + failRule(small + 1, 1) + slowRule(report + 100, 1500);
    const std::string mapFile = tree.path("surface.map");

    const SurfaceRun run = scan(plan, 1'000'000'000, mapFile);

    ASSERT_EQ(run.badRanges.size(), 2u);
    std::vector<SectorRange> found { run.badRanges[0].range, run.badRanges[1].range };
    std::sort(found.begin(), found.end(), [](const SectorRange& a, const SectorRange& b) { return a.start < b.start; });
    std::vector<SectorRange> expected { { report + 3, 4 }, { small + 1, 1 } };
    std::sort(
        expected.begin(), expected.end(), [](const SectorRange& a, const SectorRange& b) { return a.start < b.start; });
    EXPECT_EQ(found, expected);
    EXPECT_EQ(run.failed.size(), 2u) << ::testing::PrintToString(run.failed);
    // The slow sector shows: in a slow range of the report file (the kernel may read a little
    // around it), and in the profile.
    ASSERT_FALSE(run.slowRanges.empty());
    const auto slow = std::find_if(run.slowRanges.begin(), run.slowRanges.end(),
        [&](const SlowRange& s) { return s.range.start <= report + 100 + 64 && s.range.end() >= report + 100 - 64; });
    ASSERT_NE(slow, run.slowRanges.end());
    EXPECT_EQ(slow->hits.front().name, "X:\\Docs\\report-long-name.txt");
    EXPECT_TRUE(std::any_of(
        run.profile.points.begin(), run.profile.points.end(), [](const ProfilePoint& p) { return p.slow; }));
    EXPECT_TRUE(run.mapFileError.empty()) << run.mapFileError;

    const std::string text = tree.read("surface.map");
    const MapReading map = parseRescueMap(text, run.bytes);
    ASSERT_TRUE(map.ok) << map.error;
    EXPECT_EQ(map.map.bytesWith(SectorStatus::Bad), 5 * Sector);
    EXPECT_EQ(map.map.bytesWith(SectorStatus::Read), run.bytes - 5 * Sector);
    if (haveTool("ddrescuelog")) {
        const ProcessResult bad = runProcess({ "ddrescuelog", "-b", "2048", "-l-", mapFile });
        EXPECT_EQ(bad.exitCode, 0) << bad.err;
        std::vector<std::string> lines;
        std::istringstream in(bad.out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        EXPECT_EQ(lines.size(), 5u) << bad.out;
    }
}

// A UDF bridge disc: its files carry their UDF names, and the volume descriptor sequences the
// anchor points to are named (udfinfo says where they lie).
TEST_F(SurfaceOverFaultFs, UdfBridgeFileAndDescriptorsAreNamed)
{
    if (!haveTool("udfinfo"))
        GTEST_SKIP() << "udfinfo is not installed";
    const std::string image = makeIso(
        { "genisoimage", "-quiet", "-udf", "-R", "-J", "-o", tree.path("disc/disc.iso"), tree.path("content") });
    const auto extents = isoExtents(image, "-R");
    const std::int64_t small = extents.at("/small.bin");
    const ProcessResult info = runProcess({ "udfinfo", image });
    std::smatch match;
    ASSERT_TRUE(std::regex_search(info.out, match, std::regex(R"(start=(\d+), blocks=\d+, type=RVDS)"))) << info.out;
    const std::int64_t reserve = std::stoll(match[1]);

    const SurfaceRun run = scan(failRule(reserve + 1, 1) + failRule(small + 2, 1));

    EXPECT_EQ(run.fileSystem, "UDF + ISO 9660 + Rock Ridge + Joliet");
    ASSERT_EQ(run.badRanges.size(), 2u);
    EXPECT_EQ(run.badRanges[0].range, (SectorRange { reserve + 1, 1 }));
    EXPECT_EQ(run.badRanges[0].hits,
        std::vector<SectorHit>({ { HitKind::VolumeStructure, "reserve volume descriptor sequence", "", 1 } }));
    EXPECT_EQ(run.badRanges[1].range, (SectorRange { small + 2, 1 }));
    EXPECT_EQ(run.badRanges[1].hits, std::vector<SectorHit>({ { HitKind::File, "X:\\small.bin", "", 1 } }));
}

// UDF 2.60 (the revision of every BD), written by pycdlib: a bad file entry fails its file,
// where pycdlib says the entry lies.
TEST_F(SurfaceOverFaultFs, Udf260FileEntryIsNamed)
{
    const std::string script = "import io, pycdlib\n"
                               "iso = pycdlib.PyCdlib()\n"
                               "iso.new(udf='2.60')\n"
                               "iso.add_fp(io.BytesIO(b'u' * 50000), 50000, '/SMALL.BIN;1', udf_path='/small.bin')\n"
                               "iso.add_directory('/DOCS', udf_path='/docs')\n"
                               "iso.add_fp(io.BytesIO(b'abc'), 3, '/DOCS/A.TXT;1', udf_path='/docs/a.txt')\n"
                               "iso.write('"
        + tree.path("disc/disc.iso")
        + "')\n"
          "print(iso.get_record(udf_path='/small.bin').extent_location())\n";
    const ProcessResult made = runProcess({ "/usr/bin/python3", "-c", script });
    if (made.exitCode != 0)
        GTEST_SKIP() << "python3-pycdlib is not installed: " << made.err;
    const std::int64_t entry = std::stoll(made.out);

    const SurfaceRun run = scan(failRule(entry, 1));

    EXPECT_EQ(run.fileSystem, "UDF + ISO 9660");
    ASSERT_EQ(run.badRanges.size(), 1u);
    EXPECT_EQ(
        run.badRanges[0].hits, std::vector<SectorHit>({ { HitKind::File, "X:\\small.bin", "UDF file entry", 1 } }));
    EXPECT_EQ(run.failed, std::vector<std::string> { "X:\\small.bin" });
    EXPECT_NE(std::find(run.passed.begin(), run.passed.end(), "X:\\docs\\a.txt"), run.passed.end());
}

// Two names of one file (a hard link) share its data: a bad sector there fails both.
TEST_F(SurfaceOverFaultFs, BothNamesOfAHardLinkFail)
{
    std::filesystem::create_hard_link(tree.path("content/small.bin"), tree.path("content/Docs/small-again.bin"));
    const std::string image = makeIso(
        { "xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-o", tree.path("disc/disc.iso"), tree.path("content") });
    const std::int64_t small = isoExtents(image, "-R").at("/small.bin");

    const SurfaceRun run = scan(failRule(small + 3, 1));

    std::vector<std::string> failed = run.failed;
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, (std::vector<std::string> { "X:\\Docs\\small-again.bin", "X:\\small.bin" }));
}

// A hidden El Torito catalogue and a boot image hold something: each is named, where xorriso
// says it lies.
TEST_F(SurfaceOverFaultFs, ElToritoCatalogueAndBootImageAreNamed)
{
    tree.file("content/boot.img", std::string(4 * Sector, 'b'));
    const std::string image = makeIso(
        { "xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-b", "boot.img", "-no-emul-boot", "-boot-load-size", "4",
            "-c", "boot.cat", "--boot-catalog-hide", "-o", tree.path("disc/disc.iso"), tree.path("content") });
    const ProcessResult report = runProcess({ "xorriso", "-indev", image, "-report_el_torito", "plain" });
    std::smatch catalogue;
    std::smatch boot;
    ASSERT_TRUE(std::regex_search(report.out, catalogue, std::regex(R"(El Torito catalog\s*:\s*(\d+))"))) << report.out;
    ASSERT_TRUE(std::regex_search(report.out, boot, std::regex(R"(El Torito boot img :.*\s(\d+)\s*\n)"))) << report.out;
    const std::int64_t catalogueAt = std::stoll(catalogue[1]);
    const std::int64_t bootAt = std::stoll(boot[1]);

    const SurfaceRun badCatalogue = scan(failRule(catalogueAt, 1));
    ASSERT_EQ(badCatalogue.badRanges.size(), 1u);
    EXPECT_EQ(badCatalogue.badRanges[0].hits,
        std::vector<SectorHit>({ { HitKind::VolumeStructure, "El Torito boot catalogue", "", 1 } }));

    const SurfaceRun run = scan(failRule(bootAt + 1, 1));
    ASSERT_EQ(run.badRanges.size(), 1u);
    const auto& bootHits = run.badRanges[0].hits;
    EXPECT_NE(std::find(bootHits.begin(), bootHits.end(),
                  SectorHit { HitKind::VolumeStructure, "El Torito boot image", "", 1 }),
        bootHits.end())
        << ::testing::PrintToString(bootHits);
    EXPECT_NE(std::find(bootHits.begin(), bootHits.end(), SectorHit { HitKind::File, "X:\\boot.img", "", 1 }),
        bootHits.end());
}

// A bridge whose UDF anchor at sector 256 is bad is still read as UDF, from its anchor at the
// end; the bad anchor is named.
TEST_F(SurfaceOverFaultFs, UdfBridgeWithABadAnchorIsReadFromItsOtherAnchor)
{
    makeIso({ "genisoimage", "-quiet", "-udf", "-R", "-o", tree.path("disc/disc.iso"), tree.path("content") });

    const SurfaceRun run = scan(failRule(256, 1));

    EXPECT_EQ(run.fileSystem, "UDF + ISO 9660 + Rock Ridge");
    ASSERT_EQ(run.badRanges.size(), 1u);
    EXPECT_EQ(run.badRanges[0].hits,
        std::vector<SectorHit>({ { HitKind::VolumeStructure, "anchor volume descriptor pointer", "", 1 } }));
    EXPECT_TRUE(run.failed.empty()) << ::testing::PrintToString(run.failed);
}

// A reader of the file system that crashes (as one would on a disc that corrupts a library's
// memory) costs the map, never the scan: the warning says so, and the bad range, the read
// counts and the exit status are those of a scan without a map.
TEST_F(SurfaceOverFaultFs, AReaderThatCrashesLeavesAWarningAndTheWholeScan)
{
    makeIso({ "xorriso", "-as", "mkisofs", "-quiet", "-R", "-o", tree.path("disc/disc.iso"), tree.path("content") });
    tree.file("crashing-reader", "#!/bin/sh\nkill -ABRT $$\n");
    std::filesystem::permissions(tree.path("crashing-reader"), std::filesystem::perms::owner_all);
    helper = tree.path("crashing-reader");

    const SurfaceRun run = scan(failRule(40, 2));

    ASSERT_EQ(run.end, SurfaceEnd::Completed);
    ASSERT_EQ(run.badRanges.size(), 1u);
    EXPECT_EQ(run.badRanges[0].range, (SectorRange { 40, 2 }));
    EXPECT_TRUE(run.badRanges[0].hits.empty());
    EXPECT_EQ(run.bytesRead, run.bytes - 2 * Sector);
    EXPECT_EQ(run.unmapped, "the file system of this disc could not be read: its reader crashed (signal SIGABRT)");
    EXPECT_EQ(run.mapWarnings, std::vector<std::string> { run.unmapped });
    EXPECT_TRUE(run.passed.empty() && run.failed.empty());
    EXPECT_EQ(surfaceVerdict(run), ExitStatus::Failed);
}

// Every input that ever crashed or hung the reading (tests/fuzz/crashers, found by
// scripts/fuzz.sh) is read again through the wall: it ends in a map or in the warning, within
// the limits, and never takes the program with it.
TEST(DiscLayoutCrashers, EndInAMapOrAWarning)
{
    std::size_t inputs = 0;
    for (const auto& input : std::filesystem::directory_iterator(FUZZ_CRASHERS)) {
        SCOPED_TRACE(input.path().string());
        ++inputs;
        MediumOpening opening = openSurfaceMedium(input.path().string(), LAYOUT_HELPER);
        ASSERT_TRUE(opening.reader) << opening.error;
        opening.mapper.reset();
        const int fd = ::open(input.path().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        HelperLimits limits;
        limits.cpuSeconds = 3;
        limits.wallSeconds = 20;
        WalledLayoutReader mapper(fd, (opening.reader->size() + Sector - 1) / Sector, LAYOUT_HELPER, limits);
        QuietSurfaceObserver observer;
        const LayoutReading reading = mapper.readLayout({ "X:\\", {} }, observer);
        EXPECT_TRUE(reading.found || !reading.why.empty());
    }
    EXPECT_GT(inputs, 0u);
}

// A reader that hangs: a stop ends it at once (the map is then stopped, not failed), and without
// a stop the time limit does, with the warning.
class StopAfterFirstAsk final : public SurfaceObserver {
public:
    bool stopRequested() override { return ++asked > 1; }
    void progressed(const SurfaceProgress&) override { }
    int asked = 0;
};

TEST(WalledLayoutReader, AHangingReaderIsEndedByAStopOrByItsTimeLimit)
{
    TempTree tree;
    tree.file("disc.iso", std::string(64 * Sector, '\0'));
    tree.file("hanging-reader", "#!/bin/sh\nexec sleep 60\n");
    std::filesystem::permissions(tree.path("hanging-reader"), std::filesystem::perms::owner_all);
    const auto mapper = [&] {
        HelperLimits limits;
        limits.wallSeconds = 1;
        return std::make_unique<WalledLayoutReader>(
            ::open(tree.path("disc.iso").c_str(), O_RDONLY | O_CLOEXEC), 64, tree.path("hanging-reader"), limits);
    };
    const auto started = std::chrono::steady_clock::now();
    StopAfterFirstAsk stopping;
    const LayoutReading stopped = mapper()->readLayout({ "X:\\", {} }, stopping);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.found);

    QuietSurfaceObserver quiet;
    const LayoutReading timedOut = mapper()->readLayout({ "X:\\", {} }, quiet);
    EXPECT_FALSE(timedOut.stopped);
    EXPECT_EQ(timedOut.why, "the file system of this disc could not be read: its reader took longer than 1 s");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

// A medium of no file system the map knows is scanned all the same, its ranges unmapped.
TEST_F(SurfaceOverFaultFs, UnknownFileSystemIsScannedWithoutTheMap)
{
    {
        std::ofstream raw(tree.path("disc/disc.iso"), std::ios::binary);
        raw << std::string(3 * 1024 * 1024, 'x');
    }
    const SurfaceRun run = scan(failRule(700, 2));

    ASSERT_EQ(run.badRanges.size(), 1u);
    EXPECT_EQ(run.badRanges[0].range, (SectorRange { 700, 2 }));
    EXPECT_TRUE(run.badRanges[0].hits.empty());
    EXPECT_EQ(run.unmapped, "no ISO 9660 or UDF file system was found");
    EXPECT_EQ(surfaceVerdict(run), ExitStatus::Failed);
}

} // namespace
} // namespace orbitest::test
