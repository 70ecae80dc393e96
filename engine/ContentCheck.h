#pragma once

#include "FailureRecord.h"
#include "FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orbitest {

// A check of the bytes the full file pass reads, beside the pass's own checks: the content
// commands hash every file, or compare it with a reference, while it is read.
//
// In a pass with a check (ScanEngine::scanFiles(ContentCheck&)) the pass, for each file it meets:
//   1. readStarted(entry, size) when the file's read step has opened it;
//   2. for each block: blockBuffer() gives where the block is read to (at least
//      ScanEngine::BlockSize bytes) and whether getting it may have taken a while, then
//      blockRead(count) for a block that delivered bytes;
//   3. sortFile(entry, passed, why) once the pass has judged the file as the full scan does
//      (passed: read cleanly to its measured size, or empty and not marked bad; otherwise why
//      says what failed). A file not read (empty, or failed before its read) gets this call alone.
// An entry the pass passes without opening or reading it (OpenedAs: a link that leaves the
// drive, a link to a directory, a FIFO, device or socket) gets sortUnread(entry, kind) alone,
// in place of sortFile.
// The check, not the pass, then appends the file to passed or failed and selects that list's
// last entry, at once or later but always in the order of the sortFile and sortUnread calls, so
// the lists come out in the order of the pass. A file whose read a stop ended gets
// abandonFile(entry) instead of sortFile: it goes to neither list and gets no failure record.
// settle() sorts whatever is still pending; the pass calls it before a directory fails and at its
// end. Every call comes on the thread that runs the pass; time spent in blockBuffer() is not
// counted against the per-block time limit.
class ContentCheck {
public:
    struct Buffer {
        char* bytes;
        bool waited; // the check may have held the pass (the pass times its next read afresh)
    };

    virtual ~ContentCheck() = default;
    virtual void readStarted(const std::string& entry, std::int64_t size) = 0;
    [[nodiscard]] virtual Buffer blockBuffer() = 0;
    virtual void blockRead(std::size_t count) = 0;
    virtual void sortFile(const std::string& entry, bool passed, const Failure& why) = 0;
    virtual void sortUnread(const std::string& entry, OpenedAs kind) = 0;
    virtual void abandonFile(const std::string& entry) = 0;
    virtual void settle() = 0;
};

} // namespace orbitest
