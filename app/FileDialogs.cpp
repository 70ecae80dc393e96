/*
 * Asks for paths through Qt's modal file dialogs, with m_parent as their parent; a cancelled
 * dialog gives an empty string.
 */
#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace orbitest {

QString WidgetFileDialogs::checksumListToOpen(const QString& directory, const QString& suggested)
{
    return QFileDialog::getOpenFileName(m_parent, QStringLiteral("Verify checksums"),
        suggested.isEmpty() ? directory : QDir(directory).filePath(suggested),
        QStringLiteral("Checksum lists (*SUMS *sums *sum.txt *.sha256 *.sha512 *.sha1 *.md5);;All files (*)"));
}

QString WidgetFileDialogs::checksumListToSave(const QString& suggested)
{
    // Only the path comes back, not the filter picked.
    return QFileDialog::getSaveFileName(m_parent, QStringLiteral("Create checksum list"), suggested,
        QStringLiteral("SHA-256 (*.sha256);;SHA-512 (*.sha512);;SHA-1 (*.sha1);;MD5 (*.md5);;All files (*)"));
}

QString WidgetFileDialogs::rescueFolder(const QString& suggested)
{
    return QFileDialog::getExistingDirectory(m_parent, QStringLiteral("Rescue to folder"), suggested);
}

} // namespace orbitest
