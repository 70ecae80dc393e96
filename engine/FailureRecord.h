#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orbitest {

// Why an entry failed, or why a passing entry is worth a warning. Each is made by the layer that
// saw it: the directory walk, the file pass, a content check, a compare.
enum class FailureKind : std::uint8_t {
    Listing, // the directory could not be listed, or its listing broke off (listed: entries before)
    Vanished, // the entry is gone: a file not there at its open, or a directory whose entries
              // vanished more often than the turns setting allows
    Lookup, // the entry could not be looked at (its type could not be asked; a directory above
            // it failed, so it was never reached)
    Name, // the name was refused: not printable text, or one that cannot be told apart from another
    Open, // the open failed
    Size, // the size could not be taken
    Read, // a block read failed at offset
    Slow, // a block at offset took longer than the wait setting
    Short, // the file ended at offset, before its size
    Long, // the file went on past its size, in the block at offset
    Close, // closing failed
    ZeroLength, // a file of length 0, marked as failed by the setting
    Link, // a listed file behind a link that leaves the drive (verify)
    Mismatch, // the checksum differs from the list's (verify)
    Differs, // the content differs from the reference's, or the reference could not be read
    Missing, // a file that should be there is not (verify: listed; compare-content: the reference's)
    Unmatched, // a reference entry the scan met neither passed nor failed (compare); a file the
               // checksum list does not name (verify --strict)
    UnreadableList, // a line of the checksum list that is no checksum line; with listed 0 the
                    // list itself, which holds not one (verify)
    RescuedPartly, // rescue: copied with unreadable sectors as zeros (readable: the bytes read,
                   // offset: the first byte not read)
    NotCopied, // rescue: not copied at all (error says why)
    NotWritten, // rescue: not copied, or not to its end, because the target folder refused it (full,
                // read-only, a name taken): no damage of the disc (error says why)
    BadSectors, // surface scan: bad sectors of the medium hit the entry's data or records (size:
                // their bytes, offset: the byte of the medium where the first of them begins)
    InvalidBag, // verify: what makes a BagIt bag not valid, in the bag's file it concerns (error: what)
    // Warnings: the entry passed.
    SlowArea, // blocks that read, but far slower than the run's typical block
    LinkNotFollowed, // a link that leaves the drive, not followed
    NotOpened, // a FIFO, device or socket, never opened
};

// The kind's name in reports: "listing", "vanished", ..., "unreadable-list", "slow-area",
// "link-not-followed", "not-opened".
[[nodiscard]] std::string_view kindName(FailureKind kind);

// A Windows error code of a listing in words, for a file system that gives no words of its own:
// "path not found", "access denied", "not ready", "I/O error", ... ("error N" for another code).
[[nodiscard]] std::string windowsErrorText(int code);

// True for the kinds of warnings, whose entries passed.
[[nodiscard]] constexpr bool isWarning(FailureKind kind)
{
    return kind >= FailureKind::SlowArea;
}

// What the layer that saw a failure knows of it. A number that does not apply is -1.
struct Failure {
    FailureKind kind = FailureKind::Open;
    std::string error = {}; // the system's words for the call that failed; empty when none failed
    std::int64_t offset = -1; // the byte offset of the block that failed (or was slow)
    std::int64_t readable = -1; // the bytes that read cleanly before it
    std::int64_t size = -1; // the size measured
    std::int64_t nanoseconds = -1; // how long the slow block (the slowest, for SlowArea) took
    std::int64_t listed = -1; // Listing: the entries the listing gave before it failed
    std::int64_t count = -1; // SlowArea: how many blocks were slow
    std::int32_t limitSeconds = 0; // Slow: the wait setting the block went over
};

// A failure as a FailureLog keeps it: the entry by its position in the fail list (never a copy
// of its path), the error text by its number in the log's table of texts.
struct FailureRecord {
    std::size_t entry = 0; // position in the fail list
    std::int64_t offset = -1;
    std::int64_t readable = -1;
    std::int64_t size = -1;
    std::int64_t nanoseconds = -1;
    std::int64_t listed = -1;
    std::uint32_t error = 0; // 1 + the index of its text in the log's table; 0: no error text
    std::int32_t limitSeconds = 0;
    FailureKind kind = FailureKind::Open;
};

} // namespace orbitest
