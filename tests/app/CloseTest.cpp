// Ending the program: Close, Escape wherever the focus is, Ctrl+X, and a close asked for
// while a command runs, which lets the command finish with every box cancelled.
#include "support/AppTest.h"
#include "support/Controls.h"

#include "app/AboutBox.h"
#include "app/DirectoryTree.h"
#include "app/DriveBox.h"
#include "app/ResultList.h"
#include "app/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace orbitest;
using namespace orbitest::test;

class CloseTest : public AppTest {
    Q_OBJECT

private slots:
    void keysClose_data();
    void keysClose();
    void closeButton();
    void closeDuringScan_data();
    void closeDuringScan();
    void dialogsAfterTheRequestCloseAtOnce();
};

void CloseTest::keysClose_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape on passedList") << "passedList" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Escape on failedList") << "failedList" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Escape on directoryTree") << "directoryTree" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Escape on driveBox") << "driveBox" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Escape on scan") << "scanButton" << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+X on passedList") << "passedList" << int(Qt::Key_X) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+X on directoryTree") << "directoryTree" << int(Qt::Key_X) << int(Qt::ControlModifier);
}

void CloseTest::keysClose()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto window = shownWindow(tableWith({}), m_boxes);
    QSignalSpy closed(window.get(), &MainWindow::closed);
    auto* target = window->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!window->isVisible());
}

void CloseTest::closeButton()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    QSignalSpy closed(window.get(), &MainWindow::closed);
    QTest::mouseClick(control<QPushButton>(window, "closeButton"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!window->isVisible());
}

void CloseTest::closeDuringScan_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Close button") << "closeButton";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close box") << "close";
}

void CloseTest::closeDuringScan()
{
    QFETCH(QString, how);
    m_config->storeSettings(3, 2, "E", 0);
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\b.bin";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() } }), gate, m_boxes);
    QSignalSpy closed(window.get(), &MainWindow::closed);
    m_boxes.answer = true;
    bool visibleAfterRequest = false;
    int closedDuringRun = -1;
    whileRunning(control<QAction>(window, "fullScanAction"), [&] {
        QVERIFY(waitUntilBlocked(gate));
        if (how == QLatin1String("closeButton"))
            QTest::mouseClick(control<QPushButton>(window, "closeButton"), Qt::LeftButton);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(control<ResultList>(window, "passedList"), Qt::Key_Escape);
        else
            window->close();
        // The request is taken at once, while the open still waits.
        QVERIFY(window->closeRequested());
        visibleAfterRequest = window->isVisible();
        closedDuringRun = closed.count();
        // The stop question, had the user pressed STOP now, closes at once as if cancelled.
        QTest::mouseClick(control<QPushButton>(window, "scanButton"), Qt::LeftButton);
        release(gate);
    });

    QVERIFY(window->closeRequested());
    QVERIFY(visibleAfterRequest);
    QCOMPARE(closedDuringRun, 0);
    // The command ran to its end: every file was checked, though no box was shown.
    QCOMPARE(window->state().passed.count(), std::size_t(7));
    QCOMPARE(control<QAction>(window, "passedFiles")->text(), QStringLiteral("Files: 4/4"));
    QVERIFY(m_boxes.informations.empty());
    QVERIFY(m_boxes.confirms.empty());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!window->isVisible());
}

void CloseTest::dialogsAfterTheRequestCloseAtOnce()
{
    m_config->storeSettings(3, 2, "E", 0);
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\b.bin";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() } }), gate, m_boxes);
    QSignalSpy closed(window.get(), &MainWindow::closed);
    // Should the About box not close by itself, this closes it so the test fails instead of hanging.
    bool rescued = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget())) {
            rescued = true;
            box->reject();
        }
    });
    bool aboutReturned = false;
    whileRunning(control<QAction>(window, "sizeScanAction"), [&] {
        QVERIFY(waitUntilBlocked(gate));
        window->close();
        rescue.start(3000);
        control<QAction>(window, "aboutAction")->trigger();
        aboutReturned = true;
        release(gate);
    });
    QVERIFY(aboutReturned);
    QVERIFY(!rescued);
    QCOMPARE(closed.count(), 1);
}

QTEST_MAIN(CloseTest)
#include "CloseTest.moc"
