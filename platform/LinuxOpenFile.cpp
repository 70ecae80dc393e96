#include "LinuxOpenFile.h"

#include "DriveRoot.h"
#include "RetryOnEintr.h"
#include "SystemErrors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace orbitest {

namespace {

constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// cachestat(2), Linux 6.5 and later; the number is the same on every architecture.
#ifdef SYS_cachestat
constexpr long CachestatCall = SYS_cachestat;
#else
constexpr long CachestatCall = 451;
#endif

struct CachestatRange {
    std::uint64_t offset;
    std::uint64_t length; // 0: to the end of the file
};

struct Cachestat {
    std::uint64_t cached;
    std::uint64_t dirty;
    std::uint64_t writeback;
    std::uint64_t evicted;
    std::uint64_t recentlyEvicted;
};

enum class Residency { None, Some, Unknown };

// Whether any page of the file stands in the page cache, by mincore(2) over a mapping of it: the
// way to ask before cachestat. Mapping a file reads nothing; only the pages' state is looked at.
Residency residencyByMincore(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return Residency::Unknown;
    const auto length = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return Residency::Unknown;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    constexpr std::size_t PagesAtOnce = 65536;
    std::vector<unsigned char> pages(PagesAtOnce);
    Residency result = Residency::None;
    for (std::size_t offset = 0; offset < length && result == Residency::None; offset += PagesAtOnce * page) {
        const std::size_t chunk = std::min(length - offset, PagesAtOnce * page);
        if (::mincore(static_cast<char*>(map) + offset, chunk, pages.data()) != 0) {
            result = Residency::Unknown;
            break;
        }
        const std::size_t count = (chunk + page - 1) / page;
        for (std::size_t i = 0; i < count; ++i) {
            if (pages[i] & 1) {
                result = Residency::Some;
                break;
            }
        }
    }
    ::munmap(map, length);
    return result;
}

Residency residency(int fd)
{
    CachestatRange range { 0, 0 };
    Cachestat stat {};
    if (::syscall(CachestatCall, fd, &range, &stat, 0) == 0)
        return stat.cached == 0 ? Residency::None : Residency::Some;
    return errno == ENOSYS ? residencyByMincore(fd) : Residency::Unknown;
}

// Opens the listed file name of a directory in RAM so that the open itself tells whether it lies
// on that directory's own volume: RESOLVE_NO_XDEV refuses to step onto a mount point, so a file of
// another device mounted onto the entry fails with EXDEV (onVolume false) and is then opened as
// any other. Where the kernel has no openat2 (the drive root found so as it opened the directory)
// the file is opened plainly and its device asked with fstat. -1 with errno set when neither open
// opens it.
int openInRam(int directoryFd, const char* name, int flags, bool& onVolume)
{
    onVolume = false;
    if (DriveRoot::kernelResolution()) {
        open_how how {};
        how.flags = static_cast<unsigned int>(flags | O_NOFOLLOW);
        how.resolve = RESOLVE_NO_XDEV;
        const int fd = retryOnEintr(
            [&] { return static_cast<int>(::syscall(SYS_openat2, directoryFd, name, &how, sizeof how)); });
        if (fd >= 0) {
            onVolume = true;
            return fd;
        }
        if (errno == ENOSYS)
            DriveRoot::setKernelResolution(false);
        // EPERM for O_NOATIME is the file's answer: the caller opens it again without the flag.
        if (errno == EPERM && (flags & O_NOATIME) != 0)
            return fd;
        // Anything else (a mount point, a system-call filter, a race) is the plain open's to tell.
    }
    return retryOnEintr([&] { return ::openat(directoryFd, name, flags | O_NOFOLLOW); });
}

bool memoryIsTheMedium(int fd)
{
    struct statfs volume { };
    if (::fstatfs(fd, &volume) != 0)
        return false;
    return isMemoryMedium(volume);
}

} // namespace

bool isMemoryMedium(const struct statfs& volume)
{
    return volume.f_type == TMPFS_MAGIC || volume.f_type == RAMFS_MAGIC;
}

std::unique_ptr<LinuxOpenFile> LinuxOpenFile::openListedFile(
    int directoryFd, const char* name, bool leaveAccessTimes, std::optional<dev_t> memoryDevice)
{
    bool onVolume = false;
    const auto openAt = [&](int flags) {
        if (memoryDevice)
            return openInRam(directoryFd, name, flags, onVolume);
        return retryOnEintr([&] { return ::openat(directoryFd, name, flags | O_NOFOLLOW); });
    };
    const int fd = openLeavingAccessTimes(openAt, ReadFlags, leaveAccessTimes);
    if (fd < 0)
        return nullptr;
    auto file = std::unique_ptr<LinuxOpenFile>(new LinuxOpenFile(fd, OpenedAs::File, memoryDevice));
    file->m_memoryMedium = onVolume;
    return file;
}

std::unique_ptr<LinuxOpenFile> LinuxOpenFile::notOpened(OpenedAs kind)
{
    return std::unique_ptr<LinuxOpenFile>(new LinuxOpenFile(-1, kind));
}

