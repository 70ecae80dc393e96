#pragma once

// What the window's tests share: a fresh config folder, a small disc tree mapped as a drive,
// scripted message boxes and a window built over them.

#include "Controls.h"
#include "DirectoryTree.h"
#include "DriveBox.h"
#include "GatedFileSystem.h"
#include "GaugeWidget.h"
#include "MainWindow.h"
#include "ResultList.h"
#include "StatusPanels.h"
#include "support/ScriptedView.h"

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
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
    // Runs while the stop question is open, before it is answered.
    std::function<void()> onConfirm;
};

// $XDG_CONFIG_HOME pointed at a temporary folder for as long as the object lives, so no test
// reads or writes the user's settings.
class TempConfig {
public:
    TempConfig()
    {
        m_old = qgetenv("XDG_CONFIG_HOME");
        m_hadOld = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    }
    ~TempConfig()
    {
        if (m_hadOld)
            qputenv("XDG_CONFIG_HOME", m_old);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    [[nodiscard]] QString keyFolder() const { return m_dir.path() + QStringLiteral("/Orbitest"); }

    // Stores settings as the settings dialog would.
    void store(int turns, int wait, const QString& drive, int mark) const
    {
        QDir().mkpath(keyFolder());
        QFile file(keyFolder() + QStringLiteral("/settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("{\"min\": %1, \"wait\": %2, \"drive\": \"%3\", \"mark\": %4}")
                       .arg(turns)
                       .arg(wait)
                       .arg(drive)
                       .arg(mark)
                       .toUtf8());
    }

    [[nodiscard]] QByteArray stored() const
    {
        QFile file(keyFolder() + QStringLiteral("/settings.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld = false;
};

// A disc tree in a temporary folder:
//   Data\            a.txt (5 bytes), b.bin (3000 bytes: two blocks)
//   Data\Sub\        c.txt (empty)
//   Music\           d.txt (4 bytes)
// That is 3 directories below the root and 4 files.
class DiscTree {
public:
    DiscTree()
    {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("Data/Sub"));
        root.mkpath(QStringLiteral("Music"));
        write(QStringLiteral("Data/a.txt"), QByteArray("hello"));
        write(QStringLiteral("Data/b.bin"), QByteArray(3000, 'x'));
        write(QStringLiteral("Data/Sub/c.txt"), QByteArray());
        write(QStringLiteral("Music/d.txt"), QByteArray("song"));
    }

    [[nodiscard]] QString path() const { return m_dir.path(); }

    void write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(m_dir.path() + QLatin1Char('/') + relative);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void mkdir(const QString& relative) const { QDir(m_dir.path()).mkpath(relative); }

private:
    QTemporaryDir m_dir;
};

// A drive table of the root (C:), an optical drive D: without a disc, and the given mappings;
// nothing of the machine's own.
inline DriveTable tableWith(const std::vector<std::pair<char, QString>>& mappings)
{
    DriveSources sources;
    sources.opticalDevices.push_back({ "sr0", "11:0" });
    DriveTable drives = DriveTable::build(sources);
    for (const auto& [letter, directory] : mappings)
        drives.map(letter, directory.toStdString());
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

// Runs action (which starts a command and returns when it has ended) with during called once
// the command runs, inside the window's own wait for it.
inline void whileRunning(QAction* action, const std::function<void()>& during)
{
    QTimer::singleShot(0, during);
    action->trigger();
}

// The optical drive of tableWith, which has no disc.
inline constexpr char EmptyDrive = 'D';

} // namespace orbitest::test
