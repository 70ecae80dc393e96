#include "Metrics.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace orbitest {
namespace {

struct Metric {
    const char* name;
    const char* help;
};

constexpr Metric Metrics[] = {
    { "orbitest_last_run_timestamp_seconds", "When the last run of the command on the drive ended." },
    { "orbitest_last_run_duration_seconds", "How long it took." },
    { "orbitest_last_run_bytes_read", "The bytes it read." },
    { "orbitest_last_run_entries_failed", "The directories and files that failed." },
    { "orbitest_last_run_weak_areas", "The weak areas it met." },
    { "orbitest_last_run_bad_sectors", "The bad sectors it found (surface scan)." },
};

// A label value as the format wants it: backslash, quote and line feed escaped.
std::string labelValue(const std::string& value)
{
    std::string out;
    for (const char c : value) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

std::string number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

} // namespace

std::string metricsText(const std::string& existing, const ScanRecord& run, std::int64_t endedEpoch)
{
    const std::string labels
        = "{drive=\"" + labelValue(run.drive.letter) + "\",command=\"" + labelValue(run.command) + "\"}";
    const double values[] = { static_cast<double>(endedEpoch), run.seconds, static_cast<double>(run.bytesRead),
        static_cast<double>(run.counts.failedDirectories + run.counts.failedFiles),
        static_cast<double>(run.weakRanges.size()), static_cast<double>(run.badSectors) };
    // Every series kept, by metric, with this run's in place of its own.
    std::map<std::string, std::map<std::string, std::string>> series;
    std::istringstream lines(existing);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto brace = line.find('{');
        const auto close = line.find("} ");
        if (brace == std::string::npos || close == std::string::npos || close < brace)
            continue;
        series[line.substr(0, brace)][line.substr(brace, close + 1 - brace)] = line.substr(close + 2);
    }
    std::string out;
    for (std::size_t i = 0; i < std::size(Metrics); ++i) {
        auto& ofMetric = series[Metrics[i].name];
        ofMetric[labels] = number(values[i]);
        out += std::string("# HELP ") + Metrics[i].name + ' ' + Metrics[i].help + '\n';
        out += std::string("# TYPE ") + Metrics[i].name + " gauge\n";
        for (const auto& [labelSet, value] : ofMetric)
            out += std::string(Metrics[i].name) + labelSet + ' ' + value + '\n';
    }
    return out;
}

namespace {

// Held while one run reads the file and writes it again: the runs of a station's drives end at
// any moment, and each must find the others' series in the file it replaces. The lock is on the
// file's folder, which the replacement leaves standing (the file itself is a new one each time).
class FolderLock {
public:
    explicit FolderLock(const QString& file)
        : m_fd(::open(QFileInfo(file).absolutePath().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

} // namespace

std::string writeMetrics(const std::string& path, const ScanRecord& run, std::int64_t endedEpoch)
{
    const QString name = QString::fromStdString(path);
    const FolderLock lock(name);
    std::string existing;
    if (QFile old(name); old.open(QIODevice::ReadOnly))
        existing = old.read(1 << 20).toStdString();
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return "--metrics " + path + ": " + file.errorString().toStdString();
    const std::string text = metricsText(existing, run, endedEpoch);
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit())
        return "--metrics " + path + ": " + file.errorString().toStdString();
    return {};
}

} // namespace orbitest
