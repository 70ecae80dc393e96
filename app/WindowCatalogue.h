#pragma once

// The disc catalogue as the window uses it: where it lies and whether runs are recorded (kept in
// catalogue.json in the config folder), and the record of a run the window made.

#include "catalogue/Catalogue.h"
#include "platform/DriveTable.h"
#include "report/Report.h"

#include <string>

namespace orbitest {

struct CatalogueChoice {
    std::string location; // a file or a postgresql:// address; empty: $ORBITEST_CATALOGUE, else the default file
    bool record = true; // each run is recorded
    bool askLabel = true; // a disc new to the catalogue is asked a label for
};

// The choice stored in catalogue.json ({"location", "record", "askLabel"}); the defaults where it
// is missing or unreadable.
[[nodiscard]] CatalogueChoice loadCatalogueChoice();
// Stores choice (replaced atomically); the error, empty when it was stored.
[[nodiscard]] std::string saveCatalogueChoice(const CatalogueChoice& choice);

// The catalogue choice names, opened; opened.error says why not.
[[nodiscard]] Catalogue::Opened openChosenCatalogue(const CatalogueChoice& choice, Catalogue::Access access);

struct WindowRecording {
    std::int64_t disc = 0; // 0: not recorded
    bool newEdition = false; // the catalogue had not met the disc's edition before
    std::string change; // what changed since the last scan of the disc
    std::string error; // why it was not recorded
};

// Records the run report tells of, read from drive, in the chosen catalogue.
[[nodiscard]] WindowRecording recordWindowRun(const CatalogueChoice& choice, const Report& report, const Drive& drive,
    const ScanSettings& settings, double seconds, int exitStatus);

} // namespace orbitest
