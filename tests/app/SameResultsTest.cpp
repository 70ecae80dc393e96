// The window runs its commands on a worker thread and shows what the worker publishes once a
// frame; the command's results must not depend on that. Each tree of one table is scanned twice
// with each command: through the window, and by the same session's commands called directly on
// this thread with nothing in between. The lists (as the state holds them and as the window shows
// them), the four counters and the summary must be the same.
#include "support/AppTest.h"

#include "app/ResultListView.h"

#include "platform/MonotonicClock.h"
#include "session/ScanSession.h"
#include "support/MemoryFileSystem.h"

#include <QAbstractItemModel>
#include <QAction>

#include <algorithm>

#include <string>
#include <vector>

using namespace orbitest;
using namespace orbitest::test;

namespace {

// The drives' real directories, with faults by name, since root reads every file it may open:
// - a directory called "Refused" cannot be listed (access denied);
// - a file whose name starts with "unopenable" cannot be opened;
// - a file whose name starts with "damaged" opens and measures, but every read fails.
class FaultyFileSystem final : public FileSystem {
public:
    explicit FaultyFileSystem(DriveTable drives)
        : m_inner(std::move(drives))
    {
    }

    int listFirst(const std::string& pattern, ListedEntry& entry) override
    {
        if (pattern.find("\\Refused\\") != std::string::npos) {
            m_inner.listClose(entry);
            return WinError::AccessDenied;
        }
        return m_inner.listFirst(pattern, entry);
    }
    int listNext(ListedEntry& entry) override { return m_inner.listNext(entry); }
    void listClose(ListedEntry& entry) override { m_inner.listClose(entry); }
    bool isDirectory(const std::string& path) override { return m_inner.isDirectory(path); }
    std::unique_ptr<OpenFile> openRead(const std::string& path) override
    {
        const std::string name = path.substr(path.rfind('\\') + 1);
        if (name.starts_with("unopenable"))
            return nullptr;
        auto file = m_inner.openRead(path);
        if (file && name.starts_with("damaged"))
            return std::make_unique<DamagedFile>(std::move(file));
        return file;
    }

private:
    class DamagedFile final : public OpenFile {
    public:
        explicit DamagedFile(std::unique_ptr<OpenFile> inner)
            : m_inner(std::move(inner))
        {
        }
        OpenedAs openedAs() const override { return m_inner->openedAs(); }
        std::optional<std::int64_t> size() override { return m_inner->size(); }
        bool dropCachedPages() override { return m_inner->dropCachedPages(); }
        std::int64_t read(char*, std::size_t) override { return -1; }
        bool close() override { return m_inner->close(); }

    private:
        std::unique_ptr<OpenFile> m_inner;
    };

    LinuxFileSystem m_inner;
};

// One tree of the table: entries relative to the disc's root, a folder ending in '/', a file
// with its size in bytes.
struct TreeEntry {
    std::string path;
    int size = 0;
};

struct TreeCase {
    const char* name;
    std::vector<TreeEntry> entries;
    bool markZeroLength = false;
    bool faulty = false; // every command finds something bad, so the fail list is compared too
    // Held by the tests' file system in memory instead of a real tree (a file whose name starts
    // with "damaged" fails its first read), for a tree whose point is the lengths of the lists.
    bool inMemory = false;
};

std::vector<TreeCase> treeCases()
{
    std::vector<TreeCase> cases {
        { .name = "empty disc", .entries = {} },
        { .name = "flat", .entries = { { "a.txt", 5 }, { "b.bin", 3000 }, { "empty.txt", 0 }, { "c.dat", 2048 } } },
        { .name = "nested with empty folders and files",
            .entries = { { "A/", 0 }, { "A/B/", 0 }, { "A/B/C/", 0 }, { "A/B/C/deep.txt", 17 }, { "A/B/empty", 0 },
                { "A/one.txt", 1 }, { "Empty/", 0 }, { "Z/", 0 }, { "Z/Y/", 0 }, { "Z/Y/X/", 0 },
                { "top.txt", 4097 } } },
        { .name = "zero-length files marked bad",
            .entries = { { "A/", 0 }, { "A/zero", 0 }, { "A/full", 10 }, { "zero", 0 } },
            .markZeroLength = true },
        { .name = "faults",
            .entries = { { "Data/", 0 }, { "Data/good.txt", 100 }, { "Data/unopenable.txt", 10 },
                { "Data/damaged.bin", 5000 }, { "Data/Refused/", 0 }, { "Data/Refused/hidden.txt", 3 }, { "Other/", 0 },
                { "Other/damaged-empty", 0 }, { "Other/fine", 2049 }, { "unopenable-root", 1 } },
            .faulty = true },
    };
    // Enough entries that the window takes them over many frames, some of them bad.
    TreeCase many { .name = "many files in many folders", .entries = {} };
    for (int d = 0; d < 12; ++d) {
        const std::string folder = "Dir" + std::to_string(d) + "/";
        many.entries.push_back({ folder, 0 });
        for (int f = 0; f < 60; ++f) {
            const char* stem = f % 17 == 3 ? "damaged" : f % 23 == 5 ? "unopenable" : "file";
            many.entries.push_back({ folder + stem + std::to_string(f), 1 + 37 * f });
        }
    }
    cases.push_back(std::move(many));
    // More entries than the window shows every frame: it holds list changes back between frames.
    // In memory, so that 28,000 files cost the lists, not reads of a disc.
    TreeCase longLists { .name = "lists longer than the window shows every frame", .entries = {}, .inMemory = true };
    for (int d = 0; d < 20; ++d) {
        const std::string folder = "Long" + std::to_string(d) + "/";
        longLists.entries.push_back({ folder, 0 });
        for (int f = 0; f < 1400; ++f)
            longLists.entries.push_back({ folder + (f % 97 == 0 ? "damaged" : "f") + std::to_string(f), 1 });
    }
    cases.push_back(std::move(longLists));
    return cases;
}

struct CommandCase {
    const char* name;
    const char* action; // the window's menu item
    Command command;
};

constexpr CommandCase commandCases[] = {
    { .name = "directory structure", .action = "directoryScanAction", .command = Command::DirectoryStructure },
    { .name = "size scan", .action = "sizeScanAction", .command = Command::SizeScan },
    { .name = "full scan", .action = "fullScanAction", .command = Command::FullScan },
};

// The file system the walks of one run read the tree through: drive E:'s real folder with the
// faults of FaultyFileSystem, or the tree in memory.
std::unique_ptr<FileSystem> fileSystemOf(const TreeCase& tree, const DriveTable& drives)
{
    if (!tree.inMemory)
        return std::make_unique<FaultyFileSystem>(drives);
    auto fs = std::make_unique<MemoryFileSystem>();
    fs->addRoot("E:\\");
    for (const TreeEntry& entry : tree.entries) {
        std::string path = "E:\\" + entry.path;
        std::replace(path.begin(), path.end(), '/', '\\');
        if (entry.path.ends_with('/')) {
            fs->addDir(path);
            continue;
        }
        MemoryFileSystem::Node& file = fs->addFile(path, entry.size);
        if (path.substr(path.rfind('\\') + 1).starts_with("damaged"))
            file.faults.readErrorAt = 0;
    }
    return fs;
}

void buildTree(TempTree& disc, const TreeCase& tree)
{
    if (tree.inMemory)
        return;
    for (const TreeEntry& entry : tree.entries) {
        if (entry.path.ends_with('/'))
            disc.dir(entry.path);
        else
            disc.file(entry.path, std::string(static_cast<std::size_t>(entry.size), 'x'));
    }
}

std::vector<std::string> shown(const ResultListView* list)
{
    std::vector<std::string> rows;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows.push_back(model->index(row, 0).data().toString().toStdString());
    return rows;
}

CounterCaptions windowCounters(const MainWindow& window)
{
    return { control<QAction>(&window, "passedDirectories")->text().toStdString(),
        control<QAction>(&window, "passedFiles")->text().toStdString(),
        control<QAction>(&window, "failedDirectories")->text().toStdString(),
        control<QAction>(&window, "failedFiles")->text().toStdString() };
}

} // namespace

