#pragma once

#include "commands/Command.h"
#include "commands/CommandOutcome.h"
#include "commands/ExitStatus.h"
#include "engine/FailureLog.h"

#include <string>
#include <vector>

namespace orbitest {

// The one record of a run: made by the session when a command ends (ScanSession::lastRun), or by
// a front end for a run that could not take place (runNotStarted). Save report, orbitest-cli's
// report and its exit status are made from it; whatever keeps runs keeps this. The lists, the
// counters and the failure records stay in the scan state until the next command starts.
struct RunRecord {
    Command command = Command::DirectoryStructure;
    std::string drive; // the drive letter the run scanned, as it started (a setting chosen meanwhile
                       // applies from the next run)
    std::string scanRoot; // its scan root, as it started
    std::vector<std::string> messages; // the texts of the plain boxes and error reports it showed
    bool stopped = false; // a stop was confirmed while it ran (STOP, a stop signal)
    std::string date; // when it ended, as runDate() gives it
    // Why the command could not run at all: its input is not there or cannot be read (the
    // outcome's error), or it ended with an exception. Its report is then the error's.
    std::string error;
    CommandOutcome outcome; // what the command found
};

// The record of a run that could not take place before any command ran (a checksum list or a
// medium that cannot be read, memory that ran out): dated now, scan root from drive (empty drive:
// none known).
[[nodiscard]] RunRecord runNotStarted(Command command, std::string drive, std::string error, bool stopped);

// The current local time as a run's record states it: ISO 8601 with the offset from UTC ("Z" for
// UTC), "2024-05-01T14:03:22+02:00".
[[nodiscard]] std::string runDate();

// orbitest-cli's exit status for a run whose report was delivered, the one rule:
// 1. a run that could not take place: Stopped when a stop was confirmed, else Failed;
// 2. a run that ended as the disc was taken out: Usage (a drive not ready); a stopped run: Stopped;
// 3. with failOnSlow, a read that was slow or weak (a slow-area warning of failures, a slow or
//    weak range of a surface scan): Failed;
// 4. else what the command found (its outcome's verdict).
[[nodiscard]] ExitStatus exitStatusOf(const RunRecord& run, const FailureLog& failures, bool failOnSlow);

} // namespace orbitest
