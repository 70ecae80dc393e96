// The window's result lists: the changes taken from the worker shown at the lists' pace, the
// counters of their context menus, and the hint that names the selected entry (and why a failed
// one failed).
#include "MainWindow.h"

#include "ResultListModel.h"
#include "ResultListView.h"

#include "engine/DriveLetters.h"
#include "report/FailureText.h"

#include <QAction>
#include <QTimer>

namespace orbitest {

namespace {

// The pump's frame: the lists' pace below is counted in them.
constexpr int FrameMs = CommandPump::FrameMs;
// A list view lays out all its rows again after every insert, so showing appended entries
// costs in proportion to the lists' length. Up to this many rows the lists change with every
// take; beyond it, once every rows / ListRowsPerFrame frames, which keeps that cost a small and
// constant share of a run however long the lists grow (a tree of a million files).
constexpr std::size_t ListRowsPerFrame = 25'000;

} // namespace

void MainWindow::showLists(bool now)
{
    if (m_pendingPassed.empty() && m_pendingFailed.empty())
        return;
    const auto startsWithClear = [](const ListChanges& changes) {
        return !changes.empty() && changes.changes.front().kind == ListChange::Kind::Clear;
    };
    // Short lists, and lists a new command has cleared, change at once (the pump keeps to frames).
    const std::size_t rows = m_passedModel->count() + m_failedModel->count();
    const qint64 due = FrameMs * static_cast<qint64>(rows / ListRowsPerFrame);
    const qint64 since = m_listsShown.isValid() ? m_listsShown.elapsed() : due;
    now = now || startsWithClear(m_pendingPassed) || startsWithClear(m_pendingFailed);
    if (!now && since < due) {
        if (!m_listTimer->isActive())
            m_listTimer->start(static_cast<int>(due - since));
        return;
    }
    m_listTimer->stop();
    m_listsShown.restart();
    if (!m_pendingPassed.empty())
        m_passedModel->apply(m_pendingPassed);
    if (!m_pendingFailed.empty())
        m_failedModel->apply(m_pendingFailed);
    m_pendingPassed = {};
    m_pendingFailed = {};
}

void MainWindow::setCounter(Counter item, const std::string& caption)
{
    QAction* action = nullptr;
    switch (item) {
    case Counter::PassedDirectories:
        action = passedDirectories;
        break;
    case Counter::PassedFiles:
        action = passedFiles;
        break;
    case Counter::FailedDirectories:
        action = failedDirectories;
        break;
    case Counter::FailedFiles:
        action = failedFiles;
        break;
    }
    action->setText(QString::fromStdString(caption));
}

void MainWindow::showSelectionHint(ResultListView* list)
{
    const int row = list->selectedRow();
    if (row < 0) {
        list->setShowHint(false);
        list->setAccessibleDescription({});
        showSelectionReason({});
        return;
    }
    // Once the command has ended, a failed entry's hint says why it failed, a passed one's what
    // it was warned of (a weak area), each on a line of its own under the entry.
    const std::vector<std::string> reasons = list == failedList ? std::vector { failureReason(row) } : warningsOf(row);
    QStringList lines;
    for (const std::string& reason : reasons) {
        if (!reason.empty())
            lines.push_back(QString::fromStdString(reason));
    }
    QString hint = list->selectedText();
    if (!lines.isEmpty())
        hint += QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    list->setHint(hint);
    list->setShowHint(true);
    // The same, where the keyboard's user and a screen reader find it too.
    const QString reason = lines.join(QStringLiteral("; "));
    list->setAccessibleDescription(reason);
    showSelectionReason(reason);
}

void MainWindow::showSelectionReason(const QString& reason)
{
    // The activity panel is the running command's; between commands it tells the chosen entry's
    // reason, and the activity again once an entry without one is chosen.
    if (m_worker->running())
        return;
    m_selectionReason = reason;
    showReads();
}

void MainWindow::passedListClicked()
{
    guarded([&] { showSelectionHint(passedList); });
}

void MainWindow::failedListClicked()
{
    guarded([&] { showSelectionHint(failedList); });
}

void MainWindow::passedListDoubleClicked()
{
    passedList->clearSelectionQuietly();
}

void MainWindow::failedListDoubleClicked()
{
    failedList->clearSelectionQuietly();
}

std::vector<std::string> MainWindow::warningsOf(int row) const
{
    const RunRecord* last = m_session.lastRun();
    if (!last || m_worker->running() || row < 0)
        return {};
    const ScanState& s = m_session.state();
    if (static_cast<std::size_t>(row) >= s.passed.count())
        return {};
    const std::string_view entry = s.passed[static_cast<std::size_t>(row)];
    std::vector<std::string> reasons;
    for (const Warning& warning : s.failures.warnings()) {
        if (warning.entry == entry)
            reasons.push_back(reasonText(warning.details, { commandRow(last->command).name, false }));
    }
    return reasons;
}

std::string MainWindow::failureReason(int row) const
{
    const RunRecord* last = lastRun();
    if (!last || row < 0)
        return {};
    const ScanState& s = m_session.state();
    const FailureRecord* record = s.failures.find(static_cast<std::size_t>(row));
    if (!record || record->entry >= s.failed.count())
        return {};
    const std::string_view entry = s.failed[record->entry];
    return reasonText(s.failures.details(*record), { commandRow(last->command).name, isDirectoryEntry(entry) });
}

} // namespace orbitest
