#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orbitest {

// What one read of a file of the drive gave.
struct SectorRead {
    std::int64_t bytes = 0; // bytes delivered, from the offset asked for on; 0 at the file's end
    int error = 0; // 0, or the system's error number when the read failed (bytes is then 0)
    std::string errorText; // the system's words for error
    bool noMedium = false; // the read failed as the drive holds no medium (any more): taken out
};

// One file of the drive, open for reading by position. Reads never change the file or the disc.
class SectorReader {
public:
    virtual ~SectorReader() = default;

    // The file's size in bytes, as the file system gives it.
    [[nodiscard]] virtual std::int64_t size() const = 0;

    // One read of up to length bytes at offset into buffer (one system call, repeated only
    // when a signal interrupted it). buffer holds at least length bytes; the rescue gives
    // buffers aligned to 4096 bytes and offsets on a sector, so a direct read needs no copy.
    [[nodiscard]] virtual SectorRead read(std::int64_t offset, char* buffer, std::size_t length) = 0;

    // From now on, read past the system's page cache where the file system allows it
    // (O_DIRECT), else with read-ahead off: after the first failed read of a file, so that a bad
    // sector costs only itself and no neighbour is lost in a read-ahead that failed.
    virtual void readPastCache() = 0;

    // Forgets whatever of [offset, offset + length) the system keeps in memory, so that the
    // next read of it goes to the medium. Called before every read of an area read before.
    virtual void dropCachedPages(std::int64_t offset, std::int64_t length) = 0;
};

// Why a file of the drive was not opened for a rescue.
enum class SourceRefusal {
    None,
    OpenFailed, // the open itself failed (errorText says why)
    NotRegular, // a directory reached through a link, a FIFO, a device, a socket: never opened
    LeavesDrive, // a link whose target lies outside the drive: never followed
    AmbiguousName, // the name cannot be told apart from another one of its directory: never opened
};

struct SourceOpening {
    std::unique_ptr<SectorReader> reader; // set when the file is open
    SourceRefusal refusal = SourceRefusal::None;
    std::string errorText; // for OpenFailed: the system's words
    bool noMedium = false; // for OpenFailed: the drive holds no medium (any more)
};

// Opens files of the drive for a rescue. Only what lies beneath the drive's root is ever
// opened: a link is followed while it stays on the drive, never out of it.
class SectorOpener {
public:
    virtual ~SectorOpener() = default;
    // path has the program's Windows form ("E:\DATA\FILE.BIN").
    [[nodiscard]] virtual SourceOpening open(const std::string& path) = 0;
};

} // namespace orbitest
