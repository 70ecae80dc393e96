// The scan commands started from the window: from the command menu and from Ctrl+O, with the
// counters, the summary, the status texts and the scan button's caption they leave, and the
// one start guard that refuses a command during a run or without a drive.
#include "AppTestSupport.h"

#include "DirectoryTree.h"
#include "DriveBox.h"
#include "ResultList.h"
#include "StatusPanels.h"

#include "settings/dialog/Tdrivesel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace orbitest;
using namespace orbitest::test;

namespace {

QStringList entries(const StringList& list)
{
    QStringList out;
    for (const std::string& entry : list.items())
        out << QString::fromStdString(entry);
    return out;
}

QStringList counters(const TForm1& window)
{
    return { window.Directory1->text(), window.Files1->text(), window.Directory2->text(), window.Files2->text() };
}

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandFromMenu_data();
    void commandFromMenu();
    void ctrlOStartsTheFullScan();
    void zeroLengthFilesMarkedBad();
    void buttonShowsStopWhileRunning();
    void scanButtonOpensTheCommandMenu();
    void ctrlORefusedWithoutDrive();
    void discInsertedAfterStartIsScanned();
    void ctrlORefusedDuringRun();
    void compareWithSelectedDirectory_data();
    void compareWithSelectedDirectory();
    void settingsFromShortcut_data();
    void settingsFromShortcut();

private:
    std::unique_ptr<TForm1> windowOnDisc();

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<DiscTree> m_disc;
    ScriptedBoxes m_boxes;
};

void CommandsTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_disc = std::make_unique<DiscTree>();
    m_boxes = ScriptedBoxes();
}

void CommandsTest::cleanup()
{
    m_disc.reset();
    m_config.reset();
}

std::unique_ptr<TForm1> CommandsTest::windowOnDisc()
{
    m_config->store(3, 2, QStringLiteral("E"), 0);
    return shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
}

void CommandsTest::commandFromMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("counters");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("tested");
    QTest::addColumn<int>("selected");
    QTest::newRow("directory structure") << "FSODS1"
                                         << QStringList { "Directory: 4/4", "Files: 0/0", "Directory: 0/4",
                                                "Files: 0/0" }
                                         << "Drive E: has no errors on directory structure." << 3 << -1;
    QTest::newRow("size scan") << "FSOFS1"
                               << QStringList { "Directory: 4/4", "Files: 4/4", "Directory: 0/4", "Files: 0/4" }
                               << "ON drive E: scaned 3009 Bytes and it has no errors on directory or file structure."
                               << 7 << 6;
    QTest::newRow("full scan") << "FSWC1"
                               << QStringList { "Directory: 4/4", "Files: 4/4", "Directory: 0/4", "Files: 0/4" }
                               << "On drive E: scaned 3009 Bytes and it has no errors on directory or file structure."
                               << 7 << 6;
}

void CommandsTest::commandFromMenu()
{
    QFETCH(QString, item);
    QFETCH(QStringList, counters);
    QFETCH(QString, summary);
    QFETCH(int, tested);
    QFETCH(int, selected);
    auto window = windowOnDisc();
    auto* action = window->PopupMenu1->findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();

    QCOMPARE(::counters(*window), counters);
    QCOMPARE(m_boxes.informations, std::vector<std::string> { summary.toStdString() });
    QCOMPARE(window->scan->text(), QStringLiteral("Scaning ..."));
    QCOMPARE(window->StatusBar->panelText(1), QStringLiteral("Done."));
    QCOMPARE(window->Tested->model()->rowCount(), tested);
    QCOMPARE(window->Netested->model()->rowCount(), 0);
    QVERIFY(entries(window->state().Tested).contains(QStringLiteral("E:\\Data\\Sub\\")));
    QVERIFY(!window->state().StopRequested);
    // The file pass selects each entry it appends (the directory walk selects nothing); the
    // user chose nothing, so there is no tooltip.
    QCOMPARE(window->Tested->selectedRow(), selected);
    QVERIFY(!window->Tested->showHint());
}

