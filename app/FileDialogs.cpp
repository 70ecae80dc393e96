#include "FileDialogs.h"

#include "checksums/ChecksumListFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>

namespace orbitest {

QString WidgetFileDialogs::checksumListToOpen(const QString& directory, const QString& suggested)
{
    // The names verify looks for (a bag's bagit.txt as it stands in the bag's own folder).
    QStringList names { QStringLiteral("*SUMS"), QStringLiteral("*sums"), QStringLiteral("*sum.txt") };
    for (const std::string_view name : ChecksumListNames)
        if (name.substr(0, 2) != "*/")
            names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    names.removeDuplicates();
    return QFileDialog::getOpenFileName(m_parent, QStringLiteral("Verify checksums"),
        suggested.isEmpty() ? directory : QDir(directory).filePath(suggested),
        QStringLiteral("Checksum lists (") + names.join(QLatin1Char(' ')) + QStringLiteral(");;All files (*)"));
}

QString WidgetFileDialogs::checksumListToSave(const QString& suggested)
{
    return QFileDialog::getSaveFileName(m_parent, QStringLiteral("Create checksum list"), suggested,
        QStringLiteral("SHA-256 (*.sha256);;SHA-512 (*.sha512);;SHA-1 (*.sha1);;MD5 (*.md5);;All files (*)"));
}

QString WidgetFileDialogs::rescueFolder(const QString& suggested)
{
    // Qt's own folder dialog, as the platform's has no room for the check box below its fields.
    QFileDialog dialog(m_parent, QStringLiteral("Rescue to folder"), suggested);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    auto* bag = new QCheckBox(QStringLiteral("Make the folder a BagIt &bag (copies below data/, a SHA-512 manifest)"));
    bag->setChecked(m_intoBag);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(bag, grid->rowCount(), 0, 1, grid->columnCount());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    m_intoBag = bag->isChecked();
    return dialog.selectedFiles().constFirst();
}

} // namespace orbitest
