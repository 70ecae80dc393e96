// orbitest-cli surface over faultfs: the command through the command table end to end. A disc
// image made by xorriso (Rock Ridge and Joliet) is served through faultfs with bad and slow
// byte ranges and attached read-only to a loop device that no file system reads; orbitest-cli
// reads it as --image and must find every bad sector, name what it hits in the lists, the JSON
// surface object and the text, show the slow range in the profile, write the mapfile and exit
// as the other commands. Where each entry lies is asked of isoinfo. A drive that is a folder,
// a device nobody may read and options given to another command are refused with the reason.
#include "ReportJson.h"
#include "SurfaceImages.h"
#include "support/ChildProcess.h"
#include "support/Cli.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest::test {
namespace {

using Entries = std::vector<std::string>;

class CliSurface : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto why = whyImagesUnavailable({ "xorriso", "isoinfo" }))
            GTEST_SKIP() << *why;
        m_tree.file("content/Docs/report.txt", std::string(300000, 'r'));
        m_tree.file("content/Docs/Sub/a.txt", "abc");
        m_tree.file("content/small.bin", std::string(50000, 's'));
        m_tree.dir("disc");
        const ProcessResult made = runProcess({ "xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-o",
            m_tree.path("disc/disc.iso"), m_tree.path("content") });
        ASSERT_EQ(made.exitCode, 0) << made.describe() << made.err;
        m_extents = isoExtents(m_tree.path("disc/disc.iso"));
    }

    ProcessResult surface(std::vector<std::string> extra)
    {
        std::vector<std::string> argv
            = cliCommand({ "--map", "X=" + m_tree.path("content"), "--drive", "X", "--wait", "1" });
        argv.insert(argv.end(), extra.begin(), extra.end());
        return runProcess(argv, std::chrono::seconds(120),
            { "XDG_CONFIG_HOME=" + m_config.root().string(), "HOME=" + m_config.root().string() });
    }

    std::int64_t at(const std::string& isoPath) const { return m_extents.at(isoPath); }

    TempTree m_tree;
    TempConfig m_config;
    std::map<std::string, std::int64_t> m_extents;
};

