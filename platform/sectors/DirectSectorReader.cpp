#include "DirectSectorReader.h"

#include "platform/DriveRoot.h"
#include "platform/LinuxFileSystem.h"
#include "platform/RetryOnEintr.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <new>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest {

namespace {

std::string errorText(int error)
{
    return std::strerror(error);
}

// True when fd is an optical drive that says it holds no disc (its tray open, or empty).
bool driveHoldsNoDisc(int fd)
{
    const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    return status == CDS_NO_DISC || status == CDS_TRAY_OPEN;
}

// A read of fd that failed with error; a drive with no medium (any more) says the disc was taken
// out, whatever error the read gave.
SectorRead failedRead(int fd, int error)
{
    SectorRead read;
    read.error = error;
    read.errorText = errorText(error);
    read.noMedium = error == ENOMEDIUM || driveHoldsNoDisc(fd);
    return read;
}

// The alignment O_DIRECT needs of fd's offsets and buffers, where the kernel says (6.1 and later).
void directAlignment(int fd, std::size_t& offsetAlign, std::size_t& memoryAlign)
{
    struct statx sx { };
    if (statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx) == 0 && (sx.stx_mask & STATX_DIOALIGN)
        && sx.stx_dio_offset_align > 0) {
        offsetAlign = sx.stx_dio_offset_align;
        memoryAlign = std::max<std::size_t>(sx.stx_dio_mem_align, 1);
    }
}

bool aligned(std::uint64_t value, std::size_t alignment)
{
    return value % alignment == 0;
}

} // namespace

DirectSectorReader::DirectSectorReader(int fd, std::int64_t size)
    : m_fd(fd)
    , m_size(size)
{
}

DirectSectorReader::~DirectSectorReader()
{
    if (m_bounce)
        ::operator delete[](m_bounce, std::align_val_t(m_memoryAlign));
    ::close(m_fd);
}

SectorRead DirectSectorReader::read(std::int64_t offset, char* buffer, std::size_t length)
{
    if (m_mode == Mode::Direct)
        return readDirect(offset, buffer, length);
    return readCached(offset, buffer, length);
}

SectorRead DirectSectorReader::readCached(std::int64_t offset, char* buffer, std::size_t length)
{
    const ssize_t got = retryOnEintr([&] { return ::pread(m_fd, buffer, length, offset); });
    if (got < 0)
        return failedRead(m_fd, errno);
    SectorRead read;
    read.bytes = got;
    return read;
}

// A direct read of whole aligned blocks; a request that is not aligned goes through the bounce
// buffer, as long as it needs no byte before its offset (which could lie in a bad sector).
SectorRead DirectSectorReader::readDirect(std::int64_t offset, char* buffer, std::size_t length)
{
    if (!aligned(static_cast<std::uint64_t>(offset), m_offsetAlign))
        return readCached(offset, buffer, length);
    const std::size_t whole = (length + m_offsetAlign - 1) / m_offsetAlign * m_offsetAlign;
    const bool direct = whole == length && aligned(reinterpret_cast<std::uintptr_t>(buffer), m_memoryAlign);
    if (!direct && m_bounceSize < whole) {
        if (m_bounce)
            ::operator delete[](m_bounce, std::align_val_t(m_memoryAlign));
        m_bounce = static_cast<char*>(::operator new[](whole, std::align_val_t(m_memoryAlign)));
        m_bounceSize = whole;
    }
    char* target = direct ? buffer : m_bounce;
    const ssize_t got = retryOnEintr([&] { return ::pread(m_fd, target, whole, offset); });
    if (got < 0 && errno == EINVAL) {
        leaveDirect();
        return readCached(offset, buffer, length);
    }
    if (got < 0)
        return failedRead(m_fd, errno);
    SectorRead read;
    read.bytes = std::min<std::int64_t>(got, static_cast<std::int64_t>(length));
    if (!direct && read.bytes > 0)
        std::memcpy(buffer, m_bounce, static_cast<std::size_t>(read.bytes));
    return read;
}

void DirectSectorReader::leaveDirect()
{
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(m_fd, F_SETFL, flags & ~O_DIRECT);
    (void)::posix_fadvise(m_fd, 0, 0, POSIX_FADV_RANDOM);
    m_mode = Mode::Uncached;
}

