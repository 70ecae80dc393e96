#pragma once

#include "CliOptions.h"

#include "commands/CommandRequest.h"
#include "platform/DriveTable.h"
#include "platform/sectors/DirectSectorReader.h"
#include "platform/sectors/RescueTargetFolder.h"

#include <memory>
#include <optional>
#include <string>

namespace orbitest::cli {

// rescue on the command line: its options checked, and the target folder opened, before anything
// is read.
class RescueSetup {
public:
    enum class Refusal {
        None, // the run can go ahead
        Usage, // a usage error (exit 2): no --to, a folder on the drive, a folder another rescue
               // writes into now
        TargetUnwritable, // the folder cannot be made or opened (exit 4)
    };

    // Opens the folder --to (native, or in Windows form on a drive of the table) for a rescue of
    // drive, refused when it lies on the drive or another rescue writes into it (that the rescue's
    // options were given only to it, misplacedOption has checked). error says why it cannot go
    // ahead.
    [[nodiscard]] Refusal prepare(const CliOptions& options, const DriveTable& drives, char drive, std::string& error);

    // Puts the folder, the drive's files and the options into request.
    void fillIn(CommandRequest& request) const;

private:
    // --bag: the settings of the bag, naming the disc in drive, the date and the program.
    void takeInABag(const Drive& drive);

    std::unique_ptr<RescueTargetFolder> m_folder;
    std::unique_ptr<DriveSectorOpener> m_source;
    std::string m_targetName;
    RescueOptions m_options;
    std::unique_ptr<DigestFactory> m_digests; // --bag
    std::optional<RescueBagSettings> m_bag;
};

} // namespace orbitest::cli
