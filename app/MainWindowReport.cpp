// Save report: what the window shows after a command (both lists with the reasons of the
// failures, the counters, the summary, the drive and the date) as a text report or as the JSON
// report of orbitest-cli, or the chart of its read profile as an SVG picture; the read profile
// in a window of its own.
#include "MainWindow.h"

#include "ReadProfileChart.h"

#include "report/Report.h"
#include "report/SessionReport.h"
#include "report/file/OutputFile.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>

#include <stdexcept>

namespace orbitest {

const RunRecord* MainWindow::lastRun() const
{
    return m_worker->running() ? nullptr : m_session.lastRun();
}

void MainWindow::enableSaveReport()
{
    const bool ran = lastRun() != nullptr;
    const bool enabled = ran || (m_refused && !m_worker->running());
    saveReportAction->setEnabled(enabled);
    saveReportShortcut->setEnabled(enabled);
    readProfileAction->setEnabled(ran);
}

void MainWindow::showReadProfile()
{
    guarded([&] {
        if (!lastRun())
            return;
        // A window of its own for every look; the QPointer because the window may go meanwhile.
        QPointer<ReadProfileDialog> dialog = new ReadProfileDialog(state().profile.points(), this);
        const auto destroy = qScopeGuard([&dialog] { delete dialog.data(); });
        dialog->exec();
    });
}

QString MainWindow::suggestedReportPath() const
{
    const RunRecord* last = m_refused ? &*m_refused : lastRun();
    const QString drive = last ? QString::fromStdString(last->drive) : QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir::home().filePath(QStringLiteral("orbitest-%1-%2.txt").arg(drive, stamp));
}

void MainWindow::saveReport()
{
    guarded([&] {
        if ((!lastRun() && !m_refused) || m_worker->running())
            return;
        const std::optional<ReportTarget> target = m_chooseReportFile(this, suggestedReportPath());
        if (!target)
            return;
        // Read now: the scan state keeps the last command's lists and counters until the next one.
        // A command that could not run has the report of its error, as orbitest-cli's has.
        // A command refused after the last run has the report of its refusal.
        const Report report = m_refused ? errorReport(*m_refused) : reportOf(m_session);
        // Written as it is made, as orbitest-cli writes its report: a report of a million entries
        // is never held whole.
        const ReportFormat format = target->format;
        const OutputFile::Producer produce = [&](std::ostream& out) {
            if (format == ReportFormat::Svg)
                out << ReadProfileChart::svg(report.profile, QSize(800, 400)).toStdString();
            else if (format == ReportFormat::Json)
                writeJson(out, report);
            else
                writeSavedText(out, report);
        };
        OutputFile file(QFile::encodeName(target->path).toStdString());
        const std::string error = file.write(produce);
        if (!error.empty())
            throw std::runtime_error(error);
    });
}

} // namespace orbitest
