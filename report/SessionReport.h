#pragma once

#include "Report.h"

#include "commands/LossSummary.h"
#include "session/ScanSession.h"

#include <string>
#include <vector>

namespace orbitest {

// The report of the command that last ran in session, read between commands: the command's name,
// the drive and scan root, both lists, the counters, the byte total, the summary as they stand,
// and for a content command what it found. messages are the texts of the boxes the command
// showed; verify's lines that are not checksum lines follow them, one message a line. A command
// that could not run (its outcome's error: a checksum list that cannot be read, a checksum the
// system refuses) gives the report of that error (errorReport) with messages, so that the
// lists of a run that never took place are never read as a pass. What only the front end knows
// (whether it was stopped, the date) is left for the caller to fill in.
[[nodiscard]] Report reportOf(const ScanSession& session, std::vector<std::string> messages);
// The same report, with the pass list moved out of the session's state instead of copied (the
// state's pass list is empty afterwards): for a front end that ends with the report, so that a
// scan of a million entries does not hold its pass list twice.
[[nodiscard]] Report takeReportOf(ScanSession& session, std::vector<std::string> messages);

// The report of a command that could not take place: command's name, the drive (a letter, or
// empty when none is known) with its root, and error; no lists, counters or summary.
[[nodiscard]] Report errorReport(std::string command, std::string drive, std::string error);

// The message for line of the checksum list list: "LIST: line N is not a checksum line".
[[nodiscard]] std::string badLineMessage(const std::string& list, std::size_t line);

} // namespace orbitest
