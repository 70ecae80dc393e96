// The scan commands started from the window: from the command menu and from Ctrl+O, with the
// counters, the summary, the status texts and the scan button's caption they leave, and the
// one start guard that refuses a command during a run or without a drive.
#include "support/AppTest.h"

#include "app/RunNotifier.h"
#include "support/Controls.h"

#include "app/DirectoryTree.h"
#include "app/DriveBox.h"
#include "app/ResultListView.h"
#include "app/StatusPanels.h"
#include "platform/DriveLock.h"

#include "app/SettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QFile>

#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <variant>

using namespace orbitest;
using namespace orbitest::test;

namespace {

// Turned into a QStringList so that QCOMPARE can print the differing entry when a list does not
// match.
QStringList entries(const StringList& list)
{
    QStringList out;
    for (const std::string& entry : list.items())
        out << QString::fromStdString(entry);
    return out;
}

// Reads the four counters in a fixed order: passed directories, passed files, failed directories,
// failed files. Expected lists in the tests must keep this order, since the texts themselves say
// only "Directory" or "Files" and do not tell passed from failed.
QStringList counters(const MainWindow& window)
{
    return { control<QAction>(&window, "passedDirectories")->text(), control<QAction>(&window, "passedFiles")->text(),
        control<QAction>(&window, "failedDirectories")->text(), control<QAction>(&window, "failedFiles")->text() };
}

} // namespace

// Qt Test runs each private slot as a test and pairs a slot with its rows by name: X_data fills
// the table that QFETCH reads in X, so the two must be renamed together. The fixture members
// m_config, m_disc and m_boxes come from AppTest; what the window would say in message boxes is
// read back from m_boxes.
class CommandsTest : public AppTest {
    Q_OBJECT

private slots:
    void commandFromMenu_data();
    void commandFromMenu();
    void ctrlOStartsTheFullScan();
    void zeroLengthFilesMarkedBad();
    void buttonShowsStopWhileRunning();
    void scanButtonOpensTheCommandMenu();
    void ctrlORefusedWithoutDrive();
    void discInsertedAfterStartIsScanned();
    void ctrlORefusedDuringRun();
    void storedEmptyDriveLeavesTheScanButtonDisabled();
    void scanAfterFailedSettingsWriteCanBeStopped();
    void compareWithSelectedDirectory_data();
    void compareWithSelectedDirectory();
    void settingsFromShortcut_data();
    void settingsFromShortcut();
    void driveChosenDuringARunAppliesFromTheNextCommand_data();
    void driveChosenDuringARunAppliesFromTheNextCommand();
    void aRunEndingInTheBackgroundIsAnnounced_data();
    void aRunEndingInTheBackgroundIsAnnounced();
    void aDriveThatIsNotThereIsNotScanned_data();
    void aDriveThatIsNotThereIsNotScanned();
    void aDriveAnotherRunReadsIsBusy();

private:
    std::unique_ptr<MainWindow> windowOnDisc();
};

// Gives the usual starting point: drive E: configured and mapped to the test disc. The settings
// are stored before the window is shown because the window takes its drive from them at start;
// without a stored drive it comes up with the scan button disabled. The last setting, 0, lets
// zero-length files pass.
std::unique_ptr<MainWindow> CommandsTest::windowOnDisc()
{
    m_config->storeSettings(3, 2, "E", 0);
    return shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
}

void CommandsTest::commandFromMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("counters");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("passed");
    QTest::addColumn<int>("selected");
    // A directory scan fills only the directory rows, 3 of them, while its counter reads 4/4, one
    // more than the rows. With no file pass, nothing gets selected, hence -1.
    QTest::newRow("directory structure") << "directoryScanAction"
                                         << QStringList { "Directory: 4/4", "Files: 0/0", "Directory: 0/4",
                                                "Files: 0/0" }
                                         << "Drive E: has no errors on directory structure." << 3 << -1;
    // 3 directory rows plus 4 file rows make 7, and the last one appended has index 6. This
    // summary begins with "ON" and that of the full scan with "On"; as the rest is equal, that
    // word is what tells which of the two scans ran.
    QTest::newRow("size scan") << "sizeScanAction"
                               << QStringList { "Directory: 4/4", "Files: 4/4", "Directory: 0/4", "Files: 0/4" }
                               << "ON drive E: scaned 3009 Bytes and it has no errors on directory or file structure."
                               << 7 << 6;
    QTest::newRow("full scan") << "fullScanAction"
                               << QStringList { "Directory: 4/4", "Files: 4/4", "Directory: 0/4", "Files: 0/4" }
                               << "On drive E: scaned 3009 Bytes and it has no errors on directory or file structure."
                               << 7 << 6;
}

