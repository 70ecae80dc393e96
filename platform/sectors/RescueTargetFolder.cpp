#include "RescueTargetFolder.h"

#include "platform/NativeNames.h"
#include "platform/RetryOnEintr.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orbitest {

namespace {

bool isFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

TargetError systemError(int error, const std::string& what)
{
    return TargetError { error, isFull(error), what + ": " + std::strerror(error) };
}

// The native names of a relative Windows-form path; empty when one of them is no name a folder
// can hold (empty, ".", "..").
std::vector<std::string> namesOf(const std::string& windowsPath)
{
    std::vector<std::string> names;
    const std::string native = nativeRelativePath(windowsPath);
    std::size_t start = 0;
    while (start <= native.size()) {
        const std::size_t slash = std::min(native.find('/', start), native.size());
        std::string name = native.substr(start, slash - start);
        if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
            return {};
        names.push_back(std::move(name));
        start = slash + 1;
    }
    return names;
}

bool writeAll(int fd, const char* data, std::size_t length, std::int64_t offset, int& error)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t wrote = retryOnEintr([&] {
            return offset < 0 ? ::write(fd, data + done, length - done)
                              : ::pwrite(fd, data + done, length - done, offset + static_cast<std::int64_t>(done));
        });
        if (wrote < 0) {
            error = errno;
            return false;
        }
        if (wrote == 0) {
            error = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// A whole path's real form (links resolved), or empty when it cannot be had.
std::string realPath(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

bool beneath(const std::string& path, const std::string& root)
{
    if (root == "/")
        return true;
    return path == root
        || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

class FolderFile final : public TargetFile {
public:
    FolderFile(int fd, std::string path)
        : m_fd(fd)
        , m_path(std::move(path))
    {
    }
    ~FolderFile() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderFile(const FolderFile&) = delete;
    FolderFile& operator=(const FolderFile&) = delete;

    TargetError writeAt(std::int64_t offset, const char* data, std::size_t length) override
    {
        int error = 0;
        if (!writeAll(m_fd, data, length, offset, error))
            return systemError(error, "Cannot write " + m_path);
        return {};
    }
    TargetError setSize(std::int64_t size) override
    {
        if (retryOnEintr([&] { return ::ftruncate(m_fd, size); }) != 0)
            return systemError(errno, "Cannot size " + m_path);
        return {};
    }
    TargetError sync() override
    {
        if (::fdatasync(m_fd) != 0)
            return systemError(errno, "Cannot write " + m_path);
        return {};
    }
    TargetError close() override
    {
        const int fd = m_fd;
        m_fd = -1;
        if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
            return systemError(errno, "Cannot write " + m_path);
        return {};
    }

private:
    int m_fd;
    std::string m_path;
};

} // namespace

struct RescueTargetFolder::Place {
    int directory = -1; // owned by the folder's cache; valid until the next place()
    std::string name;
};

RescueTargetFolder::Opening RescueTargetFolder::open(const std::string& path, const std::string& driveRoot)
{
    Opening opening;
    struct stat driveStat { };
    if (::stat(driveRoot.c_str(), &driveStat) != 0) {
        opening.error = "The drive's folder " + driveRoot + " cannot be looked at: " + std::strerror(errno);
        return opening;
    }
    DriveIdentity drive { driveStat.st_dev, driveStat.st_ino, false };
    struct statx sx { };
    if (statx(AT_FDCWD, driveRoot.c_str(), 0, STATX_BASIC_STATS, &sx) == 0
        && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        drive.mount = (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;

    // Asked before anything is created: the folder, or where it would be made.
    const std::string realRoot = realPath(driveRoot);
    const bool exists = ::access(path.c_str(), F_OK) == 0;
    const std::string parent = path.substr(0, path.find_last_not_of('/') + 1);
    const std::string there = exists ? path : parent.substr(0, parent.rfind('/') + 1);
    const std::string realThere = realPath(there.empty() ? std::string(".") : there);
    struct stat thereStat { };
    const bool sameFileSystem = ::stat(realThere.c_str(), &thereStat) == 0 && thereStat.st_dev == drive.device;
    const bool onDrive = (sameFileSystem && (drive.mount || (exists && thereStat.st_ino == drive.inode)))
        || (!realThere.empty() && !realRoot.empty() && beneath(realThere, realRoot));
    if (onDrive) {
        opening.onDrive = true;
        opening.error = "The target folder " + path + " lies on the drive being rescued";
        return opening;
    }
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        opening.error = "The target folder " + path + " cannot be created: " + std::strerror(errno);
        return opening;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        opening.error = "The target folder " + path + " cannot be opened: " + std::strerror(errno);
        return opening;
    }
    std::unique_ptr<RescueTargetFolder> folder(new RescueTargetFolder(fd, path, drive));
    const std::string real = realPath(path);
    if (folder->isDrive(fd) || (!real.empty() && !realRoot.empty() && beneath(real, realRoot))) {
        opening.onDrive = true;
        opening.error = "The target folder " + path + " lies on the drive being rescued";
        return opening;
    }
    opening.folder = std::move(folder);
    return opening;
}

RescueTargetFolder::RescueTargetFolder(int fd, std::string path, DriveIdentity drive)
    : m_fd(fd)
    , m_path(std::move(path))
    , m_drive(drive)
{
    while (m_path.size() > 1 && m_path.back() == '/')
        m_path.pop_back();
}

RescueTargetFolder::~RescueTargetFolder()
{
    forgetAppend();
    if (m_cachedFd >= 0)
        ::close(m_cachedFd);
    ::close(m_fd);
}

bool RescueTargetFolder::isDrive(int directoryFd) const
{
    struct stat st { };
    if (::fstat(directoryFd, &st) != 0)
        return false;
    return st.st_dev == m_drive.device && (m_drive.mount || st.st_ino == m_drive.inode);
}

TargetError RescueTargetFolder::failure(int error, const std::string& path) const
{
    return systemError(error, "Cannot write " + displayPath(path));
}

TargetError RescueTargetFolder::place(const std::string& path, bool create, Place& out)
{
    std::vector<std::string> names = namesOf(path);
    if (names.empty())
        return TargetError { EINVAL, false, displayPath(path) + " is no name a folder can hold" };
    out.name = std::move(names.back());
    names.pop_back();
    if (names.empty()) { // in the folder itself (the record lies there): no walk, the cache kept
        out.directory = m_fd;
        return {};
    }
    std::string directory;
    for (const std::string& name : names)
        directory += name + "/";
    if (m_cachedFd >= 0 && directory == m_cachedDirectory) {
        out.directory = m_cachedFd;
        return {};
    }
    int current = ::dup(m_fd);
    if (current < 0)
        return failure(errno, path);
    for (const std::string& name : names) {
        if (create && ::mkdirat(current, name.c_str(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            ::close(current);
            return failure(error, path);
        }
        const int next = ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(current);
        if (next < 0)
            return failure(error == ENOTDIR || error == ELOOP ? EEXIST : error, path);
        if (isDrive(next)) {
            ::close(next);
            return TargetError { EXDEV, false, displayPath(path) + " would lie on the drive being rescued" };
        }
        current = next;
    }
    if (m_cachedFd >= 0)
        ::close(m_cachedFd);
    m_cachedFd = current;
    m_cachedDirectory = directory;
    out.directory = current;
    return {};
}

TargetEntry RescueTargetFolder::look(const std::string& path)
{
    Place at;
    if (place(path, false, at).failed())
        return {}; // a directory above it is missing, so is it (one in the way shows when writing)
    struct stat st { };
    if (::fstatat(at.directory, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? TargetEntry {} : TargetEntry { TargetEntry::Kind::Other, 0 };
    if (!S_ISREG(st.st_mode))
        return TargetEntry { TargetEntry::Kind::Other, 0 };
    return TargetEntry { TargetEntry::Kind::File, static_cast<std::int64_t>(st.st_size) };
}

TargetError RescueTargetFolder::makeDirectory(const std::string& path)
{
    Place at;
    if (TargetError error = place(path, true, at); error.failed())
        return error;
    if (::mkdirat(at.directory, at.name.c_str(), 0777) != 0 && errno != EEXIST)
        return failure(errno, path);
    struct stat st { };
    if (::fstatat(at.directory, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
        return failure(EEXIST, path);
    return {};
}

std::unique_ptr<TargetFile> RescueTargetFolder::openFile(const std::string& path, bool existing, TargetError& error)
{
    Place at;
    if (error = place(path, true, at); error.failed())
        return nullptr;
    const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (existing ? 0 : O_CREAT | O_EXCL);
    const int fd = retryOnEintr([&] { return ::openat(at.directory, at.name.c_str(), flags, 0666); });
    if (fd < 0) {
        error = failure(errno, path);
        return nullptr;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = failure(EEXIST, path);
        return nullptr;
    }
    return std::make_unique<FolderFile>(fd, displayPath(path));
}

std::optional<std::string> RescueTargetFolder::readText(
    const std::string& path, std::size_t maxBytes, TargetError& error)
{
    Place at;
    if (place(path, false, at).failed())
        return std::nullopt;
    const int fd = retryOnEintr(
        [&] { return ::openat(at.directory, at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) {
        if (errno != ENOENT)
            error = systemError(errno, "Cannot read " + displayPath(path));
        return std::nullopt;
    }
    struct stat st { };
    std::string text;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        error = TargetError { EFBIG, false,
            displayPath(path) + " is no regular file of at most " + std::to_string(maxBytes) + " bytes" };
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = retryOnEintr([&] { return ::read(fd, text.data() + done, text.size() - done); });
        if (got < 0) {
            error = systemError(errno, "Cannot read " + displayPath(path));
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    ::close(fd);
    return text;
}

TargetError RescueTargetFolder::replaceText(const std::string& path, const std::string& text)
{
    if (path == m_appendPath)
        forgetAppend(); // the new file replaces the one the descriptor appends to
    Place at;
    if (TargetError error = place(path, true, at); error.failed())
        return error;
    std::random_device random;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = "." + at.name + "." + std::to_string(random() % 1000000) + ".orbitest-new";
        fd = retryOnEintr([&] {
            return ::openat(
                at.directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        });
        if (fd < 0 && errno != EEXIST)
            return failure(errno, path);
    }
    if (fd < 0)
        return failure(EEXIST, path);
    int error = 0;
    const bool written
        = writeAll(fd, text.data(), text.size(), -1, error) && (::fdatasync(fd) == 0 || (error = errno, false));
    if (::close(fd) != 0 && written)
        error = errno;
    if (!written || error != 0 || ::renameat(at.directory, temporary.c_str(), at.directory, at.name.c_str()) != 0) {
        if (error == 0)
            error = errno;
        ::unlinkat(at.directory, temporary.c_str(), 0);
        return failure(error, path);
    }
    return {};
}

TargetError RescueTargetFolder::appendText(const std::string& path, const std::string& text)
{
    // The file appended to last stays open: the record takes a line or two for every file.
    if (m_appendFd < 0 || m_appendPath != path) {
        forgetAppend();
        Place at;
        if (TargetError error = place(path, true, at); error.failed())
            return error;
        m_appendFd = retryOnEintr([&] {
            return ::openat(
                at.directory, at.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        });
        if (m_appendFd < 0)
            return failure(errno, path);
        m_appendPath = path;
    }
    int error = 0;
    if (!writeAll(m_appendFd, text.data(), text.size(), -1, error))
        return failure(error, path);
    return {};
}

void RescueTargetFolder::forgetAppend()
{
    if (m_appendFd >= 0)
        ::close(m_appendFd);
    m_appendFd = -1;
    m_appendPath.clear();
}

TargetError RescueTargetFolder::remove(const std::string& path)
{
    if (path == m_appendPath)
        forgetAppend();
    Place at;
    if (place(path, false, at).failed())
        return {};
    if (::unlinkat(at.directory, at.name.c_str(), 0) != 0 && errno != ENOENT)
        return failure(errno, path);
    return {};
}

std::string RescueTargetFolder::displayPath(const std::string& path) const
{
    return (m_path == "/" ? std::string() : m_path) + "/" + nativeRelativePath(path);
}

} // namespace orbitest
