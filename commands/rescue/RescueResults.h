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
    bool takenOut = false; // the disc was taken out during its read: not damaged, only not read whole
};

enum class RescueEnd {
    Completed, // every file below the root was looked at
    Stopped, // the user stopped; every map is true, so a rerun goes on
    TargetFailed, // the target folder could not be written (full, or failing); error says why
};

// What a rescue did, file by file, with its totals.
struct RescueRun {
    std::vector<FileRescueResult> files; // in the order they were met
    std::vector<std::string> failedListings; // directories whose listing failed (the entries it
                                             // gave before it failed were rescued)
    std::int64_t bytesRead = 0; // the sum of the files' read
    std::int64_t bytesLost = 0; // the sum of the files' lost: what the disc did not give
    std::int64_t bytesNotWritten = 0; // the sum of the files' notWritten: what the target did not take
    long long whole = 0;
    long long partial = 0;
    long long skipped = 0;
    long long refused = 0; // files the target folder refused
    long long notNeeded = 0; // with onlyDamaged: files that read cleanly, so were not copied
    RescueEnd end = RescueEnd::Completed;
    bool takenOut = false; // with Stopped: the disc was taken out, not stopped by the user
    std::string notChecked; // then: the file in hand, or the directory whose listing found no disc
    std::string error; // for TargetFailed
};

} // namespace orbitest
