// How a command's updates reach the window: its handler returns while it runs, and lists longer
// than the window shows at every frame still show every entry, in order.
#include "support/AppTest.h"
#include "support/MemoryFileSystem.h"

#include <QApplication>

#include <QAbstractItemModel>
#include <QScopeGuard>
#include <QSignalSpy>

#include <cstdio>
#include <memory>
#include <mutex>

using namespace orbitest;
using namespace orbitest::test;

namespace {

// The texts the list shows, top to bottom.
QStringList shownRows(const ResultListView* list)
{
    const QAbstractItemModel* model = list->model();
    QStringList rows;
    rows.reserve(model->rowCount());
    for (int row = 0; row < model->rowCount(); ++row)
        rows.push_back(model->index(row, 0).data().toString());
    return rows;
}

QStringList entries(const StringList& list)
{
    QStringList texts;
    for (const std::string& item : list.items())
        texts.push_back(QString::fromStdString(item));
    return texts;
}

// The window shows every list change at once up to this many rows; beyond it, once every
// rows / ThrottledRows frames.
constexpr int ThrottledRows = 25'000;

// A drive in memory whose open of one file waits until the test lets it go (the gate of
// GatedFileSystem), so that a tree of many thousand entries costs no disk.
class GatedMemoryFileSystem final : public FileSystem {
public:
    GatedMemoryFileSystem(std::unique_ptr<MemoryFileSystem> inner, GatedFileSystem::Gate& gate)
        : m_inner(std::move(inner))
        , m_gate(gate)
    {
    }
    int listFirst(const std::string& pattern, ListedEntry& entry) override
    {
        return m_inner->listFirst(pattern, entry);
    }
    int listNext(ListedEntry& entry) override { return m_inner->listNext(entry); }
    void listClose(ListedEntry& entry) override { m_inner->listClose(entry); }
    bool isDirectory(const std::string& path) override { return m_inner->isDirectory(path); }
    std::unique_ptr<OpenFile> openRead(const std::string& path) override
    {
        m_gate.passThrough(path);
        return m_inner->openRead(path);
    }
    SystemError lastError() const override { return m_inner->lastError(); }

private:
    std::unique_ptr<MemoryFileSystem> m_inner;
    GatedFileSystem::Gate& m_gate;
};

} // namespace

class CommandPumpTest : public AppTest {
    Q_OBJECT

private slots:
    void theHandlerReturnsWhileTheCommandRuns();
    void longListsShowEveryEntryInOrder();
};

// The full scan's item returns as soon as the command has started: the window goes on taking
// input while the open of b.bin waits, and the end arrives once the open is let go.
void CommandPumpTest::theHandlerReturnsWhileTheCommandRuns()
{
    m_config->storeSettings(3, 2, "E", 0);
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\b.bin";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() } }), gate, m_boxes);
    QSignalSpy ended(window.get(), &MainWindow::commandEnded);
    auto letGo = qScopeGuard([&] { release(gate); });
    // Should the item wait for the end after all, the gate is let go in time for the test to fail.
    QTimer::singleShot(CommandEndTimeoutMs / 2, window.get(), [&] { release(gate); });

    control<QAction>(window, "fullScanAction")->trigger();
    QVERIFY(window->commandRunning());
    QVERIFY(waitUntilBlocked(gate));
    // The window lives: it shows what the worker set before the open that waits, its button is
    // STOP, and another handler acts (About opens and closes).
    QTRY_COMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&STOP!"));
    QTRY_VERIFY(
        control<StatusPanels>(window, "statusBar")->panelText(1).startsWith(QStringLiteral("Testing b.bin ...")));
    bool aboutShown = false;
    QTimer::singleShot(0, window.get(), [&] {
        if (auto* box = QApplication::activeModalWidget()) {
            aboutShown = true;
            box->close();
        }
    });
    control<QAction>(window, "aboutAction")->trigger();
    QVERIFY(aboutShown);
    QVERIFY(stillBlocked(gate));
    QVERIFY(ended.isEmpty());
    QVERIFY(m_boxes.informations.empty());

    letGo.dismiss();
    release(gate);
    QVERIFY(ended.wait(CommandEndTimeoutMs));
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window->commandRunning());
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(m_boxes.informations.front()).startsWith(QStringLiteral("On drive E: scaned 3009")));
    QCOMPARE(window->state().passed.count(), std::size_t(7));
    QCOMPARE(control<ResultListView>(window, "passedList")->model()->rowCount(), 7);
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
}

