// The gauge's painting and the event pump's pace.
#include "app/GaugeWidget.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

using namespace orbitest;

namespace {

// How many pixels of the gauge's inner area have exactly this colour.
int countColour(const QImage& image, const QColor& colour)
{
    int n = 0;
    // The loops stay two pixels inside each edge, so a frame there is not counted: on a 189 by 25
    // image, x runs from 2 to 186 and y from 2 to 22.
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            n += QColor(image.pixel(x, y)) == colour;
    return n;
}

} // namespace

// Qt Test runs the private slots, calling each test once per row of the slot that shares its name
// plus _data.
class GaugeAndPumpTest : public QObject {
    Q_OBJECT

private slots:
    void gaugeClampsAndFormats_data();
    void gaugeClampsAndFormats();
    void textIsTheInverseOfWhatLiesBeneath_data();
    void textIsTheInverseOfWhatLiesBeneath();
    void gaugeTellsALongWait();
};

void GaugeAndPumpTest::gaugeClampsAndFormats_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("below") << -5 << "0%";
    QTest::newRow("middle") << 10 << "10%";
    QTest::newRow("full") << 100 << "100%";
    QTest::newRow("above") << 250 << "100%";
}

void GaugeAndPumpTest::gaugeClampsAndFormats()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    GaugeWidget gauge;
    gauge.setProgress(value);
    QCOMPARE(gauge.text(), text);
}

void GaugeAndPumpTest::textIsTheInverseOfWhatLiesBeneath_data()
{
    QTest::addColumn<int>("progress");
    // The enum travels as an int and is cast back to GaugeColor before setColor.
    QTest::addColumn<int>("colour");
    QTest::addColumn<QColor>("bar");
    QTest::addColumn<QColor>("textOnBar");
    QTest::addColumn<bool>("textOnBlack");
    // The invalid QColor() marks a row with no text on the bar to look for.
    QTest::newRow("0%: white on black") << 0 << int(GaugeColor::Yellow) << QColor(Qt::yellow) << QColor() << true;
    QTest::newRow("100% yellow: blue") << 100 << int(GaugeColor::Yellow) << QColor(Qt::yellow) << QColor(Qt::blue)
                                       << false;
    QTest::newRow("100% red: cyan") << 100 << int(GaugeColor::Red) << QColor(Qt::red) << QColor(Qt::cyan) << false;
    // The inverse is 255 minus each channel: (0, 128, 0) gives (255, 127, 255). Half filled, the
    // text must show both this colour and white.
    QTest::newRow("50% green: both") << 50 << int(GaugeColor::Green) << QColor(0, 128, 0) << QColor(255, 127, 255)
                                     << true;
}

void GaugeAndPumpTest::textIsTheInverseOfWhatLiesBeneath()
{
    QFETCH(int, progress);
    QFETCH(int, colour);
    QFETCH(QColor, bar);
    QFETCH(QColor, textOnBar);
    QFETCH(bool, textOnBlack);
    GaugeWidget gauge;
    gauge.resize(189, 25);
    gauge.setProgress(progress);
    gauge.setColor(static_cast<GaugeColor>(colour));
    // grab() renders the widget without it having been shown.
    const QImage image = gauge.grab().toImage();
    if (progress > 0)
        QVERIFY(countColour(image, bar) > 0);
    if (textOnBar.isValid())
        QVERIFY(countColour(image, textOnBar) > 0);
    // This checks presence, not a number of pixels; where textOnBlack is false, a single pure
    // white inner pixel fails the row.
    QCOMPARE(countColour(image, Qt::white) > 0, textOnBlack);
}

void GaugeAndPumpTest::gaugeTellsALongWait()
{
    GaugeWidget gauge;
    gauge.setProgress(40);
    QCOMPARE(gauge.text(), QStringLiteral("40%"));
    gauge.setWaitSeconds(12);
    QCOMPARE(gauge.text(), QStringLiteral("Waiting 12 s"));
    // Zero ends the wait text, and the 40% set earlier must return without another setProgress.
    gauge.setWaitSeconds(0);
    QCOMPARE(gauge.text(), QStringLiteral("40%"));
}

QTEST_MAIN(GaugeAndPumpTest)
#include "GaugeAndPumpTest.moc"
