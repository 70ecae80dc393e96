// The window's settings: loaded once as the window first becomes active (with the drives file's
// warnings), and the settings dialog, also during a run.
#include "MainWindow.h"

#include "DriveBox.h"
#include "SettingsDialog.h"

#include "settings/json/JsonSettingsStore.h"

#include <QScopeGuard>

namespace orbitest {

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

} // namespace orbitest
