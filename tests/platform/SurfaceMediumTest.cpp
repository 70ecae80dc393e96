// The surface scan's Linux side: which device is a drive's medium, what opening one says when it
// cannot be read, and a mapfile that never takes another program's file.
#include "platform/sectors/SurfaceMedium.h"
#include "platform/sectors/SurfaceMapFile.h"
#include "support/AsNobody.h"
#include "support/TempTree.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest::test {
namespace {

// One row: the drive and the mount table go in, and either a device path or a part of an error
// text is expected back.
struct DriveCase {
    const char* name;
    Drive drive;
    std::vector<MountEntry> mounts;
    std::string device; // expected; empty when an error is
    std::string errorPart; // part of the expected error

    friend void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }
};

// The source is a name no row expects, so a lookup that took the device from the mount's source
// instead of its major:minor number would fail the test.
MountEntry mountOf(std::string device, std::string root, std::string point)
{
    MountEntry entry;
    entry.device = std::move(device);
    entry.root = std::move(root);
    entry.mountPoint = std::move(point);
    entry.source = "/dev/not-trusted";
    return entry;
}

class DriveMedia : public ::testing::TestWithParam<DriveCase> { };

TEST_P(DriveMedia, DeviceComesFromSysfs)
{
    // Stands in for the sysfs root: the lookup reads dev/block/<major:minor>/uevent below it and
    // takes DEVNAME, so 8:17 leads to /dev/sdb1.
    TempTree sys;
    sys.file("dev/block/11:0/uevent", "MAJOR=11\nMINOR=0\nDEVNAME=sr0\nDEVTYPE=disk\n");
    sys.file("dev/block/8:17/uevent", "MAJOR=8\nMINOR=17\nDEVNAME=sdb1\n");
    // A DEVNAME that climbs out of /dev with ".." must give an error and no device; the row for
    // drive G: uses it.
    sys.file("dev/block/7:9/uevent", "MAJOR=7\nDEVNAME=../../etc/passwd\n");
    const DriveCase& c = GetParam();

    const MediumLocation location = mediumOfDrive(c.drive, c.mounts, sys.path());

    EXPECT_EQ(location.device, c.device);
    EXPECT_NE(location.error.find(c.errorPart), std::string::npos) << location.error;
}

// Both M: rows are refused as folders for different reasons. In the first, /srv/data lies below
// the mount point /srv. In the second it is a mount point itself, but the mount's root is "/data",
// so only part of the file system shows there. D: has no mount and is found by the number held in
// the drive itself, while G: has no number of its own and only its mount gives one.
INSTANTIATE_TEST_SUITE_P(SurfaceMedium, DriveMedia,
    ::testing::Values(
        DriveCase { "OpticalDriveWithoutAMount", { 'D', DriveKind::Optical, "", "", "11:0" }, {}, "/dev/sr0", "" },
        DriveCase { "MountedRemovableDrive", { 'E', DriveKind::Removable, "/media/usb", "", "8:17" },
            { mountOf("8:17", "/", "/media/usb") }, "/dev/sdb1", "" },
        DriveCase { "MappedFolderInsideAFileSystem", { 'M', DriveKind::Mapped, "/srv/data", "", "" },
            { mountOf("8:17", "/", "/srv") }, "", "is a folder, not a whole medium" },
        DriveCase { "BindMountOfAFolder", { 'M', DriveKind::Mapped, "/srv/data", "", "" },
            { mountOf("8:17", "/data", "/srv/data") }, "", "is a folder" },
        DriveCase { "DriveNotReady", { 'F', DriveKind::Removable, "", "", "" }, {}, "", "drive F: is not ready" },
        DriveCase { "DeviceNameLeavingDev", { 'G', DriveKind::Removable, "/media/x", "", "" },
            { mountOf("7:9", "/", "/media/x") }, "", "is not on a block device" }));

