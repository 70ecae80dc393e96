#pragma once

#include <string>

namespace orbitest {

// The parts of the main window that the settings load and apply write, besides what ScanState
// already routes to the window (the activity panel 1 through ScanState::setActivity, the gauge
// through ScanState::gauge and the event pump through ScanState::yield).
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;

    // Status panel 0, the check setting ("Checking : 3 times/2 sec.").
    virtual void setCheckPanel(const std::string& text) = 0;
    // Status panel 2, where the settings came from ("Custom config", "Default config").
    virtual void setConfigPanel(const std::string& text) = 0;

    // The caption of the Options popup's drive entry `driveEntryAction`. It starts as
    // "CD-ROM drive = None", the text that marks that no drive has been configured.
    [[nodiscard]] virtual std::string driveEntryCaption() const = 0;
    virtual void setDriveEntryCaption(const std::string& caption) = 0;

    // The enabled state of the scan button `scan`.
    virtual void setScanEnabled(bool enabled) = 0;
};

} // namespace orbitest