// Bad sectors in a file and in a directory's records, a slow sector in another file: each found
// exactly and named; the lists, failure records, counters, profile, mapfile and exit status 1.
TEST_F(CliSurface, BadSectorsAreFoundAndNamedInTheReport)
{
    const std::int64_t report = at("/Docs/report.txt");
    const std::int64_t sub = at("/Docs/Sub/");
    const std::int64_t small = at("/small.bin");
    FaultFsMount disc(m_tree.path("disc"), failRule(report + 5, 2) + failRule(sub, 1) + slowRule(small, 1500));
    FAULTFS_REQUIRE_LIVE(disc);
    LoopDevice loop(disc.path("/disc.iso"));
    ASSERT_TRUE(loop.live()) << loop.message();
    const std::string mapFile = m_tree.path("disc.map");

    const ProcessResult result = surface({ "--json", "surface", "--image", loop.device(), "--map-file", mapFile });

    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.describe() << "\n" << result.err;
    const QJsonObject json = parseReport(result.out);
    EXPECT_EQ(text(json["command"]), "surface");
    // A bad file fails alone; a bad directory record fails its directory, whose entries cannot
    // be known (as on the mounted disc, which cannot list it): a warning says so.
    EXPECT_EQ(strings(json["failed"]), (Entries { R"(\Docs\report.txt)", R"(\Docs\Sub\)" }));
    EXPECT_EQ(strings(json["passed"]), (Entries { R"(\)", R"(\small.bin)", R"(\Docs\)" }));
    EXPECT_EQ(text(json["counters"].toObject()["failedDirectories"]), "Directory: 1/3");
    EXPECT_EQ(text(json["counters"].toObject()["failedFiles"]), "Files: 1/2");
    const QJsonArray failures = json["failures"].toArray();
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(text(failures.at(0).toObject()["kind"]), "bad-sectors");
    EXPECT_EQ(integer(failures.at(0).toObject()["offset"]), (report + 5) * Sector);
    EXPECT_EQ(integer(failures.at(0).toObject()["size"]), 2 * Sector);

    const QJsonObject found = json["surface"].toObject();
    EXPECT_EQ(integer(found["sectorSize"]), Sector);
    EXPECT_EQ(integer(found["sectors"]), std::filesystem::file_size(m_tree.path("disc/disc.iso")) / Sector);
    EXPECT_EQ(text(found["fileSystem"]), "ISO 9660 + Rock Ridge + Joliet");
    EXPECT_TRUE(found["unmapped"].isNull());
    const QJsonArray bad = found["badRanges"].toArray();
    ASSERT_EQ(bad.size(), 2);
    std::map<std::int64_t, QJsonObject> byStart;
    for (const QJsonValue range : bad)
        byStart[integer(range.toObject()["start"])] = range.toObject();
    ASSERT_EQ(byStart.count(report + 5), 1u);
    EXPECT_EQ(integer(byStart[report + 5]["count"]), 2);
    const QJsonObject fileHit = byStart[report + 5]["hits"].toArray().at(0).toObject();
    EXPECT_EQ(text(fileHit["kind"]), "file");
    EXPECT_EQ(text(fileHit["name"]), R"(\Docs\report.txt)");
    ASSERT_EQ(byStart.count(sub), 1u);
    bool subNamed = false;
    for (const QJsonValue hit : byStart[sub]["hits"].toArray())
        subNamed = subNamed
            || (text(hit.toObject()["kind"]) == "directory" && text(hit.toObject()["name"]) == R"(\Docs\Sub\)");
    EXPECT_TRUE(subNamed) << result.out;
    // The slow sector: a slow range of small.bin (the kernel may read a little around it), and
    // slow in the profile over the medium.
    const QJsonArray slow = found["slowRanges"].toArray();
    ASSERT_FALSE(slow.isEmpty()) << result.out;
    bool smallSlow = false;
    for (const QJsonValue range : slow)
        for (const QJsonValue hit : range.toObject()["hits"].toArray())
            smallSlow = smallSlow || text(hit.toObject()["name"]) == R"(\small.bin)";
    EXPECT_TRUE(smallSlow) << result.out;
    const QJsonArray profile = json["profile"].toArray();
    ASSERT_FALSE(profile.isEmpty());
    EXPECT_EQ(integer(profile.last().toObject()["at"]), integer(found["bytes"]));
    bool slowShown = false;
    bool badShown = false;
    for (const QJsonValue point : profile) {
        slowShown = slowShown || boolean(point.toObject()["slow"]);
        badShown = badShown || boolean(point.toObject()["failed"]);
    }
    EXPECT_TRUE(slowShown);
    EXPECT_TRUE(badShown);
    EXPECT_EQ(text(found["mapFile"]), mapFile);
    EXPECT_TRUE(found["mapFileError"].isNull());
    std::ifstream map(mapFile);
    const std::string mapText { std::istreambuf_iterator<char>(map), std::istreambuf_iterator<char>() };
    EXPECT_EQ(mapText.rfind("# Mapfile of a surface scan of " + loop.device(), 0), 0u) << mapText;
    EXPECT_NE(mapText.find("  -\n"), std::string::npos) << mapText;
    EXPECT_EQ(text(json["summary"]).rfind("On image " + loop.device() + " scaned ", 0), 0u) << result.out;
}

// The text report: each bad range and what it hits, under the summary.
TEST_F(CliSurface, TheTextReportNamesWhatEachBadRangeHits)
{
    const std::int64_t small = at("/small.bin");
    FaultFsMount disc(m_tree.path("disc"), failRule(small + 3, 1));
    FAULTFS_REQUIRE_LIVE(disc);
    LoopDevice loop(disc.path("/disc.iso"));
    ASSERT_TRUE(loop.live()) << loop.message();

    const ProcessResult result = surface({ "surface", "--image", loop.device() });

    EXPECT_EQ(result.exitCode, 1) << result.describe() << "\n" << result.err;
    EXPECT_NE(result.out.find("FAIL \\small.bin\n    1 bad sector of the medium, sector " + std::to_string(small + 3)),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Bad sector " + std::to_string(small + 3) + "\n    file \\small.bin: 1 sector\n"),
        std::string::npos)
        << result.out;
}

TEST_F(CliSurface, AHealthyDiscExitsZero)
{
    FaultFsMount disc(m_tree.path("disc"), "");
    FAULTFS_REQUIRE_LIVE(disc);
    LoopDevice loop(disc.path("/disc.iso"));
    ASSERT_TRUE(loop.live()) << loop.message();
    const ProcessResult result = surface({ "--json", "surface", "--image", loop.device() });
    EXPECT_EQ(result.exitCode, 0) << result.describe() << "\n" << result.err;
    const QJsonObject json = parseReport(result.out);
    EXPECT_EQ(strings(json["failed"]), Entries {});
    EXPECT_EQ(json["surface"].toObject()["badRanges"].toArray().size(), 0);
    EXPECT_NE(text(json["summary"]).find("it has no bad sectors."), std::string::npos);
}

