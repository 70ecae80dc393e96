#include "ReportFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace orbitest {

namespace {

// The name as Qt sees it, or nullopt when Qt would see another one: file names are decoded as
// UTF-8, and a name that is not valid UTF-8 would come back as a different file.
std::optional<QString> qtName(const std::string& path)
{
    const QByteArray bytes = QByteArray::fromStdString(path);
    const QString name = QFile::decodeName(bytes);
    if (path.empty() || QFile::encodeName(name) != bytes)
        return std::nullopt;
    return name;
}

std::string failure(const std::string& path, const QString& reason, std::string_view what)
{
    return "cannot write " + std::string(what) + " to " + path + ": " + reason.toStdString();
}

bool isSpecialFile(const QString& name)
{
    const QFileInfo info(name);
    return info.exists() && !info.isFile() && !info.isDir();
}

std::string writeOpen(QFileDevice& file, const std::string& path, std::string_view bytes, std::string_view what)
{
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size)
        return failure(path, file.errorString(), what);
    return {};
}

} // namespace

std::string checkReportFile(const std::string& path, std::string_view what)
{
    const auto name = qtName(path);
    if (!name)
        return failure(path, QStringLiteral("the name is not valid UTF-8"), what);
    // Opening a pipe to try it would wait for its reader and then hand it an early end.
    if (isSpecialFile(*name))
        return {};
    QSaveFile file(*name);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString(), what);
    file.cancelWriting(); // the temporary file goes with the object; the target is untouched
    return {};
}

std::string saveReportFile(const std::string& path, std::string_view bytes, std::string_view what)
{
    const auto name = qtName(path);
    if (!name)
        return failure(path, QStringLiteral("the name is not valid UTF-8"), what);
    if (isSpecialFile(*name)) {
        QFile file(*name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return failure(path, file.errorString(), what);
        std::string error = writeOpen(file, path, bytes, what);
        if (error.empty() && !file.flush())
            error = failure(path, file.errorString(), what);
        return error;
    }
    QSaveFile file(*name);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString(), what);
    if (std::string error = writeOpen(file, path, bytes, what); !error.empty())
        return error; // the temporary file goes with the object; the target is untouched
    if (!file.commit())
        return failure(path, file.errorString(), what);
    return {};
}

std::string reportDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

} // namespace orbitest
