#pragma once

#include "Command.h"
#include "commands/ExitStatus.h"

#include "commands/content/ContentCommands.h"
#include "commands/rescue/RescueResults.h"
#include "commands/surface/SurfaceResults.h"
#include "engine/StringList.h"

#include <optional>
#include <string>

namespace orbitest {

// What the last command found out besides its lists and counters, for both front ends.
struct CommandOutcome {
    CommandOutcome() = default;
    explicit CommandOutcome(Command what)
        : command(what)
    {
    }

    Command command = Command::DirectoryStructure;
    // The command looked at everything it should: a compare went over every reference entry,
    // verify looked for every listed file, compare-content for every reference file, hash wrote
    // its list, the rescue went through the tree without a stop or a target that failed, the
    // surface scan read every sector and wrote its mapfile where one was asked for. Always true
    // for the three scans that ran.
    bool completed = false;
    std::string summary; // the summary text as shown, CR LF between its lines
    // Why the command did not run although its guard let it start: its input is not there
    // (verify's checksum list), cannot be read, or its checksums cannot be computed. Empty when
    // it ran.
    std::string error;
    bool inputUnreadable = false; // the error is a checksum list that exists but cannot be read
    std::optional<ContentFindings> content; // what a content command found besides the lists
    std::optional<RescueRun> rescue; // what the rescue did, file by file
    std::optional<SurfaceRun> surface; // what the surface scan found, sector by sector
    // The disc was taken out during the run (ScanState::mediumGone): it ended there, and what it
    // did not check is no damage.
    bool takenOut = false;
    // What the command found, as an exit status (Passed, Failed or NotWritten), given by its row:
    // listVerdict for the scans and content commands (NotWritten for a checksum list hash could
    // not write), rescueVerdict and surfaceVerdict for the rescue and the surface scan. Failed
    // for a command that did not run.
    ExitStatus verdict = ExitStatus::Failed;
};

// The rule for "something failed" over a command's lists: failed holds an entry other than the
// compare marker line, or the command did not look at everything it should (completed false).
[[nodiscard]] ExitStatus listVerdict(const StringList& failed, bool completed);

} // namespace orbitest