// Whoever has only an image needs no drive: with none given or configured, the image is scanned
// and mapped all the same.
TEST_F(CliSurface, AnImageNeedsNoDrive)
{
    const ProcessResult result = runProcess(
        cliCommand({ "--json", "surface", "--image", m_tree.path("disc/disc.iso") }), std::chrono::seconds(120),
        { "XDG_CONFIG_HOME=" + m_config.root().string(), "HOME=" + m_config.root().string() });
    EXPECT_EQ(result.exitCode, 0) << result.describe() << "\n" << result.err;
    const QJsonObject json = parseReport(result.out);
    EXPECT_EQ(text(json["surface"].toObject()["fileSystem"]), "ISO 9660 + Rock Ridge + Joliet");
    const Entries passed = strings(json["passed"]);
    EXPECT_NE(std::find(passed.begin(), passed.end(), R"(\Docs\Sub\a.txt)"), passed.end()) << result.out;
}

// A drive whose root is a mounted block device is read through that device: here ext4 (a file
// system the map does not know) on a damaged loop device, mapped as drive X:. The bad sectors
// are found exactly and counted, not named; nothing in the lists.
TEST_F(CliSurface, AMountedDriveIsReadThroughItsDevice)
{
    TempTree images;
    const ProcessResult made = runProcess({ "mkfs.ext4", "-q", "-F", "-b", "1024", "-O", "^has_journal", "-d",
        m_tree.path("content"), images.path("disc.img"), "16M" });
    ASSERT_EQ(made.exitCode, 0) << made.describe() << made.err << "(.ci/setup.sh installs e2fsprogs)";
    FaultFsMount served(images.path(), "read-fail /disc.img offset=12582912 length=4096\n");
    FAULTFS_REQUIRE_LIVE(served);
    LoopMount disc(served.path("/disc.img"), "ext4");
    LOOP_MOUNT_REQUIRE_LIVE(disc);

    const ProcessResult result = runProcess(
        cliCommand({ "--map", "X=" + disc.path(), "--drive", "X", "--json", "surface" }), std::chrono::seconds(120),
        { "XDG_CONFIG_HOME=" + m_config.root().string(), "HOME=" + m_config.root().string() });

    EXPECT_EQ(result.exitCode, 1) << result.describe() << "\n" << result.err;
    const QJsonObject json = parseReport(result.out);
    const QJsonObject found = json["surface"].toObject();
    EXPECT_EQ(text(found["medium"]), disc.device());
    ASSERT_EQ(found["badRanges"].toArray().size(), 1) << result.out;
    EXPECT_EQ(integer(found["badRanges"].toArray().at(0).toObject()["start"]), 6144);
    EXPECT_EQ(integer(found["badRanges"].toArray().at(0).toObject()["count"]), 2);
    EXPECT_EQ(text(found["unmapped"]), "no ISO 9660 or UDF file system was found");
    EXPECT_EQ(strings(json["failed"]), Entries {});
    EXPECT_NE(text(json["summary"]).find("The bad sectors could not be named: "), std::string::npos) << result.out;
}

// One sector that reads within the wait setting but far slower than the rest: a weak range of
// that sector alone, named with what lies there; a warning (exit 0) unless --fail-on-slow.
TEST_F(CliSurface, AWeakSectorIsAWarningExactToTheSector)
{
    const std::int64_t small = at("/small.bin");
    FaultFsMount disc(m_tree.path("disc"), slowRule(small + 3, 600));
    FAULTFS_REQUIRE_LIVE(disc);
    LoopDevice loop(disc.path("/disc.iso"));
    ASSERT_TRUE(loop.live()) << loop.message();

    for (const bool failOnSlow : { false, true }) {
        std::vector<std::string> args { "--wait", "2", "--json", "surface", "--image", loop.device() };
        if (failOnSlow)
            args.insert(args.begin(), "--fail-on-slow");
        const ProcessResult result = surface(args);
        ASSERT_FALSE(result.timedOut) << result.err;
        EXPECT_EQ(result.exitCode, failOnSlow ? 1 : 0) << result.describe() << "\n" << result.err;
        QJsonObject json;
        ASSERT_NO_THROW(json = parseReport(result.out)) << result.out;
        const QJsonObject found = json["surface"].toObject();
        EXPECT_TRUE(found["slowRanges"].toArray().isEmpty()) << result.out;
        const QJsonArray weak = found["weakRanges"].toArray();
        ASSERT_EQ(weak.size(), 1) << result.out;
        const QJsonObject range = weak[0].toObject();
        // The kernel may read a page around the sector: at most its neighbour in the page.
        EXPECT_LE(integer(range["start"]), small + 3);
        EXPECT_GE(integer(range["start"]) + integer(range["count"]), small + 4);
        EXPECT_LE(integer(range["count"]), 2) << result.out;
        const QJsonArray hits = range["hits"].toArray();
        ASSERT_EQ(hits.size(), 1) << result.out;
        EXPECT_EQ(text(hits[0].toObject()["name"]), R"(\small.bin)");
        EXPECT_TRUE(json["failed"].toArray().isEmpty()) << result.out;
    }
}

