// The rescue's Linux side on real temporary trees: files of a drive opened only beneath its root
// and read by position, past the cache after a failure; the target folder, which refuses the
// drive, never writes through a link and replaces maps in one step; and a whole rescue over them.
#include "commands/rescue/RescueCommand.h"
#include "platform/DriveRoot.h"
#include "platform/LinuxFileSystem.h"
#include "platform/MonotonicClock.h"
#include "platform/sectors/DirectSectorReader.h"
#include "platform/sectors/RescueTargetFolder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest::test {
namespace {

// Maps X to a folder on the host, so a test can name files the program's way, "X:\D\F.BIN", while
// the bytes live in a temporary tree.
DriveTable driveX(const std::string& root)
{
    DriveTable table;
    table.map('X', root);
    return table;
}

// One path and what opening it must give. The content is compared only where the refusal is None,
// so refused cases leave it empty.
struct OpenCase {
    const char* name;
    const char* path; // below X:\ (Windows form)
    SourceRefusal refusal;
    std::string content; // for a file that opens

    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name;
    // without it a failure would show the struct as raw bytes.
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class DriveOpening : public ::testing::TestWithParam<OpenCase> {
protected:
    DriveOpening()
    {
        // The secret lies in a tree of its own, so a link to it is a valid path on the host and
        // only the bound at the drive's root can refuse it.
        outside.file("secret", "not on the drive");
        tree.file("D/F.BIN", patternBytes(10000, 1));
        tree.link("D/SAME", "F.BIN");
        // Climbs out of D but not above the root, so it has to open: refusing every ".." in a link
        // would be too strict.
        tree.link("D/UP", "../D/F.BIN");
        tree.link("D/ABSOLUTE", outside.path("secret"));
        // A relative way out. ".." at "/" stays at "/", so steps beyond the tree's depth do no
        // harm, and a lookup without a bound could follow the link to the secret.
        tree.link("D/ESCAPE", "../../../../../../../../" + outside.path("secret"));
        tree.link("D/TO_DIR", ".");
        tree.link("D/DANGLING", "nothing");
        // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes
        // here, so an opener that did that would hang the test instead of failing it.
        EXPECT_EQ(::mkfifo(tree.path("D/FIFO").c_str(), 0600), 0);
    }

    TempTree outside;
    TempTree tree;
};

// Both ways of looking a path up beneath the root give the same answer: the kernel's openat2,
// and the walk taken where the kernel has none.
TEST_P(DriveOpening, OpensOnlyRegularFilesBeneathTheRoot)
{
    const OpenCase& c = GetParam();
    // The switch is static, shared by the whole process, so its value is read before the loop
    // changes it and put back after the loop.
    const bool kernel = DriveRoot::kernelResolution();
    for (const bool useKernel : { true, false }) {
        SCOPED_TRACE(useKernel ? "openat2" : "walk");
        DriveRoot::setKernelResolution(useKernel);
        // Built anew in each round and after the switch is set, so the round's way of lookup
        // applies whether the opener reads the switch when made or when used.
        DriveSectorOpener opener(driveX(tree.path()));

        const SourceOpening opening = opener.open(std::string("X:\\") + c.path);

        EXPECT_EQ(opening.refusal, c.refusal) << opening.errorText;
        // A refusal must come without a reader. The loop goes on rather than returning, so the
        // second way of lookup is tried for refused paths too.
        if (c.refusal != SourceRefusal::None) {
            EXPECT_EQ(opening.reader, nullptr);
            continue;
        }
        ASSERT_NE(opening.reader, nullptr);
        // Checked before the read because the buffer is sized from the expected content: with
        // equal sizes one read from 0 can cover the whole file.
        ASSERT_EQ(opening.reader->size(), static_cast<std::int64_t>(c.content.size()));
        std::string bytes(c.content.size(), '\0');
        EXPECT_EQ(opening.reader->read(0, bytes.data(), bytes.size()).bytes, opening.reader->size());
        EXPECT_EQ(bytes, c.content);
    }
    DriveRoot::setKernelResolution(kernel);
}

// The three cases that open repeat the arguments the fixture wrote F.BIN with, patternBytes(10000,
// 1), so a change to one needs the other. A path that resolves outside the root is LeavesDrive,
// while one that leads to nothing is OpenFailed. The last argument names the tests, and GoogleTest
// wants those names unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(RescuePlatform, DriveOpening,
    ::testing::Values(OpenCase { "RegularFile", "D\\F.BIN", SourceRefusal::None, patternBytes(10000, 1) },
        OpenCase { "LinkBesideIt", "D\\SAME", SourceRefusal::None, patternBytes(10000, 1) },
        OpenCase { "LinkUpAndDownAgain", "D\\UP", SourceRefusal::None, patternBytes(10000, 1) },
        OpenCase { "AbsoluteLink", "D\\ABSOLUTE", SourceRefusal::LeavesDrive, {} },
        OpenCase { "LinkAboveTheRoot", "D\\ESCAPE", SourceRefusal::LeavesDrive, {} },
        OpenCase { "LinkToADirectory", "D\\TO_DIR", SourceRefusal::NotRegular, {} },
        OpenCase { "Directory", "D", SourceRefusal::NotRegular, {} },
        OpenCase { "Fifo", "D\\FIFO", SourceRefusal::NotRegular, {} },
        OpenCase { "DanglingLink", "D\\DANGLING", SourceRefusal::OpenFailed, {} },
        OpenCase { "Missing", "D\\NONE", SourceRefusal::OpenFailed, {} }),
    [](const auto& item) { return std::string(item.param.name); });

// After readPastCache every read gives the same bytes, at any offset and for a last sector cut
// short, whichever way the file system lets the reader past its cache.
TEST(RescuePlatform, ReadsPastTheCacheGiveTheSameBytes)
{
    // The empty base stands for the temporary tree itself. /dev/shm is usually a tmpfs, so the
    // same checks can run on a second kind of file system; a host without it skips that round.
    for (const std::string& base : { std::string(), std::string("/dev/shm") }) {
        if (!base.empty() && !std::filesystem::is_directory(base))
            continue;
        TempTree tree;
        // 307277 bytes, an odd length on purpose of the checks below: a read at 307200 finds just
        // 77 bytes left.
        const std::string content = patternBytes(300 * 1024 + 77, 2);
        // The process id keeps test processes that run at the same time out of each other's folder
        // under /dev/shm.
        const std::string folder = base.empty() ? tree.path() : base + "/orbitest-rescue-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        // The path handed over is absolute: the file has to land in the folder that X is mapped
        // to, which in the second round is not below the tree.
        tree.file(folder + "/F", content);
        DriveSectorOpener opener(driveX(folder));
        SourceOpening opening = opener.open("X:\\F");
        ASSERT_NE(opening.reader, nullptr) << opening.errorText;
        // The cast is unchecked, so it holds only as long as the opener hands out this class. The
        // mode and the cache calls below are made through it.
        auto& reader = static_cast<DirectSectorReader&>(*opening.reader);
        // From the first read on: a read-ahead through the cache would meet a slow area before a
        // bad one, lose its request at the bad one and read the slow area again in pieces.
        EXPECT_NE(reader.mode(), DirectSectorReader::Mode::Cached) << "opened to read through the cache";
        // The reader is already past the cache here, so this also shows that asking again does not
        // send it back to cached reads.
        reader.readPastCache();
        EXPECT_NE(reader.mode(), DirectSectorReader::Mode::Cached);
        // Direct reads on Linux generally need memory aligned to the device's block size, and 4096
        // covers the usual ones. Static storage keeps the 64 KiB off the stack.
        alignas(4096) static char buffer[64 * 1024];
        // The start, an offset that is no multiple of the buffer's 4096 alignment, and the short
        // tail.
        for (const std::int64_t offset : { std::int64_t { 0 }, std::int64_t { 2048 }, std::int64_t { 300 * 1024 } }) {
            const SectorRead read = reader.read(offset, buffer, sizeof buffer);
            ASSERT_EQ(read.error, 0) << read.errorText << " at " << offset << " in " << folder;
            // Of 307277 bytes, offsets 0 and 2048 have more than 65536 left and must fill the
            // buffer; offset 307200 must give 77, without an error for the part that is not there.
            const auto expected = std::min<std::int64_t>(sizeof buffer, reader.size() - offset);
            ASSERT_EQ(read.bytes, expected) << offset;
            EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(read.bytes)),
                content.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(read.bytes)));
        }
        // Nothing is checked afterwards; the call is run once over the whole file, its uneven end
        // included.
        reader.dropCachedPages(0, reader.size());
        // The folder under /dev/shm is not inside the TempTree and has to be removed by hand. The
        // reader may still be open, as Linux allows an open file to be unlinked.
        if (!base.empty())
            std::filesystem::remove_all(folder);
    }
}

