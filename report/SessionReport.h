#pragma once

#include "Report.h"

#include "commands/ScanSession.h"

namespace orbitest {

// The report of command, the command that last ran in session, read between commands: the
// command's name, the drive and scan root, both lists, the counters, the byte total and the
// summary as they stand. What only the front end knows (the texts of the boxes the command
// showed, whether it was stopped, the date) is left for the caller to fill in.
[[nodiscard]] Report reportOf(const ScanSession& session, ScanCommand command);

} // namespace orbitest