// A drive that is a folder (mapped to a folder of a larger file system) has no block device of
// its own: exit 2, and how to scan an image instead.
TEST_F(CliSurface, ADriveThatIsAFolderIsRefused)
{
    const ProcessResult result = surface({ "surface" });
    EXPECT_EQ(result.exitCode, 2) << result.describe();
    EXPECT_NE(result.err.find("drive X: is a folder, not a whole medium"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--image FILE"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// A device that the user may not read is named with how to get access (only the group of
// optical drives is ever advised); nothing asks for root. Run as nobody.
TEST_F(CliSurface, ADeviceNobodyMayReadSaysHowToGetAccess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run orbitest-cli as nobody";
    if (!haveTool("setpriv"))
        GTEST_SKIP() << "setpriv is not installed";
    LoopDevice loop(m_tree.path("disc/disc.iso"));
    ASSERT_TRUE(loop.live()) << loop.message();
    struct stat seen { };
    ASSERT_EQ(::stat(loop.device().c_str(), &seen), 0);
    if ((seen.st_mode & S_IROTH) != 0)
        GTEST_SKIP() << loop.device() << " may be read by everyone here";
    // Folders nobody may use: the configuration and the drive.
    TempTree open;
    std::filesystem::permissions(open.path(), std::filesystem::perms::all);
    const ProcessResult result
        = runProcess(asNobody(cliCommand({ "--map", "X=/", "--drive", "X", "surface", "--image", loop.device() })),
            std::chrono::seconds(60), { "XDG_CONFIG_HOME=" + open.path(), "HOME=" + open.path() });
    EXPECT_EQ(result.exitCode, 1) << result.describe() << "\n" << result.err;
    EXPECT_NE(result.out.find("ERROR you may not read " + loop.device()), std::string::npos) << result.out;
    // A loop device belongs to group disk, which may write every disk: never advised.
    EXPECT_EQ(result.out.find("usermod"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("ask whoever administers this computer"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("sudo"), std::string::npos) << result.out;
}

TEST_F(CliSurface, SurfaceOptionsBelongToTheSurfaceScan)
{
    for (const std::vector<std::string>& args : { std::vector<std::string> { "full", "--image", "/tmp/x.iso" },
             { "rescue", "--to", "/tmp/r", "--map-file", "/tmp/m" } }) {
        const ProcessResult result = surface(args);
        EXPECT_EQ(result.exitCode, 2) << args[0];
        EXPECT_NE(result.err.find(" is only for surface"), std::string::npos) << result.err;
    }
    // A mapfile of another program is never replaced.
    m_tree.file("other.map", "# Mapfile. Created by GNU ddrescue\n");
    const ProcessResult other
        = surface({ "surface", "--image", m_tree.path("disc/disc.iso"), "--map-file", m_tree.path("other.map") });
    EXPECT_EQ(other.exitCode, 2) << other.describe();
    EXPECT_NE(other.err.find("is not the mapfile of a surface scan"), std::string::npos) << other.err;
    // The report is never written over the mapfile of the same run, also by another name.
    const ProcessResult same = surface({ "--report", m_tree.path("disc/../run.map"), "surface", "--image",
        m_tree.path("disc/disc.iso"), "--map-file", m_tree.path("run.map") });
    EXPECT_EQ(same.exitCode, 2) << same.describe();
    EXPECT_NE(same.err.find("is the mapfile of this run"), std::string::npos) << same.err;
    EXPECT_FALSE(std::filesystem::exists(m_tree.path("run.map")));
}

} // namespace
} // namespace orbitest::test
