#pragma once

#include "settings/DriveBoxEntry.h"
#include "settings/SettingsApply.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsWindow.h"

#include "engine/ScanState.h"

#include <vector>

class QWidget;

namespace orbitest {

// The settings command (`Setings1Click`): creates a settings dialog owned by parent, runs it
// modally (parent disabled meanwhile), destroys it, then applies the choice with
// applySettingsChoice: with APPLY pressed, the settings, ScanRoot, the drive entry and panel 0
// are updated, the four values stored and the scan button enabled; in every case the scan
// button is disabled while the drive entry reads "CD-ROM drive = None".
//
// choice is the program's one DriveselChoice, kept from one run to the next.
// A failed write raises SettingsError ("Failed to set data for 'min'" ...): the caller shows
// standardErrorText(error.what()) in the standard error report. Nothing else raises.
void runSettingsDialog(QWidget* parent, ScanState& state, const std::vector<DriveBoxEntry>& drives,
    SettingsWindow& window, SettingsStore& store, DriveselChoice& choice);

} // namespace orbitest
