#pragma once

#include "platform/DriveTable.h"
#include "sectors/SectorSource.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace orbitest {

class DriveRoot;

// A file of the drive read by position for a rescue (pread(2)); owns its descriptor.
//
// It starts with the system's ordinary cached reads (read-ahead makes a healthy file fast).
// readPastCache switches it for good to O_DIRECT (fcntl) where the file system takes it, reading
// whole aligned sectors into an aligned buffer of its own where the caller's request is not
// aligned; where O_DIRECT is refused (iso9660, tmpfs before 6.6, FUSE without direct I/O) it
// turns read-ahead off instead (POSIX_FADV_RANDOM). A direct read the file system refuses after
// all (EINVAL) is read the cached way, and so are all after it.
class DirectSectorReader final : public SectorReader {
public:
    enum class Mode { Cached, Direct, Uncached };

    // Takes over fd, a regular file open for reading, of size bytes.
    DirectSectorReader(int fd, std::int64_t size);
    ~DirectSectorReader() override;
    DirectSectorReader(const DirectSectorReader&) = delete;
    DirectSectorReader& operator=(const DirectSectorReader&) = delete;

    [[nodiscard]] std::int64_t size() const override { return m_size; }
    [[nodiscard]] SectorRead read(std::int64_t offset, char* buffer, std::size_t length) override;
    void readPastCache() override;
    // posix_fadvise(POSIX_FADV_DONTNEED) over the range.
    void dropCachedPages(std::int64_t offset, std::int64_t length) override;

    [[nodiscard]] Mode mode() const { return m_mode; }

private:
    SectorRead readCached(std::int64_t offset, char* buffer, std::size_t length);
    SectorRead readDirect(std::int64_t offset, char* buffer, std::size_t length);
    void leaveDirect();

    int m_fd;
    std::int64_t m_size;
    Mode m_mode = Mode::Cached;
    std::size_t m_offsetAlign = 512; // what O_DIRECT needs of offsets and lengths
    std::size_t m_memoryAlign = 4096; // and of buffers
    char* m_bounce = nullptr; // aligned, for requests that are not
    std::size_t m_bounceSize = 0;
};

// Opens the files of the drives of a drive table for a rescue: a Windows-form path is translated
// to the drive's root and the rest, and the rest is opened beneath the root by the rule every
// scan follows (DriveRoot: a link is followed while it stays on the drive; one that leads out
// of it, an absolute target or ".." above the root, is refused as LeavesDrive and never opened;
// where the kernel has no openat2 the lookup walks the path itself by the same rule). What is
// found is first looked at without opening it (O_PATH): anything but a regular file is refused
// as NotRegular, so no FIFO blocks and no device is touched; a name that cannot be told apart
// from its twin (ambiguousName) is refused as AmbiguousName. The file is then opened read-only
// (O_NOATIME where allowed, never as a controlling terminal), must be the one looked at, and is
// read past the cache from its first read on (readPastCache).
class DriveSectorOpener final : public SectorOpener {
public:
    explicit DriveSectorOpener(DriveTable drives);
    ~DriveSectorOpener() override;
    DriveSectorOpener(const DriveSectorOpener&) = delete;
    DriveSectorOpener& operator=(const DriveSectorOpener&) = delete;

    [[nodiscard]] SourceOpening open(const std::string& path) override;

private:
    // The drive root of native root, opened once; null, with errno set, when it cannot be.
    const DriveRoot* driveRoot(const std::string& root);

    DriveTable m_drives;
    std::map<std::string, std::unique_ptr<DriveRoot>> m_roots; // native root -> its descriptor
};

} // namespace orbitest
