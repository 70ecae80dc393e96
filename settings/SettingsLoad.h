#pragma once

#include "SettingsStore.h"
#include "SettingsWindow.h"

#include "engine/ScanState.h"

#include <optional>
#include <string>

namespace orbitest {

// The settings that apply when none are stored: 3 turns, 2 seconds, no drive (one NUL
// character), zero-length files not marked.
[[nodiscard]] ScanSettings defaultScanSettings();

// Reads the four values from an opened key into settings, in the order min, wait, drive, mark.
// Each field takes its value as soon as that value has been read, so when a read raises
// SettingsError the fields before it hold their stored values and the rest are untouched.
// No range check: numbers are taken as stored, every non-zero mark is true. The drive is the
// stored text up to its first NUL character, cut to its first two characters, case kept.
void readStoredSettings(SettingsStore& store, ScanSettings& settings);

// The main window's first activation: the settings load.
// 1. Activity "Loading config file ...", gauge 10, yield.
// 2. Stored settings when the key exists: read them (above), scanRoot := Drive + ":\",
//    panel 2 "Custom config", panel 0 the check text, drive entry "CD-ROM drive = " + Drive
//    + ":", gauge 20.
//    Otherwise: activity "Error in config file ...", yield, gauge 20, activity
//    "Seting default ...", yield, the defaults (no drive), panel 2 "Default config",
//    panel 0 "Checking : 3 times/2 sec."; scanRoot and the drive entry stay as they are.
// 3. Gauge 0, activity "Ready."; stopRequested := false.
// Returns what it decided: the drive setting it set, whether a drive is configured afterwards,
// the captions it wrote (the drive entry's only from stored settings).
// A value that cannot be read (a missing or mistyped value, a file that is not JSON) makes the
// load go on as if no settings were stored (the defaults, "Default config") and end with
// step 3; then the SettingsError escapes with its text for the window's standard error report.
// So nothing half-read stays in memory, no drive is configured by it, the gauge and activity
// come to rest, and the settings dialog offers the defaults; the stored file is left as it is
// until the dialog is applied. The key is closed in every case.
SettingsDecision loadSettings(ScanState& state, SettingsWindow& window, SettingsStore& store);

// Runs the load once per run of the program: the first window activation loads, later ones
// (after a dialog or message box, after switching applications) do nothing. A load that raised
// is not tried again either.
class SettingsLoader {
public:
    // What the load decided when this call ran it (and it did not raise); empty otherwise.
    std::optional<SettingsDecision> loadOnce(ScanState& state, SettingsWindow& window, SettingsStore& store);
    [[nodiscard]] bool loaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

// Where the settings of loadStoredSettings came from.
enum class SettingsSource {
    Stored, // read from the store
    Defaults, // no stored settings: the defaults
    Failed, // the key exists but a value could not be read; error says which
};

struct StoredSettings {
    ScanSettings settings;
    SettingsSource source = SettingsSource::Defaults;
    std::string error; // the SettingsError's message when source is Failed, else empty
};

// The same read as loadSettings without a window, for front ends that have none. On failure
// settings holds what was read before the failing value and the defaults for the rest; show
// standardErrorText(error) to the user.
[[nodiscard]] StoredSettings loadStoredSettings(SettingsStore& store);

} // namespace orbitest
