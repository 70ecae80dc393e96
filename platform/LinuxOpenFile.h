#pragma once

#include "AccessTimes.h"
#include "engine/FileSystem.h"

#include <memory>
#include <string>

namespace orbitest {

// A file opened read-only with open(2). Owns its descriptor.
class LinuxOpenFile final : public OpenFile {
public:
    // Opens path with O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC: a FIFO or a device opens at
    // once instead of waiting for a writer or a medium, and a terminal never becomes ours.
    // With leaveAccessTimes also O_NOATIME where the kernel allows it (openLeavingAccessTimes).
    // Symbolic links are followed; a dangling one fails. A path of any length opens
    // (AnchoredPath). nullptr when the open fails.
    [[nodiscard]] static std::unique_ptr<LinuxOpenFile> open(const std::string& nativePath, bool leaveAccessTimes);
    // The same for name relative to the open directory directoryFd (openat(2)); the descriptor
    // is only used, never kept.
    [[nodiscard]] static std::unique_ptr<LinuxOpenFile> openAt(
        int directoryFd, const char* name, bool leaveAccessTimes);

    ~LinuxOpenFile() override;
    LinuxOpenFile(const LinuxOpenFile&) = delete;
    LinuxOpenFile& operator=(const LinuxOpenFile&) = delete;

    // fstat's size for a regular file (64-bit), 0 for anything else (FIFO, device, directory
    // reached through a link); nullopt when fstat fails or the file is closed.
    [[nodiscard]] std::optional<std::int64_t> size() override;
    // posix_fadvise(POSIX_FADV_DONTNEED) over the whole file, then a look at what stayed in the
    // page cache (cachestat(2), or mincore(2) on kernels before 6.5). Pages that stayed because
    // they were not yet written (a file just copied) are written (fdatasync) and dropped again.
    // True when nothing stayed, or when the file lives on tmpfs or ramfs, whose medium is memory;
    // false when pages stayed (mapped by another program) or the file is closed.
    [[nodiscard]] bool dropCachedPages() override;
    // One read(2) of at most length bytes, repeated only when a signal interrupted it: the
    // count read, 0 at the end, -1 on failure (also when the file is closed).
    [[nodiscard]] std::int64_t read(char* buffer, std::size_t length) override;
    // close(2); false when it fails, or when the file was already closed.
    [[nodiscard]] bool close() override;
    // The errno of the last size(), read() or close() that failed, in words (SystemErrors.h).
    [[nodiscard]] SystemError lastError() const override;

private:
    explicit LinuxOpenFile(int fd)
        : m_fd(fd)
    {
    }

    int m_fd;
    int m_lastErrno = 0;
};

} // namespace orbitest