void CommandsTest::ctrlOStartsTheFullScan()
{
    auto window = windowOnDisc();
    window->Tested->setFocus();
    QTest::keyClick(window->Tested, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_boxes.informations,
        std::vector<std::string> {
            "On drive E: scaned 3009 Bytes and it has no errors on directory or file structure." });
    QCOMPARE(::counters(*window), (QStringList { "Directory: 4/4", "Files: 4/4", "Directory: 0/4", "Files: 0/4" }));
    QCOMPARE(window->state().TotalBytes, 3009);
}

void CommandsTest::zeroLengthFilesMarkedBad()
{
    m_config->store(3, 2, QStringLiteral("E"), 1);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    window->FSWC1->trigger();
    QCOMPARE(entries(window->state().Netested), QStringList { "E:\\Data\\Sub\\c.txt" });
    QCOMPARE(window->Netested->model()->rowCount(), 1);
    QCOMPARE(window->Netested->model()->index(0, 0).data().toString(), QStringLiteral("E:\\Data\\Sub\\c.txt"));
    QCOMPARE(m_boxes.informations,
        std::vector<std::string> {
            "On E: drive scaned 3009 Bytes.\r\nYou have 0. directory and 1. file(s) that are damaged !" });
    QCOMPARE(::counters(*window), (QStringList { "Directory: 4/4", "Files: 3/4", "Directory: 0/4", "Files: 1/4" }));
}

void CommandsTest::buttonShowsStopWhileRunning()
{
    auto window = windowOnDisc();
    QStringList captions;
    QStringList activities;
    window->pump().setHook([&] {
        captions << window->scan->text();
        activities << window->StatusBar->panelText(1);
    });
    window->FSOFS1->trigger();
    window->pump().setHook({});
    QVERIFY(!captions.isEmpty());
    captions.removeDuplicates();
    QCOMPARE(captions, QStringList { "STOP!" });
    QVERIFY(activities.contains(QStringLiteral("Scaning directory structure ...")));
    QVERIFY(activities.contains(QStringLiteral("Testing b.bin ...")));
    QCOMPARE(window->scan->text(), QStringLiteral("Scaning ..."));
}

void CommandsTest::scanButtonOpensTheCommandMenu()
{
    auto window = windowOnDisc();
    QTest::mouseClick(window->scan, Qt::LeftButton);
    QTRY_VERIFY(window->PopupMenu1->isVisible());
    const QPoint expected = window->frameGeometry().topLeft() + window->scan->pos() + QPoint(5, 24);
    QCOMPARE(window->PopupMenu1->pos(), expected);
    window->PopupMenu1->close();
    // Closing the menu without a choice starts nothing.
    QVERIFY(m_boxes.informations.empty());
    QCOMPARE(window->scan->text(), QStringLiteral("Scaning ..."));
    QCOMPARE(window->Directory1->text(), QStringLiteral("Directory: 0/0"));
}

void CommandsTest::ctrlORefusedWithoutDrive()
{
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QVERIFY(!window->scan->isEnabled());
    window->Tested->setFocus();
    QTest::keyClick(window->Tested, Qt::Key_O, Qt::ControlModifier);
    window->FSWC1->trigger();
    QVERIFY(m_boxes.informations.empty());
    QVERIFY(m_boxes.errors.empty());
    QCOMPARE(window->state().Tested.count(), std::size_t(0));
    QCOMPARE(window->scan->text(), QStringLiteral("Scaning ..."));
}

