#define FUSE_USE_VERSION 31
#include "FaultFs.h"

#include <fuse.h>
#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orbitest {

namespace {

FaultFs& self()
{
    return *static_cast<FaultFs*>(fuse_get_context()->private_data);
}

// One open directory: its entries, read from the source once at opendir and sorted, so
// that a listing resumed at any offset sees the same list.
struct DirHandle {
    struct Entry {
        std::string name;
        mode_t type; // S_IFDIR, S_IFREG, ...
    };
    std::vector<Entry> entries;
    const PathFaults* faults = nullptr;
    bool untyped = false; // entries go out as DT_UNKNOWN
};

mode_t typeOf(int dirFd, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_DIR:
        return S_IFDIR;
    case DT_REG:
        return S_IFREG;
    case DT_LNK:
        return S_IFLNK;
    case DT_FIFO:
        return S_IFIFO;
    case DT_SOCK:
        return S_IFSOCK;
    case DT_CHR:
        return S_IFCHR;
    case DT_BLK:
        return S_IFBLK;
    default:
        break;
    }
    struct stat st { };
    if (fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return S_IFREG;
    return st.st_mode & S_IFMT;
}

enum class WaitEnd { Served, Exiting, Interrupted };

// Waits like a slow drive. The reader cannot cut it short by itself, but two things can: the
// kernel interrupting the request because the reader is being killed (a signal it does not
// handle, or SIGKILL), as a FUSE read is interruptible, and faultfs being told to end (SIGTERM,
// an unmount), so that a long delay never holds up its end.
WaitEnd waitLikeADrive(std::chrono::milliseconds delay)
{
    fuse_session* session = fuse_get_session(fuse_get_context()->fuse);
    const auto deadline = std::chrono::steady_clock::now() + delay;
    while (!fuse_session_exited(session)) {
        if (fuse_interrupted())
            return WaitEnd::Interrupted;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return WaitEnd::Served;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)));
    }
    return WaitEnd::Exiting;
}

