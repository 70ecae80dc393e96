/*
 * Writes rescued files, texts and the rescue record beneath one folder that must not lie on the
 * drive being rescued. open() checks the place before and after making the folder, then locks it.
 * Later paths go through place(), which walks them name by name from the folder's descriptor,
 * follows no links and compares each directory it enters with the drive, so the last step is a
 * call on a directory descriptor and a single name. The descriptor of the last directory walked is
 * cached and shared by these calls. Failures come back as TargetError values carrying the text to
 * show.
 */
#include "RescueTargetFolder.h"

#include "commands/rescue/RescueRecord.h"
#include "platform/MountInfo.h"
#include "platform/NativeNames.h"
#include "platform/RetryOnEintr.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace orbitest {

namespace {

// A used-up quota counts as a full disk; systemError() passes the answer on, so callers can tell
// running out of room from other failures.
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
    // For "a/b.txt" start goes 0, 2, 8 and the loop ends. The comparison is <= so that an empty
    // path, or the empty name after a trailing slash, is still looked at and refused.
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

// A negative offset writes at the descriptor's own position, or at the end under O_APPEND; any
// other offset writes there and leaves the position alone. Short writes are carried on: if 4096 of
// 10000 bytes were taken, the next call starts 4096 further in both data and file. error is set
// only when false is returned.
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
        // A write that takes nothing sets no errno and would repeat forever, so it is reported as
        // a full disk.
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

// The character after the root must be a slash, so "/mnt/ab" is not beneath "/mnt/a". root must
// come without a trailing slash unless it is "/" itself.
bool beneath(const std::string& path, const std::string& root)
{
    if (root == "/")
        return true;
    return path == root
        || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// Writes text to "." + name + ReplacementSuffix in directory (written over when left by a run cut
// off before), syncs it and renames it over name. Returns 0 or the error number.
int replaceIn(int directory, const std::string& name, const std::string& text)
{
    // Made in the same directory as its target, because a rename replaces a name in one step only
    // within one file system.
    const std::string temporary = "." + name + ReplacementSuffix;
    const int fd = retryOnEintr([&] {
        return ::openat(
            directory, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    });
    // With O_NOFOLLOW a link under the temporary name gives ELOOP; it is reported as something
    // being in the way.
    if (fd < 0)
        return errno == ELOOP ? EEXIST : errno;
    struct stat st { };
    // O_NOFOLLOW stops links only; a device or FIFO under that name is caught here, before
    // anything is written to it.
    int error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EEXIST;
    if (error == 0)
        (void)writeAll(fd, text.data(), text.size(), -1, error);
    // The data must reach the disk before the rename: the other way round, a crash could leave
    // name pointing at a file whose contents never arrived.
    if (error == 0 && ::fdatasync(fd) != 0)
        error = errno;
    // An interrupted close is no failure: Linux has given up the descriptor by then, and closing
    // again could hit a number already reused.
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0 && ::renameat(directory, temporary.c_str(), directory, name.c_str()) != 0)
        error = errno;
    // On failure only the temporary file goes; what stood under name before is still there.
    if (error != 0)
        ::unlinkat(directory, temporary.c_str(), 0);
    return error;
}

// The record, held open from the folder's descriptor under its own name alone.
class FolderRecord final : public RecordFile {
public:
    FolderRecord(int folder, std::string displayName)
        : m_folder(folder)
        , m_name(std::move(displayName))
    {
    }
    ~FolderRecord() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderRecord(const FolderRecord&) = delete;
    FolderRecord& operator=(const FolderRecord&) = delete;

    // Opens the record that is there; false when it is no regular file. A missing one is made
    // by the first append.
    bool open(int& error)
    {
        // O_APPEND puts each append at the current end of the file, and read() uses pread, so the
        // two do not disturb each other.
        m_fd = retryOnEintr([&] {
            return ::openat(m_folder, RescueRecordName, O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        });
        if (m_fd < 0) {
            // A missing record is a success with error 0 and m_fd left at -1; the other methods
            // take that -1 to mean there is no record yet.
            error = errno == ENOENT ? 0 : errno;
            return errno == ENOENT;
        }
        struct stat st { };
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            // The code O_NOFOLLOW gives for a link is used for every other non-regular file too,
            // so openRecord() needs to tell only one case apart.
            error = ELOOP;
            return false;
        }
        return true;
    }

    // Two meanings of an empty result: with error untouched there is no record yet, with error set
    // it could not be read. The size is checked before memory is taken, so maxBytes also bounds
    // the allocation.
    std::optional<std::string> read(std::size_t maxBytes, TargetError& error) override
    {
        if (m_fd < 0)
            return std::nullopt;
        struct stat st { };
        if (::fstat(m_fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
            error = TargetError { EFBIG, false,
                m_name + " is no file of at most " + std::to_string(maxBytes) + " bytes" };
            return std::nullopt;
        }
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = retryOnEintr(
                [&] { return ::pread(m_fd, text.data() + done, text.size() - done, static_cast<off_t>(done)); });
            if (got < 0) {
                error = systemError(errno, "Cannot read " + m_name);
                return std::nullopt;
            }
            // The file became shorter since its size was taken; what was read up to here is
            // returned.
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        text.resize(done);
        return text;
    }

    // The first append creates the record. O_EXCL makes that fail if something has appeared under
    // the name since open() found nothing, instead of adding to a file this run never looked at.
    // Nothing is synced here.
    TargetError append(const std::string& text) override
    {
        if (m_fd < 0) {
            m_fd = retryOnEintr([&] {
                return ::openat(m_folder, RescueRecordName,
                    O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
            });
            if (m_fd < 0)
                return systemError(errno, "Cannot write " + m_name);
        }
        int error = 0;
        if (!writeAll(m_fd, text.data(), text.size(), -1, error))
            return systemError(error, "Cannot write " + m_name);
        return {};
    }

    TargetError replace(const std::string& text) override
    {
        if (const int error = replaceIn(m_folder, RescueRecordName, text); error != 0)
            return systemError(error, "Cannot write " + m_name);
        // After the rename the old descriptor still refers to the replaced file, which no longer
        // has a name; appends through it would be lost. The record is therefore opened anew.
        if (m_fd >= 0)
            ::close(m_fd);
        int error = 0;
        // open() calls a missing record a success, but right after a replacement it must be there,
        // hence the second test and ENOENT.
        if (!open(error) || m_fd < 0)
            return systemError(error != 0 ? error : ENOENT, "Cannot write " + m_name);
        return {};
    }

private:
    // Borrowed from the RescueTargetFolder, which must outlive the record; only m_fd is closed
    // here.
    int m_folder;
    std::string m_name;
    int m_fd = -1;
};

// One file open for writing at chosen offsets. It owns the descriptor handed to it, and keeps the
// path only for its messages.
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
        // Growing the file leaves the new part reading as zeros; shrinking cuts off what lies
        // beyond size.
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
        // Cleared before the close, so neither a second close() nor the destructor closes a number
        // that may by then belong to another file. A repeated close() does nothing and succeeds.
        m_fd = -1;
        // The copy goes to the disk from now on, while the next files are read: the sync before
        // the record says whole then waits for little.
        if (fd >= 0)
            (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
            return systemError(errno, "Cannot write " + m_path);
        return {};
    }

private:
    int m_fd;
    std::string m_path;
};

} // namespace

// A path split for the final call: for "a\b\c.txt" directory is open on a/b and name is "c.txt".
// The receiver must not close directory; for a name directly in the folder it is the folder's own
// descriptor.
struct RescueTargetFolder::Place {
    int directory = -1; // owned by the folder's cache; valid until the next place()
    std::string name;
};

// Where a directory lies within its file system, however it is reached: the device, and the path
// from the file system's own root (a bind mount's root is the folder it shows, which
// /proc/self/mountinfo names).
RescueTargetFolder::FileSystemPlace RescueTargetFolder::placeInFileSystem(int directory)
{
    // An empty path in the result means the place could not be found out; liesOnDrive() checks for
    // that before comparing.
    FileSystemPlace place;
    struct stat st { };
    if (::fstat(directory, &st) != 0)
        return place;
    place.device = st.st_dev;
    // The link in /proc names the directory this descriptor is open on, whatever path was used to
    // open it.
    const std::string real = realPath("/proc/self/fd/" + std::to_string(directory));
    std::string text;
    if (const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC); fd >= 0) {
        char buffer[65536];
        // Read piece by piece until the end, since a file in /proc does not state its size
        // beforehand.
        for (ssize_t got; (got = retryOnEintr([&] { return ::read(fd, buffer, sizeof buffer); })) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        ::close(fd);
    }
    const std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    const MountEntry* best = nullptr;
    const std::vector<MountEntry> mounts = parseMountInfo(text);
    for (const MountEntry& mount : mounts) {
        // Of the mounts of this device that contain the path, the one with the longest mount point
        // is the nearest. On equal length the later line wins, as a later mount on the same point
        // covers the earlier one.
        if (mount.device == device && beneath(real, mount.mountPoint)
            && (best == nullptr || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    }
    if (best == nullptr || real.empty())
        return place;
    // The mount point is exchanged for the mount's root: with "/data" mounted at "/mnt/x", the
    // directory "/mnt/x/out" leaves "/out" and lies at "/data/out". With root "/" the rest stands
    // alone, and an empty rest becomes "/".
    const std::string rest = best->mountPoint == "/" ? real : real.substr(best->mountPoint.size());
    place.path = best->root == "/" ? (rest.empty() ? "/" : rest) : best->root + rest;
    return place;
}

// Two tests, either of which is enough: the walk upwards meets the drive's root, or the
// directory's place within the same file system is at or below the drive's. Uncertainty in the
// second test does not count as a hit.
bool RescueTargetFolder::liesOnDrive(int directory) const
{
    // The directory and every directory above it as the kernel walks up (so also through a bind
    // mount or a link that led here): one of them the drive's root is on the drive.
    int current = ::dup(directory);
    for (int depth = 0; current >= 0 && depth < 100000; ++depth) {
        struct stat here { };
        if (::fstat(current, &here) != 0)
            break;
        // Where the drive's root is the root of a mount, the device number alone decides. Where it
        // is an ordinary folder, other folders share its device, so the inode must match as well.
        if (here.st_dev == m_drive.device && (m_drive.mount || here.st_ino == m_drive.inode)) {
            ::close(current);
            return true;
        }
        const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat above { };
        // The walk ends where ".." leads back to the same directory, as it does at "/", or cannot
        // be opened.
        const bool top = parent < 0 || ::fstat(parent, &above) != 0
            || (above.st_dev == here.st_dev && above.st_ino == here.st_ino);
        ::close(current);
        // Each turn closes its directory and goes on with the parent, so at most two descriptors
        // are held. A failed open puts -1 here, which the close after the loop skips.
        current = parent;
        if (top)
            break;
    }
    if (current >= 0)
        ::close(current);
    // A bind mount of a folder below the drive's root: the same file system, at a place below the
    // drive's.
    if (!m_drivePlace.path.empty()) {
        // Needed because ".." from the root of a bind mount leaves towards the mount point, not
        // into the folder's original parent: a drive at "/data" and a target shown from
        // "/data/out" would not meet in the walk.
        const FileSystemPlace place = placeInFileSystem(directory);
        if (place.device == m_drivePlace.device && !place.path.empty() && beneath(place.path, m_drivePlace.path))
            return true;
    }
    return false;
}

// On success only folder is set. Otherwise error holds the text, with onDrive or busy marking the
// two refusals a caller may want to treat differently. driveRoot must be openable, because without
// its identity no target can be compared with it.
RescueTargetFolder::Opening RescueTargetFolder::open(const std::string& path, const std::string& driveRoot)
{
    Opening opening;
    const int driveFd = ::open(driveRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat driveStat { };
    if (driveFd < 0 || ::fstat(driveFd, &driveStat) != 0) {
        opening.error = "The drive's folder " + driveRoot + " cannot be looked at: " + std::strerror(errno);
        if (driveFd >= 0)
            ::close(driveFd);
        return opening;
    }
    // mount starts as false and changes only if the kernel says it knows the attribute; otherwise
    // liesOnDrive() asks for the inode to match too.
    DriveIdentity drive { driveStat.st_dev, driveStat.st_ino, false };
    struct statx sx { };
    if (statx(driveFd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) == 0
        && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        drive.mount = (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    const FileSystemPlace drivePlace = placeInFileSystem(driveFd);
    ::close(driveFd);
    const auto refuseOnDrive = [&] {
        opening.onDrive = true;
        opening.error = "The target folder " + path + " lies on the drive being rescued";
        return std::move(opening);
    };

    // Asked before anything is created: the folder, or the folder it would be made in.
    const bool exists = ::access(path.c_str(), F_OK) == 0;
    // For a missing "/mnt/out/" the trailing slash goes first, then the last name, leaving
    // "/mnt/". A bare "out" leaves nothing, and "." is opened instead.
    const std::string parent = path.substr(0, path.find_last_not_of('/') + 1);
    const std::string there = exists ? path : parent.substr(0, parent.rfind('/') + 1);
    if (const int thereFd = ::open(there.empty() ? "." : there.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        thereFd >= 0) {
        // The probe takes over thereFd and closes it at the end of this block, also when the
        // target is refused.
        const RescueTargetFolder probe(thereFd, there, drive, drivePlace);
        if (probe.liesOnDrive(thereFd))
            return refuseOnDrive();
    }
    // Makes the last folder only; a missing parent is an error. One already there is accepted, and
    // the open below shows whether it is a directory.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        opening.error = "The target folder " + path + " cannot be created: " + std::strerror(errno);
        return opening;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        opening.error = "The target folder " + path + " cannot be opened: " + std::strerror(errno);
        return opening;
    }
    // From here on fd belongs to folder, so each early return below closes it.
    std::unique_ptr<RescueTargetFolder> folder(new RescueTargetFolder(fd, path, drive, drivePlace));
    // Asked again of the folder now open, because the first check may have looked at its parent
    // only, or at what the path led to then.
    if (folder->liesOnDrive(fd))
        return refuseOnDrive();
    // One rescue a folder at a time: the lock lasts as long as the folder's descriptor. A file
    // system that has no such locks (some network ones) is written without.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        opening.busy = true;
        opening.error
            = "Another rescue is writing into the target folder " + path + " now; one rescue a folder at a time";
        return opening;
    }
    opening.folder = std::move(folder);
    return opening;
}

RescueTargetFolder::RescueTargetFolder(int fd, std::string path, DriveIdentity drive, FileSystemPlace drivePlace)
    : m_fd(fd)
    , m_path(std::move(path))
    , m_drive(drive)
    , m_drivePlace(std::move(drivePlace))
{
    // Trailing slashes go so that names can be joined on with exactly one; a lone "/" stays and is
    // dealt with in namer().
    while (m_path.size() > 1 && m_path.back() == '/')
        m_path.pop_back();
}

// Closing m_fd also releases the lock that open() took.
RescueTargetFolder::~RescueTargetFolder()
{
    if (m_cachedFd >= 0)
        ::close(m_cachedFd);
    ::close(m_fd);
}

TargetError RescueTargetFolder::failure(int error, const std::string& path) const
{
    return systemError(error, "Cannot write " + displayPath(path));
}

// Turns a path into a directory descriptor and a last name. With create the missing directories on
// the way are made, without it the first missing one is the error. The last name itself is neither
// made nor looked at; that is left to the caller.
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
    // Files of one directory in a row need a single walk. A hit skips the drive check as well: the
    // descriptor stays on the directory that was checked, even if its name is later given to
    // another.
    if (m_cachedFd >= 0 && directory == m_cachedDirectory) {
        out.directory = m_cachedFd;
        return {};
    }
    int current = ::dup(m_fd);
    if (current < 0)
        return failure(errno, path);
    for (const std::string& name : names) {
        // EEXIST may mean a file or a link as well; the open that follows accepts a real directory
        // only.
        if (create && ::mkdirat(current, name.c_str(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            ::close(current);
            return failure(error, path);
        }
        const int next = ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved at once, since the close that follows may change errno.
        const int error = errno;
        ::close(current);
        // A file or a link where a directory should be is reported as something in the way.
        if (next < 0)
            return failure(error == ENOTDIR || error == ELOOP ? EEXIST : error, path);
        // Checked at each step, not just for the folder: a mount point further down can lead back
        // onto the drive.
        if (liesOnDrive(next)) {
            ::close(next);
            return TargetError { EXDEV, false, displayPath(path) + " would lie on the drive being rescued" };
        }
        current = next;
    }
    // The old directory is let go only after the whole walk has succeeded, so a failed walk leaves
    // the cache usable. Any Place handed out earlier from the cache is invalid from here on.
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
    // The entry itself is looked at, not what a link leads to. Only ENOENT means missing; when any
    // other error hides the entry, Other is returned so that it is not taken for a free name.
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
    // A directory already there is a success, so repeating the call does no harm; the look that
    // follows turns anything else under the name, a link included, into EEXIST.
    if (::mkdirat(at.directory, at.name.c_str(), 0777) != 0 && errno != EEXIST)
        return failure(errno, path);
    struct stat st { };
    if (::fstatat(at.directory, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
        return failure(EEXIST, path);
    return {};
}

// With existing false the file must be new: O_EXCL fails on whatever is there rather than
// overwrite it. With existing true it must be there already, and is opened without being cut, so
// earlier contents stay and writing can go on at any offset. Missing directories are made in both
// cases.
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

// An empty result with error untouched means no file was found, or its directory could not be
// reached; with error set, the file is there but was not read.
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
    // Checked on the open descriptor and before text is sized, so the limit also bounds the memory
    // taken.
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

// A reader of path sees either the old text or the new one, since replaceIn() changes the name
// only once the new text is complete. Missing directories are made first.
TargetError RescueTargetFolder::replaceText(const std::string& path, const std::string& text)
{
    Place at;
    if (TargetError error = place(path, true, at); error.failed())
        return error;
    const int error = replaceIn(at.directory, at.name, text);
    return error == 0 ? TargetError {} : failure(error, path);
}

std::unique_ptr<RecordFile> RescueTargetFolder::openRecord(TargetError& error)
{
    // A replacement of the record cut off before is the rescue's own leftover.
    (void)::unlinkat(m_fd, replacementName(RescueRecordName).c_str(), 0);
    // The record uses m_fd without owning it, so it must be gone before this folder is.
    auto record = std::make_unique<FolderRecord>(m_fd, displayPath(RescueRecordName));
    int failed = 0;
    if (!record->open(failed)) {
        error = failed == ELOOP ? TargetError { TargetError::NotSystem, false,
            "The rescue record " + displayPath(RescueRecordName) + " is not a regular file" }
                                : systemError(failed, "Cannot open " + displayPath(RescueRecordName));
        return nullptr;
    }
    return record;
}

TargetError RescueTargetFolder::syncWritten()
{
    // Flushes the whole file system the folder lies on, so one call covers the files already
    // closed without a sync of their own.
    if (::syncfs(m_fd) != 0)
        return systemError(errno, "Cannot write " + m_path);
    return {};
}

// Something already missing, or in a directory that cannot be reached, counts as removed. The zero
// flag keeps unlinkat from removing directories.
TargetError RescueTargetFolder::remove(const std::string& path)
{
    Place at;
    if (place(path, false, at).failed())
        return {};
    if (::unlinkat(at.directory, at.name.c_str(), 0) != 0 && errno != ENOENT)
        return failure(errno, path);
    return {};
}

std::string RescueTargetFolder::displayPath(const std::string& path) const
{
    return namer()(path);
}

TargetNamer RescueTargetFolder::namer() const
{
    // The function holds its own copy of the folder's path, so it may be used after this object is
    // gone. For "/" the copy is empty: "a.txt" becomes "/a.txt", not "//a.txt".
    return [folder = m_path == "/" ? std::string() : m_path](
               std::string_view path) { return folder + "/" + nativeRelativePath(path); };
}

} // namespace orbitest