void DirectSectorReader::readPastCache()
{
    if (m_mode != Mode::Cached)
        return;
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0 && ::fcntl(m_fd, F_SETFL, flags | O_DIRECT) == 0) {
        directAlignment(m_fd, m_offsetAlign, m_memoryAlign);
        m_memoryAlign = std::max<std::size_t>(m_memoryAlign, alignof(std::max_align_t));
        m_mode = Mode::Direct;
        return;
    }
    (void)::posix_fadvise(m_fd, 0, 0, POSIX_FADV_RANDOM);
    m_mode = Mode::Uncached;
}

void DirectSectorReader::dropCachedPages(std::int64_t offset, std::int64_t length)
{
    (void)::posix_fadvise(m_fd, offset, length, POSIX_FADV_DONTNEED);
}

namespace {

SourceOpening refused(SourceRefusal refusal, int error = 0)
{
    SourceOpening opening;
    opening.refusal = refusal;
    if (error != 0)
        opening.errorText = errorText(error);
    opening.noMedium = error == ENOMEDIUM;
    return opening;
}

SourceOpening openFailed(std::string text)
{
    SourceOpening opening;
    opening.refusal = SourceRefusal::OpenFailed;
    opening.errorText = std::move(text);
    return opening;
}

} // namespace

DriveSectorOpener::DriveSectorOpener(DriveTable drives)
    : m_drives(std::move(drives))
{
}

DriveSectorOpener::~DriveSectorOpener() = default;

const DriveRoot* DriveSectorOpener::driveRoot(const std::string& root)
{
    auto it = m_roots.find(root);
    if (it == m_roots.end()) {
        auto opened = std::make_unique<DriveRoot>(root);
        if (!opened->valid())
            return nullptr;
        it = m_roots.emplace(root, std::move(opened)).first;
    }
    return it->second.get();
}

SourceOpening DriveSectorOpener::open(const std::string& path)
{
    const NativePath native = m_drives.toNative(path);
    if (native.error != 0)
        return openFailed("the path is not on a drive that is ready");
    const std::string root = native.path.substr(0, native.rootSize);
    std::string rest = native.path.substr(native.rootSize);
    rest.erase(0, rest.find_first_not_of('/'));
    if (rest.empty())
        return refused(SourceRefusal::NotRegular);
    if (ambiguousName(path, native))
        return refused(SourceRefusal::AmbiguousName);
    const DriveRoot* drive = driveRoot(root.empty() ? std::string("/") : root);
    if (drive == nullptr)
        return refused(SourceRefusal::OpenFailed, errno);

    const int pathFd = drive->open(rest, O_PATH, true);
    if (pathFd < 0)
        return refused(errno == EXDEV ? SourceRefusal::LeavesDrive : SourceRefusal::OpenFailed, errno);
    struct stat seen { };
    const bool looked = ::fstat(pathFd, &seen) == 0;
    const int error = errno;
    ::close(pathFd);
    if (!looked)
        return refused(SourceRefusal::OpenFailed, error);
    if (!S_ISREG(seen.st_mode))
        return refused(SourceRefusal::NotRegular);

    int fd = drive->open(rest, O_RDONLY | O_NOCTTY | O_NOATIME, true);
    if (fd < 0 && errno == EPERM)
        fd = drive->open(rest, O_RDONLY | O_NOCTTY, true);
    if (fd < 0)
        return refused(errno == EXDEV ? SourceRefusal::LeavesDrive : SourceRefusal::OpenFailed, errno);
    struct stat opened { };
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(fd);
        return openFailed("the file was replaced while it was opened");
    }
    // Read past the cache from the first read on: the kernel's read-ahead would meet a slow area
    // before a bad one, throw its request away at the bad one and read the slow area again in
    // pieces, each as slow as the whole, and a bad sector would cost its page neighbours.
    auto reader = std::make_unique<DirectSectorReader>(fd, static_cast<std::int64_t>(opened.st_size));
    reader->readPastCache();
    SourceOpening opening;
    opening.reader = std::move(reader);
    return opening;
}

} // namespace orbitest
