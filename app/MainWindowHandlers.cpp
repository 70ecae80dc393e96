// The main window's handlers: the shell's own (Options, Close, Help, the drive box), the result
// lists' tooltips, About, and the bindings of every control and item to its handler.
#include "MainWindow.h"

#include "AboutBox.h"
#include "DirectoryTree.h"
#include "DriveBox.h"
#include "HelpFile.h"
#include "HelpViewer.h"
#include "ResultListView.h"

#include "SettingsDialog.h"
#include "settings/json/JsonSettingsStore.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace orbitest {

void MainWindow::connectHandlers()
{
    connect(driveBox, &QComboBox::activated, this, &MainWindow::showDriveInTree);
    connect(optionsButton, &QPushButton::clicked, this, &MainWindow::openOptionsMenu);
    connect(closeButton, &QPushButton::clicked, this, &MainWindow::closeWindow);
    connect(scanButton, &QPushButton::clicked, this, &MainWindow::scanButtonClicked);

    // The command menu's items are bound as the menu is built (buildCommandMenu).
    connect(settingsAction, &QAction::triggered, this, &MainWindow::openSettings);
    connect(helpAction, &QAction::triggered, this, &MainWindow::openHelp);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::openAbout);
    connect(driveEntryAction, &QAction::triggered, this, &MainWindow::openSettings);

    connect(scanShortcut, &QAction::triggered, this, [this] { runCommand(Command::FullScan); });
    connect(settingsShortcut, &QAction::triggered, this, &MainWindow::openSettings);
    connect(settingsCtrlSShortcut, &QAction::triggered, this, &MainWindow::openSettings);
    connect(helpShortcut, &QAction::triggered, this, &MainWindow::openHelp);
    connect(aboutShortcut, &QAction::triggered, this, &MainWindow::openAbout);
    connect(exitShortcut, &QAction::triggered, this, &MainWindow::closeWindow);
    connect(escapeShortcut, &QAction::triggered, this, &MainWindow::closeWindow);
    connect(saveReportAction, &QAction::triggered, this, &MainWindow::saveReport);
    connect(saveReportShortcut, &QAction::triggered, this, &MainWindow::saveReport);
    connect(readProfileAction, &QAction::triggered, this, &MainWindow::showReadProfile);

    connect(passedList, &ResultListView::userSelectionChanged, this, &MainWindow::passedListClicked);
    connect(passedList, &ResultListView::userDoubleClicked, this, &MainWindow::passedListDoubleClicked);
    connect(failedList, &ResultListView::userSelectionChanged, this, &MainWindow::failedListClicked);
    connect(failedList, &ResultListView::userDoubleClicked, this, &MainWindow::failedListDoubleClicked);
}

void MainWindow::showInitialDirectory()
{
    // The tree opens where the program was started, on the drive that holds that directory;
    // failing that at the root of C:, failing that empty. Nothing is reported: the user has
    // not asked for a drive yet.
    const std::string cwd = QDir::currentPath().toStdString();
    const std::optional<std::string> windows = m_drives.toWindows(cwd);
    try {
        directoryTree->showDirectory(windows ? windows->front() : 'C', cwd);
    } catch (const std::exception&) {
        try {
            directoryTree->setDrive('C');
        } catch (const std::exception&) {
        }
    }
    driveBox->setDrive(directoryTree->drive());
}

void MainWindow::loadSettingsOnce()
{
    guarded([&] {
        JsonSettingsStore store;
        m_loader.loadOnce(state(), *this, store);
    });
    // The load wrote the activity panel's text through the state: show it now.
    m_pump->takeNow();
    showDrivesFileWarnings();
}

void MainWindow::showDrivesFileWarnings()
{
    // Once, at start: a line of the drives file that was not taken leaves a drive the user mapped
    // out of the drive box, which must not go unnoticed.
    if (m_drives.warnings().empty())
        return;
    std::string text = "Some lines of the drives file were not taken:";
    for (const std::string& warning : m_drives.warnings())
        text += "\r\n" + warning;
    m_boxes.plain(text);
}

void MainWindow::showDriveInTree()
{
    guarded([&] {
        try {
            directoryTree->setDrive(driveBox->drive());
        } catch (...) {
            // The tree still shows its old drive; so does the box, so the two never disagree.
            driveBox->setDrive(directoryTree->drive());
            throw;
        }
    });
}

void MainWindow::openOptionsMenu()
{
    optionsMenu->popup(menuPoint(optionsButton));
}

void MainWindow::closeWindow()
{
    close();
}

void MainWindow::openHelp()
{
    guarded([&] {
        if (!m_help)
            m_help = new HelpViewer(this);
        m_help->showContents(helpFile());
    });
}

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

void MainWindow::openSettings()
{
    guarded([&] {
        JsonSettingsStore store;
        refreshDrives(); // a drive attached since start-up can be chosen
        if (!m_worker->running()) {
            runSettingsDialog(this, state(), driveBoxEntries(m_drives), *this, store, m_choice);
            m_pump->takeNow();
            return;
        }
        // The worker owns the scan state: the dialog works on a copy of the settings as the window
        // last knew them. Turns, wait and mark reach the worker at its next yield point, where the
        // dialog of a single-threaded program would have written them; the run's drive and scan
        // root stay what they were when it started (its lists, summary and report are of that
        // drive), and a new drive takes effect once the command has returned.
        ScanState copy;
        copy.settings = m_settingsDuringRun;
        copy.scanRoot = m_scanRootDuringRun;
        const auto handOver = qScopeGuard([&] {
            m_settingsDuringRun = copy.settings;
            m_scanRootDuringRun = copy.scanRoot;
            if (!m_worker->running()) {
                // The command ended while the dialog was open: its drive applies from now on.
                state().settings.drive = m_settingsDuringRun.drive;
                state().scanRoot = m_scanRootDuringRun;
            }
            m_worker->changeState([settings = copy.settings](ScanState& s) {
                s.settings.turns = settings.turns;
                s.settings.waitSeconds = settings.waitSeconds;
                s.settings.markZeroLength = settings.markZeroLength;
            });
        });
        runSettingsDialog(this, copy, driveBoxEntries(m_drives), *this, store, m_choice);
    });
}

void MainWindow::openAbout()
{
    guarded([&] {
        // A box of its own for every run; the QPointer because the window may go during the run.
        QPointer<AboutBox> box = new AboutBox(this);
        const auto destroy = qScopeGuard([&box] { delete box.data(); });
        box->exec();
    });
}

void MainWindow::showSelectionHint(ResultListView* list)
{
    if (list->selectedRow() < 0) {
        list->setShowHint(false);
        return;
    }
    QString hint = list->selectedText();
    // A failed entry's hint says why it failed on a second line, once the command has ended.
    if (list == failedList)
        if (const std::string reason = failureReason(list->selectedRow()); !reason.empty())
            hint += QLatin1Char('\n') + QString::fromStdString(reason);
    list->setHint(hint);
    list->setShowHint(true);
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

} // namespace orbitest
