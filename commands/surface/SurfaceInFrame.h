#pragma once

#include "SurfaceCommand.h"

#include "commands/CommandFrame.h"
#include "engine/ScanState.h"

#include <string>

namespace orbitest {

inline constexpr char SurfaceActivity[] = "Doing SURFACE scan ...";
// The activity while the bad areas are read again sector by sector.
inline constexpr char SurfaceTrimActivity[] = "Doing SURFACE scan: reading the bad areas sector by sector ...";

// What a surface scan needs from the front end: the medium, opened, and how to map it.
struct SurfaceInput {
    SectorReader* medium = nullptr; // the drive's device or an image, opened (platform/sectors/SurfaceMedium.h)
    VolumeMapper* mapper = nullptr; // reads its file system; nullptr: scanned without a map
    SurfaceMapOutput* mapOutput = nullptr; // where the GNU ddrescue mapfile goes; nullptr: none
    std::string mediumName; // what is read, as the user knows it: "/dev/sr0", "disc.iso"
    bool image = false; // the medium is an image given instead of the drive's own: entries are
                        // named below "\" and the summary names the image
    std::string mapFile; // the mapfile as the user named it; empty: none
};

// What a surface scan run in the command frame leaves.
struct FramedSurface {
    bool ran = false; // the guard let it start
    bool stopped = false; // a confirmed STOP ended it
    SurfaceRun run;
    std::string summary;
};

// The surface scan as a command of the program, in the command frame as the full scan runs:
// 1. "STOP!"; the lists, the failure records, the read profile and the byte counts cleared; the
//    activity;
// 2. every sector of the medium read (SurfaceCommand::run), a read slower than the wait setting
//    (at least a second) counted slow and skipped past; the gauge shows how far the reads have
//    come over the medium's sectors, bytesRead the bytes that read cleanly, the activity says
//    when the bad areas are read sector by sector; a stop is asked before every read;
// 3. the entries the map names go to the lists: failed gets every file and directory a bad
//    sector hits, with a BadSectors failure record (size: its bad sectors' bytes, offset: the
//    byte of the medium where the first of them begins), passed the rest, in the order of the
//    map; the read profile becomes the scan state's (one sample a point, at the medium's
//    offsets); totalBytes the medium's size; the run left holds neither lists nor profile;
// 4. stopRequested := false; the counters, as the full scan's over the entries of the map;
// 5. the summary box (surfaceSummary); "Done."; "Scaning ...".
// Nothing runs, and ran stays false, when the frame's guard refuses or input has no medium.
[[nodiscard]] FramedSurface surfaceInFrame(
    CommandFrame& frame, ScanState& state, Clock& clock, const SurfaceInput& input);

// The read profile of a surface scan as the samples of the scan state's RateProfile: one a
// point, ending where the point's stretch of the medium ends, with the bytes that read cleanly
// in it and the time their reads took; bad and slow marks kept.
[[nodiscard]] std::vector<RateSample> rateSamplesOf(const ReadProfile& profile, std::int64_t mediumBytes);

} // namespace orbitest