void CommandsTest::commandFromMenu()
{
    QFETCH(QString, item);
    QFETCH(QStringList, counters);
    QFETCH(QString, summary);
    QFETCH(int, passed);
    QFETCH(int, selected);
    auto window = windowOnDisc();
    // The action is looked up below the menu itself, so a command that is no longer a child of the
    // menu fails at the QVERIFY instead of being triggered through a null pointer.
    auto* action = control<QMenu>(window, "commandMenu")->findChild<QAction*>(item);
    QVERIFY(action);
    QVERIFY(runToEnd(window, action));

    // The leading :: is needed: the local variable that QFETCH declares has the same name and
    // hides the function.
    QCOMPARE(::counters(*window), counters);
    // Comparing the whole vector also proves that exactly one box was shown.
    QCOMPARE(m_boxes.informations, std::vector<std::string> { summary.toStdString() });
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Done."));
    QCOMPARE(control<ResultListView>(window, "passedList")->model()->rowCount(), passed);
    QCOMPARE(control<ResultListView>(window, "failedList")->model()->rowCount(), 0);
    QVERIFY(entries(window->state().passed).contains(QStringLiteral("E:\\Data\\Sub\\")));
    QVERIFY(!window->state().stopRequested);
    // The file pass selects each entry it appends (the directory walk selects nothing); the
    // user chose nothing, so there is no tooltip.
    QCOMPARE(control<ResultListView>(window, "passedList")->selectedRow(), selected);
    QVERIFY(!control<ResultListView>(window, "passedList")->showHint());
}

void CommandsTest::ctrlOStartsTheFullScan()
{
    auto window = windowOnDisc();
    // The key press goes to a child widget that has the focus, so the shortcut has to work from
    // inside the list and not just from the window itself.
    control<ResultListView>(window, "passedList")->setFocus();
    QVERIFY(runToEnd(window,
        [&] { QTest::keyClick(control<ResultListView>(window, "passedList"), Qt::Key_O, Qt::ControlModifier); }));
    QCOMPARE(m_boxes.informations,
        std::vector<std::string> {
            "On drive E: scaned 3009 Bytes and it has no errors on directory or file structure." });
    QCOMPARE(::counters(*window), (QStringList { "Directory: 4/4", "Files: 4/4", "Directory: 0/4", "Files: 0/4" }));
    QCOMPARE(window->state().totalBytes, 3009);
}

void CommandsTest::zeroLengthFilesMarkedBad()
{
    // The last setting, 1, makes zero-length files count as damaged; it is the one difference from
    // windowOnDisc(). The empty c.txt then moves from the passed to the failed list.
    m_config->storeSettings(3, 2, "E", 1);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QVERIFY(runToEnd(window, control<QAction>(window, "fullScanAction")));
    QCOMPARE(entries(window->state().failed), QStringList { "E:\\Data\\Sub\\c.txt" });
    QCOMPARE(control<ResultListView>(window, "failedList")->model()->rowCount(), 1);
    QCOMPARE(control<ResultListView>(window, "failedList")->model()->index(0, 0).data().toString(),
        QStringLiteral("E:\\Data\\Sub\\c.txt"));
    QCOMPARE(m_boxes.informations,
        std::vector<std::string> {
            "On E: drive scaned 3009 Bytes.\r\nYou have 0. directory and 1. file(s) that are damaged !" });
    // Both file counters keep the total of 4 as their second number, and the first numbers add up
    // to it: 3 passed and 1 failed. The byte total stays at 3009, because the failed file has no
    // bytes to lose.
    QCOMPARE(::counters(*window), (QStringList { "Directory: 4/4", "Files: 3/4", "Directory: 0/4", "Files: 1/4" }));
}

