#pragma once

#include "CopiedBytes.h"
#include "RecordBook.h"
#include "RescueObserver.h"
#include "RescueResults.h"
#include "RescueTarget.h"
#include "engine/FileSystem.h"
#include "sectors/ReadingPasses.h"
#include "sectors/SectorSource.h"

#include <optional>
#include <string>

namespace orbitest {

// The large reads of the rescue's copying passes. Past the cache nothing reads ahead, so a healthy
// file reads as fast as through the kernel's read-ahead only with reads this large; a bad or slow
// area still costs one read, skipped past, and is then read sector by sector.
inline constexpr std::int64_t RescueClusterSize = 256 * 1024;

struct RescueOptions {
    bool onlyDamaged = false; // copy only the files whose reading fails (or is slow)
    PassOptions passes;
    CopiedBytes* copied = nullptr; // sees every byte put into a copy; none when null
};

// What the rescues of the files of one run share.
struct RescueContext {
    SectorOpener& source;
    RescueTarget& target;
    RecordBook& record;
    Clock& clock;
    RescueObserver& observer;
    const RescueOptions& options;
    SectorTimings& timings; // every read of the run, for its slow and weak areas
};

enum class FileRescueEnd {
    Done, // go on with the next file
    Stopped, // the user stopped: end the run
    TargetFailed, // the target cannot be written: end the run
    TakenOut, // the disc was taken out: end the run (the file is not damaged, only not rescued)
};

struct FileRescueOutcome {
    std::optional<FileRescueResult> result; // none when nothing is to be said of the file (it
                                            // read cleanly and only damaged files are copied,
                                            // or the user stopped before anything was written)
    FileRescueEnd end = FileRescueEnd::Done;
    TargetError targetError; // for TargetFailed
};

// Rescues the file entry (Windows form, on the drive) to relative (Windows form, in the target
// folder), in these steps:
// 1. the file is opened on the drive (only beneath its root); one that cannot be opened, a
//    link that leaves the drive, or anything but a regular file is Skipped, and why;
// 2. a file in the target that no rescue wrote, or that is no regular file, is never touched:
//    Refused, and why;
// 3. a copy that the record knows goes on: the record's size must be the file's (else Refused);
//    a whole copy, of that size, is Whole at once and not read again (an old map left beside it
//    removed); a partial one takes up its map (a map that cannot be used, or a copy of another
//    size than the map's, refuses the file), and the sectors found bad before are tried again,
//    since another copy of the disc may be in the drive now; a partial copy without a map (a run
//    cut off before it saved one) is read again whole, sized anew;
// 4. with onlyDamaged, a new file is first read through without writing; one that reads
//    cleanly is not copied (no result);
// 5. the record notes the file before its copy is created, at the file's size, all holes;
// 6. the reading passes (runReadingPasses) write every sector read into the copy; the map is
//    saved now and then, after the copy's data is on the disk;
// 7. at the end a copy with every byte is Whole: the record says so once it is synced
//    (RecordBook::noteWhole), and a map left by an earlier run is removed; else it is Partial
//    with its map beside it (NAME.ddrescue-map), saved after the data.
// A full target (or any failing write) ends the run with TargetFailed, the file Refused; the map
// then left claims no byte that was not written. A stop ends it with Stopped, the map true as well.
[[nodiscard]] FileRescueOutcome rescueFile(
    RescueContext& context, const std::string& entry, const std::string& relative);

// The result of an entry the target refuses before anything is opened (why: the reason), told to
// the observer as every file's.
[[nodiscard]] FileRescueResult refusedEntry(
    RescueContext& context, const std::string& entry, const std::string& relative, std::string why);

} // namespace orbitest
