/*
 * Locates the manual and keeps one path for the whole program in a function-local static, which
 * setHelpFile() writes and helpFile() reads.
 */
#include "HelpFile.h"

#include <QDir>
#include <QFileInfo>

namespace orbitest {

namespace {

QString& storedHelpFile()
{
    static QString path;
    return path;
}

} // namespace

QString findHelpFile(const QString& applicationDirectory)
{
    // The ".." is resolved as text, without touching the disk: /usr/bin gives
    // /usr/share/orbitest/manual/index.html.
    const QString installed
        = QDir::cleanPath(applicationDirectory + QStringLiteral("/../share/orbitest/manual/index.html"));
    if (QFileInfo::exists(installed))
        return installed;
#ifdef ORBITEST_SOURCE_MANUAL
    const QString source = QStringLiteral(ORBITEST_SOURCE_MANUAL "/index.html");
    if (QFileInfo::exists(source))
        return source;
#endif
    return installed;
}

void setHelpFile(const QString& path)
{
    storedHelpFile() = path;
}

const QString& helpFile()
{
    return storedHelpFile();
}

} // namespace orbitest
