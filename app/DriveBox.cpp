#include "DriveBox.h"

#include "SettingsDialog.h"

#include <QStyle>

namespace orbitest {

namespace {

DriveBoxIcon iconOf(DriveKind kind)
{
    switch (kind) {
    case DriveKind::Optical:
        return DriveBoxIcon::Optical;
    case DriveKind::Removable:
        return DriveBoxIcon::Removable;
    case DriveKind::Mapped:
    case DriveKind::Fixed:
        break;
    }
    return DriveBoxIcon::Fixed;
}

} // namespace

std::vector<DriveBoxEntry> driveBoxEntries(const DriveTable& drives)
{
    std::vector<DriveBoxEntry> entries;
    for (const Drive& drive : drives.drives())
        entries.push_back({ drive.letter, drive.label, iconOf(drive.kind) });
    return entries;
}

DriveBox::DriveBox(const DriveTable& drives, QWidget* parent)
    : QComboBox(parent)
{
    setDrives(drives);
}

void DriveBox::setDrives(const DriveTable& drives)
{
    const char chosen = drive();
    clear();
    for (const DriveBoxEntry& entry : driveBoxEntries(drives))
        addItem(style()->standardIcon(driveIcon(entry.icon)), driveBoxText(entry), QChar::fromLatin1(entry.letter));
    setDrive(chosen);
}

char DriveBox::drive() const
{
    const QVariant letter = currentData();
    return letter.isValid() ? letter.toChar().toLatin1() : '\0';
}

void DriveBox::setDrive(char letter)
{
    const int index = findData(QChar::fromLatin1(driveLetter(letter)));
    if (index >= 0)
        setCurrentIndex(index);
}

} // namespace orbitest
