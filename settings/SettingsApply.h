#pragma once

#include "SettingsStore.h"
#include "SettingsWindow.h"

#include "engine/ScanState.h"

#include <cstdint>

namespace orbitest {

// What the settings dialog hands back. One record lives as long as the program; each run of
// the dialog clears Applied when it starts, and only APPLY sets it.
struct SettingsChoice {
    bool applied = false; // APPLY was pressed in the current run
    char drive = '\0'; // the chosen drive letter in upper case; NUL when none is chosen
    std::int32_t turns = 0; // scan turns, 1..9
    std::int32_t waitSeconds = 0; // wait time in seconds, 1..9
    bool markZeroLength = false; // zero-length files count as bad
};

// What the settings command does once the dialog's run has ended, however it ended. When
// choice.applied (otherwise nothing changes):
// - with a drive letter chosen: drive entry "CD-ROM drive = Drive " + L + ":",
//   scanRoot := L + ":\", settings.drive := L;
//   with none chosen, the drive, scanRoot and the drive entry stay as they are;
// - settings.turns, WaitSeconds, MarkZeroLength := the choice's; panel 0 the check text;
// - the key is opened or created and min, wait, drive, mark are written in this order
//   (drive as ScanSettings holds it, up to its first NUL character; mark as 1 or 0).
// Returns what it decided; driveConfigured tells whether a drive is configured afterwards (a
// drive chosen now or kept from before).
// A write that fails raises SettingsError ("Failed to set data for '<name>'") for the window's
// standard error report and skips the rest: memory, scanRoot, the drive entry and panel 0 are
// already updated and the values written before the failing one stay stored. Status panels 1
// and 2 are never touched.
SettingsDecision applySettingsChoice(
    const SettingsChoice& choice, ScanState& state, SettingsWindow& window, SettingsStore& store);

// Writes the four settings to the store in the order min, wait, drive, mark. Raises as
// applySettingsChoice does; the key is closed in every case.
void storeScanSettings(const ScanSettings& settings, SettingsStore& store);

} // namespace orbitest
