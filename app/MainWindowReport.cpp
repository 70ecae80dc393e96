// Save report: what the window shows after a command (both lists, the counters, the summary,
// the drive and the date) as a text report or as the JSON report of orbitest-cli.
#include "MainWindow.h"

#include "report/Report.h"
#include "report/SessionReport.h"
#include "report/file/ReportFile.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sstream>
#include <stdexcept>

namespace orbitest {

void MainWindow::noteBox(const BoxRequest& box)
{
    if (box.kind == BoxRequest::Kind::Plain || box.kind == BoxRequest::Kind::ErrorReport)
        m_running.messages.push_back(box.text);
}

void MainWindow::enableSaveReport()
{
    const bool enabled = m_lastCommand.has_value() && !m_worker->running();
    saveReportAction->setEnabled(enabled);
    saveReportShortcut->setEnabled(enabled);
}

QString MainWindow::suggestedReportPath() const
{
    const QString drive = m_lastCommand ? QString::fromStdString(m_lastCommand->drive) : QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir::home().filePath(QStringLiteral("orbitest-%1-%2.txt").arg(drive, stamp));
}

void MainWindow::saveReport()
{
    guarded([&] {
        if (!m_lastCommand || m_worker->running())
            return;
        const std::optional<ReportTarget> target = m_chooseReportFile(this, suggestedReportPath());
        if (!target)
            return;
        // Read now: the scan state keeps the last command's lists and counters until the next one.
        Report report = reportOf(m_session, m_lastCommand->messages);
        report.drive = m_lastCommand->drive;
        report.scanRoot = m_lastCommand->scanRoot;
        report.stopped = m_lastCommand->stopped;
        report.date = m_lastCommand->date;
        std::ostringstream text;
        if (target->format == ReportFormat::Json)
            writeJson(text, report);
        else
            writeSavedText(text, report);
        const std::string error = saveReportFile(QFile::encodeName(target->path).toStdString(), text.view());
        if (!error.empty())
            throw std::runtime_error(error);
    });
}

} // namespace orbitest
