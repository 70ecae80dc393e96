// The content commands started from the window's command menu: Verify checksums ... against a
// list made by sha256sum, Create checksum list ... checked by md5sum, and Compare content with
// the directory selected in the tree; the rescue and the surface scan after them. The file
// dialogs are answered by the test.
#include "support/AppTest.h"

#include "app/DirectoryTree.h"
#include "app/DriveBox.h"
#include "app/FileDialogs.h"
#include "app/StatusPanels.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace orbitest;
using namespace orbitest::test;

namespace {

// Answers the dialogs with the paths given, and records what they were asked.
struct ScriptedFileDialogs final : FileDialogs {
    QString checksumListToOpen(const QString& directory, const QString& suggested) override
    {
        openedIn = directory;
        openSuggested = suggested;
        return openAnswer;
    }
    QString checksumListToSave(const QString& suggested) override
    {
        saveSuggested = suggested;
        return saveAnswer;
    }
    std::optional<RescueChoice> rescueChoice(const RescueChoice& defaults) override
    {
        rescueAsked = defaults;
        if (folderAnswer.isEmpty())
            return std::nullopt;
        RescueChoice chosen = rescueAnswer;
        chosen.folder = folderAnswer;
        return chosen;
    }
    std::optional<SurfaceChoice> surfaceChoice(const SurfaceChoice& defaults) override
    {
        surfaceAsked = defaults;
        return surfaceAnswer;
    }
    QString openAnswer;
    QString folderAnswer;
    RescueChoice rescueAnswer; // but for its folder, folderAnswer's
    std::optional<RescueChoice> rescueAsked;
    std::optional<SurfaceChoice> surfaceAnswer = SurfaceChoice {};
    std::optional<SurfaceChoice> surfaceAsked;
    QString saveAnswer;
    QString openedIn;
    QString openSuggested;
    QString saveSuggested;
};

// Runs a shell command line in directory; its exit status.
int shell(const QString& directory, const QString& script)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script });
    if (!process.waitForFinished(30000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList entries(const StringList& list)
{
    QStringList out;
    for (const std::string& entry : list.items())
        out << QString::fromStdString(entry);
    return out;
}

QString qtPath(const TempTree& tree)
{
    return QString::fromStdString(tree.path());
}

QString lastLine(const std::string& summary)
{
    return QString::fromStdString(summary.substr(summary.rfind("\r\n") + 2));
}

} // namespace

class ContentCommandsTest : public AppTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void verifyChecksumsFromTheMenu();
    void createChecksumListFromTheMenu_data();
    void createChecksumListFromTheMenu();
    void compareContentFromTheMenu();
    void aCancelledDialogStartsNothing();
    void rescueToFolderFromTheMenu();
    void aRescueFolderOnTheDriveIsRefused();
    void rescueIntoABagFromTheMenu();
    void aFolderHasNoSurfaceToScan();
    void theRescueDialogAsksWhatTheCommandLineOffers();
    void surfaceScanOfAnImageFileWithAMapFile();
    void surfaceScanOfAnUnmountedDisc();

private:
    std::unique_ptr<MainWindow> windowOn(const std::vector<std::pair<char, std::string>>& drives);
    void trigger(MainWindow& window, const char* item);

    ScriptedFileDialogs m_dialogs;
};

void ContentCommandsTest::init()
{
    AppTest::init();
    m_dialogs = ScriptedFileDialogs();
}

void ContentCommandsTest::cleanup()
{
    AppTest::cleanup();
}

std::unique_ptr<MainWindow> ContentCommandsTest::windowOn(const std::vector<std::pair<char, std::string>>& drives)
{
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith(drives), m_boxes);
    window->setFileDialogs(&m_dialogs);
    return window;
}

void ContentCommandsTest::trigger(MainWindow& window, const char* item)
{
    auto* action = control<QMenu>(&window, "commandMenu")->findChild<QAction*>(QLatin1String(item));
    QVERIFY(action);
    QVERIFY(runToEnd(window, action));
}

