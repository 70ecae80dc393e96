#pragma once

#include "settings/DriveBoxEntry.h"
#include "settings/SettingsApply.h"

#include "engine/ScanState.h"

#include <QDialog>
#include <QStyle>

#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

namespace orbitest {

// The settings dialog: a frameless black box of 350 x 174 pixels, centred on the screen, where
// the user picks the drive, the scan turns, the wait time and whether zero-length files count
// as bad. APPLY (the default button, first in tab order) copies the controls into the
// program's DriveselChoice and closes the dialog with the OK result; any other way out (Escape)
// leaves the choice's Applied flag false.
//
// The controls keep their designer names and are public so the window's tests can drive them.
class Tdrivesel : public QDialog {
    Q_OBJECT

public:
    // settings and choice must outlive the dialog; settings is read when the dialog is shown.
    // drives are the machine's drives in letter order.
    Tdrivesel(const ScanSettings& settings, DriveselChoice& choice, const std::vector<DriveBoxEntry>& drives,
        QWidget* parent = nullptr);

    // Fills the controls from the settings, in this order: choice.Applied := false; SpinEdit1 :=
    // Turns; the drive box := the first character of Drive; CheckBox1 := MarkZeroLength;
    // SpinEdit2 := WaitSeconds. The spin boxes clamp into 1..9. Runs each time the dialog is
    // shown.
    void FormActivate();

    // APPLY: choice.Drive := the drive box's value; Turns and WaitSeconds := the spin boxes'
    // numbers (a text that is not a number counts as 1); MarkZeroLength := CheckBox1 ticked;
    // Applied := true. Does not close the dialog; the button's click does that afterwards.
    void OKBtnClick();

    // The drive box's value: the selected drive's letter in upper case, NUL when nothing is
    // selected.
    [[nodiscard]] char driveValue() const;

    // Makes c the drive box's value. A letter (either case) selects the first entry that starts
    // with its upper case followed by ':'; a letter the machine does not have is listed as
    // "L:" in its place among the others, so the stored drive survives an APPLY. NUL, or any
    // character that is not a letter, clears the selection.
    void setDriveValue(char c);

    QPushButton* OKBtn = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void addDrive(const DriveBoxEntry& drive, int index);

    const ScanSettings& m_settings;
    DriveselChoice& m_choice;
};

// The text a drive box shows for a drive: "E: [LABEL]", upper case; "E:" when it has no label.
[[nodiscard]] QString driveBoxText(const DriveBoxEntry& drive);
// The style's icon for a kind of drive, as the drive boxes show it.
[[nodiscard]] QStyle::StandardPixmap driveIcon(DriveBoxIcon icon);

} // namespace orbitest
