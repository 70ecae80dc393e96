#pragma once

#include "CliOptions.h"

#include "commands/ExitStatus.h"

#include <string>
#include <vector>

namespace orbitest::cli {

// orbitest-cli station: waits for discs in the drives of options and checks each one as it goes
// in, one run at a time a drive and every drive at once (see DriveRun), then waits for the next:
// 1. a drive whose disc has gone in (DiscInDrive; woken by DriveEvents) is given a label
//    (--label-from) and its run started: COMMAND with the options given, on that drive alone,
//    which records itself in the disc catalogue;
// 2. a disc taken out during its run is stopped and said to be "taken out", never damaged;
// 3. once a run has ended (its record written), the disc is ejected when --eject asks for it,
//    and one line on standard output says how its check ended;
// 4. a drive is looked at again only once its disc has gone (or another is in).
// A stop signal ends the station: every run in hand is stopped (its report says what was not
// checked) and waited for. Returns 0 once ended so, or a usage error's status.
[[nodiscard]] ExitStatus runStation(const std::vector<std::string>& arguments, const CliOptions& options);

// Where a station's labels come from: "counter:PREFIX" numbers the discs (PREFIX1, PREFIX2, ...),
// anything else is a shell command whose first line of output is the label (it is given the
// drive in ORBITEST_DRIVE and the disc's number in ORBITEST_DISC_NUMBER). Empty: no label.
[[nodiscard]] std::string stationLabel(const std::string& labelFrom, char letter, int discNumber, std::string& error);

// The arguments of a station's runs: arguments without the word "station" and the station's own
// options (--eject, --label-from).
[[nodiscard]] std::vector<std::string> stationRunArguments(const std::vector<std::string>& arguments);

} // namespace orbitest::cli
