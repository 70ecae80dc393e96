#pragma once

#include "commands/ExitStatus.h"

#include "FileRescue.h"
#include "RescueBag.h"
#include "RescueObserver.h"
#include "RescueResults.h"
#include "RescueTarget.h"
#include "engine/FileSystem.h"
#include "sectors/SectorSource.h"

#include <string>

namespace orbitest {

// What a rescue is asked to do.
struct RescueRequest {
    std::string scanRoot; // Windows form, ending with '\' ("E:\" or "E:\DATA\")
    RescueOptions options;
    const RescueBagSettings* bag = nullptr; // the target made a BagIt bag as it is written (RescueBag.h)
};

// What a rescue runs over. The front end builds them: the listing is the session's file system,
// the opener and the target are platform/sectors/DirectSectorReader.h's DriveSectorOpener and
// platform/sectors/RescueTargetFolder.h's RescueTargetFolder (whose opening refuses a target on the drive).
struct RescueServices {
    FileSystem& listing;
    SectorOpener& source;
    RescueTarget& target;
    Clock& clock;
    RescueObserver& observer;
};

// The rescue command: copies every file below the scan root into the target folder.
class RescueCommand {
public:
    // The steps:
    // 1. the target's rescue record is read; one that cannot be read or is damaged ends the run
    //    at once (TargetFailed), with nothing written;
    // 2. the tree below the scan root is rescued file by file (rescueTree, rescueFile);
    // 3. the copies made whole are synced and noted (RecordBook::flush); the record is rewritten
    //    shorter when it has grown stale lines;
    // 4. with a bag asked for, its tag files are written (RescueBag::finish), after a stop too;
    // 5. the run's files and totals are returned, with how it ended.
    // Nothing is ever written to the drive; a stop (observer) ends the run with every map true.
    [[nodiscard]] static RescueRun run(const RescueRequest& request, const RescueServices& services);
};

// What the rescue found, as an exit status: Passed when every file was copied whole; Failed when
// anything was lost or skipped, a listing failed or the run was stopped (the run's status then
// says Stopped); NotWritten when the target could not be written or refused a file (what the disc
// gave is not all in the folder, and not for the disc's sake). (Usage, a target on the drive or
// one another rescue writes into, is decided before the run, when the target folder is opened.)
[[nodiscard]] ExitStatus rescueVerdict(const RescueRun& run);

// The summary, in the style of the scans' (lines separated by CR LF):
//   "On L: drive rescued B Bytes to DIR."
//   "All N files copied whole." (and "N files read cleanly, not copied." with only damaged)
// or
//   "W files copied whole, P rescued partly, S not copied: B Bytes lost !"
//   "R files the target folder refused: B Bytes not written !" where the target refused any
//   "You have D. directory that could not be listed whole !" where listings failed
// with "Rescue was not completed!" after a stop and "Rescue stopped: ERROR" when the target
// failed.
[[nodiscard]] std::string rescueSummary(const RescueRun& run, char drive, const std::string& target);

} // namespace orbitest
