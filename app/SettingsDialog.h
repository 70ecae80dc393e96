#pragma once

#include "settings/DriveBoxEntry.h"
#include "settings/SettingsApply.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsWindow.h"

#include "engine/ScanState.h"

#include <QDialog>
#include <QStyle>

#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

namespace orbitest {

class DriveBox;

// The settings dialog: a frameless black box of 350 x 174 pixels, centred on the screen, where
// the user picks the drive, the scan turns, the wait time and whether zero-length files count
// as bad. APPLY (the default button, first in tab order) copies the controls into the
// program's SettingsChoice and closes the dialog with the OK result; any other way out (Escape)
// leaves the choice's Applied flag false.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    // settings and choice must outlive the dialog; settings is read when the dialog is shown.
    // drives are the machine's drives in letter order.
    SettingsDialog(const ScanSettings& settings, SettingsChoice& choice, const std::vector<DriveBoxEntry>& drives,
        QWidget* parent = nullptr);

    // Fills the controls from the settings, in this order: choice.applied := false; turnsSpin :=
    // Turns; the drive box := the first character of Drive; markZeroCheck := MarkZeroLength;
    // waitSpin := WaitSeconds. The spin boxes clamp into 1..9. Runs each time the dialog is
    // shown.
    void fillFromSettings();

    // APPLY: choice.drive := the drive box's value; Turns and WaitSeconds := the spin boxes'
    // numbers (a text that is not a number counts as 1); MarkZeroLength := markZeroCheck ticked;
    // Applied := true. Does not close the dialog; the button's click does that afterwards.
    void apply();

    // The drive box's value: the selected drive's letter in upper case, NUL when nothing is
    // selected.
    [[nodiscard]] char driveValue() const;

    // Makes c the drive box's value. A letter (either case) selects the first entry that starts
    // with its upper case followed by ':'; a letter the machine does not have is listed as
    // "L:" in its place among the others, so the stored drive survives an APPLY. NUL, or any
    // character that is not a letter, clears the selection.
    void setDriveValue(char c);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Controls, by role. Tests find them by their object names, which are the same.
    QPushButton* applyButton = nullptr;
    DriveBox* driveBox = nullptr;
    QSpinBox* turnsSpin = nullptr;
    QCheckBox* markZeroCheck = nullptr;
    QSpinBox* waitSpin = nullptr;
    QFrame* bevel = nullptr;
    QLabel* turnsLabel = nullptr;
    QLabel* waitLabel = nullptr;
    QLabel* driveLabel = nullptr;

    void buildControls(const std::vector<DriveBoxEntry>& drives);

    const ScanSettings& m_settings;
    SettingsChoice& m_choice;
};

// The settings command (`openSettings`): creates a settings dialog owned by parent, runs it
// modally (parent disabled meanwhile), destroys it, then applies the choice with
// applySettingsChoice: with APPLY pressed, the settings, scanRoot, the drive entry and panel 0
// are updated and the four values stored.
//
// choice is the program's one SettingsChoice, kept from one run to the next.
// A failed write raises SettingsError ("Failed to set data for 'min'" ...): the caller shows
// standardErrorText(error.what()) in the standard error report. Nothing else raises.
void runSettingsDialog(QWidget* parent, ScanState& state, const std::vector<DriveBoxEntry>& drives,
    SettingsWindow& window, SettingsStore& store, SettingsChoice& choice);

} // namespace orbitest