void CommandsTest::ctrlORefusedDuringRun()
{
    auto window = windowOnDisc();
    int yields = 0;
    window->pump().setHook([&] {
        if (++yields == 5)
            QTest::keyClick(window->Tested, Qt::Key_O, Qt::ControlModifier);
    });
    window->Tested->setFocus();
    window->FSODS1->trigger();
    window->pump().setHook({});
    QVERIFY(yields > 5);
    // Only the directory scan ran: no file in the lists, one summary.
    QCOMPARE(m_boxes.informations, std::vector<std::string> { "Drive E: has no errors on directory structure." });
    QCOMPARE(window->state().Tested.count(), std::size_t(3));
    QCOMPARE(window->Files1->text(), QStringLiteral("Files: 0/0"));
}

void CommandsTest::compareWithSelectedDirectory_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("full compare") << "SACWSD1";
    QTest::newRow("size compare") << "SACSO1";
}

void CommandsTest::compareWithSelectedDirectory()
{
    QFETCH(QString, item);
    // The original on F: has one file and one folder more than the disc on E:.
    DiscTree original;
    original.write(QStringLiteral("Data/extra.txt"), QByteArray("more"));
    original.mkdir(QStringLiteral("Video"));
    m_config->store(3, 2, QStringLiteral("E"), 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() }, { 'F', original.path() } }), m_boxes);
    window->Drivelist->setDrive('F');
    window->DrivelistChange();
    QCOMPARE(window->Dirlist->currentDirectory(), std::string("F:\\"));

    window->PopupMenu1->findChild<QAction*>(item)->trigger();

    const QStringList failed = entries(window->state().Netested);
    QCOMPARE(
        failed, (QStringList { ".-=== No matching directory or files ===-.", "F:\\Video\\", "F:\\Data\\extra.txt" }));
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    // The marker and the unmatched entries make the damage form of the summary.
    QCOMPARE(m_boxes.informations.front(),
        std::string("On E: drive scaned 3009 Bytes.\r\nYou have 0. directory and 0. file(s) that are damaged !\r\n"
                    "Compared drive F: have 2 files or directory that don't match!"));
    QCOMPARE(window->state().ScanRoot, std::string("E:\\"));
    QCOMPARE(window->scan->text(), QStringLiteral("Scaning ..."));
}

void CommandsTest::settingsFromShortcut_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+M") << int(Qt::Key_M);
    QTest::newRow("Ctrl+S") << int(Qt::Key_S);
}

void CommandsTest::settingsFromShortcut()
{
    QFETCH(int, key);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QVERIFY(!window->scan->isEnabled());
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Tdrivesel*>(QApplication::activeModalWidget());
        opened = dialog != nullptr;
        if (!dialog)
            return;
        dialog->setDriveValue('E');
        dialog->OKBtn->click();
    });
    QTest::keyClick(window->Dirlist, static_cast<Qt::Key>(key), Qt::ControlModifier);
    QVERIFY(opened);
    QCOMPARE(window->Scaneddrive1->text(), QStringLiteral("CD-ROM drive = Drive E:"));
    QVERIFY(window->scan->isEnabled());
    QCOMPARE(window->StatusBar->panelText(0), QStringLiteral("Checking : 3 times/2 sec."));
    QVERIFY(m_config->stored().contains("\"drive\": \"E\""));
}

void CommandsTest::discInsertedAfterStartIsScanned()
{
    // D: is an optical drive without a disc when the window starts; then a disc is mounted.
    m_config->store(3, 2, QStringLiteral("D"), 0);
    auto window = shownWindow(tableWith({}), m_boxes);
    window->setDriveSource([&] {
        DriveTable drives = tableWith({});
        drives.map(EmptyDrive, m_disc->path().toStdString());
        drives.map('G', m_disc->path().toStdString()); // and a drive attached since start-up
        return drives;
    });
    QCOMPARE(window->Drivelist->findData(QChar('G')), -1);
    window->FSODS1->trigger();
    QCOMPARE(m_boxes.informations, std::vector<std::string> { "Drive D: has no errors on directory structure." });
    QCOMPARE(window->state().Tested.count(), std::size_t(3));
    QVERIFY(window->Drivelist->findData(QChar('G')) >= 0);
}

QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
