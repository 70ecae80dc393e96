// The window and the disc catalogue: each run recorded when it ends, none while the Disc history
// dialog's check box is off, a disc new to the catalogue asked a label beside the window (the run
// is recorded before); the dialog's discs, scans, decline and chart, saved as SVG; an address
// with a password refused and never stored.
#include "support/AppTest.h"

#include "app/DiscHistoryDialog.h"
#include "app/HistoryChart.h"
#include "app/WindowCatalogue.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <fstream>

using namespace orbitest;
using namespace orbitest::test;

class DiscHistoryTest : public AppTest {
    Q_OBJECT

private slots:
    void eachRunIsRecordedUnlessTheCheckBoxSaysNot();
    void aNewDiscIsAskedItsLabelOnce();
    void theDialogShowsADiscsScansDeclineAndChart();
    void anAddressWithAPasswordIsRefused();

private:
    std::vector<DiscRow> recordedDiscs()
    {
        Catalogue::Opened opened = openChosenCatalogue(loadCatalogueChoice(), Catalogue::Access::Read);
        return opened.catalogue ? opened.catalogue->discs() : std::vector<DiscRow> {};
    }
    void choose(const CatalogueChoice& choice) { QVERIFY(saveCatalogueChoice(choice).empty()); }
    std::unique_ptr<MainWindow> window()
    {
        m_config->storeSettings(3, 2, "E", 0);
        return shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    }
};

void DiscHistoryTest::eachRunIsRecordedUnlessTheCheckBoxSaysNot()
{
    auto w = window();
    QVERIFY(runToEnd(w, control<QAction>(w, "fullScanAction")));
    QVERIFY(runToEnd(w, control<QAction>(w, "sizeScanAction")));
    std::vector<DiscRow> discs = recordedDiscs();
    QCOMPARE(discs.size(), std::size_t { 1 });
    QCOMPARE(discs.front().scans, 2LL);
    QCOMPARE(discs.front().edition.kind, std::string("folder"));

    choose({ {}, false, false });
    QVERIFY(runToEnd(w, control<QAction>(w, "fullScanAction")));
    QCOMPARE(recordedDiscs().front().scans, 2LL);
}

void DiscHistoryTest::aNewDiscIsAskedItsLabelOnce()
{
    choose({ {}, true, true });
    auto w = window();
    QVERIFY(runToEnd(w, control<QAction>(w, "fullScanAction")));
    auto* ask = w->findChild<QDialog*>("copyLabelDialog");
    QVERIFY(ask);
    QVERIFY(ask->isVisible());
    // Recorded before it is answered: a label can come later, or never.
    QCOMPARE(recordedDiscs().size(), std::size_t { 1 });
    control<QLineEdit>(ask, "copyLabel")->setText(QStringLiteral("Box 3/17"));
    ask->accept();
    QCOMPARE(recordedDiscs().front().copyLabel, std::string("Box 3/17"));
    QTRY_VERIFY(!w->findChild<QDialog*>("copyLabelDialog"));
    // The edition is known now: the next run asks nothing.
    QVERIFY(runToEnd(w, control<QAction>(w, "fullScanAction")));
    QVERIFY(!w->findChild<QDialog*>("copyLabelDialog"));
    QCOMPARE(recordedDiscs().front().scans, 2LL);
}

void DiscHistoryTest::theDialogShowsADiscsScansDeclineAndChart()
{
    auto w = window();
    QVERIFY(runToEnd(w, control<QAction>(w, "fullScanAction")));
    // A later scan in which a file that read before fails: the disc declines, and says where.
    {
        Catalogue::Opened opened = openChosenCatalogue(loadCatalogueChoice(), Catalogue::Access::Write);
        QVERIFY(opened.catalogue);
        ScanRecord run;
        run.date = "2030-01-01T00:00:00Z";
        run.command = "full";
        run.edition = recordedDiscs().front().edition;
        run.counts = { 3, 3, 0, 1, 3, 4 };
        run.failures.push_back({ "E:\\Data\\a.txt", "open", -1, "Permission denied", false });
        run.profile = { WalkPositions, 2048, std::vector<ProfileBin>(3, ProfileBin { .bytesPerSecond = 1e6 }) };
        opened.catalogue->record(run);
    }
    DiscHistoryDialog dialog(QStringLiteral("what changed"));
    QCOMPARE(control<QLabel>(&dialog, "lastRunLine")->text(), QStringLiteral("what changed"));
    QCOMPARE(dialog.discTable()->rowCount(), 1);
    QCOMPARE(dialog.discTable()->item(0, 4)->text(), QStringLiteral("declining"));
    QVERIFY(dialog.showDisc(recordedDiscs().front().id));
    QCOMPARE(dialog.scanTable()->rowCount(), 2);
    QVERIFY(dialog.declineText()->text().startsWith(QStringLiteral("Declining:")));
    QVERIFY(dialog.declineText()->text().contains(QStringLiteral("E:\\Data\\a.txt")));
    QCOMPARE(HistoryChart::drawn(dialog.chart()->scans()).size(), std::size_t { 2 });
    const QString svg = QString::fromStdString(m_disc->path("chart.svg"));
    QVERIFY(dialog.saveChart(svg).empty());
    std::ifstream in(svg.toStdString());
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    QVERIFY(text.find("<svg") != std::string::npos);
    QVERIFY(text.find("Disc history") != std::string::npos);
}

void DiscHistoryTest::anAddressWithAPasswordIsRefused()
{
    DiscHistoryDialog dialog;
    control<QLineEdit>(&dialog, "catalogueLocation")->setText(QStringLiteral("postgresql://me:s3cret@db/discs"));
    control<QPushButton>(&dialog, "applyCatalogue")->click();
    QCOMPARE(loadCatalogueChoice().location, std::string());
    std::ifstream in(m_config->keyDirectory() / "catalogue.json");
    const std::string stored { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    QVERIFY(stored.find("s3cret") == std::string::npos);
}

QTEST_MAIN(DiscHistoryTest)
#include "DiscHistoryTest.moc"
