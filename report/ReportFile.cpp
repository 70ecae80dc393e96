/*
 * Checks and saves report files through a fresh OutputFile per call, and gives the timestamp for
 * them.
 */
#include "ReportFile.h"

#include "OutputFile.h"

#include <QDateTime>

namespace orbitest {

std::string checkReportFile(const std::string& path, std::string_view what)
{
    return OutputFile(path, std::string(what)).prepare();
}

std::string saveReportFile(const std::string& path, std::string_view bytes, std::string_view what)
{
    return OutputFile(path, std::string(what)).write(bytes);
}

std::string reportDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    // A plain local time prints no offset in ISODate; with it, 7200 seconds becomes +02:00.
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

} // namespace orbitest