void CommandsTest::buttonShowsStopWhileRunning()
{
    m_config->storeSettings(3, 2, "E", 0);
    // The gate stops the worker when it opens this path, which holds the run at a known point. It
    // is declared before the window and so outlives it, since locals are destroyed in reverse
    // order.
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\b.bin";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() } }), gate, m_boxes);
    QString caption;
    QString activity;
    QVERIFY(whileRunning(window, control<QAction>(window, "sizeScanAction"), [&] {
        QVERIFY(waitUntilBlocked(gate));
        // What the worker set before the open that waits reaches the screen while it waits.
        QTRY_COMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Testing b.bin ..."));
        // The caption is only copied here and compared after the run: a QCOMPARE that fails inside
        // the lambda returns from it at once, before the release below, and the worker would stay
        // at the gate.
        caption = control<QPushButton>(window, "scanButton")->text();
        activity = control<StatusPanels>(window, "statusBar")->panelText(1);
        release(gate);
    }));
    QCOMPARE(caption, QStringLiteral("&STOP!"));
    QCOMPARE(activity, QStringLiteral("Testing b.bin ..."));
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
}

void CommandsTest::scanButtonOpensTheCommandMenu()
{
    auto window = windowOnDisc();
    QTest::mouseClick(control<QPushButton>(window, "scanButton"), Qt::LeftButton);
    // Polled, because the popup becomes visible through the event loop and not necessarily within
    // the click.
    QTRY_VERIFY(control<QMenu>(window, "commandMenu")->isVisible());
    // The frame's corner is in screen coordinates and the button's position is relative to its
    // parent, so the two are added, then the offset. With the frame at (100, 80) and the button at
    // (10, 40), the menu must open at (115, 144).
    const QPoint expected
        = window->frameGeometry().topLeft() + control<QPushButton>(window, "scanButton")->pos() + QPoint(5, 24);
    QCOMPARE(control<QMenu>(window, "commandMenu")->pos(), expected);
    control<QMenu>(window, "commandMenu")->close();
    // Closing the menu without a choice starts nothing.
    QVERIFY(m_boxes.informations.empty());
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
    // 0/0 is the state before a first run; a scan that had started would have left 4/4 here.
    QCOMPARE(control<QAction>(window, "passedDirectories")->text(), QStringLiteral("Directory: 0/0"));
}

void CommandsTest::ctrlORefusedWithoutDrive()
{
    // No settings are stored here: that E: is in the drive table is not enough, a drive must also
    // be configured before a command may start.
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QVERIFY(!control<QPushButton>(window, "scanButton")->isEnabled());
    control<ResultListView>(window, "passedList")->setFocus();
    // The shortcut and the menu action do not pass through the disabled button, so these two
    // starts reach the guard itself. runToEnd must hold for a refused start too, where there is no
    // run to wait for.
    QVERIFY(runToEnd(window,
        [&] { QTest::keyClick(control<ResultListView>(window, "passedList"), Qt::Key_O, Qt::ControlModifier); }));
    QVERIFY(runToEnd(window, control<QAction>(window, "fullScanAction")));
    QVERIFY(m_boxes.informations.empty());
    // The refusal is silent: neither a summary nor an error box appears.
    QVERIFY(m_boxes.errors.empty());
    QCOMPARE(window->state().passed.count(), std::size_t(0));
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
}

