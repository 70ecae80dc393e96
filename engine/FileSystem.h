#pragma once

#include "CallCounter.h"
#include "SystemError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orbitest {

// Windows error codes that directory listings and the walks speak. A back end may return
// any other Windows code as well; the walks only tell 0, NoMoreFiles and "anything else".
namespace WinError {
inline constexpr int Success = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int NoMoreFiles = 18;
inline constexpr int NotReady = 21;
inline constexpr int InvalidName = 123; // a name that cannot be told apart from another one
inline constexpr int FilenameTooLong = 206;
inline constexpr int IoDevice = 1117;
} // namespace WinError

// Attribute bits of a listed entry.
namespace FileAttr {
inline constexpr int ReadOnly = 0x01;
inline constexpr int Hidden = 0x02;
inline constexpr int Directory = 0x10;
inline constexpr int Archive = 0x20;
} // namespace FileAttr

// The back end's state of one open directory search; owned by the ListedEntry that holds it.
class SearchHandle {
public:
    virtual ~SearchHandle() = default;
};

// The directory search record: the current entry of the one open search.
struct ListedEntry {
    std::string name; // the entry's bare name, the file system's bytes
    int attributes = 0; // FileAttr bits
    std::unique_ptr<SearchHandle> handle;
};

// What an open of an entry found. A disc is untrusted input, so only a regular file on the drive
// (or a link on the drive to one) is opened and read; everything else passes without being read.
enum class OpenedAs {
    File, // a regular file, or a link whose target is a regular file on the same drive: read it
    LinkNotFollowed, // a link that leaves the drive: never opened, the disc is not damaged by it
    LinkToDirectory, // a link to a directory on the drive: neither read nor walked
    NotOpened, // a FIFO, a device or a socket (or a link on the drive to one): never opened, as
               // opening one can have effects of its own (a tape device rewinds)
};

// One file opened for reading. Every operation reports failure instead of throwing.
class OpenFile {
public:
    virtual ~OpenFile() = default;
    // What the open found. For anything but File nothing was opened: size() is 0, read() fails,
    // dropCachedPages() and close() succeed.
    [[nodiscard]] virtual OpenedAs openedAs() const = 0;
    // Size in bytes; 0 for anything but a regular file; nullopt when it cannot be read.
    [[nodiscard]] virtual std::optional<std::int64_t> size() = 0;
    // Drops whatever of the file the system keeps in memory, so that the reads that follow come
    // from the medium itself. False when some of it stays in memory (another program has it
    // mapped, or is writing it); the file can still be read, but not every byte from the medium.
    [[nodiscard]] virtual bool dropCachedPages() = 0;
    // Reads up to length bytes (one system call); the count delivered, 0 at the end, -1 on failure.
    [[nodiscard]] virtual std::int64_t read(char* buffer, std::size_t length) = 0;
    // Closes the file; false when closing failed. The destructor closes a file left open.
    [[nodiscard]] virtual bool close() = 0;

    // Why the last size(), read() or close() that failed did; asked right after the failure.
    // Empty where the back end cannot tell.
    [[nodiscard]] virtual SystemError lastError() const { return {}; }
};

// What the walks need of the file system. Paths have the Windows form: a drive letter, a
// colon and backslashes (E:\DATA\FILE.TXT); a back end translates them to its own.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens a search of every entry of a directory, pattern being the directory's path + "*.*"
    // (a path ending with "\"), and delivers its first entry in rec. Returns 0, or the Windows error code that says why
    // the directory cannot be listed. A subdirectory delivers "." then ".." first; a drive root neither; a directory
    // with no entry at all fails with FileNotFound. Any search rec held before is closed first.
    [[nodiscard]] virtual int listFirst(const std::string& pattern, ListedEntry& rec) = 0;
    // Delivers the next entry: 0, NoMoreFiles at the normal end, any other code on failure.
    [[nodiscard]] virtual int listNext(ListedEntry& rec) = 0;
    // Ends the search; harmless when none is open.
    virtual void listClose(ListedEntry& rec) = 0;

    // True when path names an existing directory (letters matched without regard to case).
    [[nodiscard]] virtual bool isDirectory(const std::string& path) = 0;

    // Opens an existing file read-only, sharing it with other readers and writers, without
    // ever blocking, and never outside the drive that path names: a link that leaves the drive,
    // a link to a directory, a FIFO, a device or a socket give an OpenFile that says so
    // (OpenedAs) without having opened anything. nullptr when the open fails (nothing there, a
    // dangling link, a directory, no permission).
    [[nodiscard]] virtual std::unique_ptr<OpenFile> openRead(const std::string& path) = 0;

    // Why the last listFirst, listNext or openRead that failed did; asked right after the
    // failure. Empty where the back end cannot tell (the walks then name the Windows code).
    [[nodiscard]] virtual SystemError lastError() const { return {}; }

    // Has every file opened from now on count its own calls that may wait for the medium (size,
    // dropCachedPages, read, close and the close of its destructor) in calls, which outlives
    // them; true when the back end does. A watcher of the calls (session's WatchedFileSystem)
    // then need not wrap each file, and a block read costs it no call of its own.
    [[nodiscard]] virtual bool countFileCallsIn(CallCounter&) { return false; }
};

// A monotonic clock for the per-block time limit.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual std::int64_t nowNanoseconds() = 0;
};

} // namespace orbitest
