#pragma once

#include "CliOptions.h"

#include "commands/ExitStatus.h"
#include "platform/DriveTable.h"

#include <string>

namespace orbitest::cli {

// What orbitest-cli history gives: the text for standard output, and the exit status (0; 1 when a
// disc listed declines; 2 a usage error, with error for standard error).
struct HistoryAnswer {
    ExitStatus status = ExitStatus::Passed;
    std::string text;
    std::string error;
};

// history: the discs of the catalogue (--due DAYS: those not checked for DAYS days), history DISC:
// one copy's scans with its decline, history --import REPORT: a saved report recorded as a scan of
// the disc in --drive (or --image); text, or one JSON object with --json.
[[nodiscard]] HistoryAnswer runHistory(const CliOptions& options, const DriveTable& drives);

} // namespace orbitest::cli
