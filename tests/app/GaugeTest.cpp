// The gauge gives the rate and the time to go room of their own beside the percentage: what it
// shows is always whole, at the window's size and font, at 100% and (run again with
// QT_SCALE_FACTOR=2) at 200%.
#include "support/AppTest.h"

#include <QFontMetrics>

namespace orbitest::test {

class GaugeTest : public AppTest {
    Q_OBJECT

private slots:
    void theReadsFitWhole_data();
    void theReadsFitWhole();
    void theWaitAndTheEndShowNoReads();
};

void GaugeTest::theReadsFitWhole_data()
{
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the fullest fits") << QStringList { "5.10 MB/s  3 min 10 s to go", "3 min 10 s to go" }
                                      << "46%  5.10 MB/s  3 min 10 s to go";
    QTest::newRow("a shorter one")
        << QStringList { "11.1 MB/s (8.0x DVD)  about 2 h 05 min to go", "11.1 MB/s  about 2 h 05 min to go",
               "about 2 h 05 min to go", "11.1 MB/s" }
        << "46%  about 2 h 05 min to go";
    QTest::newRow("none fits") << QStringList { QString(80, QLatin1Char('x')) } << "46%";
    QTest::newRow("no reads") << QStringList {} << "46%";
}

void GaugeTest::theReadsFitWhole()
{
    QFETCH(QStringList, reads);
    QFETCH(QString, shown);
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    auto* gauge = control<GaugeWidget>(window, "gauge");
    gauge->setProgress(46);
    gauge->setReads(reads);
    const QString text = gauge->text();
    QVERIFY2(QFontMetrics(gauge->font()).horizontalAdvance(text) < gauge->width() - 4, qPrintable(text));
    // What fits at one scale fits at another: the font scales with the gauge.
    QCOMPARE(text, shown);
    QCOMPARE(gauge->toolTip(), reads.isEmpty() ? QString() : reads.front());
}

void GaugeTest::theWaitAndTheEndShowNoReads()
{
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    auto* gauge = control<GaugeWidget>(window, "gauge");
    gauge->setReads({ QStringLiteral("5.10 MB/s") });
    gauge->setWaitSeconds(3);
    QCOMPARE(gauge->text(), QStringLiteral("Waiting 3 s"));
    gauge->setWaitSeconds(0);
    QVERIFY(runToEnd(*window, control<QAction>(window, "fullScanAction")));
    QCOMPARE(gauge->text(), QStringLiteral("0%"));
}

} // namespace orbitest::test

QTEST_MAIN(orbitest::test::GaugeTest)
#include "GaugeTest.moc"