TEST(RescuePlatform, TargetOnTheDriveIsRefusedBeforeAnythingIsMade)
{
    TempTree drive;
    drive.dir("sub");
    // The root itself, a folder that exists, one still to be made, and one that reaches the drive
    // only after ".." is resolved. Two of them do not exist yet, so the check has to work from
    // their parents.
    for (const std::string& path : { drive.path(), drive.path("sub"), drive.path("new"), drive.path("sub/../new2") }) {
        const auto opening = RescueTargetFolder::open(path, drive.path());
        // onDrive tells this refusal from other failures, such as a parent that is missing, which
        // leave it false.
        EXPECT_TRUE(opening.onDrive) << path;
        EXPECT_EQ(opening.folder, nullptr);
        EXPECT_NE(opening.error.find("lies on the drive"), std::string::npos) << opening.error;
    }
    // A folder made first and refused afterwards would already have changed the drive, so the
    // refusal alone does not prove enough.
    EXPECT_FALSE(std::filesystem::exists(drive.path("new")));
    EXPECT_FALSE(std::filesystem::exists(drive.path("new2")));
}

TEST(RescuePlatform, TargetBesideTheDriveIsMadeAndUsed)
{
    TempTree drive;
    TempTree elsewhere;
    // "out" does not exist yet: opening makes the last folder of the path, but not its parents, as
    // the "no/such/out" case below shows.
    const auto opening = RescueTargetFolder::open(elsewhere.path("out"), drive.path());
    ASSERT_NE(opening.folder, nullptr) << opening.error;
    EXPECT_TRUE(std::filesystem::is_directory(elsewhere.path("out")));
    const auto missingParent = RescueTargetFolder::open(elsewhere.path("no/such/out"), drive.path());
    EXPECT_EQ(missingParent.folder, nullptr);
    EXPECT_FALSE(missingParent.onDrive);
    EXPECT_NE(missingParent.error.find("cannot be created"), std::string::npos) << missingParent.error;
}

