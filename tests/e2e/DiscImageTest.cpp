// Disc-like images on the kernel's own file systems: squashfs and ext4 images built from a tree
// at test time, attached to loop devices and mounted read-only, then scanned by orbitest-cli (or,
// as an unprivileged user, by the engine in a child process).
//
// - A file damaged under a warm page cache fails the second scan: reads come from the medium.
// - ext4 made without the filetype feature lists every entry as DT_UNKNOWN, as iso9660 and udf
//   do; a tree on it gives the lists the same tree gives on a file system with entry types.
// - A directory that can be read but not searched hides nothing, with or without entry types.
//
// They need root and loop devices and are skipped, with that reason, where either is missing.
#include "LoopMount.h"
#include "ReportJson.h"
#include "support/ChildProcess.h"
#include "support/Cli.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include "engine/ScanEngine.h"
#include "platform/LinuxFileSystem.h"
#include "platform/MonotonicClock.h"
#include "support/AsNobody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest::test {
namespace {

using Entries = std::vector<std::string>;

#define REQUIRE_LOOP_MOUNTS()                                                                                          \
    do {                                                                                                               \
        if (const auto why = LoopMount::whyUnavailable())                                                              \
            GTEST_SKIP() << *why;                                                                                      \
    } while (false)

// Runs a program that builds an image; the failure message names the program and what it said.
std::string build(const std::vector<std::string>& argv)
{
    const ProcessResult result = runProcess(argv, std::chrono::seconds(120));
    if (result.exitCode == 0)
        return {};
    std::string command;
    for (const std::string& arg : argv)
        command += arg + " ";
    return command + "-> " + result.describe() + "\n" + result.err + result.out
        + "\n(.ci/setup.sh installs squashfs-tools and e2fsprogs)";
}

std::string makeSquashfs(const std::string& source, const std::string& image)
{
    // Every file in blocks of its own (no fragments): damage to one file's blocks stays in it.
    return build({ "mksquashfs", source, image, "-noappend", "-no-fragments", "-no-xattrs", "-quiet" });
}

// ext4 without a journal; withTypes false leaves out the filetype feature, so that every entry is
// listed as DT_UNKNOWN.
std::string makeExt4(const std::string& source, const std::string& image, bool withTypes)
{
    return build({ "mkfs.ext4", "-q", "-F", "-b", "1024", "-O", withTypes ? "^has_journal" : "^has_journal,^filetype",
        "-d", source, image, "16M" });
}

// The JSON report of orbitest-cli's command on the mount as drive X, with no settings of the user.
QJsonObject scan(const std::string& mountPoint, const char* command, int& exitCode)
{
    TempConfig config;
    const ProcessResult result = runProcess(
        cliCommand({ "--map", "X=" + mountPoint, "--drive", "X", "--json", command }), std::chrono::seconds(120),
        { "XDG_CONFIG_HOME=" + config.root().string(), "HOME=" + config.root().string() });
    exitCode = result.exitCode;
    return parseReport(result.out);
}

// How many pages of the file stand in the page cache.
long cachedPages(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st { };
    ::fstat(fd, &st);
    const auto length = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return -1;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((length + page - 1) / page);
    long cached = -1;
    if (::mincore(map, length, pages.data()) == 0)
        cached = std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; });
    ::munmap(map, length);
    return cached;
}

// Text that compresses well: squashfs then stores it compressed, and damage to the stored bytes
// makes the decompression fail, as a bad sector fails a read.
std::string compressibleText(std::size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line) + " of a file that is checked on a disc\n";
    text.resize(size);
    return text;
}

// The byte range of a squashfs image that holds the files' data: from the superblock's end to
// the inode table, whose start the superblock gives at offset 64 (little-endian).
std::pair<std::uint64_t, std::uint64_t> squashfsDataRange(const std::string& image)
{
    std::ifstream in(image, std::ios::binary);
    unsigned char superblock[96] = {};
    in.read(reinterpret_cast<char*>(superblock), sizeof superblock);
    std::uint64_t inodeTable = 0;
    for (int i = 7; i >= 0; --i)
        inodeTable = (inodeTable << 8) | superblock[64 + i];
    return { 96, inodeTable };
}