void ContentCommandsTest::verifyChecksumsFromTheMenu()
{
    QCOMPARE(shell(qtPath(*m_disc),
                 QStringLiteral("find . -type f | sort | xargs sha256sum > ../SUMS && mv ../SUMS SHA256SUMS")),
        0);
    m_disc->file("Data/a.txt", "jello"); // same size, other bytes
    m_dialogs.openAnswer = qtPath(*m_disc) + QStringLiteral("/SHA256SUMS");
    auto window = windowOn({ { 'E', m_disc->path() } });
    trigger(*window, "verifyAction");

    // The dialog opened in the scan root with the list found there.
    QCOMPARE(m_dialogs.openedIn, qtPath(*m_disc));
    QCOMPARE(m_dialogs.openSuggested, QStringLiteral("SHA256SUMS"));
    QCOMPARE(entries(window->state().failed), QStringList { QStringLiteral("E:\\Data\\a.txt") });
    QVERIFY(entries(window->state().passed).contains(QStringLiteral("E:\\Data\\b.bin")));
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    QCOMPARE(lastLine(m_boxes.informations.front()),
        QStringLiteral("Checksum list E:\\SHA256SUMS: 1 files don't match, 0 can't be read, 0 are missing!"));
    QCOMPARE(control<QAction>(window.get(), "failedFiles")->text(), QStringLiteral("Files: 1/5"));
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Done."));
}

void ContentCommandsTest::createChecksumListFromTheMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("checker");
    // checker: the command that must accept the list, %1 its path.
    QTest::newRow("an ending") << "disc.md5"
                               << "MD5"
                               << "md5sum -c --strict --quiet '%1'";
    QTest::newRow("coreutils' name") << "B2SUMS"
                                     << "BLAKE2b"
                                     << "b2sum -c --strict --quiet '%1'";
    QTest::newRow("a sum.txt name") << "sha1sum.txt"
                                    << "SHA1"
                                    << "sha1sum -c --strict --quiet '%1'";
    QTest::newRow("a name that says none") << "disc.list"
                                           << "SHA256"
                                           << "sha256sum -c --strict --quiet '%1'";
    QTest::newRow("a hashdeep list") << "disc.hashdeep"
                                     << "SHA256"
                                     << "hashdeep -l -r -a -k '%1' . >/dev/null";
}

// The list holds the checksums its name says, by the rule verify reads the name with.
void ContentCommandsTest::createChecksumListFromTheMenu()
{
    QFETCH(QString, name);
    QFETCH(QString, tag);
    QFETCH(QString, checker);
    QTemporaryDir lists;
    m_dialogs.saveAnswer = lists.filePath(name);
    auto window = windowOn({ { 'E', m_disc->path() } });
    trigger(*window, "checksumListAction");

    QCOMPARE(m_dialogs.saveSuggested, QDir::home().filePath(QStringLiteral("E.sha256")));
    QVERIFY(window->state().failed.empty());
    QCOMPARE(lastLine(m_boxes.informations.at(0)), QStringLiteral("Checksum list of 4 files (%1) written.").arg(tag));
    QCOMPARE(shell(qtPath(*m_disc), checker.arg(m_dialogs.saveAnswer)), 0);
}

void ContentCommandsTest::compareContentFromTheMenu()
{
    // The original on F: has one byte changed and one file more than the disc on E:.
    DiscTree original;
    original.file("Music/d.txt", "sonG");
    original.file("Data/extra.txt", "more");
    auto window = windowOn({ { 'E', m_disc->path() }, { 'F', original.path() } });
    control<DriveBox>(window, "driveBox")->setDrive('F');
    window->showDriveInTree();
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->currentDirectory(), std::string("F:\\"));
    trigger(*window, "contentCompareAction");

    QCOMPARE(entries(window->state().failed),
        (QStringList { QStringLiteral("E:\\Music\\d.txt"), QStringLiteral(".-=== No matching directory or files ===-."),
            QStringLiteral("F:\\Data\\extra.txt") }));
    QCOMPARE(lastLine(m_boxes.informations.at(0)),
        QStringLiteral("Compared with F:\\: 1 files don't have the same content, 1 are missing!"));
    QCOMPARE(window->state().scanRoot, std::string("E:\\"));
}

