#pragma once

#include "commands/CommandFrame.h"
#include "commands/FrontEnd.h"

#include <string>

namespace orbitest {

// The activity while the info command asks the system.
inline constexpr char InfoActivity[] = "Looking at the drive ...";

// What the info command found: the drive's facts, and the summary that shows them.
struct FramedInfo {
    bool ran = false; // the guard let it start
    DriveFacts facts;
    std::string summary;
};

// The info command: what the drive being scanned holds, read only, nothing on the disc opened.
// 1. "STOP!"; the lists, the failure records and the read profile of the last run cleared (this
//    run lists nothing); the activity;
// 2. the drive's facts asked of the front end (FrontEnd::driveFacts);
// 3. the counters of a run that listed nothing; the summary box (infoSummary); "Done.";
//    "Scaning ...".
// Nothing runs, and ran stays false, when the frame's guard refuses or there is no front end.
[[nodiscard]] FramedInfo infoInFrame(CommandFrame& frame, ScanState& state, FrontEnd* frontEnd);

// The facts in words, one line each, separated by CR LF:
//   "Drive L: is mounted at ROOT." ("Drive L: is the folder ROOT." for a folder that is no mount,
//   "Drive L: is not ready: nothing is mounted there." for none)
//   "File system: TYPE."  "Volume label: LABEL."  "Size used: N Bytes."  "Device: DEVICE."
//   "Surface scan reads: MEDIUM (N Bytes)." or "Surface scan reads nothing: WHY."
// A fact the system does not tell is left out; the last line is always there.
[[nodiscard]] std::string infoSummary(const DriveFacts& facts, char drive);

} // namespace orbitest