void CommandsTest::ctrlORefusedDuringRun()
{
    m_config->storeSettings(3, 2, "E", 0);
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\b.bin";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() } }), gate, m_boxes);
    control<ResultListView>(window, "passedList")->setFocus();
    QVERIFY(whileRunning(window, control<QAction>(window, "sizeScanAction"), [&] {
        QVERIFY(waitUntilBlocked(gate));
        // Both attempts are made while the worker is held at the gate, so the run is certain to be
        // in progress. They must be dropped and not queued: a full scan started later would add a
        // second summary.
        QTest::keyClick(control<ResultListView>(window, "passedList"), Qt::Key_O, Qt::ControlModifier);
        control<QAction>(window, "fullScanAction")->trigger();
        release(gate);
    }));
    // Only the size scan ran: one summary.
    QCOMPARE(m_boxes.informations,
        std::vector<std::string> {
            "ON drive E: scaned 3009 Bytes and it has no errors on directory or file structure." });
    // 3 directories and 4 files, each listed once. A full scan ends with the same number, so it is
    // the "ON" of the summary above that shows which command ran.
    QCOMPARE(window->state().passed.count(), std::size_t(7));
}

void CommandsTest::storedEmptyDriveLeavesTheScanButtonDisabled()
{
    // What APPLY without a drive used to leave: no drive is configured, so no command can start,
    // and the button that would open the command menu is not offered either.
    m_config->storeSettings(3, 2, "", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(2), QStringLiteral("Custom config"));
    QVERIFY(!control<QPushButton>(window, "scanButton")->isEnabled());
    QVERIFY(runToEnd(window,
        [&] { QTest::keyClick(control<ResultListView>(window, "passedList"), Qt::Key_O, Qt::ControlModifier); }));
    QVERIFY(m_boxes.informations.empty());
}

void CommandsTest::scanAfterFailedSettingsWriteCanBeStopped()
{
    // The settings cannot be stored (a file stands where their folder belongs); APPLY still
    // takes drive E: in memory, so a command can start, and the button says so.
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\b.bin";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() } }), gate, m_boxes);
    auto* scanButton = control<QPushButton>(window, "scanButton");
    auto* passedList = control<ResultListView>(window, "passedList");
    QVERIFY(!scanButton->isEnabled());
    {
        std::filesystem::remove_all(m_config->keyDirectory()); // with the catalogue's choice AppTest left there
        // A regular file at the folder's path makes creating the folder fail, also for root, whom
        // missing permissions would not stop. The file is closed at the end of this block but
        // stays on disk. The window already exists by now, so its start is not affected.
        QFile inTheWay(QString::fromStdString(m_config->keyDirectory().string()));
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    }
    // Queued before the key press, because the dialog is modal and the key press does not return
    // until it is closed. The timer fires in the dialog's own event loop, where the dialog is the
    // active modal widget.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget())) {
            dialog->setDriveValue('E');
            control<QPushButton>(dialog, "applyButton")->click();
        }
    });
    QTest::keyClick(passedList, Qt::Key_M, Qt::ControlModifier);
    // One box only: the failure is reported for 'min' and not again for the other settings.
    QCOMPARE(m_boxes.errors, std::vector<std::string> { "Failed to set data for 'min'" });
    // The button follows the drive held in memory, not what reached the disk.
    QVERIFY(scanButton->isEnabled());

    // Ctrl+O starts the full scan; while it runs its button reads STOP! and can be pressed.
    bool stopOffered = false;
    QVERIFY(whileRunning(window, control<QAction>(window, "scanShortcut"), [&] {
        QVERIFY(waitUntilBlocked(gate));
        QTRY_COMPARE(scanButton->text(), QStringLiteral("&STOP!"));
        stopOffered = scanButton->isEnabled();
        release(gate);
    }));
    QVERIFY(stopOffered);
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    QCOMPARE(scanButton->text(), QStringLiteral("&Scaning ..."));
    QVERIFY(scanButton->isEnabled());
}

// The two rows differ in when the gate opens: after the dialog has applied G:, or from within the
// dialog before G: is chosen.
void CommandsTest::driveChosenDuringARunAppliesFromTheNextCommand_data()
{
    QTest::addColumn<bool>("endsFirst");
    QTest::newRow("the dialog closes first") << false;
    QTest::newRow("the run ends while the dialog is open") << true;
}