void ContentCommandsTest::aCancelledDialogStartsNothing()
{
    auto window = windowOn({ { 'E', m_disc->path() } });
    trigger(*window, "verifyAction");
    trigger(*window, "checksumListAction");
    trigger(*window, "rescueAction");
    QVERIFY(m_boxes.informations.empty());
    QVERIFY(window->state().passed.empty());
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
}

// The rescue stands in the command menu and runs like the full scan: every file copied, the lists
// filled as the copies are made, the counters and the summary box.
void ContentCommandsTest::rescueToFolderFromTheMenu()
{
    QTemporaryDir target;
    m_dialogs.folderAnswer = target.filePath(QStringLiteral("rescued"));
    auto window = windowOn({ { 'E', m_disc->path() } });
    const QList<QAction*> items = control<QMenu>(window, "commandMenu")->actions();
    QVERIFY(items.contains(control<QAction>(window, "rescueAction")));
    QCOMPARE(control<QAction>(window, "rescueAction")->text(), QStringLiteral("&Rescue to folder ..."));
    trigger(*window, "rescueAction");

    QVERIFY(window->state().failed.empty());
    QVERIFY(entries(window->state().passed).contains(QStringLiteral("E:\\Data\\a.txt")));
    QCOMPARE(
        shell(qtPath(*m_disc), QStringLiteral("diff -r -x .orbitest-rescue . '%1'").arg(m_dialogs.folderAnswer)), 0);
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    QCOMPARE(lastLine(m_boxes.informations.front()), QStringLiteral("All 4 files copied whole."));
    QCOMPARE(control<QAction>(window.get(), "passedFiles")->text(), QStringLiteral("Files: 4/4"));
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Done."));
}

