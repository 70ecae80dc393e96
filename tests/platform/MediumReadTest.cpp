// Reads that come from the medium and leave no trace on it: cached pages dropped before a file's
// read, access times left alone where the kernel allows it.
#include "TreeTest.h"
#include "support/AsNobody.h"

#include <algorithm>
#include <functional>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/vfs.h>

namespace orbitest::test {
namespace {

// How many of the file's pages stand in the page cache (mincore over a mapping of it, which
// itself reads nothing); -1 when that cannot be asked.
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

// Whether path lies in memory (tmpfs, ramfs: a TMPDIR in RAM): its pages are the file itself and
// can never be dropped, so there is no medium to read from.
bool inMemory(const std::string& path)
{
    struct statfs st { };
    return ::statfs(path.c_str(), &st) == 0 && (st.f_type == TMPFS_MAGIC || st.f_type == RAMFS_MAGIC);
}

std::int64_t readToTheEnd(OpenFile& file)
{
    char buffer[2048];
    std::int64_t total = 0;
    for (std::int64_t count; (count = file.read(buffer, sizeof buffer)) > 0;)
        total += count;
    return total;
}

class MediumReadTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        if (inMemory(tree.path()))
            GTEST_SKIP() << "the temporary folder " << tree.path() << " lies in memory: no medium to read from";
        tree.file("data.bin", std::string(Size, 'd'));
        // Warm the cache, as a first scan or the copy to the stick would have.
        const int fd = ::open(tree.path("data.bin").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char buffer[65536];
        while (::read(fd, buffer, sizeof buffer) > 0) { }
        ::close(fd);
    }

    static constexpr std::size_t Size = 1 << 20;
};

TEST_F(MediumReadTest, DroppingTheCachedPagesLeavesNoneOfTheFileInMemory)
{
    auto fs = fileSystem();
    // First just written, its pages not yet on the disc (as right after a copy); then only read
    // (as by a first scan).
    for (const char* state : { "just written", "read before" }) {
        ASSERT_GT(cachedPages(tree.path("data.bin")), 0) << "the cache is not warm";
        auto file = fs.openRead("X:\\data.bin");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->dropCachedPages()) << state;
        EXPECT_EQ(cachedPages(tree.path("data.bin")), 0) << state;
        EXPECT_EQ(readToTheEnd(*file), static_cast<std::int64_t>(Size));
        EXPECT_TRUE(file->close());
        EXPECT_FALSE(file->dropCachedPages()) << "a closed file";
    }
}

