// Ending the program: Close, Escape wherever the focus is (but not on an open drop-down or menu),
// Ctrl+X, and a close asked for while a command runs, which asks the stop question.
#include "support/AppTest.h"
#include "support/Controls.h"

#include "app/AboutBox.h"
#include "app/DirectoryTree.h"
#include "app/DriveBox.h"
#include "app/ResultListView.h"
#include "app/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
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
    void escapeOnAnOpenPopup_data();
    void escapeOnAnOpenPopup();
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

void CloseTest::escapeOnAnOpenPopup_data()
{
    QTest::addColumn<QString>("popup");
    QTest::newRow("drive box drop-down") << "driveBox";
    QTest::newRow("command menu") << "scanButton";
    QTest::newRow("Options menu") << "optionsButton";
}

// Escape on an open drop-down or menu closes that, and only that.
void CloseTest::escapeOnAnOpenPopup()
{
    QFETCH(QString, popup);
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QSignalSpy closed(window.get(), &MainWindow::closed);
    if (popup == QLatin1String("driveBox"))
        control<QComboBox>(window, "driveBox")->showPopup();
    else
        QTest::mouseClick(control<QPushButton>(window, qPrintable(popup)), Qt::LeftButton);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    // The key goes to the popup's window, as the window system delivers it, shortcuts first.
    QWidget* open = QApplication::activePopupWidget();
    QTest::keyClick(open->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QCOMPARE(closed.count(), 0);
    QVERIFY(window->isVisible());
}

void CloseTest::closeDuringScan_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    for (const char* how : { "closeButton", "Escape", "Ctrl+X", "close box" }) {
        QTest::addRow("%s, Yes", how) << QString::fromLatin1(how) << true;
        QTest::addRow("%s, No", how) << QString::fromLatin1(how) << false;
    }
}

// Close during a run asks the stop question. Yes stops the run at once (the file in hand is not
// read to its end) and the program ends when the command has returned; No leaves the run as it
// was, with STOP working.
void CloseTest::closeDuringScan()
{
    QFETCH(QString, how);
    QFETCH(bool, answer);
    m_config->storeSettings(3, 2, "E", 0);
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\b.bin";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() } }), gate, m_boxes);
    QSignalSpy closed(window.get(), &MainWindow::closed);
    m_boxes.answer = answer;
    bool visibleAfterAnswer = false;
    int closedDuringRun = -1;
    std::size_t confirmsAfterClose = 0;
    QVERIFY(whileRunning(window, control<QAction>(window, "fullScanAction"), [&] {
        QVERIFY(waitUntilBlocked(gate));
        if (how == QLatin1String("closeButton"))
            QTest::mouseClick(control<QPushButton>(window, "closeButton"), Qt::LeftButton);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(control<ResultListView>(window, "passedList"), Qt::Key_Escape);
        else if (how == QLatin1String("Ctrl+X"))
            QTest::keyClick(control<ResultListView>(window, "passedList"), Qt::Key_X, Qt::ControlModifier);
        else
            window->close();
        confirmsAfterClose = m_boxes.confirms.size();
        QCOMPARE(window->closeRequested(), answer);
        visibleAfterAnswer = window->isVisible();
        closedDuringRun = static_cast<int>(closed.count());
        if (answer) {
            // Stopping: a click on STOP! asks nothing again.
            QTRY_COMPARE(control<StatusPanels>(window, "statusBar")->panelText(1), QStringLiteral("Stopping ..."));
            QTest::mouseClick(control<QPushButton>(window, "scanButton"), Qt::LeftButton);
        } else {
            // STOP still works after a No.
            m_boxes.answer = true;
            QTest::mouseClick(control<QPushButton>(window, "scanButton"), Qt::LeftButton);
        }
        release(gate);
    }));

    QCOMPARE(confirmsAfterClose, std::size_t(1));
    QCOMPARE(m_boxes.confirms.front(), std::string("Do you wish terminate scaning drive E: ?"));
    QVERIFY(visibleAfterAnswer);
    QCOMPARE(closedDuringRun, 0);
    // Either way the run was stopped during the open of b.bin: it stands in neither list, and
    // what came after it was never checked.
    const auto passed = window->state().passed.items();
    const auto failed = window->state().failed.items();
    QVERIFY(std::find(passed.begin(), passed.end(), "E:\\Data\\b.bin") == passed.end());
    QVERIFY(std::find(failed.begin(), failed.end(), "E:\\Data\\b.bin") == failed.end());
    QVERIFY(std::find(passed.begin(), passed.end(), "E:\\Data\\Sub\\c.txt") == passed.end());
    QCOMPARE(window->state().unfinished, std::string("E:\\Data\\b.bin"));
    if (answer) {
        // Yes: no more questions, no summary, and the program ends with the command.
        QCOMPARE(m_boxes.confirms.size(), std::size_t(1));
        QVERIFY(m_boxes.informations.empty());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window->isVisible());
    } else {
        QCOMPARE(m_boxes.confirms.size(), std::size_t(2));
        QCOMPARE(m_boxes.informations.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(m_boxes.informations.front()).endsWith(QStringLiteral("checked!")));
        QCOMPARE(closed.count(), 0);
        QVERIFY(window->isVisible());
    }
}

void CloseTest::dialogsAfterTheRequestCloseAtOnce()
{
    m_config->storeSettings(3, 2, "E", 0);
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\b.bin";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() } }), gate, m_boxes);
    QSignalSpy closed(window.get(), &MainWindow::closed);
    m_boxes.answer = true; // Yes to the stop question the close asks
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
    QVERIFY(whileRunning(window, control<QAction>(window, "sizeScanAction"), [&] {
        QVERIFY(waitUntilBlocked(gate));
        window->close();
        rescue.start(3000);
        control<QAction>(window, "aboutAction")->trigger();
        aboutReturned = true;
        release(gate);
    }));
    QVERIFY(aboutReturned);
    QVERIFY(!rescued);
    QCOMPARE(closed.count(), 1);
}

QTEST_MAIN(CloseTest)
#include "CloseTest.moc"