// Overwrites the range of the image file with 0xFF. The loop device reads the image through its
// page cache, so it sees the new bytes at once; the mounted file system has not looked yet.
bool damage(const std::string& image, std::pair<std::uint64_t, std::uint64_t> range)
{
    const int fd = ::open(image.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::string junk(range.second - range.first, '\xFF');
    const bool written
        = ::pwrite(fd, junk.data(), junk.size(), static_cast<off_t>(range.first)) == static_cast<ssize_t>(junk.size());
    return ::close(fd) == 0 && written;
}

// info over a disc image on a loop device: mounted where the mount is, its file system and device
// as the kernel has them, and the device (of the image's size) as what a surface scan reads.
TEST(DiscImage, InfoSaysWhatTheDriveHolds)
{
    REQUIRE_LOOP_MOUNTS();
    TempTree source;
    source.file("docs/readme.txt", "hello");
    TempTree images;
    const std::string image = images.path("disc.sqfs");
    ASSERT_EQ(makeSquashfs(source.root().string(), image), "");
    LoopMount disc(image, "squashfs");
    LOOP_MOUNT_REQUIRE_LIVE(disc);

    int exitCode = -1;
    const QJsonObject report = scan(disc.path(), "info", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(strings(report["passed"]), Entries {});
    EXPECT_EQ(strings(report["failed"]), Entries {});
    const std::string summary = report["summary"].toString().toStdString();
    EXPECT_TRUE(summary.starts_with("Drive X: is mounted at " + disc.path() + ".\r\nFile system: squashfs.\r\n"))
        << summary;
    EXPECT_NE(summary.find("\r\nSize used: "), std::string::npos) << summary;
    EXPECT_NE(summary.find("\r\nDevice: " + disc.device() + ".\r\n"), std::string::npos) << summary;
    const std::string mediumBytes = std::to_string(std::filesystem::file_size(image) / 512 * 512);
    EXPECT_TRUE(summary.ends_with("\r\nSurface scan reads: " + disc.device() + " (" + mediumBytes + " Bytes)."))
        << summary;
}

TEST(DiscImage, AFileDamagedUnderAWarmCacheFailsTheSecondScan)
{
    REQUIRE_LOOP_MOUNTS();
    TempTree source;
    source.file("docs/big.txt", compressibleText(600000)).file("docs/empty.txt", "").dir("photos");
    TempTree images;
    const std::string image = images.path("disc.sqfs");
    ASSERT_EQ(makeSquashfs(source.root().string(), image), "");
    LoopMount disc(image, "squashfs");
    LOOP_MOUNT_REQUIRE_LIVE(disc);
    const Entries directories = { R"(X:\docs\)", R"(X:\photos\)" };

    int exitCode = -1;
    const QJsonObject first = scan(disc.path(), "full", exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(strings(first["failed"]), Entries {});
    EXPECT_EQ(integer(first["totalBytes"]), 600000);

    ASSERT_TRUE(damage(image, squashfsDataRange(image)));
    ASSERT_TRUE(disc.flushDeviceBuffers()) << disc.message();
    // The damage is under a warm cache: all of the file still stands in memory, as after a first
    // scan or a copy to a stick. Reading from there would pass it.
    ASSERT_GT(cachedPages(disc.path() + "/docs/big.txt"), 100);

    const QJsonObject second = scan(disc.path(), "full", exitCode);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(strings(second["failed"]), Entries { R"(X:\docs\big.txt)" });
    EXPECT_EQ(integer(second["totalBytes"]), 600000);
    Entries passed = strings(second["passed"]);
    EXPECT_EQ(passed, (Entries { directories[0], directories[1], R"(X:\docs\empty.txt)" }));
    // Every file was read from the disc: no note of one left unread, only what the damage cost.
    EXPECT_EQ(strings(second["messages"]),
        Entries { "What is lost:\r\n1 file is damaged; 600,000 bytes could not be read." });
}

// A tree with what a disc may hold: nested directories, names with non-ASCII characters and a
// final full stop, a hidden directory, an empty one, a link to a directory (never walked
// through), files of a few sizes.
void buildMixedTree(TempTree& t)
{
    t.file("A/B/c.txt", 3000, 1).file("A/d.bin", 5000, 2).file("draft./in.txt", 10, 3);
    t.file("Fotos M\xc3\xbcller/bild.jpg", 2048, 4).file(".hidden/x", 1, 5).dir("empty");
    t.link("toA", "A");
}

struct Lists {
    Entries passed, failed;
    std::string summary;
    std::int64_t totalBytes = 0;
    bool operator==(const Lists&) const = default;
};

void PrintTo(const Lists& lists, std::ostream* out)
{
    *out << "passed:";
    for (const auto& e : lists.passed)
        *out << " " << e;
    *out << "\nfailed:";
    for (const auto& e : lists.failed)
        *out << " " << e;
    *out << "\n" << lists.summary << " (" << lists.totalBytes << " bytes)";
}

// The lists of a command, each sorted: two file systems deliver the same entries in orders of
// their own.
Lists sortedLists(const QJsonObject& report)
{
    Lists lists { strings(report["passed"]), strings(report["failed"]), text(report["summary"]),
        integer(report["totalBytes"]) };
    std::sort(lists.passed.begin(), lists.passed.end());
    std::sort(lists.failed.begin(), lists.failed.end());
    return lists;
}

// True when every entry of the mount's root is listed as DT_UNKNOWN.
bool listsWithoutTypes(const std::string& directory)
{
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return false;
    bool untyped = true;
    int entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        untyped = untyped && entry->d_type == DT_UNKNOWN;
        ++entries;
    }
    ::closedir(dir);
    return untyped && entries > 2;
}

TEST(DiscImage, ATreeWithoutEntryTypesGivesTheListsOfOneWithThem)
{
    REQUIRE_LOOP_MOUNTS();
    TempTree source;
    buildMixedTree(source);
    TempTree images;
    ASSERT_EQ(makeExt4(source.root().string(), images.path("typed.img"), true), "");
    ASSERT_EQ(makeExt4(source.root().string(), images.path("untyped.img"), false), "");
    LoopMount typed(images.path("typed.img"), "ext4");
    LOOP_MOUNT_REQUIRE_LIVE(typed);
    LoopMount untyped(images.path("untyped.img"), "ext4");
    LOOP_MOUNT_REQUIRE_LIVE(untyped);
    ASSERT_TRUE(listsWithoutTypes(untyped.path())) << "ext4 without filetype gave entry types";
    ASSERT_FALSE(listsWithoutTypes(typed.path()));

    for (const char* command : { "dirs", "full" }) {
        int typedExit = -1;
        int untypedExit = -1;
        const Lists expected = sortedLists(scan(typed.path(), command, typedExit));
        const Lists actual = sortedLists(scan(untyped.path(), command, untypedExit));
        EXPECT_EQ(actual, expected) << command;
        EXPECT_EQ(untypedExit, typedExit) << command;
        EXPECT_EQ(typedExit, 0) << command;
    }
    // The walk reached every directory, also those whose names end in a full stop or hold a
    // non-ASCII character; the link is a file.
    int exitCode = -1;
    const Lists full = sortedLists(scan(untyped.path(), "full", exitCode));
    for (const char* entry : { R"(X:\A\B\c.txt)", R"(X:\draft.\in.txt)", "X:\\Fotos M\xc3\xbcller\\bild.jpg",
             R"(X:\.hidden\x)", R"(X:\empty\)", R"(X:\toA)", R"(X:\lost+found\)" })
        EXPECT_TRUE(std::find(full.passed.begin(), full.passed.end(), entry) != full.passed.end()) << entry;
}

// orbitest-cli's command on the mount as drive X with more arguments, in JSON; err gets what it
// wrote to standard error.
QJsonObject scanWith(
    const std::string& mountPoint, const std::vector<std::string>& args, int& exitCode, std::string* err = nullptr)
{
    TempConfig config;
    std::vector<std::string> argv = cliCommand({ "--map", "X=" + mountPoint, "--drive", "X", "--json" });
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult result = runProcess(argv, std::chrono::seconds(120),
        { "XDG_CONFIG_HOME=" + config.root().string(), "HOME=" + config.root().string() });
    exitCode = result.exitCode;
    if (err)
        *err = result.out + result.err;
    return result.out.empty() ? QJsonObject() : parseReport(result.out);
}

// The SHA-256 of a file as sha256sum gives it; empty when it cannot.
std::string sha256Of(const std::string& path)
{
    const ProcessResult result = runProcess({ "sha256sum", path }, std::chrono::seconds(60));
    return result.exitCode == 0 && result.out.size() >= 64 ? result.out.substr(0, 64) : std::string();
}

bool holds(const Entries& entries, const std::string& entry)
{
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// A disc of hostile links, as anyone can burn one: links to /etc/passwd and to ".." of the root,
// a FIFO, Debian's "debian -> .", and links to a file on the disc. The full scan, hash and verify
// open nothing outside the disc, with entry types and without them (every entry DT_UNKNOWN).
class HostileLinks : public ::testing::TestWithParam<bool> { };

TEST_P(HostileLinks, NothingOutsideTheDiscIsRead)
{
    REQUIRE_LOOP_MOUNTS();
    const std::string passwdDigest = sha256Of("/etc/passwd");
    ASSERT_EQ(passwdDigest.size(), 64u);
    const std::string fileBytes = compressibleText(5000);
    TempTree source;
    source.file("file.txt", fileBytes).link("passwd", "/etc/passwd").link("up", "..").link("debian", ".");
    source.link("alias.txt", "file.txt").link("sub/back.txt", "../file.txt");
    ASSERT_EQ(::mkfifo(source.path("fifo").c_str(), 0644), 0);
    const std::string fileDigest = sha256Of(source.path("file.txt"));
    // Made by a tool that follows every link: the list names /etc/passwd's true digest.
    const std::string list = passwdDigest + "  passwd\n" + fileDigest + "  file.txt\n" + fileDigest + "  alias.txt\n";
    source.file("SHA256SUMS", list);
    TempTree images;
    ASSERT_EQ(makeExt4(source.root().string(), images.path("links.img"), GetParam()), "");
    LoopMount disc(images.path("links.img"), "ext4");
    LOOP_MOUNT_REQUIRE_LIVE(disc);
    ASSERT_EQ(listsWithoutTypes(disc.path()), !GetParam());

    int exitCode = -1;
    const QJsonObject full = scanWith(disc.path(), { "full" }, exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(strings(full["failed"]), Entries {});
    const Entries passed = strings(full["passed"]);
    for (const char* entry :
        { R"(X:\passwd)", R"(X:\up)", R"(X:\fifo)", R"(X:\debian)", R"(X:\alias.txt)", R"(X:\sub\back.txt)" })
        EXPECT_TRUE(holds(passed, entry)) << entry;
    EXPECT_EQ(integer(full["totalBytes"]), static_cast<long long>(3 * fileBytes.size() + list.size()));
    const Entries messages = strings(full["messages"]);
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.starts_with("2 links leave the drive and were not followed:") && m.find(R"(X:\passwd)") != m.npos
            && m.find(R"(X:\up)") != m.npos;
    })) << "messages name the links not followed";
    EXPECT_TRUE(holds(messages, R"(X:\fifo is a FIFO, device or socket: it was not opened.)"));

    const std::string made = images.path("made.sha256");
    const QJsonObject hash = scanWith(disc.path(), { "hash", "--output", made }, exitCode);
    EXPECT_EQ(exitCode, 0);
    const std::string madeList = images.read("made.sha256");
    EXPECT_EQ(madeList.find(passwdDigest), std::string::npos) << madeList;
    EXPECT_NE(madeList.find(fileDigest + "  alias.txt\n"), std::string::npos) << madeList;
    EXPECT_NE(madeList.find(fileDigest + "  sub/back.txt\n"), std::string::npos) << madeList;
    for (const char* leftOut : { "fifo", "debian", "  up\n", "  passwd\n" })
        EXPECT_EQ(madeList.find(leftOut), std::string::npos) << leftOut << " in\n" << madeList;

    const QJsonObject verify = scanWith(disc.path(), { "verify" }, exitCode);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(strings(verify["failed"]), Entries { R"(X:\passwd)" });
    EXPECT_EQ(strings(verify["content"].toObject()["unreadable"]), Entries { R"(X:\passwd)" });
    EXPECT_TRUE(holds(strings(verify["messages"]), R"(X:\passwd is listed but was not read: link leaves the drive.)"));
}

INSTANTIATE_TEST_SUITE_P(Images, HostileLinks, ::testing::Values(true, false),
    [](const auto& item) { return std::string(item.param ? "WithEntryTypes" : "WithoutEntryTypes"); });

// A disc's own checksum list that is a link off the disc is not read: its names would end up in
// the report.
TEST(DiscImage, AChecksumListThatLeavesTheDiscIsNotRead)
{
    REQUIRE_LOOP_MOUNTS();
    TempTree source;
    source.file("file.txt", "on the disc").link("SHA256SUMS", "/etc/passwd");
    TempTree images;
    ASSERT_EQ(makeExt4(source.root().string(), images.path("list.img"), true), "");
    LoopMount disc(images.path("list.img"), "ext4");
    LOOP_MOUNT_REQUIRE_LIVE(disc);

    int exitCode = -1;
    std::string output;
    (void)scanWith(disc.path(), { "verify" }, exitCode, &output);
    EXPECT_EQ(exitCode, 1) << output;
    EXPECT_NE(output.find("link leaves the drive"), std::string::npos) << output;
    EXPECT_EQ(output.find("root:"), std::string::npos) << "a line of /etc/passwd in the output:\n" << output;
}

// A directory that nobody may read but not search ("locked", mode 0744): nothing below it can be
// looked at. With entry types the walk accepts its subdirectory (it cannot be looked at, so it
// counts as there) and fails it at its listing; without them its entries cannot even be told
// apart and fail as files. Either way nothing below it is missing from both lists.
struct LockedCase {
    const char* label;
    const char* type; // of the image
    Entries failed; // sorted
};

void PrintTo(const LockedCase& c, std::ostream* out)
{
    *out << c.label;
}

class LockedDirectory : public ::testing::TestWithParam<LockedCase> { };

TEST_P(LockedDirectory, HidesNothingFromAnUnprivilegedScan)
{
    REQUIRE_LOOP_MOUNTS();
    const LockedCase& c = GetParam();
    TempTree source;
    source.file("locked/f.txt", 100, 1).file("locked/sub/g.txt", 10, 2).file("open/h.txt", 20, 3);
    // The image's root takes the mode of the tree's root, which nobody must be able to enter.
    ASSERT_EQ(::chmod(source.root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(source.path("locked").c_str(), 0744), 0);
    TempTree images;
    const std::string image = images.path("disc.img");
    ASSERT_EQ(std::string(c.type) == "squashfs" ? makeSquashfs(source.root().string(), image)
                                                : makeExt4(source.root().string(), image, false),
        "");
    LoopMount disc(image, c.type);
    LOOP_MOUNT_REQUIRE_LIVE(disc);

    // Root may search anything: the scan runs as nobody, in a child; the entries of the fail list
    // come back as one byte string each, NUL-terminated, packed into the longs the child returns.
    const test::NobodyRun run = test::runAsNobody([&] {
        ScanState state;
        DriveSources sources;
        sources.codeMappings.push_back({ 'X', disc.path() });
        LinuxFileSystem fs(DriveTable::build(std::move(sources)));
        MonotonicClock clock;
        SilentMessageBoxes boxes;
        ScanEngine engine(state, fs, clock, boxes);
        state.scanRoot = "X:\\";
        state.settings = { 3, 2, "X", false };
        engine.scanDirectoryStructure();
        engine.scanFiles(true);
        std::string packed;
        for (const std::string& entry : state.failed.items())
            packed += entry + '\0';
        std::vector<long> words((packed.size() + sizeof(long) - 1) / sizeof(long), 0);
        std::memcpy(words.data(), packed.data(), packed.size());
        return words;
    });
    if (!run.skipReason.empty())
        GTEST_SKIP() << run.skipReason;
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    std::string packed(run.results.size() * sizeof(long), '\0');
    std::memcpy(packed.data(), run.results.data(), packed.size());
    Entries failed;
    for (std::size_t at = 0; at < packed.size() && packed[at] != '\0';) {
        const std::size_t end = packed.find('\0', at);
        failed.push_back(packed.substr(at, end - at));
        at = end + 1;
    }
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, c.failed);
}

INSTANTIATE_TEST_SUITE_P(Images, LockedDirectory,
    ::testing::Values(LockedCase { "WithEntryTypes", "squashfs", { R"(X:\locked\f.txt)", R"(X:\locked\sub\)" } },
        // lost+found is root's alone (mode 0700): it fails its listing as well.
        LockedCase { "WithoutEntryTypes", "ext4", { R"(X:\locked\f.txt)", R"(X:\locked\sub)", R"(X:\lost+found\)" } }),
    [](const auto& item) { return std::string(item.param.label); });

} // namespace
} // namespace orbitest::test