TEST_F(MediumReadTest, PagesAnotherProgramHoldsMappedStayAndAreReportedSo)
{
    const int fd = ::open(tree.path("data.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* map = ::mmap(nullptr, Size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(map, MAP_FAILED);
    long touched = 0;
    for (std::size_t i = 0; i < Size; i += 4096)
        touched += static_cast<const volatile char*>(map)[i];
    ASSERT_GT(touched, 0);

    auto fs = fileSystem();
    auto file = fs.openRead("X:\\data.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->dropCachedPages());
    EXPECT_EQ(readToTheEnd(*file), static_cast<std::int64_t>(Size)) << "still read";
    ::munmap(map, Size);

    auto again = fs.openRead("X:\\data.bin");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->dropCachedPages()) << "nobody maps it any more";
}

// A file of the disc bind-mounted onto an entry of a directory in RAM is still a file of the disc:
// its pages are dropped before its read like any other's, not taken for the memory itself.
TEST_F(MediumReadTest, AFileMountedIntoADirectoryInRamIsReadFromItsOwnMedium)
{
    tree.dir("ram");
    if (::mount("tmpfs", tree.path("ram").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no tmpfs mount here (needs root)";
    const std::string entry = tree.path("ram/data.bin");
    const int placeholder = ::open(entry.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ::close(placeholder);
    const bool bound = ::mount(tree.path("data.bin").c_str(), entry.c_str(), nullptr, MS_BIND, nullptr) == 0;
    // As the file pass opens it: measured first, and opened again for the read without a size.
    for (const bool measured : { true, false }) {
        if (!bound)
            break;
        char warm[65536];
        const int fd = ::open(tree.path("data.bin").c_str(), O_RDONLY | O_CLOEXEC);
        while (::read(fd, warm, sizeof warm) > 0) { }
        ::close(fd);
        ASSERT_GT(cachedPages(tree.path("data.bin")), 0) << "the cache is not warm";
        auto fs = fileSystem();
        ListedEntry rec;
        int code = fs.listFirst("X:\\ram\\*", rec);
        while (code == 0 && rec.name != "data.bin")
            code = fs.listNext(rec);
        ASSERT_EQ(code, 0) << "the listing shows the entry";
        auto file = fs.openRead("X:\\ram\\data.bin");
        fs.listClose(rec);
        ASSERT_NE(file, nullptr);
        if (measured) {
            EXPECT_EQ(file->size(), static_cast<std::int64_t>(Size));
        }
        EXPECT_TRUE(file->dropCachedPages());
        EXPECT_EQ(cachedPages(tree.path("data.bin")), 0) << "the disc's pages were dropped; measured " << measured;
        EXPECT_TRUE(file->close());
    }
    if (bound)
        ::umount2(entry.c_str(), MNT_DETACH);
    ::umount2(tree.path("ram").c_str(), MNT_DETACH);
    ASSERT_TRUE(bound) << "bind mount of a file failed";
}

// The access time of what was read, set long ago, so that relatime would renew it on any read.
class AccessTimeTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        tree.dir("dir");
        tree.file("dir/mine", "owned by its reader");
        tree.file("dir/theirs", "owned by root");
        ASSERT_EQ(::chown(tree.path("dir/mine").c_str(), 65534, 65534), 0);
        for (const char* path : { "dir", "dir/mine", "dir/theirs" })
            setAccessTimeLongAgo(path);
    }

    void setAccessTimeLongAgo(const std::string& relative)
    {
        const timespec times[2] = { { LongAgo, 0 }, { 0, UTIME_OMIT } };
        ASSERT_EQ(::utimensat(AT_FDCWD, tree.path(relative).c_str(), times, 0), 0);
    }

    long accessTime(const std::string& relative) const
    {
        struct stat st { };
        return ::stat(tree.path(relative).c_str(), &st) == 0 ? static_cast<long>(st.st_atime) : -1;
    }

    static constexpr time_t LongAgo = 978307200; // 2001-01-01
};

// Reads each file of dir once while dir is listed, and once by its full path: the bytes read
// in all, then the access times of dir, mine and theirs.
std::vector<long> readEverything(LinuxFileSystem& fs, const std::function<long(const std::string&)>& accessTime)
{
    long bytes = 0;
    ListedEntry rec;
    for (int code = fs.listFirst("X:\\dir\\*.*", rec); code == 0; code = fs.listNext(rec)) {
        if (rec.attributes & FileAttr::Directory)
            continue;
        if (auto file = fs.openRead("X:\\dir\\" + rec.name))
            bytes += static_cast<long>(readToTheEnd(*file));
    }
    fs.listClose(rec);
    for (const char* path : { "X:\\dir\\mine", "X:\\dir\\theirs" }) {
        if (auto file = fs.openRead(path))
            bytes += static_cast<long>(readToTheEnd(*file));
    }
    return { bytes, accessTime("dir"), accessTime("dir/mine"), accessTime("dir/theirs") };
}

TEST_F(AccessTimeTest, ReadsAndListingsLeaveAccessTimesAlone)
{
    auto fs = fileSystem();
    const std::vector<long> seen = readEverything(fs, [this](const std::string& p) { return accessTime(p); });
    EXPECT_EQ(seen, (std::vector<long> { 2 * (19 + 13), LongAgo, LongAgo, LongAgo }));
}

TEST_F(AccessTimeTest, AReaderWhoMayNotKeepAccessTimesStillReadsEverything)
{
    // nobody owns mine but not theirs or dir: the kernel refuses O_NOATIME for those, and they
    // are opened without it.
    const NobodyRun run = runAsNobody([this] {
        auto fs = fileSystem();
        return readEverything(fs, [this](const std::string& p) { return accessTime(p); });
    });
    if (!run.skipReason.empty())
        GTEST_SKIP() << run.skipReason;
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_EQ(run.results.size(), 4u);
    EXPECT_EQ(run.results[0], 2 * (19 + 13)) << "bytes read";
    EXPECT_EQ(run.results[2], LongAgo) << "the reader's own file";
}

} // namespace
} // namespace orbitest::test