void* faultInit(fuse_conn_info* conn, fuse_config* config)
{
    // Nothing may be remembered by the kernel: a vanishing name must fail every lookup,
    // and a size rule must be seen by every stat.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->kernel_cache = 0;
    config->use_ino = 0;
    // A READDIRPLUS reply could hand the kernel attributes for a listed name; plain READDIR
    // keeps every lookup a lookup.
    conn->want &= ~static_cast<unsigned int>(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
    return fuse_get_context()->private_data;
}

int faultGetattr(const char* path, struct stat* st, fuse_file_info*)
{
    FaultFs& fs = self();
    const PathFaults* faults = fs.plan().find(path);
    if (faults && faults->vanish)
        return -ENOENT;
    if (faults && faults->lookupFail)
        return -EIO;
    if (fstatat(fs.sourceFd(), FaultFs::relative(path).c_str(), st, AT_SYMLINK_NOFOLLOW) != 0)
        return -errno;
    if (faults && faults->reportedSize)
        st->st_size = static_cast<off_t>(*faults->reportedSize);
    return 0;
}

int faultReadlink(const char* path, char* buffer, size_t size)
{
    if (size == 0)
        return -EINVAL;
    const ssize_t length = readlinkat(self().sourceFd(), FaultFs::relative(path).c_str(), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

int faultOpen(const char* path, fuse_file_info* fi)
{
    FaultFs& fs = self();
    const PathFaults* faults = fs.plan().find(path);
    if (faults && faults->lookupFail)
        return -EIO;
    if (faults && faults->openErrno)
        return -*faults->openErrno;
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = openat(fs.sourceFd(), FaultFs::relative(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    fi->direct_io = faults && faults->needsDirectIo();
    fi->keep_cache = 0;
    return 0;
}

int faultRead(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    const PathFaults* faults = self().plan().find(path);
    const auto begin = static_cast<std::uint64_t>(offset);
    const std::uint64_t end = begin + size;
    static const PathFaults none;
    const PathFaults& rules = faults ? *faults : none;
    std::uint64_t delayMs = 0;
    for (const PathFaults::Delay& delay : rules.delays) {
        if (!delay.range || delay.range->touches(begin, end))
            delayMs = std::max(delayMs, delay.ms);
    }
    if (delayMs > 0) {
        switch (waitLikeADrive(std::chrono::milliseconds(delayMs))) {
        case WaitEnd::Served:
            break;
        case WaitEnd::Exiting:
            return -EIO;
        case WaitEnd::Interrupted:
            return -EINTR;
        }
    }
    for (const PathFaults::Range& bad : rules.readFails) {
        if (bad.touches(begin, begin + 1))
            return -bad.error;
        if (bad.touches(begin, end))
            size = std::min<size_t>(size, static_cast<size_t>(bad.offset - begin));
    }
    // A FUSE read must deliver all it was asked for unless the file ends: the kernel takes
    // a short answer for the end of the file.
    size_t done = 0;
    while (done < size) {
        const ssize_t got
            = pread(static_cast<int>(fi->fh), buffer + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? static_cast<int>(done) : -errno;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int>(done);
}

int faultRelease(const char*, fuse_file_info* fi)
{
    close(static_cast<int>(fi->fh));
    return 0;
}

int faultOpendir(const char* path, fuse_file_info* fi)
{
    FaultFs& fs = self();
    const PathFaults* faults = fs.plan().find(path);
    if (faults && faults->vanish)
        return -ENOENT;
    if (faults && (faults->lookupFail || (faults->listFail && !faults->listAfter)))
        return -EIO;
    const int fd
        = openat(fs.sourceFd(), FaultFs::relative(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        return -error;
    }
    auto handle = std::make_unique<DirHandle>();
    handle->faults = faults;
    handle->untyped = fs.plan().untyped(path);
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            handle->entries.push_back({ entry->d_name, typeOf(fd, *entry) });
        errno = 0;
    }
    const int error = errno;
    closedir(dir);
    if (error != 0)
        return -error;
    if (const auto* names = fs.plan().vanishingNames(path)) {
        for (const std::string& name : *names) {
            auto same = [&](const DirHandle::Entry& entry) { return entry.name == name; };
            auto it = std::find_if(handle->entries.begin(), handle->entries.end(), same);
            if (it == handle->entries.end())
                handle->entries.push_back({ name, S_IFDIR });
            else
                it->type = S_IFDIR;
        }
    }
    std::sort(handle->entries.begin(), handle->entries.end(),
        [](const DirHandle::Entry& a, const DirHandle::Entry& b) { return a.name < b.name; });
    fi->fh = reinterpret_cast<uint64_t>(handle.release());
    return 0;
}

// Offsets count the listing's positions: 0 is ".", 1 is "..", 2 + i the i-th entry; the
// offset handed to the filler is the position to resume at.
int faultReaddir(
    const char*, void* buffer, fuse_fill_dir_t filler, off_t offset, fuse_file_info* fi, fuse_readdir_flags)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): FUSE keeps the handle as an integer
    const auto& handle = *reinterpret_cast<const DirHandle*>(fi->fh);
    const std::size_t count = handle.entries.size() + 2;
    const bool failsLater = handle.faults && handle.faults->listFail && handle.faults->listAfter;
    // A listing with fewer entries than "after" delivers them all and fails where it would end.
    const std::uint64_t failAt
        = failsLater ? std::min<std::uint64_t>(*handle.faults->listAfter + 2, count) : UINT64_MAX;
    for (auto position = static_cast<std::uint64_t>(offset);; ++position) {
        if (position >= failAt) {
            // Deliver what this call has gathered; the next call meets the error at once.
            return position == static_cast<std::uint64_t>(offset) ? -EIO : 0;
        }
        if (position >= count)
            return 0;
        struct stat st { };
        const char* name = position == 0 ? "." : position == 1 ? ".." : handle.entries[position - 2].name.c_str();
        // A mode without a type goes out as DT_UNKNOWN.
        st.st_mode = handle.untyped ? 0 : position < 2 ? S_IFDIR : handle.entries[position - 2].type;
        if (filler(buffer, name, &st, static_cast<off_t>(position + 1), static_cast<fuse_fill_dir_flags>(0)) != 0)
            return 0;
    }
}

int faultReleasedir(const char*, fuse_file_info* fi)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): FUSE keeps the handle as an integer
    delete reinterpret_cast<DirHandle*>(fi->fh);
    return 0;
}

int faultStatfs(const char*, struct statvfs* st)
{
    return fstatvfs(self().sourceFd(), st) == 0 ? 0 : -errno;
}

fuse_operations makeOperations()
{
    fuse_operations ops {};
    ops.init = faultInit;
    ops.getattr = faultGetattr;
    ops.readlink = faultReadlink;
    ops.open = faultOpen;
    ops.read = faultRead;
    ops.release = faultRelease;
    ops.opendir = faultOpendir;
    ops.readdir = faultReaddir;
    ops.releasedir = faultReleasedir;
    ops.statfs = faultStatfs;
    return ops;
}

} // namespace

FaultFs::FaultFs(int sourceFd, FaultPlan plan)
    : m_sourceFd(sourceFd)
    , m_plan(std::move(plan))
{
}

const fuse_operations& FaultFs::operations()
{
    static const fuse_operations ops = makeOperations();
    return ops;
}

SourceKind FaultFs::kindOf(int sourceFd, const std::string& path)
{
    struct stat st { };
    if (fstatat(sourceFd, relative(path).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return SourceKind::Missing;
    if (S_ISDIR(st.st_mode))
        return SourceKind::Directory;
    if (S_ISREG(st.st_mode))
        return SourceKind::RegularFile;
    return SourceKind::Other;
}

std::string FaultFs::relative(const std::string& path)
{
    return path == "/" ? std::string(".") : path.substr(1);
}

} // namespace orbitest
