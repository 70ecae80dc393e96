// The STOP protocol from the window: a click on the scan button during a run asks the stop
// question; No leaves the run alone, Yes ends it (the file in hand at its next block) with
// counters and a summary that says it was stopped, and the next command runs in full.
#include "support/AppTest.h"
#include "support/Controls.h"

#include "app/ResultListView.h"
#include "app/StatusPanels.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>

using namespace orbitest;
using namespace orbitest::test;

class StopProtocolTest : public AppTest {
    Q_OBJECT

private slots:
    void stopQuestion_data();
    void stopQuestion();
    void theStatusBarShowsTheReads();
};

void StopProtocolTest::stopQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("fullRun");
    QTest::newRow("No") << false << true;
    QTest::newRow("Yes") << true << false;
}

void StopProtocolTest::stopQuestion()
{
    QFETCH(bool, answer);
    QFETCH(bool, fullRun);
    const std::string fullSummary
        = "On drive E: scaned 3009 Bytes and it has no errors on directory or file structure.";
    m_config->storeSettings(3, 2, "E", 0);
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\b.bin";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() } }), gate, m_boxes);
    m_boxes.answer = answer;

    // STOP is pressed while the open of b.bin waits, as a read of a bad disc does. The question
    // must be on screen while the worker still waits; the test then lets the open go, and the
    // worker must stop at its next yield point and check nothing more until the answer.
    bool askedWhileBlocked = false;
    bool pausedWhileAsked = false;
    long callsWhenPaused = -1;
    long callsAtAnswer = -2;
    m_boxes.onConfirm = [&] {
        askedWhileBlocked = stillBlocked(gate);
        release(gate);
        QElapsedTimer t;
        t.start();
        while (!window->worker().pausedAtYield() && t.elapsed() < 10000)
            QThread::msleep(1);
        pausedWhileAsked = window->worker().pausedAtYield();
        callsWhenPaused = gate.calls;
        QThread::msleep(100);
        callsAtAnswer = gate.calls;
    };
    QString captionWhileBlocked;
    QString activityAfterYes;
    QVERIFY(whileRunning(window, control<QAction>(window, "fullScanAction"), [&] {
        QVERIFY(waitUntilBlocked(gate));
        QTRY_COMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&STOP!"));
        // What was set before the open that waits reaches the screen while it waits.
        // (the reads so far may follow it)
        QTRY_VERIFY(
            control<StatusPanels>(window, "statusBar")->panelText(1).startsWith(QStringLiteral("Testing b.bin ...")));
        captionWhileBlocked = control<StatusPanels>(window, "statusBar")->panelText(1);
        QTest::mouseClick(control<QPushButton>(window, "scanButton"), Qt::LeftButton);
        if (answer) {
            // From the Yes until the command has returned the activity says that it stops, and a
            // second click on STOP! asks nothing.
            activityAfterYes = control<StatusPanels>(window, "statusBar")->panelText(1);
            QTest::mouseClick(control<QPushButton>(window, "scanButton"), Qt::LeftButton);
        }
    }));

    QVERIFY(askedWhileBlocked);
    QVERIFY(pausedWhileAsked);
    QCOMPARE(callsAtAnswer, callsWhenPaused);
    // What was set before the open that waited was on screen while it waited.
    QVERIFY(captionWhileBlocked.startsWith(QStringLiteral("Testing b.bin ...")));
    QCOMPARE(m_boxes.confirms, std::vector<std::string> { "Do you wish terminate scaning drive E: ?" });
    QVERIFY(!window->state().stopRequested);
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("&Scaning ..."));
    // A stopped command still writes its counters and shows its summary, which says that it was
    // stopped during the read of b.bin; b.bin stands in neither list.
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    QCOMPARE(m_boxes.informations.front() == fullSummary, fullRun);
    const auto& passed = window->state().passed.items();
    QCOMPARE(std::count(passed.begin(), passed.end(), "E:\\Data\\b.bin"), fullRun ? 1 : 0);
    QVERIFY(window->state().failed.empty());
    if (!fullRun) {
        QCOMPARE(activityAfterYes, QStringLiteral("Stopping ..."));
        QVERIFY(QString::fromStdString(m_boxes.informations.front())
                    .endsWith(QStringLiteral("E:\\Data\\b.bin was not finished: the stop came during its read.\r\n"
                                             "The scan was stopped: not every entry was checked!")));
        QCOMPARE(control<StatusPanels>(window, "statusBar")->panelText(1),
            QStringLiteral("Stopped: not every entry checked."));
    }
    QCOMPARE(window->state().passed.count() == 7, fullRun);
    QCOMPARE(static_cast<std::size_t>(control<ResultListView>(window, "passedList")->model()->rowCount()),
        window->state().passed.count());
    QVERIFY(control<QAction>(window, "passedDirectories")->text().startsWith(QStringLiteral("Directory: ")));

    // The next command runs in full.
    QVERIFY(runToEnd(window, control<QAction>(window, "fullScanAction")));
    QCOMPARE(m_boxes.informations.size(), std::size_t(2));
    QCOMPARE(m_boxes.informations.back(), fullSummary);
    QCOMPARE(window->state().passed.count(), std::size_t(7));
    QCOMPARE(control<QAction>(window, "passedFiles")->text(), QStringLiteral("Files: 4/4"));
    QCOMPARE(m_boxes.confirms.size(), std::size_t(1));
}

// While a full scan waits for the open of Data\Sub\c.txt, the files of the level above it have
// been read (a.txt, b.bin and Music\d.txt: 3,009 bytes): the activity panel shows the activity
// whole, its hint the reads; the rate and the time to go have the gauge (GaugeTest). Once the
// command has ended the activity stands alone.
void StopProtocolTest::theStatusBarShowsTheReads()
{
    m_config->storeSettings(3, 2, "E", 0);
    GatedFileSystem::Gate gate;
    gate.path = "E:\\Data\\Sub\\c.txt";
    auto window = shownGatedWindow(tableWith({ { 'E', m_disc->path() } }), gate, m_boxes);
    auto* status = control<StatusPanels>(window, "statusBar");
    QString shown;
    QVERIFY(whileRunning(window, control<QAction>(window, "fullScanAction"), [&] {
        const auto open = qScopeGuard([&] { release(gate); });
        QVERIFY(waitUntilBlocked(gate));
        QTRY_VERIFY_WITH_TIMEOUT(status->panel(1)->toolTip().startsWith(QStringLiteral("3.01 kB read")), 10000);
        shown = status->panelText(1);
    }));
    QCOMPARE(shown, QStringLiteral("Testing c.txt ..."));
    QCOMPARE(status->panelText(1), QStringLiteral("Done."));
    QVERIFY(status->panel(1)->toolTip().isEmpty());
    QCOMPARE(control<GaugeWidget>(window, "gauge")->text(), QStringLiteral("0%"));
}

QTEST_MAIN(StopProtocolTest)
#include "StopProtocolTest.moc"
