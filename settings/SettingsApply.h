#pragma once

#include "SettingsStore.h"
#include "SettingsWindow.h"

#include "engine/ScanState.h"

#include <cstdint>

namespace orbitest {

// What the settings dialog hands back. One record lives as long as the program; each run of
// the dialog clears Applied when it starts, and only APPLY sets it.
struct DriveselChoice {
    bool Applied = false; // APPLY was pressed in the current run
    char Drive = '\0'; // the chosen drive letter in upper case; NUL when none is chosen
    std::int32_t Turns = 0; // scan turns, 1..9
    std::int32_t WaitSeconds = 0; // wait time in seconds, 1..9
    bool MarkZeroLength = false; // zero-length files count as bad
};

// True when c is a drive letter A-Z in either case.
[[nodiscard]] bool isDriveLetter(char c);

// What the settings command does once the dialog's run has ended, however it ended:
// 1. When choice.Applied:
//    - with a drive letter chosen: drive entry "CD-ROM drive = Drive " + L + ":",
//      ScanRoot := L + ":\", ScanSettings.Drive := L;
//      with none chosen, the drive, ScanRoot and the drive entry stay as they are;
//    - ScanSettings.Turns, WaitSeconds, MarkZeroLength := the choice's; panel 0 the check text;
//    - the key is opened or created and min, wait, drive, mark are written in this order
//      (drive as ScanSettings holds it, up to its first NUL character; mark as 1 or 0);
//    - with a drive chosen, the scan button is enabled.
// 2. The scan button is disabled when the drive entry reads "CD-ROM drive = None".
// A write that fails raises SettingsError ("Failed to set data for '<name>'") for the window's
// standard error report and skips the rest: memory, ScanRoot, the drive entry and panel 0 are
// already updated, the values written before the failing one stay stored, and the scan button
// keeps its state. Status panels 1 and 2 are never touched.
void applySettingsChoice(const DriveselChoice& choice, ScanState& state, SettingsWindow& window, SettingsStore& store);

// Writes the four settings to the store in the order min, wait, drive, mark. Raises as
// applySettingsChoice does; the key is closed in every case.
void storeScanSettings(const ScanSettings& settings, SettingsStore& store);

} // namespace orbitest
