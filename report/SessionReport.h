#pragma once

#include "Report.h"

#include "commands/LossSummary.h"
#include "commands/ScanSession.h"

#include <variant>

namespace orbitest {

// Any command a session runs: one of the scan commands or one of the content commands.
using SessionCommand = std::variant<ScanCommand, ContentCommand>;

// The command's name on orbitest-cli's command line and in reports.
[[nodiscard]] const char* commandName(SessionCommand command);

// The report of command, the command that last ran in session, read between commands: the
// command's name, the drive and scan root, both lists, the counters, the byte total, the
// summary as they stand, and for a content command what it found. What only the front end
// knows (the texts of the boxes the command showed, whether it was stopped, the date) is left
// for the caller to fill in.
[[nodiscard]] Report reportOf(const ScanSession& session, SessionCommand command);

} // namespace orbitest
