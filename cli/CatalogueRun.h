#pragma once

#include "CliOptions.h"

#include "catalogue/Catalogue.h"
#include "platform/DriveTable.h"
#include "report/Report.h"

#include <chrono>
#include <memory>
#include <string>

namespace orbitest::cli {

// The disc catalogue as one run of a command uses it: opened before anything is read, so that a
// bad address, a store that cannot be reached or a catalogue of a newer Orbitest stop the run
// before the disc is read (nothing read is left unrecorded); then the run recorded when it ends.
class CatalogueRun {
public:
    // Opens the catalogue unless --no-catalogue; the usage error, empty when the run may go ahead.
    // Checks that --due and --import, history's, were not given.
    [[nodiscard]] std::string prepare(const CliOptions& options);
    // The run began now.
    void started() { m_start = std::chrono::steady_clock::now(); }

    struct Outcome {
        bool declined = false;
        std::string change; // the line of what changed since the last scan; empty when not recorded
        std::string error; // why it was not recorded, or the metrics not written; empty when all went well
    };
    // Records the run report tells of (the disc in drive, or image), with its exit status; writes
    // --metrics.
    [[nodiscard]] Outcome record(const CliOptions& options, const Report& report, const Drive& drive,
        const ScanSettings& settings, int exitStatus);

private:
    std::unique_ptr<Catalogue> m_catalogue;
    std::string m_warning; // why the default catalogue is not written
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace orbitest::cli
