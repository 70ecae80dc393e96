#pragma once

#include "AccessTimes.h"
#include "engine/CallCounter.h"
#include "engine/FileSystem.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

struct statfs;

namespace orbitest {

class DriveRoot;

// tmpfs and ramfs keep files nowhere but in memory: there is nothing to drop.
[[nodiscard]] bool isMemoryMedium(const struct statfs& volume);

// A file opened read-only with open(2), or an entry that was deliberately not opened
// (OpenedAs). Owns its descriptor.
//
// Every open is made with O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, so nothing waits for a
// writer or a medium and a terminal never becomes ours, and with O_NOATIME where the kernel
// allows it when leaveAccessTimes is set (openLeavingAccessTimes). nullptr, with errno set, when
// the open fails.
class LinuxOpenFile final : public OpenFile {
public:
    // Opens name in the open directory directoryFd (openat(2), O_NOFOLLOW): for an entry its
    // directory's listing has just shown to be a regular file, so a plain file costs one system
    // call. Should the entry have become a link since, the open fails with ELOOP. The descriptor
    // is only used, never kept. memoryDevice: the directory's device when it lies on tmpfs or
    // ramfs (its listing asked once). There the open is made with openat2(RESOLVE_NO_XDEV), which
    // opens the entry only when no other volume is mounted onto it: such a file is on the
    // directory's volume, and dropCachedPages has nothing to drop and asks nothing. Without
    // openat2, or for a mount point, the file's device (size() or one fstat) decides.
    [[nodiscard]] static std::unique_ptr<LinuxOpenFile> openListedFile(
        int directoryFd, const char* name, bool leaveAccessTimes, std::optional<dev_t> memoryDevice = std::nullopt);

    // Opens relative (a path below root, of any length) under the link rule: never outside the
    // drive (DriveRoot). What is there is looked at first, without opening it for reading:
    // - a regular file is opened;
    // - a link is resolved beneath the root: to a regular file, that file is opened (read as its
    //   target); to a directory, LinkToDirectory; to a FIFO, device or socket, NotOpened; a link
    //   that leaves the drive (or a path that does, through ".." or a link on the way),
    //   LinkNotFollowed; a dangling link fails;
    // - a FIFO, device or socket: NotOpened;
    // - a directory fails: it is no file.
    // knownLink: the caller knows the entry is a link (its listing said so), which spares a look.
    [[nodiscard]] static std::unique_ptr<LinuxOpenFile> openBeneath(
        const DriveRoot& root, const std::string& relative, bool knownLink, bool leaveAccessTimes);

    // An entry passed over without any open: kind must not be File.
    [[nodiscard]] static std::unique_ptr<LinuxOpenFile> notOpened(OpenedAs kind);

    ~LinuxOpenFile() override;
    // Every call that may wait for the medium from now on (size, dropCachedPages, read, close,
    // the destructor's close) is counted in calls; nullptr: none is.
    void countCallsIn(CallCounter* calls) { m_calls = calls; }
    LinuxOpenFile(const LinuxOpenFile&) = delete;
    LinuxOpenFile& operator=(const LinuxOpenFile&) = delete;

    [[nodiscard]] OpenedAs openedAs() const override { return m_kind; }
    // fstat's size (64-bit) of the regular file; 0 for an entry not opened; nullopt when fstat
    // fails, the file is closed, or what is open is no longer a regular file (replaced since it
    // was looked at).
    [[nodiscard]] std::optional<std::int64_t> size() override;
    // posix_fadvise(POSIX_FADV_DONTNEED) over the whole file, then a look at what stayed in the
    // page cache (cachestat(2), or mincore(2) on kernels before 6.5). Pages that stayed because
    // they were not yet written (a file just copied) are written (fdatasync) and dropped again.
    // True when nothing stayed, or when the file lives on tmpfs or ramfs, whose medium is memory
    // (a file opened as on such a medium returns true at once, without a system call);
    // false when pages stayed (mapped by another program) or the file is closed. True for an
    // entry not opened.
    [[nodiscard]] bool dropCachedPages() override;
    // One read of at most length bytes from where the last one ended (pread(2) at the file's own
    // offset; read(2) where the descriptor cannot seek), repeated only when a signal interrupted
    // it: the count read, 0 at the end, -1 on failure (also when the file is closed or was not
    // opened).
    [[nodiscard]] std::int64_t read(char* buffer, std::size_t length) override;
    // close(2); false when it fails, or when the file was already closed. True for an entry not
    // opened.
    [[nodiscard]] bool close() override;
    // The errno of the last size(), read() or close() that failed, in words (SystemErrors.h).
    [[nodiscard]] SystemError lastError() const override;

private:
    LinuxOpenFile(int fd, OpenedAs kind, std::optional<dev_t> memoryDevice = std::nullopt)
        : m_fd(fd)
        , m_kind(kind)
        , m_memoryDevice(memoryDevice)
    {
    }

    int m_fd;
    int m_lastErrno = 0;
    OpenedAs m_kind;
    std::optional<dev_t> m_memoryDevice; // the tmpfs or ramfs its directory lies on
    bool m_memoryMedium = false; // seen by size() to lie on that very device
    std::int64_t m_offset = 0; // where the next read starts
    bool m_seekable = true; // false once pread has said the descriptor cannot seek
    CallCounter* m_calls = nullptr;
};

} // namespace orbitest