// A drive chosen in the settings dialog while a command runs: the run keeps the drive it started
// with (its lists, summary and saved report name it), the next command scans the new one; also
// when the run ends while the dialog is still open.
void CommandsTest::driveChosenDuringARunAppliesFromTheNextCommand()
{
    QFETCH(bool, endsFirst);
    TempTree other;
    // One file of one byte, so that a scan of G: reports "1 Bytes" and cannot be mistaken for the
    // 3009 of E:.
    other.file("other.txt", "x");
    m_config->storeSettings(3, 2, "E", 0);
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\b.bin";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() }, { 'G', other.path() } }), gate, m_boxes);
    QString savedReport;
    // Stands in for the file dialog when the report is saved. It notes the path in savedReport,
    // which the test opens afterwards, and so savedReport has to live as long as the chooser is
    // used.
    window->setReportFileChooser([&](QWidget*, const QString&) {
        savedReport = QString::fromStdString((m_config->root() / "report.txt").string());
        return std::optional<ReportTarget>(ReportTarget { savedReport, ReportFormat::Text });
    });
    QVERIFY(whileRunning(window, control<QAction>(window, "fullScanAction"), [&] {
        QVERIFY(waitUntilBlocked(gate));
        // Has to be queued before the settings action is triggered, which blocks until the dialog
        // closes. For the same reason the locals captured by reference are still alive when this
        // runs.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget())) {
                if (endsFirst) {
                    release(gate);
                    // Waits for the summary and also for the command to be over, so that the drive
                    // is changed strictly after the run but with the dialog still open from before
                    // its end.
                    QTRY_COMPARE(m_boxes.informations.size(), std::size_t(1));
                    QTRY_VERIFY(!window->commandRunning());
                }
                dialog->setDriveValue('G');
                control<QPushButton>(dialog, "applyButton")->click();
            }
        });
        control<QAction>(window, "settingsShortcut")->trigger();
        // When the dialog closes first, this release lets the run go on to its end, with G:
        // already applied. In the other row the run is over by now.
        release(gate);
    }));
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(m_boxes.informations.back()).startsWith(QStringLiteral("On drive E: scaned 3009")));
    for (const std::string& entry : window->state().passed.items())
        QVERIFY2(entry.starts_with("E:\\"), entry.c_str());
    // Saved after G: was applied, so a report that took its drive from the current settings would
    // name G: here. It must name the drive of the run it describes.
    control<QAction>(window, "saveReportAction")->trigger();
    QFile report(savedReport);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    QVERIFY2(text.contains(QStringLiteral("Drive: E: (E:\\)")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("On drive E: scaned 3009")));

    // The next command scans G:.
    QVERIFY(runToEnd(window, control<QAction>(window, "fullScanAction")));
    // The choice made during the first run takes effect now, without the settings being opened
    // again.
    QCOMPARE(window->state().scanRoot, std::string("G:\\"));
    QVERIFY(
        QString::fromStdString(m_boxes.informations.back()).startsWith(QStringLiteral("On drive G: scaned 1 Bytes")));
}

void CommandsTest::aRunEndingInTheBackgroundIsAnnounced_data()
{
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("the user works in another window") << true;
    QTest::newRow("the window is the active one") << false;
}

// A run that ends while the user works in another window is announced (urgency hint and desktop
// notification with the summary's first line); one the user watches is not.
void CommandsTest::aRunEndingInTheBackgroundIsAnnounced()
{
    QFETCH(bool, elsewhere);
    auto window = windowOnDisc();
    std::vector<RunNotice> announced;
    // Collects the notices in place of the desktop notification. The vector is declared after the
    // window but is used only while runs end, all of them within this test.
    window->setRunNotifier([&](const RunNotice& notice) { announced.push_back(notice); });
    QWidget other;
    if (elsewhere) {
        other.show();
        other.activateWindow();
        // The other window must really be active before the run starts. Otherwise the main window
        // could still count as active at the end, and no notice would be due.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!window->isActiveWindow());
    }
    QVERIFY(runToEnd(window, control<QAction>(window, "fullScanAction")));
    // The summary box comes in both rows; the notice is an addition to it and does not replace it.
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    if (!elsewhere) {
        QVERIFY(announced.empty());
        return;
    }
    QCOMPARE(announced.size(), std::size_t(1));
    QCOMPARE(announced.front().title, QStringLiteral("Orbitest: Full scan whole CD on E:"));
    QCOMPARE(announced.front().body,
        QStringLiteral("On drive E: scaned 3009 Bytes and it has no errors on directory or file structure."));
    QVERIFY(!announced.front().failed);
}

