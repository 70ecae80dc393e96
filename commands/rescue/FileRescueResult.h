#pragma once

#include "sectors/SectorTimings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitest {

enum class FileRescueState {
    Whole, // every byte copied
    Partial, // copied with the unreadable sectors as zeros; a map beside the copy says where
    Skipped, // not copied, for the disc's sake: it could not be opened, or is no file to copy (why says why)
    Refused, // not copied, or not to its end, for the target's sake: the target folder could not be
             // written (full, read-only), or holds something at its name that is not the rescue's,
             // or the name is one the rescue keeps for its own files (why: the reason)
};

// A run of bytes of a file: [pos, pos + size).
struct ByteRange {
    std::int64_t pos = 0;
    std::int64_t size = 0;
    bool operator==(const ByteRange&) const = default;
};

// What the rescue did with one file of the drive.
struct FileRescueResult {
    std::string entry; // the file on the drive, in the program's Windows form
    std::string target; // where its copy is (or would be), as the user knows the path
    std::int64_t size = 0; // the file's size on the drive (0 when it could not be opened)
    std::int64_t read = 0; // bytes of it the copy holds
    std::int64_t lost = 0; // bytes the disc did not give: zeros in the copy
    std::int64_t notWritten = 0; // bytes the copy lacks for the target's sake (Refused; size - read - lost)
    std::vector<ByteRange> badRanges; // where the lost bytes lie, in order
    std::string map; // the map beside the copy, empty when none was left
    FileRescueState state = FileRescueState::Skipped;
    std::string why; // Skipped, Refused: why; Partial: what ended its reading early, when something did
    bool earlier = false; // Whole from an earlier rescue into the same folder, not read again
    // Where its reads were slower than the limit, and where weak (ReadRule), exact to the
    // sector; the file was read on past them. Known once the run has ended (the run's median).
    std::vector<TimedRange> slowRanges;
    std::vector<TimedRange> weakRanges;
    SectorTimings::Timings timings; // the reads that may be slow or weak, until the run ends
    // The disc was taken out during its read: not damaged, only not read to its end (what a run
    // does with it at once; RescueFiles keeps no such file's flag).
    bool takenOut = false;
};

} // namespace orbitest
