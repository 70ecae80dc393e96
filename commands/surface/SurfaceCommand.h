#pragma once

#include "commands/ExitStatus.h"

#include "SurfaceResults.h"
#include "SurfaceScan.h"
#include "VolumeLayout.h"
#include "engine/FileSystem.h"
#include "sectors/SectorSource.h"

#include <string>

namespace orbitest {

// What a surface scan is asked to do.
struct SurfaceRequest {
    std::string medium; // what is read, as the user knows it: "/dev/sr0", "disc.iso"
    // How the map names entries: the drive's root in the Windows form ("E:\"); for an image
    // without a drive, "\" (entries then read "\DATA\FILE.BIN").
    std::string root;
    std::string mapFile; // the GNU ddrescue mapfile asked for, as named; empty: none
    SurfaceOptions options;
};

// What a surface scan runs over. The front end builds them from platform/sectors/: the medium from
// SurfaceMedium.h (openSurfaceMedium), the mapper with it (WalledLayoutReader.h), the mapfile from
// SurfaceMapFile.h.
struct SurfaceServices {
    SectorReader& medium; // the whole device or image, opened for reading
    VolumeMapper* mapper; // nullptr: scanned without a map
    SurfaceMapOutput* mapOutput; // nullptr: no mapfile (request.mapFile is empty)
    Clock& clock;
    SurfaceObserver& observer;
};

// The surface scan: every sector of a medium, and what each bad or slow sector hits.
class SurfaceCommand {
public:
    // The steps:
    // 1. every sector of the medium is read (scanSurface: forward with skip-ahead, then each bad
    //    area trimmed and scraped sector by sector), the mapfile saved as it goes and at the end;
    // 2. the bad ranges: the sectors that failed when read alone and, after a stop, the areas a
    //    read failed over that were not yet read sector by sector (bad sectors met before a stop
    //    are bad sectors);
    // 3. unless the user stopped before any bad sector was met, the medium's file system is read
    //    (mapper) and every bad and slow range is mapped to the files, directories and structures
    //    it hits, and to unused space; a medium whose file system the mapper does not know keeps
    //    its ranges unmapped, with why;
    // 4. the entries the map names go to failed (a bad sector hits them) or passed (none does and
    //    every sector of theirs was read), in the order of the map;
    // 5. the run is returned with its counters and how it ended.
    // A medium of no bytes is Unreadable and nothing is read. Nothing is ever written to the medium.
    [[nodiscard]] static SurfaceRun run(const SurfaceRequest& request, const SurfaceServices& services);
};

// The run of a scan whose medium could not be opened (error: why, e.g. the access refusal of
// platform/sectors/SurfaceMedium.h): Unreadable, nothing read.
[[nodiscard]] SurfaceRun unreadableSurface(const std::string& medium, const std::string& error);

// What the surface scan found, as an exit status: Passed when every sector was read and none is
// bad (slow ones are warnings); Failed when a sector is bad, the medium could not be read or the
// run was stopped (the run's status then says Stopped); NotWritten when the mapfile asked for
// could not be written.
[[nodiscard]] ExitStatus surfaceVerdict(const SurfaceRun& run);

// The summary, in the style of the scans' (lines separated by CR LF). Its subject is "drive L:"
// (drive L) or "image NAME" (an image):
//   "On drive L: scaned N sectors (B Bytes) and it has no bad sectors."
// or
//   "On L: drive scaned N sectors (B Bytes)."
//   "You have X. bad sectors in R. areas: D. directory and F. file(s) that are damaged !"
// then where they apply: "S. bad sectors lie in the volume's structures and U. in space no file
// uses.", "K. of them lie where a read failed and were not read one by one before the stop.",
// "The bad sectors could not be named: WHY.", "K. areas read slowly.", "Map file F
// written." or "Map file F not written: ERROR", and "Surface scan was not completed!" after a
// stop. A medium that could not be read: "Surface scan of MEDIUM failed: ERROR".
[[nodiscard]] std::string surfaceSummary(const SurfaceRun& run, char drive);

} // namespace orbitest
