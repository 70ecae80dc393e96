#pragma once

#include "RescueCommand.h"

#include "commands/CommandFrame.h"
#include "engine/ScanState.h"

#include <string>

namespace orbitest {

inline constexpr char RescueActivity[] = "Doing RESCUE ...";

// What a rescue needs from the front end: where to copy to and how to read the drive's files.
struct RescueInput {
    RescueTarget* target = nullptr; // the target folder, opened (and refused on the drive) by the front end
    SectorOpener* source = nullptr; // opens the drive's files beneath its root
    std::string targetName; // the target folder as the user named it, for the summary
    RescueOptions options; // passes.slowReadNs is taken from the wait setting
    const RescueBagSettings* bag = nullptr; // --bag: the target made a BagIt bag
};

// What a rescue run in the command frame leaves.
struct FramedRescue {
    bool ran = false; // the guard let it start
    bool stopped = false; // a confirmed STOP ended it
    RescueRun run;
    std::string summary;
};

// The rescue as a command of the program, in the command frame as the full scan runs:
// 1. "STOP!"; the lists, the failure records and the byte counts cleared; the activity;
// 2. the tree below the scan root rescued (RescueCommand::run), listed through listing; a read
//    slower than the wait setting (at least a second) is skipped past; the lists fill as it
//    goes: passed gets every directory listed whole (the root aside, as in the scans) and every
//    file copied whole (or, with onlyDamaged, read cleanly); failed every directory whose listing
//    failed and every file rescued partly or not copied, each with its failure record; the gauge
//    shows the file in hand, bytesRead what has been read; a stop is asked at every read;
// 3. stopRequested := false; the counters, as the full scan's (the root counts as a directory);
// 4. the summary box (rescueSummary); "Done."; "Scaning ...".
// Nothing runs, and ran stays false, when the frame's guard refuses or input lacks a target or
// a source.
[[nodiscard]] FramedRescue rescueInFrame(
    CommandFrame& frame, ScanState& state, FileSystem& listing, Clock& clock, const RescueInput& input);

} // namespace orbitest