TEST(SurfaceMedium, ImageIsMeasuredAndOtherFilesAreRefused)
{
    TempTree tree;
    // 10247 bytes, which is 7 more than five 2048-byte sectors: the size must come back exact, not
    // rounded down to 10240.
    tree.file("disc.iso", std::string(5 * 2048 + 7, 'd'));
    MediumOpening image = openSurfaceMedium(tree.path("disc.iso"));
    // Fatal, because the next line dereferences the reader.
    ASSERT_TRUE(image.reader) << image.error;
    EXPECT_EQ(image.reader->size(), 5 * 2048 + 7);

    // Nothing ever writes to this fifo, so an ordinary blocking open for reading would hang the
    // test instead of returning the refusal.
    ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0644), 0);
    const MediumOpening fifo = openSurfaceMedium(tree.path("fifo"));
    EXPECT_FALSE(fifo.reader);
    EXPECT_EQ(fifo.error, tree.path("fifo") + " is neither a device nor a disc image");

    const MediumOpening missing = openSurfaceMedium(tree.path("none.iso"));
    EXPECT_FALSE(missing.reader);
    EXPECT_EQ(missing.error, tree.path("none.iso") + ": No such file or directory");
}

// A medium the user may not read names the group that may, and how to join it; never root.
TEST(SurfaceMedium, AccessRefusedAdvisesOnlyTheGroupOfOpticalDrives)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the medium is given to a group as root";
    const group* disk = ::getgrnam("disk");
    if (disk == nullptr)
        GTEST_SKIP() << "no group disk here";
    TempTree tree;
    tree.file("disc.iso", std::string(2048, 'd'));
    ASSERT_EQ(::chown(tree.path("disc.iso").c_str(), 0, disk->gr_gid), 0);
    ASSERT_EQ(::chmod(tree.path("disc.iso").c_str(), 0640), 0);
    const std::string path = tree.path("disc.iso");
    const std::string expected = accessDeniedText(path, "disk");

    const NobodyRun run = runAsNobody([&] {
        const MediumOpening opening = openSurfaceMedium(path);
        return std::vector<long> { opening.reader ? 1L : 0L, opening.accessDenied ? 1L : 0L,
            opening.error == expected ? 1L : 0L };
    });

    if (!run.skipReason.empty())
        GTEST_SKIP() << run.skipReason;
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    EXPECT_EQ(run.results, (std::vector<long> { 0, 1, 1 }));
    // Group disk may write every disk: it is never advised.
    EXPECT_EQ(expected, "you may not read " + path + ": ask whoever administers this computer for read access to it");
    EXPECT_EQ(accessDeniedText("/dev/sr0", "cdrom"),
        "you may not read /dev/sr0: it can be read by the group cdrom. Have your user added to that group (usermod "
        "-aG cdrom YOUR-NAME, by whoever administers this computer), then log in again");
}

// The mapfile is written whole; another program's file at its path, or a link, is left alone,
// and an earlier surface scan's mapfile is replaced.
TEST(SurfaceMapFile, TakesOnlyItsOwnFile)
{
    TempTree tree;
    std::string error;
    auto fresh = SurfaceMapFile::open(tree.path("new.map"), error);
    ASSERT_TRUE(fresh) << error;
    // The text starts with FirstLine, as a real mapfile does, so that the file can be opened again
    // below as a surface scan's own.
    const std::string text = std::string(SurfaceMapFile::FirstLine) + "/dev/sr0 by Orbitest.\n0x0 +\n";
    // An empty string means the save succeeded; otherwise it would hold the error.
    EXPECT_EQ(fresh->save(text), "");
    EXPECT_EQ(tree.read("new.map"), text);
    EXPECT_TRUE(SurfaceMapFile::open(tree.path("new.map"), error)) << error;

    // The same kind of file from another tool: being a mapfile is not enough to be replaced, and
    // its content must survive the refusal unchanged.
    const std::string ddrescue = "# Mapfile. Created by GNU ddrescue version 1.27\n0x0 ?\n";
    tree.file("rescue.map", ddrescue);
    EXPECT_FALSE(SurfaceMapFile::open(tree.path("rescue.map"), error));
    EXPECT_EQ(error, tree.path("rescue.map") + " exists and is not the mapfile of a surface scan: it is left as it is");
    EXPECT_EQ(tree.read("rescue.map"), ddrescue);

    // The link's target was accepted under its own path above, so this refusal can only be due to
    // the link.
    tree.link("link.map", tree.path("new.map"));
    EXPECT_FALSE(SurfaceMapFile::open(tree.path("link.map"), error));
    tree.dir("folder.map");
    EXPECT_FALSE(SurfaceMapFile::open(tree.path("folder.map"), error));
}

} // namespace
} // namespace orbitest::test
