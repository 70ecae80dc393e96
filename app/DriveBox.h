#pragma once

#include "platform/DriveTable.h"
#include "settings/DriveBoxEntry.h"

#include <QComboBox>

#include <vector>

namespace orbitest {

// The drives of the drive table in letter order, as a drive box shows them.
[[nodiscard]] std::vector<DriveBoxEntry> driveBoxEntries(const DriveTable& drives);

// The drive box: one entry "E: [LABEL]" per drive of the drive table, in letter order.
// activated (the user's choice) is what the window listens to; setting the drive from the
// program raises nothing.
class DriveBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveBox(const DriveTable& drives, QWidget* parent = nullptr);

    // Lists the drives of drives instead, keeping the chosen letter where it is still there.
    void setDrives(const DriveTable& drives);
    // The chosen drive's letter in upper case; NUL when none is chosen.
    [[nodiscard]] char drive() const;
    // Chooses the entry of letter (either case); an unknown letter leaves the box as it is.
    void setDrive(char letter);
};

} // namespace orbitest
