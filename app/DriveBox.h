#pragma once

#include "platform/DriveTable.h"
#include "settings/DriveBoxEntry.h"

#include <QComboBox>
#include <QStyle>

#include <vector>

namespace orbitest {

// The drives of the drive table in letter order, as a drive box shows them.
[[nodiscard]] std::vector<DriveBoxEntry> driveBoxEntries(const DriveTable& drives);

// The text a drive box shows for a drive: "E: [LABEL]", upper case; "E:" when it has no label.
[[nodiscard]] QString driveBoxText(const DriveBoxEntry& drive);
// An entry's tooltip: where the letter points and its volume label, "E: /media/disc (volume label
// DATA)"; "D: no disc is mounted" for an optical drive without one.
[[nodiscard]] QString driveBoxTooltip(const DriveBoxEntry& drive);
// The style's icon for a kind of drive, as the drive boxes show it.
[[nodiscard]] QStyle::StandardPixmap driveIcon(DriveBoxIcon icon);

// The drive box: one entry "E: [LABEL]" per drive of the drive table, in letter order, each with
// where it points as its tooltip (and the box with the chosen one's).
// activated (the user's choice) is what the window listens to; setting the drive from the
// program raises nothing.
class DriveBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveBox(const DriveTable& drives, QWidget* parent = nullptr);
    // A box over entries as given, with nothing chosen.
    explicit DriveBox(const std::vector<DriveBoxEntry>& entries, QWidget* parent = nullptr);

    // Lists the drives of drives instead, keeping the chosen letter where it is still there.
    void setDrives(const DriveTable& drives);
    // Lists entries instead, keeping the chosen letter where it is still there.
    void setEntries(const std::vector<DriveBoxEntry>& entries);
    // The chosen drive's letter in upper case; NUL when none is chosen.
    [[nodiscard]] char drive() const;
    // Chooses the entry of letter (either case); an unknown letter leaves the box as it is.
    void setDrive(char letter);
    // Chooses the entry of letter (either case). A letter the box does not list is added as
    // "L:" in letter order first, so a drive that is not attached now stays choosable. NUL, or
    // any character that is not a letter, clears the choice.
    void chooseAddingMissing(char letter);

private:
    void insertEntry(int index, const DriveBoxEntry& entry);
    void showChosenTooltip();
};

} // namespace orbitest
