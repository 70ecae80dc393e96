// A run of a command in the window, from its start to its end: the scan button (the command
// menu, or STOP), the one handler of every command, the start through the guard, what the pump
// takes from the worker shown (the gauge, the reads in the status bar, the boxes), and what the
// run leaves behind when it has ended.
#include "MainWindow.h"

#include "AppLook.h"
#include "DirectoryTree.h"
#include "DriveBox.h"
#include "GaugeWidget.h"
#include "ResultListModel.h"
#include "ResultListView.h"
#include "RunNotifier.h"
#include "StatusPanels.h"

#include "commands/CommandTexts.h"
#include "engine/DriveLetters.h"
#include "platform/DriveReadiness.h"
#include "platform/DriveUsage.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>
#include <variant>

namespace orbitest {

void MainWindow::scanButtonClicked()
{
    guarded([&] {
        if (!m_worker->running()) {
            if (m_worker->scanButtonClicked(m_boxes) == ScanClickResult::MenuRequested)
                commandMenu->popup(menuPoint(scanButton));
            return;
        }
        askToStop();
    });
}

void MainWindow::runCommand(Command command)
{
    const CommandRow& row = commandRow(command);
    const bool asks = row.needs.checksumList || row.needs.outputFile || row.needs.targetFolder || row.needs.medium;
    // A command that asks first does so only when it can start.
    if (asks && !m_session.canStart(command))
        return;
    CommandRequest request(command);
    NeededObjects needed;
    if (asks && !askForNeeds(request, needed))
        return;
    if (!runOnWorker(request))
        return;
    // The command runs on; what its request points to stays until endRun.
    m_needed = std::move(needed);
}

bool MainWindow::runOnWorker(const CommandRequest& request)
{
    if (m_worker->running())
        return false; // the guard: one command at a time, however it is asked for
    bool started = false;
    guarded([&] {
        // A drive that is not there is said to be so; nothing of it is counted as damaged. A
        // command that reads the medium itself needs no mounted file system: the medium was
        // opened before (an unmountable disc is what a surface scan is for).
        if (m_session.canStart(request.command) && !commandRow(request.command).needs.medium) {
            refreshDrives();
            if (const std::optional<DriveNotReady> notReady = driveNotReady(m_drives, driveOfRoot(state().scanRoot))) {
                refuseRun(request.command, notReady->text);
                return;
            }
        }
        m_reference.set(directoryTree->currentDirectory(), directoryTree->currentDrive());
        m_settingsDuringRun = state().settings;
        m_scanRootDuringRun = state().scanRoot;
        const Drive* drive = m_drives.find(driveOfRoot(m_scanRootDuringRun));
        m_readGoal = drive ? readGoalOf(*drive) : ReadGoal {};
        if (request.surface.medium) {
            // The surface scan reads the whole medium, at the speed of the drive's kind of disc.
            const std::int64_t bytes = request.surface.medium->size();
            m_readGoal = { bytes,
                drive && drive->kind == DriveKind::Optical ? std::optional(mediumOfCapacity(bytes)) : std::nullopt };
        }
        m_readRate = {};
        m_runningCommand = request.command;
        // A drive that another run reads (a station, orbitest-cli, a second window) is busy.
        if (drive && m_session.canStart(request.command)) {
            auto lock = DriveLock::take(*drive);
            if (const auto* refused = std::get_if<DriveLock::Refused>(&lock); refused && refused->busy)
                throw std::runtime_error(refused->text);
            if (auto* taken = std::get_if<DriveLock>(&lock))
                m_driveLock = std::move(*taken);
        }
        started = m_worker->start(request);
        if (!started)
            m_driveLock = DriveLock();
    });
    if (!started)
        return false;
    m_refused.reset();
    // The entry chosen before belongs to the last run.
    m_selectionReason.clear();
    for (ResultListView* list : { passedList, failedList })
        list->setAccessibleDescription({});
    enableSaveReport();
    m_runClock.start();
    // The handler returns now; the pump carries the run to its end, and endRun finishes it.
    m_waitTimer->start();
    return true;
}

void MainWindow::refuseRun(Command command, const std::string& why)
{
    showErrorReport(why);
    // Save report saves this refusal from now on, never the report of the run before it.
    const char drive = driveOfRoot(state().scanRoot);
    m_refused = runNotStarted(command, drive ? std::string(1, drive) : std::string(), why, false);
    enableSaveReport();
}

bool MainWindow::askToStop(bool closing)
{
    // Asks the stop question at once, with the worker held at its next yield point until it is
    // answered; once a stop has been confirmed it asks nothing again.
    if (m_worker->scanButtonClicked(m_boxes) != ScanClickResult::StopRequested)
        return false;
    if (closing) {
        // Before the take below, which may already show the command's end.
        m_closeRequested = true;
        m_boxes.setCancelAll(true);
    }
    // "Stopping ..." at once, also while a read still waits for the disc.
    m_pump->takeNow();
    return true;
}

void MainWindow::updateScanButton()
{
    // Enabled while it can act: idle and a command can start (a drive is configured), or a
    // command runs and the button is its STOP.
    scanButton->setEnabled(m_worker->running() || commands().canStart());
}

void MainWindow::showUpdate(ScanUpdate& update)
{
    m_pendingPassed.takeLater(update.passed);
    m_pendingFailed.takeLater(update.failed);
    // A box and the command's end show the lists as they are; other takes keep to the lists' pace.
    showLists(update.box.has_value() || update.finished);
    if (update.progress)
        gauge->setProgress(*update.progress);
    if (update.color)
        gauge->setColor(*update.color);
    if (update.activity) {
        m_activity = *update.activity;
        showReads();
    }
    if (update.scanCaption) {
        scanButton->setText(withMnemonic(QString::fromStdString(*update.scanCaption)));
        updateScanButton();
    }
    for (Counter item :
        { Counter::PassedDirectories, Counter::PassedFiles, Counter::FailedDirectories, Counter::FailedFiles }) {
        if (const auto& caption = update.counter(item))
            setCounter(item, *caption);
    }
}

bool MainWindow::showBox(const BoxRequest& box)
{
    // A summary while the user works in another window: the run has ended, and they are told.
    if (box.kind == BoxRequest::Kind::Information && !isActiveWindow())
        notifyRunEnded(box);
    bool answer = false;
    guarded([&] { answer = orbitest::showBox(m_boxes, box); });
    return answer;
}

void MainWindow::updateShown()
{
    // The tree stays usable during a run; the compare reads its directory when it needs it.
    guarded([&] { m_reference.set(directoryTree->currentDirectory(), directoryTree->currentDrive()); });
}

void MainWindow::showWaiting()
{
    const std::int64_t waited = m_worker->waitingFor(m_clock.nsecsElapsed());
    gauge->setWaitSeconds(static_cast<int>(waited / 1'000'000'000));
    m_readRate.sample(state().bytesRead.load(std::memory_order_relaxed), m_clock.nsecsElapsed());
    showReads();
}

void MainWindow::showReads()
{
    // The activity panel holds the activity; the rate and the time to go have the gauge beside
    // the percentage, as much of them as fits whole, and both hints hold all of the reads. At the
    // run's end the activity and the percentage stand alone again.
    if (!m_worker->running() && !m_selectionReason.isEmpty()) {
        statusBar->setPanelText(1, m_selectionReason);
        statusBar->panel(1)->setToolTip(m_selectionReason);
        return;
    }
    QStringList reads;
    QString all;
    if (m_worker->running() && m_readRate.bytesRead() > 0) {
        const ReadGoal goal = runGoal(m_readGoal, m_session.state().walked);
        const ReadProgressParts parts = readProgressParts(m_readRate.bytesRead(), m_readRate.bytesPerSecond(), goal);
        all = QString::fromStdString(readProgressText(m_readRate.bytesRead(), m_readRate.bytesPerSecond(), goal));
        const QString rate = QString::fromStdString(parts.rate);
        const QString shortRate = rate.section(QStringLiteral(" ("), 0, 0); // without the drive's "x"
        const QString toGo = QString::fromStdString(parts.timeToGo);
        const QString sep = QStringLiteral("  ");
        for (const QString& choice : { rate + sep + toGo, shortRate + sep + toGo, toGo, shortRate }) {
            if (!choice.trimmed().isEmpty())
                reads.push_back(choice.trimmed());
        }
    }
    gauge->setReads(reads);
    statusBar->setPanelText(1, QString::fromStdString(m_activity));
    statusBar->panel(1)->setToolTip(all);
}

void MainWindow::notifyRunEnded(const BoxRequest& summary)
{
    // The lists are shown as they are before a box, so the fail list tells whether an entry failed.
    bool failed = false;
    for (std::size_t row = 0; !failed && row < m_failedModel->count(); ++row)
        failed = m_failedModel->at(row) != CompareMarker;
    // A surface scan's bad sectors need not hit an entry; its summary says whether there were any.
    if (m_runningCommand == Command::Surface && summary.text.find("it has no bad sectors") == std::string::npos)
        failed = true;
    const char drive = m_worker->scannedDrive();
    m_notifyRunEnded(runNotice(QString::fromUtf8(commandRow(m_runningCommand).caption),
        drive ? std::string(1, drive) : std::string(), summary.text, failed, m_worker->stopConfirmed()));
}

void MainWindow::endRun(const std::string& error)
{
    if (!error.empty())
        showErrorReport(error);
    m_waitTimer->stop();
    m_driveLock = DriveLock();
    gauge->setWaitSeconds(0);
    showReads();
    // A drive chosen in the settings dialog during the run applies from now on.
    state().settings.drive = m_settingsDuringRun.drive;
    state().scanRoot = m_scanRootDuringRun;
    enableSaveReport();
    if (m_closeRequested)
        close();
    // Input that stops the command before it starts anything (a list that cannot be read, a
    // checksum the system refuses) is said in the standard error report.
    if (const std::string& outcome = m_session.lastOutcome().error; !outcome.empty())
        showErrorReport(outcome);
    // The rescued files where the user asked to see them, whatever the rescue got of them.
    if (!m_needed.openAtEnd.isEmpty() && !m_closeRequested)
        m_openFolder(m_needed.openAtEnd);
    recordInCatalogue();
    m_needed = {};
    emit commandEnded();
}

} // namespace orbitest
