// The window on a screen at 100% and (run again with QT_SCALE_FACTOR=2, where the offscreen
// screen of 800x600 pixels is 400x300) at 200%: the gauge gives the rate and the time to go room
// of their own beside the percentage, always whole; every dialog a command opens fits the
// screen's available area.
#include "support/AppTest.h"

#include "app/FileDialogs.h"
#include "app/ReportFileDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QScreen>

namespace orbitest::test {

// Drives the gauge and the file dialogs of a real window over a temporary disc and measures them
// against the space they have. The gauge tests hand it candidate texts directly, so no timing is
// involved, and one of them runs a full scan to see what is left at the end. The dialog test opens
// one modal dialog per row, and a timer measures and closes it from inside the dialog's own event
// loop.
class ScaledScreenTest : public AppTest {
    Q_OBJECT

private slots:
    void theReadsFitWhole_data();
    void theReadsFitWhole();
    void theWaitAndTheEndShowNoReads();
    void everyDialogFitsTheScreen_data();
    void everyDialogFitsTheScreen();
};

void ScaledScreenTest::theReadsFitWhole_data()
{
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the fullest fits") << QStringList { "5.10 MB/s  3 min 10 s to go", "3 min 10 s to go" }
                                      << "46%  5.10 MB/s  3 min 10 s to go";
    // Candidates run from fullest to shortest and the first that fits whole wins: here the first
    // two are too wide beside "46%", so the third is shown, and the shorter "11.1 MB/s" after it
    // is passed over.
    QTest::newRow("a shorter one") << QStringList { "11.1 MB/s (8.0x DVD)  about 2 h 05 min to go",
        "11.1 MB/s  about 2 h 05 min to go", "about 2 h 05 min to go", "11.1 MB/s" }
                                   << "46%  about 2 h 05 min to go";
    // A candidate is dropped, not cut short: 80 letters leave the percentage alone.
    QTest::newRow("none fits") << QStringList { QString(80, QLatin1Char('x')) } << "46%";
    QTest::newRow("no reads") << QStringList {} << "46%";
}

void ScaledScreenTest::theReadsFitWhole()
{
    QFETCH(QStringList, reads);
    QFETCH(QString, shown);
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    auto* gauge = control<GaugeWidget>(window, "gauge");
    gauge->setProgress(46);
    gauge->setReads(reads);
    const QString text = gauge->text();
    // Checked apart from the expected text, which could match and still be wider than the gauge;
    // the 4 pixels keep it off the edges.
    QVERIFY2(QFontMetrics(gauge->font()).horizontalAdvance(text) < gauge->width() - 4, qPrintable(text));
    // What fits at one scale fits at another: the font scales with the gauge.
    QCOMPARE(text, shown);
    // The tooltip keeps the fullest candidate even when the gauge shows a shorter one or none.
    QCOMPARE(gauge->toolTip(), reads.isEmpty() ? QString() : reads.front());
}

void ScaledScreenTest::theWaitAndTheEndShowNoReads()
{
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    auto* gauge = control<GaugeWidget>(window, "gauge");
    gauge->setReads({ QStringLiteral("5.10 MB/s") });
    // A wait replaces the whole text, percentage included, although reads are set.
    gauge->setWaitSeconds(3);
    QCOMPARE(gauge->text(), QStringLiteral("Waiting 3 s"));
    gauge->setWaitSeconds(0);
    QVERIFY(runToEnd(*window, control<QAction>(window, "fullScanAction")));
    QCOMPARE(gauge->text(), QStringLiteral("0%"));
}

void ScaledScreenTest::everyDialogFitsTheScreen_data()
{
    QTest::addColumn<QString>("dialog");
    // The name picks the branch in the test; one without a branch of its own falls through to the
    // surface scan dialog.
    for (const char* name : { "Save report", "Verify", "Create list", "Rescue", "Surface scan" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void ScaledScreenTest::everyDialogFitsTheScreen()
{
    QFETCH(QString, dialog);
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    WidgetFileDialogs dialogs(window.get());
    QRect shown;
    QRect available;
    // Set before the dialog opens, because the call that opens it blocks until the dialog closes;
    // the reject below lets it return.
    QTimer::singleShot(200, window.get(), [&] {
        auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!open)
            return;
        // Taken with the window frame, and before the reject, while the dialog is still on its
        // screen.
        shown = open->frameGeometry();
        available = open->screen()->availableGeometry();
        open->reject();
    });
    if (dialog == QStringLiteral("Save report"))
        (void)chooseReportFile(window.get(), QDir::home().filePath(QStringLiteral("report.txt")));
    else if (dialog == QStringLiteral("Verify"))
        (void)dialogs.checksumListToOpen(QDir::homePath(), {});
    else if (dialog == QStringLiteral("Create list"))
        (void)dialogs.checksumListToSave(QDir::home().filePath(QStringLiteral("disc.sha256")));
    else if (dialog == QStringLiteral("Rescue"))
        (void)dialogs.rescueChoice({});
    else
        (void)dialogs.surfaceChoice({});
    // Both rectangles start empty, so an empty one here means the timer found no modal dialog to
    // measure.
    QVERIFY2(!shown.isEmpty(), "the dialog did not open");
    QVERIFY2(available.contains(shown),
        qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                       .arg(shown.width())
                       .arg(shown.height())
                       .arg(shown.x())
                       .arg(shown.y())
                       .arg(available.width())
                       .arg(available.height())));
}

} // namespace orbitest::test

QTEST_MAIN(orbitest::test::ScaledScreenTest)
#include "ScaledScreenTest.moc"
