#pragma once

#include "CommandPump.h"
#include "FileDialogs.h"
#include "ReferenceSnapshot.h"
#include "ReportFileDialog.h"
#include "RunNotifier.h"
#include "WidgetMessageBoxes.h"

#include "commands/ReadProgress.h"
#include "platform/DriveLock.h"
#include "platform/LinuxFileSystem.h"
#include "platform/sectors/DriveFactsOf.h"
#include "report/SessionReport.h"
#include "session/CommandWorker.h"
#include "session/ScanSession.h"
#include "settings/SettingsApply.h"
#include "settings/SettingsLoad.h"
#include "settings/SettingsWindow.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QMimeData;
class QTimer;

namespace orbitest {

class DirectoryTree;
class DriveBox;
class FocusMarker;
class GaugeWidget;
class HelpViewer;
class ResultListView;
class StatusPanels;
class ResultListModel;

// The main window: the drive box and directory tree, the pass and fail lists, the gauge, the
// three buttons, the status bar, the four popup menus and the hidden menu of shortcuts. It owns
// the scan state and everything that works on it for the whole run.
//
// Every handler catches what escapes it and shows it in the standard error report (a box titled
// "Orbitest", the message with a full stop when its last character lies above '.'); the program
// then goes on with the next event. A command's handler returns once the command has started;
// the pump (CommandPump) carries its updates to the window, and the window finishes the run when
// the pump says its end has been shown (commandEnded follows).
class MainWindow : public QWidget, public SettingsWindow, private PumpView {
    Q_OBJECT

public:
    // The window reads the file system through drives. It starts with the tree on the drive
    // that holds the working directory (C: when none does).
    explicit MainWindow(DriveTable drives, QWidget* parent = nullptr);
    // The same, with the walks reading fs instead of the drives' directories (tests); a null fs
    // reads the drives.
    MainWindow(DriveTable drives, std::unique_ptr<FileSystem> fs, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Where the message boxes go; nullptr puts the real boxes back. Tests answer them.
    void setMessageBoxes(MessageBoxes* boxes);
    // Where the content commands' file dialogs go; nullptr puts the real dialogs back.
    void setFileDialogs(FileDialogs* dialogs);
    // The scan state: the worker's while a command runs, so read it only between commands.
    [[nodiscard]] ScanState& state() { return m_session.state(); }
    [[nodiscard]] ScanCommands& commands() { return m_session.commands(); }
    [[nodiscard]] ScanSession& session() { return m_session; }
    [[nodiscard]] CommandWorker& worker() { return *m_worker; }
    // From the start of a command until the pump has taken its end (endRun then finishes it).
    [[nodiscard]] bool commandRunning() const { return m_worker->running(); }
    [[nodiscard]] const DriveTable& drives() const { return m_drives; }
    // Where a fresh drive table comes from before each command, so a disc inserted or changed
    // while the program runs is scanned where it is mounted now. Empty: the table stays as built.
    void setDriveSource(std::function<DriveTable()> source) { m_driveSource = std::move(source); }
    [[nodiscard]] SettingsChoice& settingsChoice() { return m_choice; }
    [[nodiscard]] const SettingsLoader& settingsLoader() const { return m_loader; }
    // The help viewer once Help has been asked for; nullptr before.
    [[nodiscard]] HelpViewer* helpViewer() const { return m_help; }
    // True once the window has been asked to close while a command ran.
    [[nodiscard]] bool closeRequested() const { return m_closeRequested; }

    // Handlers, by the controls and events that raise them.
    void loadSettingsOnce();
    // The drives file's warnings, in one box; loadSettingsOnce shows them after the load.
    void showDrivesFileWarnings();
    void showDriveInTree();
    void openOptionsMenu();
    void closeWindow();
    void openHelp();
    void scanButtonClicked();
    // The one handler of every command (its menu item, and Ctrl+O for the full scan): asks for
    // what the command's row says it needs, then starts it and returns; commandEnded follows once
    // its end has been shown.
    void runCommand(Command command);
    void openSettings();
    void openAbout();
    void passedListClicked();
    void passedListDoubleClicked();
    void failedListClicked();
    void failedListDoubleClicked();
    void saveReport();
    void showReadProfile();
    void showDiscHistory();

    // What tells the user, away in another window, that a run has ended (a RunNotifier unless a
    // test puts its own): the command, the drive and the verdict.
    void setRunNotifier(std::function<void(const RunNotice&)> notifier) { m_notifyRunEnded = std::move(notifier); }

    // What opens the rescued folder at the end of a rescue asked to: the desktop's file manager,
    // unless a test puts its own.
    void setFolderOpener(std::function<void(const QString&)> opener) { m_openFolder = std::move(opener); }

    // Where Save report asks for its file: the save dialog, unless a test puts its own chooser.
    void setReportFileChooser(ReportFileChooser chooser) { m_chooseReportFile = std::move(chooser); }

    // The standard error report for message.
    void showErrorReport(const std::string& message);

    // SettingsWindow: what the settings load and apply write.
    void setCheckPanel(const std::string& text) override;
    void setConfigPanel(const std::string& text) override;
    void setDriveEntryCaption(const std::string& caption) override;

signals:
    // The window has closed for good: the program ends.
    void closed();
    // A command started by runCommand has ended and the window has shown all of it: its lists,
    // boxes and error reports; Save report acts on it.
    void commandEnded();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A folder or a mounted disc dropped onto the window is mapped to a free letter for this run
    // of the program (the drives file is left as it is) and chosen in the drive box; one already
    // a drive is chosen. Nothing is taken while a command runs.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Controls, by role. Tests find them by their object names, which are the same.
    DriveBox* driveBox = nullptr;
    DirectoryTree* directoryTree = nullptr;
    QLabel* passedLabel = nullptr;
    QLabel* passedOkLabel = nullptr;
    ResultListView* passedList = nullptr;
    QLabel* failedLabel = nullptr;
    QLabel* failedFailLabel = nullptr;
    ResultListView* failedList = nullptr;
    QPushButton* scanButton = nullptr;
    GaugeWidget* gauge = nullptr;
    QPushButton* optionsButton = nullptr;
    QPushButton* closeButton = nullptr;
    StatusPanels* statusBar = nullptr;
    ResultListView* workListView = nullptr;
    FocusMarker* focusMarker = nullptr; // rings the tree or a list while it has the focus

    // The command menu, opened by the scan button: one item a row of the command table, named
    // by the row's menuItem.
    QMenu* commandMenu = nullptr;
    // The Options menu, opened by optionsButton. Its shortcuts are only shown; the hidden menu acts.
    QMenu* optionsMenu = nullptr;
    QAction* settingsAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* driveEntryAction = nullptr;
    QAction* saveReportAction = nullptr; // after the described items; enabled once a command has ended
    QAction* readProfileAction = nullptr; // the chart of the last run's read rate; enabled as Save report
    QAction* discHistoryAction = nullptr; // the disc catalogue (MainWindowCatalogue.cpp)
    // The context menus of the two lists, with the counters.
    QMenu* passedMenu = nullptr;
    QAction* passedDetailsAction = nullptr;
    QAction* passedDirectories = nullptr;
    QAction* passedFiles = nullptr;
    QMenu* failedMenu = nullptr;
    QAction* failedDetailsAction = nullptr;
    QAction* failedDirectories = nullptr;
    QAction* failedFiles = nullptr;
    // The hidden main menu: actions on the window itself, so their shortcuts act wherever the
    // focus is inside the window, and nothing of them is shown.
    QAction* scanShortcut = nullptr; // Ctrl+O
    QAction* settingsShortcut = nullptr; // Ctrl+M
    QAction* settingsCtrlSShortcut = nullptr; // Ctrl+S, as the Options menu shows
    QAction* helpShortcut = nullptr; // Ctrl+H
    QAction* aboutShortcut = nullptr; // Ctrl+A
    QAction* exitShortcut = nullptr; // Ctrl+X
    QAction* escapeShortcut = nullptr; // Escape presses Close
    QAction* saveReportShortcut = nullptr; // Ctrl+R

    // The window's layout (MainWindowLayout.cpp).
    void buildWindow();
    void buildControls();
    void buildStatusBar();
    void setTabOrder();
    // Rings the tree or the list that now has the focus; the ring goes with the focus.
    void showFocus(QWidget* now);

    // Its menus and the bindings of every control to its handler (MainWindowMenus.cpp).
    void buildMenus();
    void buildCommandMenu();
    void buildOptionsMenu();
    void buildListMenus();
    void buildHiddenMenu();
    void connectHandlers();
    [[nodiscard]] QPoint menuPoint(const QWidget* button) const;

    // Runs handler, showing whatever escapes it in the standard error report; then updates the
    // scan button (MainWindow.cpp).
    void guarded(const std::function<void()>& handler);

    // A run: its start, what the pump takes, its end (MainWindowRun.cpp).
    //
    // The scan button is enabled exactly while it acts: a command can start, or one runs (STOP).
    void updateScanButton();
    // Starts request on the worker once the guard lets it; true when it started. The window
    // finishes the run in endRun.
    bool runOnWorker(const CommandRequest& request);
    // A command that could not start for why: said in the standard error report, and what Save
    // report saves until the next command starts.
    void refuseRun(Command command, const std::string& why);
    // The stop question of a running command (none once a stop is confirmed); true when the
    // command is stopping. closing: the question comes from a close, which a Yes then asks for.
    bool askToStop(bool closing = false);
    // PumpView: what the pump took from the worker, shown.
    void showUpdate(ScanUpdate& update) override;
    bool showBox(const BoxRequest& box) override;
    void updateShown() override;
    // Shows in the gauge for how long the disc has been waited for, once a read waits a second.
    void showWaiting();
    // The reads of the running command beside its activity in the status bar.
    void showReads();
    // The summary of a run that ended while the window was not the active one: urgency hint and
    // desktop notification.
    void notifyRunEnded(const BoxRequest& summary);
    // The pump has shown the command's end (error: what ended it early): what the run leaves
    // behind (its record for the report, the settings chosen during it, a close asked for).
    void endRun(const std::string& error);
    // The disc catalogue (MainWindowCatalogue.cpp): the run that ended recorded, unless the Disc
    // history dialog says not to; a disc new to it asked a label, beside the window.
    void recordInCatalogue();
    void askCopyLabel(std::int64_t disc);

    // What a run needs before it starts (MainWindowRunNeeds.cpp).
    //
    // What a command's request points to while it runs, kept from its handler until endRun.
    struct NeededObjects {
        std::unique_ptr<ChecksumListWriter> writer; // hash: where the list goes
        std::unique_ptr<RescueTarget> folder; // rescue: the target folder
        std::unique_ptr<SectorOpener> source; // rescue: the drive's files
        std::unique_ptr<SectorReader> medium; // surface: the drive's medium
        std::unique_ptr<VolumeMapper> mapper; // surface: the map of its file system
        std::unique_ptr<SurfaceMapOutput> mapFile; // surface: the mapfile asked for
        QString openAtEnd; // rescue: the target folder to open once the rescue has ended; empty: none
        std::unique_ptr<DigestFactory> bagDigests; // rescue into a bag: its manifest's checksums
        std::unique_ptr<RescueBagSettings> bag; // rescue into a bag (the request points to it)
    };
    // Fills in what the command's row says it needs (CommandNeeds) by asking the user or opening
    // it; false when the user cancelled, or when what was chosen cannot be used (said in an error
    // report).
    bool askForNeeds(CommandRequest& request, NeededObjects& needed);
    // The rescue's target folder, chosen in the folder dialog and opened (never on the drive).
    bool askForTargetFolder(CommandRequest& request, NeededObjects& needed);
    // The surface scan's medium: the block device of the drive being scanned, opened; false,
    // with the reason in an error report, when the drive is a folder or the device cannot be
    // opened (no disc; no access, and how to get it).
    bool openMedium(CommandRequest& request, NeededObjects& needed);
    // Asks which checksum list to verify against; its entry, or empty when cancelled.
    [[nodiscard]] std::string chooseChecksumList();

    // The lists: their changes, counters and hints (MainWindowLists.cpp).
    //
    // Shows the list changes taken so far: now, or once the lists are due (see ListRowsPerFrame).
    void showLists(bool now);
    void setCounter(Counter item, const std::string& caption);
    // The hint of the entry the user chose in list, its accessible description and the activity
    // panel: the entry and its reason (why it failed, what it was warned of).
    void showSelectionHint(ResultListView* list);
    // reason in the activity panel between commands (its tooltip holds the whole of it); empty:
    // the activity again.
    void showSelectionReason(const QString& reason);
    // The warnings of the pass list's entry at row (a weak area: read slowly), in words; empty
    // while a command runs or when it has none.
    [[nodiscard]] std::vector<std::string> warningsOf(int row) const;
    // The reason of the fail list's entry at row, in words; empty while a command runs (the
    // state is the worker's) or when the entry has none (the compare marker line).
    [[nodiscard]] std::string failureReason(int row) const;

    // The drives: box, tree, drive table, drag and drop (MainWindowDrives.cpp).
    void showInitialDirectory();
    // Reads the drive table again from the drive source, while no command runs; the folders dropped
    // onto the window keep their letters.
    void refreshDrives();
    // Gives every part that reads the drives the table m_drives now holds.
    void useDrives();
    // The local folder a drag carries, or empty.
    [[nodiscard]] static QString droppedFolder(const QMimeData* mime);

    // Save report and the read profile (MainWindowReport.cpp), from the session's record of the
    // last run (ScanSession::lastRun) and the scan state, which holds the rest until the next
    // command starts.
    // The session's record of the last run that ended; nullptr before the first and while a
    // command runs (the worker writes the record then).
    [[nodiscard]] const RunRecord* lastRun() const;
    // Save report acts once a command has ended, and not while one runs.
    void enableSaveReport();
    [[nodiscard]] QString suggestedReportPath() const;

    std::function<DriveTable()> m_driveSource;
    std::vector<std::pair<char, std::string>> m_droppedFolders; // mapped for this run by a drop
    WidgetMessageBoxes m_widgetBoxes;
    MessageBoxRelay m_boxes;
    // The one drive table: the walks' and the content commands' file systems read it (never
    // while it changes: refreshDrives and a drop change it only between commands).
    DriveTable m_drives;
    ReferenceSnapshot m_reference;
    DriveTableFacts m_frontEnd { m_drives }; // what the commands ask of the window
    ScanSession m_session;
    std::unique_ptr<CommandWorker> m_worker;
    std::unique_ptr<WidgetFileDialogs> m_widgetDialogs;
    FileDialogs* m_fileDialogs = nullptr;
    SettingsLoader m_loader;
    SettingsChoice m_choice;
    ResultListModel* m_workListModel = nullptr;
    ResultListModel* m_passedModel = nullptr;
    ResultListModel* m_failedModel = nullptr;
    HelpViewer* m_help = nullptr;
    QTimer* m_listTimer = nullptr; // shows list changes that wait for their turn
    QElapsedTimer m_listsShown; // since the lists last changed on screen
    ListChanges m_pendingPassed; // list changes taken from the worker and not yet shown
    ListChanges m_pendingFailed;
    QTimer* m_waitTimer = nullptr; // looks at a read that waits, while a command runs
    QElapsedTimer m_clock;
    QElapsedTimer m_runClock; // since the running command started, for the catalogue
    QString m_lastCatalogueLine; // what the catalogue said of the last run: what changed, or why not recorded
    ReadGoal m_readGoal; // of the drive the running command reads
    DriveLock m_driveLock; // held from a run's start to its end: no other run reads the drive meanwhile
    ReadRate m_readRate;
    std::string m_activity; // the activity panel's text as the walks set it
    QString m_selectionReason; // the chosen entry's reason, shown instead of the activity between commands
    CommandPump* m_pump = nullptr;
    // The settings and scan root as the window knows them while the worker owns the state.
    ScanSettings m_settingsDuringRun;
    std::string m_scanRootDuringRun;
    bool m_closeRequested = false;
    NeededObjects m_needed; // what its request points to, until it has ended
    Command m_runningCommand = Command::DirectoryStructure; // the command started last
    std::optional<RunRecord> m_refused; // the command refused since the last one ran, if any
    // What the rescue's and the surface scan's dialogs were last answered: their next defaults.
    RescueChoice m_rescueChoice;
    SurfaceChoice m_surfaceChoice;
    // Opens a folder in the file manager (QDesktopServices unless a test puts its own).
    std::function<void(const QString&)> m_openFolder;
    ReportFileChooser m_chooseReportFile = chooseReportFile;
    std::function<void(const RunNotice&)> m_notifyRunEnded;
    // Cut first when the window goes: its controls' deletion moves the focus.
    QMetaObject::Connection m_focusFollower;
};

} // namespace orbitest
