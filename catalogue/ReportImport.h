#pragma once

#include "ScanRecord.h"

#include <optional>
#include <string>

namespace orbitest {

// The run a saved JSON report of orbitest-cli or the window's Save report tells of (this version's
// or the last's: a profile of samples by "at"), as far as a report says it: command, drive letter,
// date, counters, failures and warnings, bytes read and lost, stopped, the surface scan's ranges,
// the profile; the exit status as the report implies it (3 stopped, 1 something failed, else 0).
// The disc's identity, the drive's names and the host are for the caller. nullopt with error set
// for text that is not such a report, or the report of a command that could not run.
[[nodiscard]] std::optional<ScanRecord> scanRecordOfJson(const std::string& json, std::string& error);

} // namespace orbitest