// The folder dialog's check box makes the folder a BagIt bag: the copies below data/, the manifest
// and tag files beside them, and verify of the folder finds the bag valid.
void ContentCommandsTest::rescueIntoABagFromTheMenu()
{
    QTemporaryDir target;
    m_dialogs.folderAnswer = target.filePath(QStringLiteral("bag"));
    m_dialogs.rescueAnswer.bag = true; // the rescue dialog's check box
    auto window = windowOn({ { 'E', m_disc->path() } });
    trigger(*window, "rescueAction");
    QVERIFY(window->state().failed.empty());
    QCOMPARE(shell(qtPath(*m_disc), QStringLiteral("diff -r . '%1/data'").arg(m_dialogs.folderAnswer)), 0);
    for (const char* name : { "bagit.txt", "bag-info.txt", "manifest-sha512.txt", "tagmanifest-sha512.txt" })
        QVERIFY2(QFile::exists(m_dialogs.folderAnswer + QLatin1Char('/') + QLatin1String(name)), name);
    QFile info(m_dialogs.folderAnswer + QStringLiteral("/bag-info.txt"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    QVERIFY(info.readAll().contains("Files rescued from drive E:"));
}

// Nothing is ever written to the disc being rescued: a folder on it is refused before anything runs.
void ContentCommandsTest::aRescueFolderOnTheDriveIsRefused()
{
    m_dialogs.folderAnswer = qtPath(*m_disc) + QStringLiteral("/Data");
    auto window = windowOn({ { 'E', m_disc->path() } });
    trigger(*window, "rescueAction");
    QVERIFY(m_boxes.informations.empty());
    QCOMPARE(m_boxes.errors.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(m_boxes.errors.front()).contains(QStringLiteral("drive being rescued")));
    QVERIFY(window->state().passed.empty());
}

// The surface scan stands in the command menu. A drive that is a folder has no medium to read whole:
// the error report says so, and nothing runs.
void ContentCommandsTest::aFolderHasNoSurfaceToScan()
{
    auto window = windowOn({ { 'E', m_disc->path() } });
    const QList<QAction*> items = control<QMenu>(window, "commandMenu")->actions();
    QVERIFY(items.contains(control<QAction>(window, "surfaceAction")));
    QCOMPARE(control<QAction>(window, "surfaceAction")->text(), QStringLiteral("S&urface scan ..."));
    trigger(*window, "surfaceAction");
    QVERIFY(m_boxes.informations.empty());
    QCOMPARE(m_boxes.errors.size(), std::size_t(1));
    QVERIFY2(QString::fromStdString(m_boxes.errors.front()).contains(QStringLiteral("is a folder, not a whole medium")),
        m_boxes.errors.front().c_str());
    QVERIFY(window->state().passed.empty());
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
}

// The rescue's dialog asks for what orbitest-cli's rescue is told (--only-damaged, --retries,
// --max-time), with its defaults, and remembers the answers for the next rescue; the folder opens
// at the end when asked to.
void ContentCommandsTest::theRescueDialogAsksWhatTheCommandLineOffers()
{
    QTemporaryDir target;
    m_dialogs.folderAnswer = target.filePath(QStringLiteral("rescued"));
    m_dialogs.rescueAnswer.onlyDamaged = true;
    m_dialogs.rescueAnswer.retries = 2;
    m_dialogs.rescueAnswer.maxTimeSeconds = 30;
    m_dialogs.rescueAnswer.openFolderAtEnd = true;
    auto window = windowOn({ { 'E', m_disc->path() } });
    QStringList opened;
    window->setFolderOpener([&](const QString& folder) { opened.push_back(folder); });

    trigger(*window, "rescueAction");

    QVERIFY(m_dialogs.rescueAsked);
    QCOMPARE(m_dialogs.rescueAsked->onlyDamaged, false);
    QCOMPARE(m_dialogs.rescueAsked->retries, 0);
    QCOMPARE(m_dialogs.rescueAsked->maxTimeSeconds, 0);
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    // Only damaged files are copied: the clean disc's files are read and left.
    QVERIFY2(QString::fromStdString(m_boxes.informations.front()).contains(QStringLiteral("read cleanly, not copied")),
        m_boxes.informations.front().c_str());
    QCOMPARE(opened, QStringList { m_dialogs.folderAnswer });

    // The next rescue's dialog starts from these answers.
    m_dialogs.folderAnswer.clear();
    trigger(*window, "rescueAction");
    QVERIFY(m_dialogs.rescueAsked->onlyDamaged);
    QCOMPARE(m_dialogs.rescueAsked->retries, 2);
    QCOMPARE(m_dialogs.rescueAsked->maxTimeSeconds, 30);
    QCOMPARE(opened.size(), 1);
}

// The surface scan's dialog takes an image file to scan instead of the drive's medium and a
// mapfile to write, as orbitest-cli's --image and --map-file: no loop device and no root needed.
void ContentCommandsTest::surfaceScanOfAnImageFileWithAMapFile()
{
    if (shell(QDir::tempPath(), QStringLiteral("command -v xorriso")) != 0)
        QSKIP("xorriso is not installed");
    QTemporaryDir work;
    QCOMPARE(shell(work.path(),
                 QStringLiteral("xorriso -as mkisofs -quiet -R -J -o disc.iso '%1' 2>/dev/null").arg(qtPath(*m_disc))),
        0);
    m_dialogs.surfaceAnswer
        = SurfaceChoice { work.filePath(QStringLiteral("disc.iso")), work.filePath(QStringLiteral("disc.map")) };
    auto window = windowOn({ { 'E', m_disc->path() } });

    trigger(*window, "surfaceAction");

    QVERIFY2(m_boxes.errors.empty(), m_boxes.errors.empty() ? "" : m_boxes.errors.front().c_str());
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    const QString summary = QString::fromStdString(m_boxes.informations.front());
    QVERIFY2(summary.startsWith(QStringLiteral("On image ")) && summary.contains(QStringLiteral("disc.iso")),
        qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("Map file ")) && summary.contains(QStringLiteral(" written.")),
        qPrintable(summary));
    QFile map(work.filePath(QStringLiteral("disc.map")));
    QVERIFY(map.open(QIODevice::ReadOnly));
    QVERIFY(map.readLine().startsWith("# Mapfile of a surface scan of "));
    QVERIFY(entries(window->state().passed).contains(QStringLiteral("\\Data\\a.txt")));

    // Cancelled, nothing runs.
    m_dialogs.surfaceAnswer.reset();
    m_boxes.informations.clear();
    trigger(*window, "surfaceAction");
    QVERIFY(m_boxes.informations.empty());
}

// A disc that is not mounted, in an optical drive (an image made by xorriso on a loop device that
// the drive table takes for the drive's): every sector read, the files of its map in the lists,
// the summary box, and the read profile of the medium for the Read profile window.
void ContentCommandsTest::surfaceScanOfAnUnmountedDisc()
{
    if (::geteuid() != 0)
        QSKIP("attaching a loop device needs root");
    if (shell(QDir::tempPath(), QStringLiteral("command -v xorriso && command -v losetup")) != 0)
        QSKIP("xorriso or losetup is not installed");
    QTemporaryDir work;
    QCOMPARE(shell(work.path(),
                 QStringLiteral("xorriso -as mkisofs -quiet -R -J -o disc.iso '%1' 2>/dev/null").arg(qtPath(*m_disc))),
        0);
    QProcess losetup;
    losetup.start(QStringLiteral("losetup"),
        { QStringLiteral("-f"), QStringLiteral("--show"), QStringLiteral("-r"),
            work.filePath(QStringLiteral("disc.iso")) });
    losetup.waitForFinished(30000);
    const QString device = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
    if (losetup.exitCode() != 0 || device.isEmpty())
        QSKIP("no loop device could be attached");
    const auto detach = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("losetup"), { QStringLiteral("-d"), device });
    });
    struct stat seen { };
    QCOMPARE(::stat(device.toLocal8Bit().constData(), &seen), 0);
    DriveSources sources;
    sources.opticalDevices.push_back(
        { "sr0", std::to_string(major(seen.st_rdev)) + ":" + std::to_string(minor(seen.st_rdev)) });
    m_config->storeSettings(3, 2, "D", 0);
    auto window = shownWindow(DriveTable::build(sources), m_boxes);
    window->setFileDialogs(&m_dialogs);

    trigger(*window, "surfaceAction");

    QVERIFY2(m_boxes.errors.empty(), m_boxes.errors.empty() ? "" : m_boxes.errors.front().c_str());
    QVERIFY(window->state().failed.empty());
    QVERIFY(entries(window->state().passed).contains(QStringLiteral("D:\\Data\\a.txt")));
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    QVERIFY2(QString::fromStdString(m_boxes.informations.front()).startsWith(QStringLiteral("On drive D: scaned ")),
        m_boxes.informations.front().c_str());
    QCOMPARE(control<QAction>(window.get(), "failedFiles")->text(), QStringLiteral("Files: 0/4"));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Done."));
    QVERIFY(!window->state().profile.points().empty());
    QCOMPARE(window->state().profile.points().back().end, window->state().totalBytes);
    QVERIFY(control<QAction>(window.get(), "readProfileAction")->isEnabled());
}

QTEST_MAIN(ContentCommandsTest)
#include "ContentCommandsTest.moc"