// D: is expected in the drive table without being listed: tableWith() provides it as an optical
// drive with no disc. Only the error for W: has a %1, for the folder it points to.
void CommandsTest::aDriveThatIsNotThereIsNotScanned_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("error");
    QTest::newRow("optical drive without a disc") << "D"
                                                  << "Drive D: is not ready: no disc is mounted in it (I/O error 21)";
    QTest::newRow("mapped folder that is not there") << "W"
                                                     << "Drive W: is not ready: %1 is not there (I/O error 3)";
}

// A drive that is not there is said to be not ready, with where it points; no command runs on
// it, so nothing of it is counted as damaged.
void CommandsTest::aDriveThatIsNotThereIsNotScanned()
{
    QFETCH(QString, drive);
    QFETCH(QString, error);
    // Nothing creates this folder, so W: is mapped to a path that does not exist.
    const std::string gone = (m_config->root() / "unmounted").string();
    m_config->storeSettings(3, 2, drive.toStdString(), 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() }, { 'W', gone } }), m_boxes);
    // Each of the two commands is refused on its own, hence the same error twice below.
    for (const char* action : { "fullScanAction", "directoryScanAction" })
        QVERIFY(runToEnd(window, control<QAction>(window, action)));
    // The text for D: has no %1; QString::arg then returns it unchanged (with a warning in the
    // test's output), so both rows can share this line.
    const std::string expected = error.arg(QString::fromStdString(gone)).toStdString();
    QCOMPARE(m_boxes.errors, (std::vector<std::string> { expected, expected }));
    QVERIFY(m_boxes.informations.empty());
    QVERIFY(window->state().failed.empty());
    QCOMPARE(control<ResultListView>(window, "failedList")->model()->rowCount(), 0);
    // All totals are still 0, which shows that the refusal comes before anything is counted.
    QCOMPARE(counters(*window), (QStringList { "Directory: 0/0", "Files: 0/0", "Directory: 0/0", "Files: 0/0" }));
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
}

void CommandsTest::compareWithSelectedDirectory_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("full compare") << "fullCompareAction";
    QTest::newRow("size compare") << "sizeCompareAction";
}

void CommandsTest::compareWithSelectedDirectory()
{
    QFETCH(QString, item);
    // The original on F: has one file and one folder more than the disc on E:.
    DiscTree original;
    original.file("Data/extra.txt", "more").dir("Video");
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() }, { 'F', original.path() } }), m_boxes);
    // The comparison takes its other side from the tree, not from the drive box, so the tree has
    // to be moved to F: as well. The configured drive stays E:, and that is the one scanned.
    control<DriveBox>(window, "driveBox")->setDrive('F');
    window->showDriveInTree();
    QCOMPARE(control<DirectoryTree>(window, "directoryTree")->currentDirectory(), std::string("F:\\"));

    QVERIFY(runToEnd(window, control<QMenu>(window, "commandMenu")->findChild<QAction*>(item)));

    // Three rows for two mismatches: the marker line heads the group but is not counted, so the
    // summary says 2. The directory comes before the file, and neither adds to the damaged counts,
    // which stay at 0.
    const QStringList failed = entries(window->state().failed);
    QCOMPARE(
        failed, (QStringList { ".-=== No matching directory or files ===-.", "F:\\Video\\", "F:\\Data\\extra.txt" }));
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    // The marker and the unmatched entries make the damage form of the summary.
    QCOMPARE(m_boxes.informations.front(),
        std::string("On E: drive scaned 3009 Bytes.\r\nYou have 0. directory and 0. file(s) that are damaged !\r\n"
                    "Compared drive F: have 2 files or directory that don't match!"));
    QCOMPARE(window->state().scanRoot, std::string("E:\\"));
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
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
    QVERIFY(!control<QPushButton>(window, "scanButton")->isEnabled());
    bool opened = false;
    // The timer must be set before the key press, which returns only once the modal dialog is
    // closed. The flag is set even if the dialog is not found, so a shortcut that opens nothing
    // fails at the QVERIFY below.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        opened = dialog != nullptr;
        if (!dialog)
            return;
        dialog->setDriveValue('E');
        control<QPushButton>(dialog, "applyButton")->click();
    });
    QTest::keyClick(control<DirectoryTree>(window, "directoryTree"), static_cast<Qt::Key>(key), Qt::ControlModifier);
    QVERIFY(opened);
    // APPLY has to reach four places: the menu entry, the scan button, the status panel and the
    // settings on disk. No setting but the drive was touched, so 3 times and 2 seconds are the
    // defaults.
    QCOMPARE(control<QAction>(window, "driveEntryAction")->text(), QStringLiteral("CD-ROM drive = Drive E:"));
    QVERIFY(control<QPushButton>(window, "scanButton")->isEnabled());
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(0), QStringLiteral("Checking : 3 times/2 sec."));
    QVERIFY(m_config->readSettings().find("\"drive\": \"E\"") != std::string::npos);
}

