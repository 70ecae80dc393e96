#pragma once

// What the window's tests share: the fixture with a fresh config folder, a small disc tree
// mapped as a drive and scripted message boxes, and a window built over them.

#include "Controls.h"
#include "GatedFileSystem.h"
#include "app/DirectoryTree.h"
#include "app/DriveBox.h"
#include "app/GaugeWidget.h"
#include "app/MainWindow.h"
#include "app/ResultListView.h"
#include "app/StatusPanels.h"
#include "support/ScriptedView.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orbitest::test {

// Answers the window's message boxes and records them; the stop question is answered No
// unless a test says otherwise.
struct ScriptedBoxes final : RecordingBoxes {
    ScriptedBoxes() { answer = false; }
    bool confirm(const std::string& text) override
    {
        if (onConfirm)
            onConfirm();
        return RecordingBoxes::confirm(text);
    }
    void information(const std::string& text) override
    {
        if (onInformation)
            onInformation();
        RecordingBoxes::information(text);
    }
    // Runs while the stop question is open, before it is answered.
    std::function<void()> onConfirm;
    // Runs while a summary box is open.
    std::function<void()> onInformation;
};

// The disc tree of the window's tests:
//   Data\            a.txt (5 bytes), b.bin (3000 bytes: two blocks)
//   Data\Sub\        c.txt (empty)
//   Music\           d.txt (4 bytes)
// That is 3 directories below the root and 4 files.
class DiscTree final : public TempTree {
public:
    DiscTree()
    {
        file("Data/a.txt", "hello");
        file("Data/b.bin", std::string(3000, 'x'));
        file("Data/Sub/c.txt");
        file("Music/d.txt", "song");
    }
};

// The fixture of the window's tests: before each test function a fresh config folder
// (m_config), the disc tree (m_disc) and fresh scripted boxes (m_boxes); after it, the folders
// are gone. A test class derives from it and declares its test functions as private slots;
// QtTest runs init() and cleanup() from here. A class that needs more before each test
// declares an init() of its own that calls AppTest::init() first.
class AppTest : public QObject {
    Q_OBJECT

protected slots:
    void init();
    void cleanup();

protected:
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<DiscTree> m_disc;
    ScriptedBoxes m_boxes;
};

// A drive table of the root (C:), an optical drive D: without a disc, and the given mappings;
// nothing of the machine's own.
inline DriveTable tableWith(const std::vector<std::pair<char, std::string>>& mappings)
{
    DriveSources sources;
    sources.opticalDevices.push_back({ "sr0", "11:0" });
    DriveTable drives = DriveTable::build(sources);
    for (const auto& [letter, directory] : mappings)
        drives.map(letter, directory);
    return drives;
}

// window with its message boxes going to boxes, shown and activated, so its settings have loaded.
inline std::unique_ptr<MainWindow> shownWindow(std::unique_ptr<MainWindow> window, ScriptedBoxes& boxes)
{
    window->setMessageBoxes(&boxes);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the window did not become active");
    return window;
}

// A window over drives whose message boxes go to boxes, shown and activated, so its settings
// have loaded.
inline std::unique_ptr<MainWindow> shownWindow(DriveTable drives, ScriptedBoxes& boxes)
{
    return shownWindow(std::make_unique<MainWindow>(std::move(drives)), boxes);
}

// The same over a gated file system: the opens of gate.path wait until the test releases them.
inline std::unique_ptr<MainWindow> shownGatedWindow(
    DriveTable drives, GatedFileSystem::Gate& gate, ScriptedBoxes& boxes)
{
    auto fs = std::make_unique<GatedFileSystem>(drives, gate);
    return shownWindow(std::make_unique<MainWindow>(std::move(drives), std::move(fs)), boxes);
}

// How long runToEnd waits for a command's end: far beyond any command of the window's tests.
inline constexpr int CommandEndTimeoutMs = 60'000;

// Does start (a trigger, a key press), which starts a command and returns at once, and waits,
// with the window's events going on, until the window has shown the command's end
// (MainWindow::commandEnded). When start started nothing (the guard refused, a dialog was
// cancelled), it returns at once. False, with a message saying so, when the command has not
// ended within CommandEndTimeoutMs.
[[nodiscard]] inline bool runToEnd(MainWindow& window, const std::function<void()>& start)
{
    if (window.commandRunning()) {
        qWarning("runToEnd: a command runs already; nothing new can start before it has ended");
        return false;
    }
    QSignalSpy ended(&window, &MainWindow::commandEnded);
    start();
    if (!ended.isEmpty() || !window.commandRunning())
        return true;
    if (ended.wait(CommandEndTimeoutMs))
        return true;
    qWarning("runToEnd: the command started by the test had not ended after %d ms", CommandEndTimeoutMs);
    return false;
}

[[nodiscard]] inline bool runToEnd(MainWindow& window, QAction* action)
{
    return runToEnd(window, [action] { action->trigger(); });
}

template <typename Start> [[nodiscard]] bool runToEnd(const std::unique_ptr<MainWindow>& window, Start&& start)
{
    return runToEnd(*window, std::forward<Start>(start));
}

// Runs the command of action to its end (runToEnd) with during called once the command runs.
[[nodiscard]] inline bool whileRunning(MainWindow& window, QAction* action, const std::function<void()>& during)
{
    QTimer::singleShot(0, during);
    return runToEnd(window, action);
}

[[nodiscard]] inline bool whileRunning(
    const std::unique_ptr<MainWindow>& window, QAction* action, const std::function<void()>& during)
{
    return whileRunning(*window, action, during);
}

// The optical drive of tableWith, which has no disc.
inline constexpr char EmptyDrive = 'D';

} // namespace orbitest::test