class SameResultsTest : public QObject {
    Q_OBJECT

private slots:
    void windowEqualsDirectRun_data();
    void windowEqualsDirectRun();
};

void SameResultsTest::windowEqualsDirectRun_data()
{
    QTest::addColumn<int>("tree");
    QTest::addColumn<int>("command");
    const std::vector<TreeCase> trees = treeCases();
    for (std::size_t t = 0; t < trees.size(); ++t)
        for (std::size_t c = 0; c < std::size(commandCases); ++c)
            QTest::addRow("%s, %s", trees[t].name, commandCases[c].name) << int(t) << int(c);
}

void SameResultsTest::windowEqualsDirectRun()
{
    QFETCH(int, tree);
    QFETCH(int, command);
    const TreeCase treeCase = treeCases().at(static_cast<std::size_t>(tree));
    const CommandCase& commandCase = commandCases[command];

    TempConfig config;
    TempTree disc;
    buildTree(disc, treeCase);
    config.storeSettings(3, 2, "E", treeCase.markZeroLength ? 1 : 0);
    const DriveTable drives = tableWith({ { 'E', disc.path() } });

    // Directly: the session's commands on this thread, no worker, no window.
    RecordingBoxes directBoxes;
    ScanSession session(fileSystemOf(treeCase, drives), std::make_unique<MonotonicClock>(), directBoxes);
    session.state().settings = { 3, 2, "E", treeCase.markZeroLength };
    session.state().scanRoot = "E:\\";
    QVERIFY(!session.run(CommandRequest(commandCase.command)).summary.empty());
    QVERIFY(!treeCase.faulty || !session.state().failed.items().empty());
    const std::size_t listed = session.state().passed.count() + session.state().failed.count();
    QVERIFY(!treeCase.inMemory || commandCase.command == Command::DirectoryStructure || listed > 25'000);

    // Through the window.
    ScriptedBoxes windowBoxes;
    auto window = shownWindow(std::make_unique<MainWindow>(drives, fileSystemOf(treeCase, drives)), windowBoxes);
    QVERIFY(runToEnd(window, control<QAction>(window, commandCase.action)));
    QVERIFY(!window->commandRunning());

    QCOMPARE(window->state().passed.items(), session.state().passed.items());
    QCOMPARE(window->state().failed.items(), session.state().failed.items());
    QCOMPARE(shown(control<ResultListView>(window, "passedList")), session.state().passed.items());
    QCOMPARE(shown(control<ResultListView>(window, "failedList")), session.state().failed.items());
    QCOMPARE(windowCounters(*window), session.commands().counters());
    QCOMPARE(window->state().totalBytes, session.state().totalBytes);
    QCOMPARE(windowBoxes.informations, directBoxes.informations);
    QCOMPARE(windowBoxes.errors, directBoxes.errors);
    QCOMPARE(windowBoxes.plains, directBoxes.plains);
    QCOMPARE(windowBoxes.confirms, directBoxes.confirms);
}

QTEST_MAIN(SameResultsTest)
#include "SameResultsTest.moc"