void CommandsTest::discInsertedAfterStartIsScanned()
{
    // D: is an optical drive without a disc when the window starts; then a disc is mounted.
    m_config->storeSettings(3, 2, "D", 0);
    auto window = shownWindow(tableWith({}), m_boxes);
    // The window asks this source for a fresh table when a command starts. Setting it changes
    // nothing yet, as the check for G: below shows: findData still gives -1 until the scan has
    // been started.
    window->setDriveSource([&] {
        DriveTable drives = tableWith({});
        drives.map(EmptyDrive, m_disc->path());
        drives.map('G', m_disc->path()); // and a drive attached since start-up
        return drives;
    });
    QCOMPARE(control<DriveBox>(window, "driveBox")->findData(QChar('G')), -1);
    QVERIFY(runToEnd(window, control<QAction>(window, "directoryScanAction")));
    QCOMPARE(m_boxes.informations, std::vector<std::string> { "Drive D: has no errors on directory structure." });
    QCOMPARE(window->state().passed.count(), std::size_t(3));
    // The refresh also fills the drive box, though the command scanned D: and had no use for G:.
    QVERIFY(control<DriveBox>(window, "driveBox")->findData(QChar('G')) >= 0);
}

void CommandsTest::aDriveAnotherRunReadsIsBusy()
{
    auto window = windowOnDisc();
    {
        // Another run (a station, orbitest-cli) holds the drive.
        Drive drive;
        // Describes the same drive as the window's table does, mapped and with the same root, so
        // that both sides ask for the same lock.
        drive.letter = 'E';
        drive.kind = DriveKind::Mapped;
        drive.root = m_disc->path();
        // Kept in a named variable because the lock lasts as long as the object; the end of this
        // block lets it go. Holder and window live in one process here, so the lock must also
        // conflict between two holders within a process, which POSIX fcntl record locks do not.
        const auto held = DriveLock::take(drive);
        QVERIFY(std::holds_alternative<DriveLock>(held));
        QVERIFY(runToEnd(window, control<QAction>(window, "fullScanAction")));
        QCOMPARE(m_boxes.errors, (std::vector<std::string> { "Drive E: is busy: another run is reading it." }));
        QVERIFY(window->state().passed.empty());
        QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
    }
    // Once it has let go, the drive is the window's; the window lets go of it when its run ends.
    QVERIFY(runToEnd(window, control<QAction>(window, "fullScanAction")));
    // The one error is still that of the refused start; the second start added none.
    QCOMPARE(m_boxes.errors.size(), std::size_t { 1 });
    QVERIFY(!window->state().passed.empty());
    Drive drive;
    drive.letter = 'E';
    drive.kind = DriveKind::Mapped;
    drive.root = m_disc->path();
    // Checked while the window still exists: the lock belongs to the run and must be gone when the
    // run ends, not when the window is destroyed.
    QVERIFY(!DriveLock::heldElsewhere(drive));
}

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header; without it the class's meta-object code would be missing at link time.
QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
