#pragma once

#include <optional>
#include <string>

namespace orbitest {

// The parts of the main window that the settings load and apply write, besides what ScanState
// already routes to the window (the activity panel 1 through ScanState::setActivity, the gauge
// through ScanState::gauge and the yield points through ScanState::yield). The scan button is
// not among them: the window derives it from the one start guard (CommandFrame::canStart).
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;

    // Status panel 0, the check setting ("Checking : 3 times/2 sec.").
    virtual void setCheckPanel(const std::string& text) = 0;
    // Status panel 2, where the settings came from ("Custom config", "Default config").
    virtual void setConfigPanel(const std::string& text) = 0;
    // The caption of the Options popup's drive entry `driveEntryAction`. It starts as
    // "CD-ROM drive = None" (NoDriveCaption), the text that marks that no drive has been
    // configured, and only a load or apply that sets a drive changes it.
    virtual void setDriveEntryCaption(const std::string& caption) = 0;
};

// What a settings load or apply decided, as it returns it: the drive setting it set, whether a
// drive to scan is configured after it (driveConfigured, the rule the start guard asks), and
// the captions it chose and wrote to the window. A caption it left as it was is empty.
struct SettingsDecision {
    std::optional<std::string> drive; // the drive setting it set (as ScanSettings holds it)
    bool driveConfigured = false;
    std::optional<std::string> driveCaption; // the drive entry
    std::optional<std::string> checkPanel; // status panel 0
    std::optional<std::string> configPanel; // status panel 2
};

} // namespace orbitest
