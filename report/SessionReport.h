#pragma once

#include "Report.h"

#include "commands/LossSummary.h"
#include "session/RunRecord.h"
#include "session/ScanSession.h"

#include <string>
#include <vector>

namespace orbitest {

// The report of the command that last ran in session (ScanSession::lastRun, which must be there),
// read between commands: from the run's record the command's name, the drive and scan root it
// started with, the boxes' texts, whether it was stopped and its date; both lists, the counters,
// the byte total and the failure records as they stand in the state; the summary and what the
// command found (a content command's findings, the rescue's files, the surface scan's ranges).
// verify's lines that are not checksum lines follow the boxes' texts, one message a line. A run
// that could not take place (the record's error: a checksum list that cannot be read, a checksum
// the system refuses, an exception) gives the report of that error (errorReport), so that the
// lists of a run that never took place are never read as a pass.
[[nodiscard]] Report reportOf(const ScanSession& session);
// The same report, with the pass list moved out of the session's state instead of copied (the
// state's pass list is empty afterwards): for a front end that ends with the report, so that a
// scan of a million entries does not hold its pass list twice.
[[nodiscard]] Report takeReportOf(ScanSession& session);

// The report of a run that could not take place: the record's command, drive, scan root, error,
// messages, stop and date; no lists, counters or summary.
[[nodiscard]] Report errorReport(const RunRecord& run);

// The message for line of the checksum list list: "LIST: line N is not a checksum line".
[[nodiscard]] std::string badLineMessage(const std::string& list, std::size_t line);

} // namespace orbitest
