/*
 * Turns drives into combo box entries and keeps the choice by drive letter rather than by
 * position. Tables are first converted to DriveBoxEntry values, so both constructors and both
 * setters fill the box through setEntries. Each item carries its letter as user data, which drive,
 * setDrive and chooseAddingMissing use to read or find it.
 */
#include "DriveBox.h"

#include "engine/DriveLetters.h"

#include <QStyle>

namespace orbitest {

QStyle::StandardPixmap driveIcon(DriveBoxIcon icon)
{
    switch (icon) {
    case DriveBoxIcon::Optical:
        return QStyle::SP_DriveCDIcon;
    case DriveBoxIcon::Removable:
        return QStyle::SP_DriveFDIcon;
    case DriveBoxIcon::Fixed:
        break;
    }
    return QStyle::SP_DriveHDIcon;
}

QString driveBoxText(const DriveBoxEntry& drive)
{
    QString text = QString(QChar::fromLatin1(drive.letter)) + QLatin1Char(':');
    if (!drive.label.empty())
        text += QStringLiteral(" [") + QString::fromStdString(drive.label) + QLatin1Char(']');
    // Upper-cases the label too, so letter E with label "Data" reads "E: [DATA]"; the tooltip
    // keeps the label's own case.
    return text.toUpper();
}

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

QString driveBoxTooltip(const DriveBoxEntry& drive)
{
    QString text = QChar::fromLatin1(drive.letter) + QStringLiteral(": ");
    if (drive.where.empty())
        text
            += drive.icon == DriveBoxIcon::Optical ? QStringLiteral("no disc is mounted") : QStringLiteral("not ready");
    else
        text += QString::fromStdString(drive.where);
    if (!drive.label.empty())
        text += QStringLiteral(" (volume label ") + QString::fromStdString(drive.label) + QLatin1Char(')');
    return text;
}

std::vector<DriveBoxEntry> driveBoxEntries(const DriveTable& drives)
{
    std::vector<DriveBoxEntry> entries;
    for (const Drive& drive : drives.drives())
        entries.push_back({ drive.letter, drive.label, iconOf(drive.kind), drive.root });
    return entries;
}

DriveBox::DriveBox(const DriveTable& drives, QWidget* parent)
    : QComboBox(parent)
{
    showChosenTooltip();
    setDrives(drives);
}

// Filling an empty combo box makes Qt choose its first item, so the choice has to be cleared after
// setEntries, not before.
DriveBox::DriveBox(const std::vector<DriveBoxEntry>& entries, QWidget* parent)
    : QComboBox(parent)
{
    showChosenTooltip();
    setEntries(entries);
    setCurrentIndex(-1);
}

void DriveBox::showChosenTooltip()
{
    // The closed box tells where its chosen drive points too.
    connect(this, &QComboBox::currentIndexChanged, this,
        [this](int index) { setToolTip(index < 0 ? QString() : itemData(index, Qt::ToolTipRole).toString()); });
}

void DriveBox::setDrives(const DriveTable& drives)
{
    setEntries(driveBoxEntries(drives));
}

void DriveBox::setEntries(const std::vector<DriveBoxEntry>& entries)
{
    // Read before clear(), which drops the current item and its letter with it. If the letter is
    // not in the new list, setDrive changes nothing and the first item stays chosen.
    const char chosen = drive();
    clear();
    for (const DriveBoxEntry& entry : entries)
        insertEntry(count(), entry);
    setDrive(chosen);
}

// The letter is stored as given, while lookups use upper case, so an entry must carry an
// upper-case letter to be found again.
void DriveBox::insertEntry(int index, const DriveBoxEntry& entry)
{
    insertItem(
        index, style()->standardIcon(driveIcon(entry.icon)), driveBoxText(entry), QChar::fromLatin1(entry.letter));
    setItemData(index, driveBoxTooltip(entry), Qt::ToolTipRole);
}

// With C and E listed, 'd' becomes 'D' and is not found; the loop passes C, stops at E, and "D:"
// goes in at index 1. This relies on the items being in letter order. An added entry lasts until
// the next setEntries, which rebuilds the list.
void DriveBox::chooseAddingMissing(char letter)
{
    const char upper = upperDriveLetter(letter);
    if (upper == '\0') {
        setCurrentIndex(-1);
        return;
    }
    int index = findData(QChar::fromLatin1(upper));
    if (index < 0) {
        index = 0;
        while (index < count() && itemData(index).toChar().toLatin1() < upper)
            ++index;
        DriveBoxEntry missing;
        missing.letter = upper;
        insertEntry(index, missing);
    }
    setCurrentIndex(index);
}

char DriveBox::drive() const
{
    const QVariant letter = currentData();
    // With no current item the data is an invalid QVariant, which becomes NUL.
    return letter.isValid() ? letter.toChar().toLatin1() : '\0';
}

void DriveBox::setDrive(char letter)
{
    const int index = findData(QChar::fromLatin1(upperDriveLetter(letter)));
    if (index >= 0)
        setCurrentIndex(index);
}

} // namespace orbitest
