#pragma once

#include "EventPump.h"
#include "WidgetMessageBoxes.h"
#include "WindowScanView.h"

#include "commands/ScanCommands.h"
#include "engine/ScanEngine.h"
#include "platform/LinuxFileSystem.h"
#include "platform/MonotonicClock.h"
#include "settings/SettingsApply.h"
#include "settings/SettingsLoad.h"
#include "settings/SettingsWindow.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace orbitest {

class DirectoryTree;
class DriveBox;
class GaugeWidget;
class HelpViewer;
class ResultList;
class StatusPanels;
class StringListModel;

// The main window: the drive box and directory tree, the pass and fail lists, the gauge, the
// three buttons, the status bar, the four popup menus and the hidden menu of shortcuts. It owns
// the scan state and everything that works on it for the whole run.
//
// Every handler catches what escapes it and shows it in the standard error report (a box titled
// "Orbitest", the message with a full stop when its last character lies above '.'); the program
// then goes on with the next event.
//
// Controls and menu items keep their designer names and are public, so the tests can drive them.
class TForm1 : public QWidget, public SettingsWindow, private CommandObserver {
    Q_OBJECT

public:
    // The window reads the file system through drives. It starts with the tree on the drive
    // that holds the working directory (C: when none does).
    explicit TForm1(DriveTable drives, QWidget* parent = nullptr);
    ~TForm1() override;

    // Where the message boxes go; nullptr puts the real boxes back. Tests answer them.
    void setMessageBoxes(MessageBoxes* boxes);
    [[nodiscard]] EventPump& pump() { return m_pump; }
    [[nodiscard]] ScanState& state() { return m_state; }
    [[nodiscard]] ScanCommands& commands() { return m_commands; }
    [[nodiscard]] const DriveTable& drives() const { return m_fs.drives(); }
    // Where a fresh drive table comes from before each command, so a disc inserted or changed
    // while the program runs is scanned where it is mounted now. Empty: the table stays as built.
    void setDriveSource(std::function<DriveTable()> source) { m_driveSource = std::move(source); }
    [[nodiscard]] DriveselChoice& driveselChoice() { return m_choice; }
    [[nodiscard]] const SettingsLoader& settingsLoader() const { return m_loader; }
    // The help viewer once Help has been asked for; nullptr before.
    [[nodiscard]] HelpViewer* helpViewer() const { return m_help; }
    // True once the window has been asked to close while a command ran.
    [[nodiscard]] bool closeRequested() const { return m_closeRequested; }

    // Handlers, by the controls and events that raise them.
    void FormActivate();
    void DrivelistChange();
    void Button1Click();
    void Button2Click();
    void Help1Click();
    void scanClick();
    void FSODS1Click();
    void FSOFS1Click();
    void FSWC1Click();
    void SACWSD1Click();
    void SACSO1Click();
    void Setings1Click();
    void About1Click();
    void TestedClick();
    void TestedDblClick();
    void NetestedClick();
    void NetestedDblClick();

    // The standard error report for message.
    void showErrorReport(const std::string& message);

    // SettingsWindow: what the settings load and apply write.
    void setCheckPanel(const std::string& text) override;
    void setConfigPanel(const std::string& text) override;
    [[nodiscard]] std::string driveEntryCaption() const override;
    void setDriveEntryCaption(const std::string& caption) override;
    void setScanEnabled(bool enabled) override;

    DriveBox* Drivelist = nullptr;
    DirectoryTree* Dirlist = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    ResultList* Tested = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    ResultList* Netested = nullptr;
    QPushButton* scan = nullptr;
    GaugeWidget* Gauge1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    StatusPanels* StatusBar = nullptr;
    ResultList* PathBox = nullptr;

    // The command menu, opened by the scan button.
    QMenu* PopupMenu1 = nullptr;
    QAction* FSWC1 = nullptr;
    QAction* FSOFS1 = nullptr;
    QAction* FSODS1 = nullptr;
    QAction* SACWSD1 = nullptr;
    QAction* SACSO1 = nullptr;
    // The Options menu, opened by Button1. Its shortcuts are only shown; the hidden menu acts.
    QMenu* PopupMenu2 = nullptr;
    QAction* Setings1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Scaneddrive1 = nullptr;
    // The context menus of the two lists, with the counters.
    QMenu* PopupMenu3 = nullptr;
    QAction* PassOKdetails1 = nullptr;
    QAction* Directory1 = nullptr;
    QAction* Files1 = nullptr;
    QMenu* PopupMenu4 = nullptr;
    QAction* PassFAILdetails1 = nullptr;
    QAction* Directory2 = nullptr;
    QAction* Files2 = nullptr;
    // The hidden main menu: actions on the window itself, so their shortcuts act wherever the
    // focus is inside the window, and nothing of them is shown.
    QAction* Scaning1 = nullptr; // Ctrl+O
    QAction* Setings2 = nullptr; // Ctrl+M
    QAction* SetingsShortcut = nullptr; // Ctrl+S, as the Options menu shows
    QAction* Help2 = nullptr; // Ctrl+H
    QAction* About2 = nullptr; // Ctrl+A
    QAction* exit1 = nullptr; // Ctrl+X
    QAction* CancelShortcut = nullptr; // Escape presses Close

signals:
    // The window has closed for good: the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildControls();
    void buildStatusBar();
    void buildMenus();
    void buildCommandMenu();
    void buildOptionsMenu();
    void buildListMenus();
    void buildHiddenMenu();
    void setTabOrder();
    void connectHandlers();
    void showInitialDirectory();

    // Runs handler, showing whatever escapes it in the standard error report.
    void guarded(const std::function<void()>& handler);
    // Runs a command; once it has returned, a close asked for during it takes effect.
    void runCommand(ScanCommand command);
    // Reads the drive table again from the drive source, while no command runs.
    void refreshDrives();
    [[nodiscard]] QPoint menuPoint(const QWidget* button) const;
    void listSelectionClick(ResultList* list);

    // CommandObserver
    void scanCaptionChanged(const std::string& caption) override;
    void counterChanged(Counter item, const std::string& caption) override;
    void commandMenuRequested() override;

    LinuxFileSystem m_fs;
    std::function<DriveTable()> m_driveSource;
    MonotonicClock m_clock;
    ScanState m_state;
    EventPump m_pump;
    WidgetMessageBoxes m_widgetBoxes;
    MessageBoxRelay m_boxes;
    ScanEngine m_engine;
    ScanCommands m_commands;
    SettingsLoader m_loader;
    DriveselChoice m_choice;
    std::unique_ptr<WindowScanView> m_view;
    StringListModel* m_pathModel = nullptr;
    StringListModel* m_testedModel = nullptr;
    StringListModel* m_netestedModel = nullptr;
    HelpViewer* m_help = nullptr;
    bool m_closeRequested = false;
};

} // namespace orbitest