// A bind mount of the drive's folder, or of a folder below it, reaches the drive by another path:
// refused as the folder itself is, before anything is made.
TEST(RescuePlatform, TargetOnTheDriveThroughABindMountIsRefused)
{
    TempTree drive;
    drive.dir("sub");
    TempTree binds;
    binds.dir("whole").dir("part");
    // Mounting needs privileges a normal test run lacks, so a failure here skips the test instead
    // of failing it.
    if (::mount(drive.path().c_str(), binds.path("whole").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "a bind mount needs root: " << std::strerror(errno);
    // GTEST_SKIP returns from the test, so the first mount is undone before it when the second one
    // fails.
    if (::mount(drive.path("sub").c_str(), binds.path("part").c_str(), nullptr, MS_BIND, nullptr) != 0) {
        ::umount2(binds.path("whole").c_str(), MNT_DETACH);
        GTEST_SKIP() << "a bind mount needs root: " << std::strerror(errno);
    }
    // None of these paths begins with the drive's own path, so comparing text would let all five
    // through. "whole/sub/out" and "part/out" both mean sub/out on the drive.
    for (const std::string& path : { binds.path("whole"), binds.path("whole/out"), binds.path("whole/sub/out"),
             binds.path("part"), binds.path("part/out") }) {
        const auto opening = RescueTargetFolder::open(path, drive.path());
        EXPECT_TRUE(opening.onDrive) << path << ": " << opening.error;
        EXPECT_EQ(opening.folder, nullptr) << path;
    }
    // Looked up by the drive's own paths: a folder made through either mount would show up here.
    EXPECT_FALSE(std::filesystem::exists(drive.path("out")));
    EXPECT_FALSE(std::filesystem::exists(drive.path("sub/out")));
    ::umount2(binds.path("part").c_str(), MNT_DETACH);
    ::umount2(binds.path("whole").c_str(), MNT_DETACH);
}

// One rescue a folder at a time: a second opening of a folder in use is refused at once.
TEST(RescuePlatform, ASecondRescueIntoTheFolderIsRefused)
{
    TempTree drive;
    TempTree elsewhere;
    auto first = RescueTargetFolder::open(elsewhere.path("out"), drive.path());
    ASSERT_NE(first.folder, nullptr) << first.error;

    // Both openings are made by one process, so the hold has to belong to the opening. A classic
    // fcntl lock would not do, as it never conflicts within its own process.
    const auto second = RescueTargetFolder::open(elsewhere.path("out"), drive.path());

    EXPECT_EQ(second.folder, nullptr);
    EXPECT_TRUE(second.busy);
    EXPECT_NE(second.error.find("Another rescue is writing into the target folder"), std::string::npos) << second.error;
    // Destroying the folder gives up its hold, and the refused second opening must not have kept
    // one, or the third opening would fail.
    first.folder.reset();
    EXPECT_NE(RescueTargetFolder::open(elsewhere.path("out"), drive.path()).folder, nullptr);
}

// A drive and an opened target beside it. The constructor does not check the opening, so each test
// asserts that the folder is there before it uses it.
class TargetFolderTest : public ::testing::Test {
protected:
    TargetFolderTest()
        : opening(RescueTargetFolder::open(tree.path("out"), drive.path()))
    {
    }
    // Dereferences without a check; valid only after the test's ASSERT on opening.folder.
    RescueTargetFolder& folder() { return *opening.folder; }

    TempTree drive;
    TempTree tree;
    // Declared last because members are initialized in order and opening needs both trees' paths.
    // It is also destroyed first, so the folder is closed before its tree goes.
    RescueTargetFolder::Opening opening;
};

TEST_F(TargetFolderTest, WritesCopiesWithHolesUnderTheirNativeNames)
{
    ASSERT_NE(opening.folder, nullptr) << opening.error;
    TargetError error;
    // The bytes EF 81 9C are U+F05C, which the program's paths use where the native name has a
    // backslash, since a real one would separate folders. A and B do not exist yet and are made on
    // the way.
    auto file = folder().openFile("A\\B\\odd\xEF\x81\x9Cname", false, error);
    ASSERT_NE(file, nullptr) << error.text;
    // The size comes first and the data after it, so what is never written reads as zeros: 2048
    // before "abc" and 4096 - 3 = 4093 behind it, 6144 in all.
    EXPECT_FALSE(file->setSize(3 * 2048).failed());
    EXPECT_FALSE(file->writeAt(2048, "abc", 3).failed());
    EXPECT_FALSE(file->sync().failed());
    EXPECT_FALSE(file->close().failed());
    const std::string written = tree.read("out/A/B/odd\\name");
    EXPECT_EQ(written, std::string(2048, '\0') + "abc" + std::string(2048 * 2 - 3, '\0'));
    EXPECT_EQ(folder().look("A\\B\\odd\xEF\x81\x9Cname").kind, TargetEntry::Kind::File);
    EXPECT_EQ(folder().look("A\\B\\odd\xEF\x81\x9Cname").size, 3 * 2048);
    // Other covers whatever is not a regular file, here a directory and in the next test a link.
    EXPECT_EQ(folder().look("A\\B").kind, TargetEntry::Kind::Other);
    // A missing folder on the way gives the same answer as a missing file, not an error.
    EXPECT_EQ(folder().look("A\\NONE\\X").kind, TargetEntry::Kind::Missing);
    // Nothing named C exists: the path is for showing and does not depend on the entry being
    // there.
    EXPECT_EQ(folder().displayPath("A\\B\\C"), tree.path("out") + "/A/B/C");
    // A new file never replaces one that is there.
    EXPECT_EQ(folder().openFile("A\\B\\odd\xEF\x81\x9Cname", false, error), nullptr);
    EXPECT_TRUE(error.failed());
}

TEST_F(TargetFolderTest, NeverWritesThroughALink)
{
    ASSERT_NE(opening.folder, nullptr) << opening.error;
    TempTree victim;
    victim.file("precious", "keep me");
    // The links are placed after the folder was opened, so they can be met only by the calls
    // below, not by the opening.
    tree.link("out/LINKDIR", victim.path());
    tree.link("out/LINKFILE", victim.path("precious"));

    TargetError error;
    // The link is tried as a folder on the way and as the last name, for a file that exists and
    // for a new one, because each takes a different step of the lookup.
    EXPECT_EQ(folder().openFile("LINKDIR\\precious", true, error), nullptr);
    EXPECT_EQ(folder().openFile("LINKDIR\\new", false, error), nullptr);
    EXPECT_EQ(folder().openFile("LINKFILE", true, error), nullptr);
    EXPECT_TRUE(folder().makeDirectory("LINKDIR\\sub").failed());
    EXPECT_TRUE(folder().replaceText("LINKDIR\\precious", "x").failed());
    // The link points to a regular file, so File here would mean that look() had followed it.
    EXPECT_EQ(folder().look("LINKFILE").kind, TargetEntry::Kind::Other);
    // A refusal could still come after a truncation or a new entry, so the victim itself is
    // checked as well.
    EXPECT_EQ(victim.read("precious"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(victim.path("new")));
    EXPECT_FALSE(std::filesystem::exists(victim.path("sub")));
}

TEST_F(TargetFolderTest, RefusesNamesThatAreNone)
{
    ASSERT_NE(opening.folder, nullptr) << opening.error;
    // Steps up at the start and in the middle, a bare ".", an empty part between two separators,
    // and an empty path.
    for (const char* path : { "..\\escape", "A\\..\\..\\escape", ".", "A\\\\B", "" }) {
        TargetError error;
        EXPECT_EQ(folder().openFile(path, false, error), nullptr) << path;
        EXPECT_TRUE(folder().makeDirectory(path).failed()) << path;
    }
    // Either of the first two paths, if followed from "out", would end up here, beside the target
    // folder.
    EXPECT_FALSE(std::filesystem::exists(tree.path("escape")));
}

TEST_F(TargetFolderTest, ReplacesTextAndKeepsTheRecord)
{
    ASSERT_NE(opening.folder, nullptr) << opening.error;
    // The name under which new text for MAP is first written. A leftover from a run that was cut
    // off must not block the replacement.
    tree.file("out/D/.MAP.orbitest-new", "left by a run cut off");
    EXPECT_FALSE(folder().replaceText("D\\MAP", "one").failed());
    EXPECT_FALSE(folder().replaceText("D\\MAP", "two").failed());
    TargetError error;
    EXPECT_EQ(folder().readText("D\\MAP", 100, error), "two");
    // Counts the entries of out/D: only MAP may remain, so the leftover has to be gone too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path("out/D")), {}), 1); // no temporary left

    {
        // The block closes the record before the file is read from outside.
        const std::unique_ptr<RecordFile> record = folder().openRecord(error);
        ASSERT_NE(record, nullptr) << error.text;
        EXPECT_EQ(record->read(100, error), std::nullopt);
        EXPECT_FALSE(record->append("a\n").failed());
        EXPECT_FALSE(record->append("b\n").failed());
        EXPECT_EQ(record->read(100, error), "a\nb\n");
        // The record holds four bytes and the limit is two: it must fail rather than return a cut
        // text. A fresh record also reads as nullopt, so the error is checked as well.
        EXPECT_EQ(record->read(2, error), std::nullopt);
        EXPECT_TRUE(error.failed());
        EXPECT_FALSE(record->replace("c\n").failed());
        // An append after a replacement has to go to the new content; written to a file that was
        // swapped out, "d" would be lost.
        EXPECT_FALSE(record->append("d\n").failed());
    }
    EXPECT_EQ(tree.read("out/.orbitest-rescue"), "c\nd\n");
    EXPECT_FALSE(folder().remove("D\\MAP").failed());
    // Removing what is already gone counts as success, so a cleanup can be repeated.
    EXPECT_FALSE(folder().remove("D\\MAP").failed());
    EXPECT_EQ(folder().look("D\\MAP").kind, TargetEntry::Kind::Missing);
}

TEST_F(TargetFolderTest, RecordBehindALinkIsRefused)
{
    ASSERT_NE(opening.folder, nullptr) << opening.error;
    TempTree victim;
    victim.file("precious", "keep me");
    // The link is made once the folder is open, so the refusal has to come from openRecord itself.
    tree.link("out/.orbitest-rescue", victim.path("precious"));

    TargetError error;
    EXPECT_EQ(folder().openRecord(error), nullptr);
    EXPECT_NE(error.text.find("not a regular file"), std::string::npos) << error.text;
    EXPECT_EQ(victim.read("precious"), "keep me");
}

// A whole rescue over the real classes: the tree copied byte for byte, then a rerun that finds
// every file whole. A name with a backslash and its twin with U+F05C cannot be told apart in the
// program's paths: both are refused, as the full scan fails both, neither read as the other.
TEST(RescuePlatform, RescuesATreeByteForByte)
{
    TempTree drive;
    drive.file("A.TXT", patternBytes(5000, 3));
    drive.file("DIR/B.BIN", patternBytes(1024 * 1024 + 5, 4));
    drive.file("DIR/SUB/EMPTY", "");
    drive.dir("DIR/NOTHING");
    // A backslash alone is no reason to refuse: this name has no twin and is copied, unlike the
    // pair in DIR.
    drive.file("back\\slash", "odd");
    drive.link("DIR/AWAY", "/etc/hostname");
    drive.file("DIR/x\\y", "the backslash one");
    drive.file("DIR/x\xEF\x81\x9Cy", "the other one");
    TempTree out;
    auto opening = RescueTargetFolder::open(out.path("copy"), drive.path());
    ASSERT_NE(opening.folder, nullptr) << opening.error;
    // The listing and the opener each get a table for the same root; with different roots, listed
    // names would not open.
    LinuxFileSystem listing(driveX(drive.path()));
    DriveSectorOpener opener(driveX(drive.path()));
    MonotonicClock clock;
    QuietRescueObserver observer;
    const RescueRequest request { "X:\\", {} };

    const RescueRun run
        = RescueCommand::run(request, RescueServices { listing, opener, *opening.folder, clock, observer });

    EXPECT_EQ(run.end, RescueEnd::Completed);
    // A.TXT, B.BIN, EMPTY and back\slash; the empty file counts as whole.
    EXPECT_EQ(run.whole, 4);
    EXPECT_EQ(run.skipped, 3); // the link that leaves the drive, the twins
    for (const FileRescueResult& result : run.files) {
        if (result.entry.starts_with("X:\\DIR\\x")) {
            EXPECT_EQ(result.why, "the name cannot be told apart from another one") << result.entry;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(out.path("copy/DIR/x\\y")));
    EXPECT_FALSE(std::filesystem::exists(out.path("copy/DIR/x\xEF\x81\x9Cy")));
    EXPECT_EQ(out.read("copy/A.TXT"), patternBytes(5000, 3));
    EXPECT_EQ(out.read("copy/DIR/B.BIN"), patternBytes(1024 * 1024 + 5, 4));
    EXPECT_EQ(out.read("copy/DIR/SUB/EMPTY"), "");
    EXPECT_EQ(out.read("copy/back\\slash"), "odd");
    EXPECT_TRUE(std::filesystem::is_directory(out.path("copy/DIR/NOTHING")));
    EXPECT_FALSE(std::filesystem::exists(out.path("copy/DIR/AWAY")));
    EXPECT_TRUE(std::filesystem::exists(out.path("copy/.orbitest-rescue")));

    // The folder stays open between the runs, so the second one works from the record and the
    // copies the first one left.
    const RescueRun again
        = RescueCommand::run(request, RescueServices { listing, opener, *opening.folder, clock, observer });
    EXPECT_EQ(again.whole, 4);
    // Files found whole from the earlier run still count in whole, and earlier is what marks them.
    // The three skipped ones are skipped again.
    for (const FileRescueResult& result : again.files)
        EXPECT_TRUE(result.earlier || result.state == FileRescueState::Skipped) << result.entry;
}

// A small tmpfs as the target (root only): it fills up in the middle of a file.
class SmallTarget {
public:
    SmallTarget()
    {
        if (::geteuid() != 0) {
            // An empty m_why means mounted: the test reads it to decide on skipping and the
            // destructor to decide on unmounting.
            m_why = "mounting a small tmpfs needs root";
            return;
        }
        // 256 KiB against a first file of 1 MiB, so the space runs out inside that file.
        if (::mount("orbitest-rescue", m_tree.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
            m_why = std::string("mount tmpfs: ") + std::strerror(errno);
    }
    ~SmallTarget()
    {
        // Runs before m_tree is destroyed, so the mount is gone when its folder is removed.
        if (m_why.empty())
            ::umount2(m_tree.path().c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    SmallTarget(const SmallTarget&) = delete;
    SmallTarget& operator=(const SmallTarget&) = delete;

    [[nodiscard]] const std::string& whyNot() const { return m_why; }
    [[nodiscard]] std::string path(const std::string& relative) const { return m_tree.path(relative); }
    // A remount changes the limit and keeps the contents, so the partial copy and the open folder
    // survive. 8 MiB has room for both files and their maps.
    bool grow() { return ::mount(nullptr, m_tree.path().c_str(), nullptr, MS_REMOUNT, "size=8m") == 0; }

private:
    TempTree m_tree;
    std::string m_why;
};

// A full target ends the run with its error; every map left claims only bytes the copy holds;
// once there is room, a rerun completes every file.
TEST(RescuePlatform, FullTargetStopsWithTheErrorAndARerunCompletes)
{
    // Declared before the opening, so the target folder is closed before the tmpfs is unmounted.
    SmallTarget small;
    if (!small.whyNot().empty())
        GTEST_SKIP() << small.whyNot();
    TempTree drive;
    drive.file("A.BIN", patternBytes(1024 * 1024, 5));
    drive.file("B.BIN", patternBytes(3000, 6));
    auto opening = RescueTargetFolder::open(small.path("copy"), drive.path());
    ASSERT_NE(opening.folder, nullptr) << opening.error;
    LinuxFileSystem listing(driveX(drive.path()));
    DriveSectorOpener opener(driveX(drive.path()));
    MonotonicClock clock;
    QuietRescueObserver observer;
    const RescueRequest request { "X:\\", {} };
    const RescueServices services { listing, opener, *opening.folder, clock, observer };

    const RescueRun full = RescueCommand::run(request, services);

    EXPECT_EQ(full.end, RescueEnd::TargetFailed);
    EXPECT_NE(full.error.find("No space left on device"), std::string::npos) << full.error;
    EXPECT_EQ(rescueVerdict(full), ExitStatus::NotWritten);
    const std::string mapPath = small.path("copy/A.BIN.ddrescue-map");
    // The disc may fill up before a map is written. Then nothing is claimed and there is nothing
    // to compare.
    if (std::filesystem::exists(mapPath)) {
        const MapReading reading = parseRescueMap(drive.read(mapPath), 1024 * 1024);
        ASSERT_TRUE(reading.ok) << reading.error;
        const std::string copy = drive.read(small.path("copy/A.BIN"));
        const std::string source = patternBytes(1024 * 1024, 5);
        // Only blocks marked Read are compared, as the map promises nothing about the rest. A map
        // ahead of its copy would make the rerun pass over bytes that were never stored.
        for (const MapBlock& block : reading.map.blocksWith(SectorStatus::Read)) {
            const auto pos = static_cast<std::size_t>(block.pos);
            const auto size = static_cast<std::size_t>(block.size);
            EXPECT_EQ(copy.compare(pos, size, source, pos, size), 0) << block.pos;
        }
    }

    ASSERT_TRUE(small.grow()) << std::strerror(errno);
    // The same services and the same open folder as before: the run that failed must leave them
    // usable.
    const RescueRun rerun = RescueCommand::run(request, services);

    EXPECT_EQ(rerun.end, RescueEnd::Completed) << rerun.error;
    // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of bytes.
    EXPECT_TRUE(drive.read(small.path("copy/A.BIN")) == patternBytes(1024 * 1024, 5));
    EXPECT_EQ(drive.read(small.path("copy/B.BIN")), patternBytes(3000, 6));
}

} // namespace
} // namespace orbitest::test
