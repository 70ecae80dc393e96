// The STOP protocol from the window: a click on the scan button during a run asks the stop
// question; No leaves the run alone, Yes ends it with counters and summary, and the next
// command runs in full.
#include "AppTestSupport.h"

#include "ResultList.h"

#include <QAction>
#include <QPushButton>

using namespace orbitest;
using namespace orbitest::test;

class StopProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stopQuestion_data();
    void stopQuestion();

private:
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<DiscTree> m_disc;
    ScriptedBoxes m_boxes;
};

void StopProtocolTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_disc = std::make_unique<DiscTree>();
    m_boxes = ScriptedBoxes();
}

void StopProtocolTest::cleanup()
{
    m_disc.reset();
    m_config.reset();
}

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
    m_config->store(3, 2, QStringLiteral("E"), 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    m_boxes.answer = answer;

    // Press STOP at the third yield of the full scan: inside the directory walk.
    int yields = 0;
    bool stopSeenDuringRun = false;
    window->pump().setHook([&] {
        if (++yields == 3)
            QTest::mouseClick(control<QPushButton>(window, "scanButton"), Qt::LeftButton);
        else if (yields > 3)
            stopSeenDuringRun = stopSeenDuringRun || window->state().stopRequested;
    });
    control<QAction>(window, "fullScanAction")->trigger();
    window->pump().setHook({});

    QCOMPARE(m_boxes.confirms, std::vector<std::string> { "Do you wish terminate scaning drive E: ?" });
    QCOMPARE(stopSeenDuringRun, answer);
    QVERIFY(!window->state().stopRequested);
    QCOMPARE(control<QPushButton>(window, "scanButton")->text(), QStringLiteral("Scaning ..."));
    // A stopped command still writes its counters and shows its summary.
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    QCOMPARE(m_boxes.informations.front() == fullSummary, fullRun);
    QCOMPARE(window->state().passed.count() == 7, fullRun);
    QVERIFY(control<QAction>(window, "passedDirectories")->text().startsWith(QStringLiteral("Directory: ")));

    // The next command runs in full.
    control<QAction>(window, "fullScanAction")->trigger();
    QCOMPARE(m_boxes.informations.size(), std::size_t(2));
    QCOMPARE(m_boxes.informations.back(), fullSummary);
    QCOMPARE(window->state().passed.count(), std::size_t(7));
    QCOMPARE(control<QAction>(window, "passedFiles")->text(), QStringLiteral("Files: 4/4"));
    QCOMPARE(m_boxes.confirms.size(), std::size_t(1));
}

QTEST_MAIN(StopProtocolTest)
#include "StopProtocolTest.moc"