std::unique_ptr<LinuxOpenFile> LinuxOpenFile::openBeneath(
    const DriveRoot& root, const std::string& relative, bool knownLink, bool leaveAccessTimes)
{
    // Where the path leads without opening anything there: O_PATH reads nothing and has no effect
    // on a device.
    const auto look = [&](bool followLast, struct stat& st) {
        const int fd = root.open(relative, O_PATH, followLast);
        if (fd < 0)
            return false;
        const bool looked = ::fstat(fd, &st) == 0;
        const int error = errno;
        ::close(fd);
        errno = error;
        return looked;
    };
    const auto failure
        = [] { return errno == EXDEV ? notOpened(OpenedAs::LinkNotFollowed) : std::unique_ptr<LinuxOpenFile>(); };
    const auto openFile = [&](bool followLast) {
        const int fd = openLeavingAccessTimes(
            [&](int flags) { return root.open(relative, flags, followLast); }, ReadFlags, leaveAccessTimes);
        if (fd < 0)
            return failure();
        return std::unique_ptr<LinuxOpenFile>(new LinuxOpenFile(fd, OpenedAs::File));
    };

    struct stat st { };
    if (!knownLink) {
        if (!look(false, st))
            return failure();
        if (S_ISREG(st.st_mode))
            return openFile(false);
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return nullptr;
        }
        if (!S_ISLNK(st.st_mode))
            return notOpened(OpenedAs::NotOpened);
    }
    if (!look(true, st))
        return failure();
    if (S_ISREG(st.st_mode))
        return openFile(true);
    return notOpened(S_ISDIR(st.st_mode) ? OpenedAs::LinkToDirectory : OpenedAs::NotOpened);
}

bool LinuxOpenFile::dropCachedPages()
{
    if (m_kind != OpenedAs::File)
        return true;
    if (m_fd < 0)
        return false;
    // Writing out pages a copy left unwritten can take a while on a slow stick.
    const CallScope scope(m_calls);
    if (!m_memoryMedium && m_memoryDevice) {
        // Opened without openat2's word on its volume: its device tells.
        struct stat st { };
        m_memoryMedium = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == *m_memoryDevice;
    }
    if (m_memoryMedium)
        return true; // the pages are the file itself: there is nothing to drop and nothing to ask
    // Clean pages that no program maps go at once; what stays is told by the look afterwards,
    // not by the advice's result (it succeeds whatever it could drop).
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
    Residency left = residency(m_fd);
    if (left == Residency::Some) {
        if (memoryIsTheMedium(m_fd))
            return true;
        // Pages not yet written to the medium (a file just copied there) stay until they are:
        // write them, then drop them.
        ::fdatasync(m_fd);
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
        left = residency(m_fd);
    }
    // Unknown: nothing could be looked at (a file that cannot be mapped on an old kernel); the
    // advice was given, and nothing says it failed.
    return left != Residency::Some;
}

LinuxOpenFile::~LinuxOpenFile()
{
    if (m_fd >= 0) {
        const CallScope scope(m_calls);
        ::close(m_fd);
    }
}

std::optional<std::int64_t> LinuxOpenFile::size()
{
    if (m_kind != OpenedAs::File)
        return 0;
    if (m_fd < 0) {
        m_lastErrno = EBADF;
        return std::nullopt;
    }
    const CallScope scope(m_calls);
    struct stat st { };
    if (::fstat(m_fd, &st) != 0) {
        m_lastErrno = errno;
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        m_lastErrno = 0; // no call failed: what was opened is no regular file
        return std::nullopt;
    }
    if (!m_memoryMedium)
        m_memoryMedium = m_memoryDevice && *m_memoryDevice == st.st_dev;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t LinuxOpenFile::read(char* buffer, std::size_t length)
{
    if (m_fd < 0) {
        m_lastErrno = EBADF;
        return -1;
    }
    const CallScope scope(m_calls);
    ssize_t count = -1;
    if (m_seekable) {
        // At the file's own offset: pread takes no lock on the file position, which read(2) takes
        // for every call once a process has a second thread; and made through syscall(2), which
        // is no cancellation point, so no call pays for cancellation either (no thread here is
        // ever cancelled).
        const auto offset = static_cast<off_t>(m_offset);
        count = retryOnEintr([&] {
            if constexpr (sizeof(long) == sizeof(off_t))
                return static_cast<ssize_t>(::syscall(SYS_pread64, m_fd, buffer, length, offset));
            else
                return ::pread(m_fd, buffer, length, offset);
        });
        // A descriptor that cannot seek (a FIFO put in the file's place) is read as it comes.
        if (count < 0 && errno == ESPIPE)
            m_seekable = false;
    }
    if (!m_seekable)
        count = retryOnEintr([&] { return ::read(m_fd, buffer, length); });
    if (count < 0) {
        m_lastErrno = errno;
        return -1;
    }
    m_offset += count;
    return static_cast<std::int64_t>(count);
}

bool LinuxOpenFile::close()
{
    if (m_kind != OpenedAs::File)
        return true;
    if (m_fd < 0) {
        m_lastErrno = EBADF;
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    const CallScope scope(m_calls);
    // On Linux the descriptor is gone after close(2) whatever it returns, so it is never
    // closed a second time; a failure is still reported, as the file's read may be incomplete.
    if (::close(fd) == 0)
        return true;
    m_lastErrno = errno;
    return false;
}

SystemError LinuxOpenFile::lastError() const
{
    return m_lastErrno == 0 ? SystemError {} : systemError(m_lastErrno);
}

} // namespace orbitest
