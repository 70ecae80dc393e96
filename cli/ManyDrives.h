#pragma once

#include "CliOptions.h"

#include "commands/ExitStatus.h"

#include <string>
#include <vector>

namespace orbitest::cli {

// The exit status of a run over several drives: the worst of its drives', by number (0 passed,
// 1 something failed, 2 not ready or busy, 3 stopped, 4 a report not written).
[[nodiscard]] ExitStatus worstStatus(ExitStatus a, ExitStatus b);

// The status a drive's run ended with: its exit code, or Failed for a code no run gives.
[[nodiscard]] ExitStatus statusOfExitCode(int code);

// Why options cannot run on several drives at once: a drive given twice, or a file that every
// drive's run would write (--report, --output, --map-file without %L). Empty when they can.
[[nodiscard]] std::string manyDrivesRefusal(const CliOptions& options);

// Runs the command on every drive of options at once, one orbitest-cli process a drive (see
// DriveRun), with one progress line a drive on a terminal. Each drive's report goes to --report's
// pattern, else to standard output once all have ended, in the order the drives were given. The
// first stop signal is passed on to every run. arguments: the program's, after its name.
[[nodiscard]] ExitStatus runOnManyDrives(const std::vector<std::string>& arguments, const CliOptions& options);

} // namespace orbitest::cli