// Beyond ThrottledRows rows the window merges the list changes and shows them once every few
// frames. Nothing is lost by it: changes held when the worker stops publishing (an open that
// waits) appear soon after; the summary box comes with every entry before it shown; at the end
// the list holds every entry in the order of the walk; the next command's cleared list holds only
// its own entries.
void CommandPumpTest::longListsShowEveryEntryInOrder()
{
    // A: files enough for the lists to change only every few frames, all on the first level;
    // B\Deep\g.txt on the second, so its open comes after every one of them.
    auto fs = std::make_unique<MemoryFileSystem>();
    fs->addRoot("E:\\");
    fs->addDir("E:\\A\\");
    const int files = 3 * ThrottledRows + 5'000;
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "E:\\A\\f%05d.txt", i);
        fs->addFile(name, 1);
    }
    fs->addDir("E:\\B\\");
    fs->addDir("E:\\B\\Deep\\");
    fs->addFile("E:\\B\\Deep\\g.txt", 5);
    m_config->storeSettings(3, 2, "E", 0);
    GatedFileSystem::Gate gate;
    gate.path = "E:\\B\\Deep\\g.txt";
    const DriveTable drives = tableWith({ { 'E', m_disc->path() } });
    auto window = shownWindow(
        std::make_unique<MainWindow>(drives, std::make_unique<GatedMemoryFileSystem>(std::move(fs), gate)), m_boxes);
    auto* passed = control<ResultListView>(window, "passedList");

    QStringList shownAtSummary;
    m_boxes.onInformation = [&] { shownAtSummary = shownRows(passed); };
    QStringList passedWhileBlocked;
    QVERIFY(whileRunning(window, control<QAction>(window, "sizeScanAction"), [&] {
        // Let go however this ends, so that a failure ends the command instead of hanging it.
        const auto letGo = qScopeGuard([&] { release(gate); });
        QVERIFY(waitUntilBlocked(gate));
        // The worker waits in the open: what it passed so far is its own no more until it goes on.
        passedWhileBlocked = entries(window->state().passed);
        QVERIFY(passedWhileBlocked.size() > ThrottledRows);
        QTRY_COMPARE_WITH_TIMEOUT(passed->model()->rowCount(), passedWhileBlocked.size(), 10000);
        QCOMPARE(shownRows(passed), passedWhileBlocked);
    }));

    const QStringList walked = entries(window->state().passed);
    QVERIFY(walked.size() > files);
    QVERIFY(walked.contains(QStringLiteral("E:\\B\\Deep\\g.txt")));
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    QCOMPARE(shownAtSummary, walked);
    QCOMPARE(shownRows(passed), walked);
    QCOMPARE(walked.mid(0, passedWhileBlocked.size()), passedWhileBlocked);

    // The next command clears the long list: while it waits at the same open, the list shows its
    // own entries alone, and so does a directory scan's at its end.
    {
        std::lock_guard lock(gate.mutex);
        gate.open = false;
    }
    QVERIFY(whileRunning(window, control<QAction>(window, "sizeScanAction"), [&] {
        const auto letGo = qScopeGuard([&] { release(gate); });
        QVERIFY(waitUntilBlocked(gate));
        const QStringList before = entries(window->state().passed);
        QVERIFY(before.size() > ThrottledRows);
        QTRY_COMPARE_WITH_TIMEOUT(passed->model()->rowCount(), before.size(), 10000);
        QCOMPARE(shownRows(passed), before);
    }));
    QCOMPARE(shownRows(passed), walked);
    QVERIFY(runToEnd(window, control<QAction>(window, "directoryScanAction")));
    const QStringList directories = entries(window->state().passed);
    QCOMPARE(directories.size(), 3);
    QCOMPARE(shownRows(passed), directories);
}

QTEST_MAIN(CommandPumpTest)
#include "CommandPumpTest.moc"
