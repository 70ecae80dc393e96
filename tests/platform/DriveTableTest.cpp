/*
 * Checks how drive letters are handed out: C for the root, then optical drives, then removable
 * volumes, with explicit mappings taking precedence. Most tests fill a DriveSources by hand, pass
 * it to DriveTable::build and compare the whole table as text through describe(). The later ones
 * put a real drives file into a temporary config folder and call DriveTable::fromSystem, which has
 * to read it or refuse it with a warning. The file must be in place before that call.
 */
#include "platform/DriveTable.h"
#include "support/TempConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest {
namespace {

// The arguments are not in the order of the fields: root comes last here so that it can default to
// "/", the whole file system. Another value, such as "/sub", stands for a mount of only a part of
// it.
MountEntry mount(std::string device, std::string mountPoint, std::string source, std::string root = "/")
{
    return { std::move(device), std::move(root), std::move(mountPoint), "rw", "ext4", std::move(source) };
}

// Every drive as "L kind root label", in letter order.
std::vector<std::string> describe(const DriveTable& table)
{
    // Empty fields keep their separators. A drive without a label ends in one space, and one with
    // neither root nor label in two, as in "D optical  ".
    std::vector<std::string> lines;
    for (const Drive& drive : table.drives())
        lines.push_back(
            std::string(1, drive.letter) + " " + driveKindName(drive.kind) + " " + drive.root + " " + drive.label);
    return lines;
}

TEST(DriveTable, RootIsDriveCAndNothingElseOnAPlainSystem)
{
    const DriveTable table = DriveTable::build({});
    EXPECT_EQ(describe(table), (std::vector<std::string> { "C fixed / " }));
}

TEST(DriveTable, OpticalDrivesTakeLettersInDeviceOrderMountedOrNot)
{
    DriveSources sources;
    sources.opticalDevices = { { "sr10", "11:10" }, { "sr1", "11:1" }, { "sr2", "11:2" }, { "sr0", "11:0" } };
    sources.mounts = { mount("11:1", "/media/me/OLD", "/dev/sr1"), mount("254:0", "/", "/dev/vda"),
        mount("11:1", "/media/me/DISC ONE", "/dev/sr1"), mount("11:2", "/mnt/part", "/dev/sr2", "/sub") };
    sources.labelsByDevice = { { "11:1", "DISC ONE" }, { "11:0", "STALE" } };

    const DriveTable table = DriveTable::build(sources);

    // sr0 has no mount: no root and no label. sr1's last mount is its root. sr2 is mounted only
    // in part, which is no root of the disc. sr10 sorts after sr2.
    EXPECT_EQ(describe(table),
        (std::vector<std::string> {
            "C fixed / ", "D optical  ", "E optical /media/me/DISC ONE DISC ONE", "F optical  ", "G optical  " }));
    // F and G look the same in the text above, so the device number tells them apart. Sorted as
    // text, sr10 would come before sr2 and get F.
    EXPECT_EQ(table.find('G')->device, "11:10");
}

TEST(DriveTable, OpticalDriveWithoutDeviceNumberIsMatchedBySource)
{
    DriveSources sources;
    // With no device number there is nothing to compare with "11:0", so the mount is found by its
    // source, /dev/sr0.
    sources.opticalDevices = { { "sr0", "" } };
    sources.mounts = { mount("11:0", "/media/cdrom", "/dev/sr0") };
    EXPECT_EQ(DriveTable::build(sources).find('D')->root, "/media/cdrom");
}

TEST(DriveTable, RemovableVolumesFollowInMountPointOrder)
{
    DriveSources sources;
    sources.opticalDevices = { { "sr0", "11:0" } };
    sources.mounts = {
        mount("8:17", "/run/media/me/STICK", "/dev/sdb1"), mount("8:33", "/media/me/CARD", "/dev/sdc1"),
        mount("0:50", "/mnt/nfs", "server:/export"), // not a block device
        mount("8:1", "/home", "/dev/sda1"), // not under a removable place
        mount("8:49", "/mnt/usb", "/dev/sdd1"), mount("8:49", "/mnt/usb-again", "/dev/sdd1"), // same device, one letter
        mount("11:0", "/mnt/cd", "/dev/sr0"), // the optical drive, already lettered
        mount("8:65", "/media", "/dev/sde1"), // the folder itself is not under it
        mount("8:81", "/media/me/HIDDEN", "/dev/sdf1"),
        mount("8:97", "/media/me/HIDDEN", "/dev/sdg1"), // mounted over the one before
    };
    sources.labelsByDevice = { { "8:33", "CARD" } };

    const DriveTable table = DriveTable::build(sources);

    // Ten mounts give four removable letters, sorted by mount point and not by device or input
    // order: /media/me/CARD, /media/me/HIDDEN, /mnt/usb, /run/media/me/STICK.
    EXPECT_EQ(describe(table),
        (std::vector<std::string> { "C fixed / ", "D optical /mnt/cd ", "E removable /media/me/CARD CARD",
            "F removable /media/me/HIDDEN ", "G removable /mnt/usb ", "H removable /run/media/me/STICK " }));
    // Of two mounts on one folder the later one hides the earlier, so the letter has to belong to
    // 8:97 and not to 8:81.
    EXPECT_EQ(table.find('F')->device, "8:97");
}

// The file claims D, C and F, and the code's 'f' replaces the file's F. The automatic drives take
// what is left: sr0 finds D taken and gets E, sr1 finds F taken and gets G, the stick gets H. A
// mapping of C replaces the fixed root.
TEST(DriveTable, MappingsWinAndAutomaticDrivesSkipClaimedLetters)
{
    DriveSources sources;
    sources.fileMappings = { { 'D', "/srv/disc" }, { 'C', "/home/me" }, { 'F', "/from/file" } };
    sources.codeMappings = { { 'f', "/from/code" } };
    sources.opticalDevices = { { "sr0", "11:0" }, { "sr1", "11:1" } };
    sources.mounts = { mount("8:17", "/media/me/STICK", "/dev/sdb1") };

    const DriveTable table = DriveTable::build(sources);

    EXPECT_EQ(describe(table),
        (std::vector<std::string> { "C mapped /home/me ", "D mapped /srv/disc ", "E optical  ", "F mapped /from/code ",
            "G optical  ", "H removable /media/me/STICK " }));
}

// Mapping D after the build pushes sr0 from D to E instead of dropping it. The letter is stored in
// upper case and the trailing slash is removed. Mapping the same letter again replaces its
// directory.
TEST(DriveTable, MapLettersTheAutomaticDrivesAgain)
{
    DriveSources sources;
    sources.opticalDevices = { { "sr0", "11:0" } };
    DriveTable table = DriveTable::build(sources);
    ASSERT_EQ(table.find('D')->kind, DriveKind::Optical);

    EXPECT_TRUE(table.map('d', "/tmp/disc/"));

    EXPECT_EQ(describe(table), (std::vector<std::string> { "C fixed / ", "D mapped /tmp/disc ", "E optical  " }));
    EXPECT_TRUE(table.map('D', "/tmp/other"));
    EXPECT_EQ(table.find('d')->root, "/tmp/other");
}

TEST(DriveTable, MapRefusesBadLettersAndRelativeDirectories)
{
    DriveTable table = DriveTable::build({});
    EXPECT_FALSE(table.map('1', "/tmp"));
    EXPECT_FALSE(table.map('E', "relative"));
    EXPECT_FALSE(table.map('E', ""));
    // Only C is left, so a refused call adds no entry.
    EXPECT_EQ(table.drives().size(), 1u);
}

TEST(DriveTable, LettersAreMatchedWithoutRegardToCase)
{
    DriveTable table = DriveTable::build({});
    table.map('q', "/q");
    ASSERT_NE(table.find('Q'), nullptr);
    // This compares addresses: both cases of a letter must lead to the same entry, not to equal
    // copies.
    EXPECT_EQ(table.find('q'), table.find('Q'));
    EXPECT_EQ(table.find('c'), table.find('C'));
    EXPECT_EQ(table.find('Z'), nullptr);
    EXPECT_EQ(table.find('\\'), nullptr);
}

// D to Z are 23 letters for 30 devices: sr0 gets D, sr22 gets Z, and sr23 to sr29 get none. With C
// that makes 24 drives.
TEST(DriveTable, AutomaticDrivesNeverTakeAOrBAndStopAtZ)
{
    DriveSources sources;
    for (int i = 0; i < 30; ++i)
        sources.opticalDevices.push_back({ "sr" + std::to_string(i), "11:" + std::to_string(i) });

    const DriveTable table = DriveTable::build(sources);

    EXPECT_EQ(table.find('A'), nullptr);
    EXPECT_EQ(table.find('B'), nullptr);
    ASSERT_NE(table.find('Z'), nullptr);
    EXPECT_EQ(table.find('Z')->device, "11:22");
    EXPECT_EQ(table.drives().size(), 24u);
}

// A config folder of its own for DriveTable::fromSystem, with the drives file to be made by the
// test.
class DrivesFileOnDisk : public ::testing::Test {
protected:
    // Makes the folder only. Without it the tests could not create anything at path().
    DrivesFileOnDisk() { std::filesystem::create_directories(m_config.keyDirectory()); }

    [[nodiscard]] std::string path() const { return (m_config.keyDirectory() / "drives").string(); }

    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a test goes on to read it.
    void write(const std::string& text) const { std::ofstream(path(), std::ios::binary) << text; }

private:
    test::TempConfig m_config;
};

TEST_F(DrivesFileOnDisk, FromSystemReadsTheDrivesFileAndReportsBadLines)
{
    write("# test\nQ=/tmp\nnonsense\n");
    const DriveTable table = DriveTable::fromSystem();

    ASSERT_NE(table.find('Q'), nullptr);
    EXPECT_EQ(table.find('Q')->root, "/tmp");
    EXPECT_EQ(table.find('Q')->kind, DriveKind::Mapped);
    EXPECT_EQ(table.find('C')->root, "/");
    ASSERT_EQ(table.warnings().size(), 1u);
    EXPECT_NE(table.warnings()[0].find("line 3"), std::string::npos) << table.warnings()[0];
    EXPECT_NE(table.warnings()[0].find("/Orbitest/drives"), std::string::npos) << table.warnings()[0];
}

// Exactly at the limit: 7 bytes of mapping and 1048569 of '#', which form one long comment line
// and so give no warning.
TEST_F(DrivesFileOnDisk, OneMebibyteIsReadWhole)
{
    std::string text = "Q=/tmp\n";
    text.resize(1 << 20, '#');
    write(text);
    const DriveTable table = DriveTable::fromSystem();
    EXPECT_NE(table.find('Q'), nullptr);
    EXPECT_TRUE(table.warnings().empty()) << ::testing::PrintToString(table.warnings());
}

// One thing that may sit where the drives file belongs. make creates it at the given path, and
// warning is the text expected right after the path and ": ".
struct UnreadableDrivesFile {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* warning;
    friend void PrintTo(const UnreadableDrivesFile& c, std::ostream* out) { *out << c.name; }
};

class DrivesFileRefused : public DrivesFileOnDisk, public ::testing::WithParamInterface<UnreadableDrivesFile> { };

// Only a regular file of at most 1 MiB is read: a device would be read without end, a FIFO
// could block the start-up, and a huge file is no drives file.
TEST_P(DrivesFileRefused, WithAWarningAndNoMappings)
{
    GetParam().make(path());
    const DriveTable table = DriveTable::fromSystem();
    EXPECT_EQ(table.find('Q'), nullptr);
    ASSERT_EQ(table.warnings().size(), 1u);
    EXPECT_NE(table.warnings()[0].find(path() + ": " + GetParam().warning), std::string::npos) << table.warnings()[0];
    // A refused file costs only its mappings; the rest of the table is still built.
    EXPECT_NE(table.find('C'), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrivesFileRefused,
    ::testing::Values(
        UnreadableDrivesFile { "LinkToDevZero",
            [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }, "not a regular file" },
        UnreadableDrivesFile {
            "Fifo", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }, "not a regular file" },
        UnreadableDrivesFile {
            "Folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "not a regular file" },
        UnreadableDrivesFile { "LargerThanOneMebibyte",
            [](const std::string& path) {
                // One byte over the limit, with a good mapping in front: if Q were found, the
                // start of the file would have been used in spite of its size.
                std::string text = "Q=/tmp\n";
                text.resize((1 << 20) + 1, '#');
                std::ofstream(path, std::ios::binary) << text;
            },
            "larger than 1 MiB" }),
    [](const auto& item) { return std::string(item.param.name); });

} // namespace
} // namespace orbitest
