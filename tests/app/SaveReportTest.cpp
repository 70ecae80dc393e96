// Save report in the Options menu: after a scan the window saves what it shows, as text or as
// JSON, and the saved report holds the same lists, counters and summary as orbitest-cli's report
// of the same scan. The save dialog is replaced by a chooser that answers at once.
#include "support/AppTest.h"
#include "support/ChildProcess.h"
#include "support/Cli.h"

#include "app/ReadProfileChart.h"
#include "app/ReportFileDialog.h"
#include "app/ResultListView.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

using namespace orbitest;
using namespace orbitest::test;

Q_DECLARE_METATYPE(orbitest::ReportFormat)

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report as a JSON object without its date and its read profile, whose times differ between
// any two runs.
QJsonObject withoutDate(const QByteArray& json)
{
    QJsonParseError error {};
    QJsonObject object = QJsonDocument::fromJson(json, &error).object();
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON (%s): %s", qPrintable(error.errorString()), json.constData());
    object.remove(QStringLiteral("date"));
    object.remove(QStringLiteral("profile"));
    return object;
}

QPoint rowCentre(ResultListView* list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

const QString ZeroLengthReason = QStringLiteral("zero length (marked as failed by the setting)");

} // namespace

class SaveReportTest : public AppTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savedReportMatchesTheCommandLine_data();
    void savedReportMatchesTheCommandLine();
    void waitsForACommandToEnd();
    void cancellingTheDialogWritesNothing();
    void aReportThatCannotBeWrittenIsReported();
    void theFailListsHintGivesTheReason();
    void savedReportsGiveTheReasons();
    void theReadProfileOpensAndSavesAsSvg();
    void theTypedExtensionDecidesTheForm_data();
    void theTypedExtensionDecidesTheForm();

private:
    // orbitest-cli over the same disc and stored settings; its standard output.
    QByteArray cliReport(const QStringList& arguments);
    // Chooses target once, and counts how often the window asked.
    void chooseOnce(const std::optional<ReportTarget>& target);

    std::unique_ptr<QTemporaryDir> m_out;
    std::unique_ptr<MainWindow> m_window;
    int m_asked = 0;
};

void SaveReportTest::init()
{
    AppTest::init();
    m_out = std::make_unique<QTemporaryDir>();
    m_asked = 0;
    // Mark zero-length files as bad, so the fail list has an entry (Data\Sub\c.txt).
    m_config->storeSettings(3, 2, "E", 1);
    m_window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
}

void SaveReportTest::cleanup()
{
    m_window.reset();
    m_out.reset();
    AppTest::cleanup();
}

QByteArray SaveReportTest::cliReport(const QStringList& arguments)
{
    std::vector<std::string> args { "--map", "E=" + m_disc->path() };
    for (const QString& argument : arguments)
        args.push_back(argument.toStdString());
    const ProcessResult result = runProcess(cliCommand(args));
    if (result.timedOut)
        qWarning("orbitest-cli did not finish");
    return QByteArray::fromStdString(result.out);
}

void SaveReportTest::chooseOnce(const std::optional<ReportTarget>& target)
{
    m_window->setReportFileChooser([this, target](QWidget*, const QString& suggested) {
        ++m_asked;
        if (!suggested.endsWith(QStringLiteral(".txt")))
            qWarning("suggested %s", qPrintable(suggested));
        return target;
    });
}

void SaveReportTest::savedReportMatchesTheCommandLine_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("command");
    QTest::addColumn<ReportFormat>("format");
    QTest::newRow("full scan as JSON") << "fullScanAction"
                                       << "full" << ReportFormat::Json;
    QTest::newRow("size scan as JSON") << "sizeScanAction"
                                       << "size" << ReportFormat::Json;
    QTest::newRow("full scan as text") << "fullScanAction"
                                       << "full" << ReportFormat::Text;
    QTest::newRow("directory scan as text") << "directoryScanAction"
                                            << "dirs" << ReportFormat::Text;
}

void SaveReportTest::savedReportMatchesTheCommandLine()
{
    QFETCH(QString, item);
    QFETCH(QString, command);
    QFETCH(ReportFormat, format);
    QVERIFY(runToEnd(m_window, control<QMenu>(m_window, "commandMenu")->findChild<QAction*>(item)));
    QCOMPARE(m_boxes.informations.size(), 1U);

    const QString path = m_out->filePath(QStringLiteral("report"));
    chooseOnce(ReportTarget { path, format });
    // The shortcut acts wherever the focus is in the window.
    QTest::keyClick(control<ResultListView>(m_window, "passedList"), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(m_asked, 1);
    QVERIFY(m_boxes.errors.empty());
    const QByteArray saved = readAll(path);

    if (format == ReportFormat::Json) {
        const QByteArray printed = cliReport({ QStringLiteral("--json"), command });
        const QJsonObject window = withoutDate(saved);
        QCOMPARE(window, withoutDate(printed));
        QCOMPARE(window.value(QStringLiteral("command")).toString(), command);
        QVERIFY(!window.value(QStringLiteral("passed")).toArray().isEmpty());
        QVERIFY(QJsonDocument::fromJson(saved)
                    .object()
                    .value(QStringLiteral("date"))
                    .toString()
                    .startsWith(QString::number(QDate::currentDate().year())));
        if (command != QStringLiteral("dirs"))
            QCOMPARE(window.value(QStringLiteral("failed")).toArray().at(0).toString(),
                QStringLiteral("E:\\Data\\Sub\\c.txt"));
    } else {
        // A heading of its own, then exactly the lines orbitest-cli prints.
        const QByteArray printed = cliReport({ command });
        QVERIFY(saved.startsWith("Orbitest report\nCommand: " + command.toUtf8() + "\nDrive: E: (E:\\)\nDate: "));
        QVERIFY2(saved.endsWith("\n\n" + printed), saved.constData());
        QVERIFY(printed.contains("Passed: Directory: 4/4\n"));
    }
}

void SaveReportTest::waitsForACommandToEnd()
{
    // Nothing has been scanned: nothing to save, and the shortcut does nothing.
    chooseOnce(ReportTarget { m_out->filePath(QStringLiteral("early")), ReportFormat::Text });
    QVERIFY(!control<QAction>(m_window, "saveReportAction")->isEnabled());
    QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(m_asked, 0);

    // During a run the state is the worker's: the item waits for the end.
    bool enabledDuringRun = true;
    QVERIFY(whileRunning(m_window, control<QAction>(m_window, "fullScanAction"),
        [&] { enabledDuringRun = control<QAction>(m_window, "saveReportAction")->isEnabled(); }));
    QVERIFY(!enabledDuringRun);
    QVERIFY(control<QAction>(m_window, "saveReportAction")->isEnabled());
}

void SaveReportTest::cancellingTheDialogWritesNothing()
{
    QVERIFY(runToEnd(m_window, control<QAction>(m_window, "fullScanAction")));
    chooseOnce(std::nullopt);
    control<QAction>(m_window, "saveReportAction")->trigger();
    QCOMPARE(m_asked, 1);
    QVERIFY(m_boxes.errors.empty());
    QVERIFY(QDir(m_out->path()).isEmpty());
}

void SaveReportTest::aReportThatCannotBeWrittenIsReported()
{
    QVERIFY(runToEnd(m_window, control<QAction>(m_window, "fullScanAction")));
    const QString path = m_out->filePath(QStringLiteral("missing/report.json"));
    chooseOnce(ReportTarget { path, ReportFormat::Json });
    control<QAction>(m_window, "saveReportAction")->trigger();
    QCOMPARE(m_boxes.errors.size(), 1U);
    QVERIFY2(QString::fromStdString(m_boxes.errors.front())
                 .startsWith(QStringLiteral("cannot write the report to ") + path + QStringLiteral(": ")),
        m_boxes.errors.front().c_str());
    QVERIFY(!QFile::exists(path));
}

void SaveReportTest::theFailListsHintGivesTheReason()
{
    QVERIFY(runToEnd(m_window, control<QAction>(m_window, "fullScanAction")));
    auto* failed = control<ResultListView>(m_window, "failedList");
    failed->clearSelectionQuietly(); // the scan selected its last entry: the user picks it again
    QTest::mouseClick(failed->viewport(), Qt::LeftButton, {}, rowCentre(failed, 0));
    QCOMPARE(failed->hint(), QStringLiteral("E:\\Data\\Sub\\c.txt\n") + ZeroLengthReason);
    QVERIFY(failed->showHint());
    // The pass list's hint is the entry alone, as it always was.
    auto* passed = control<ResultListView>(m_window, "passedList");
    QTest::mouseClick(passed->viewport(), Qt::LeftButton, {}, rowCentre(passed, 0));
    QVERIFY(!passed->hint().contains(QLatin1Char('\n')));
}

void SaveReportTest::savedReportsGiveTheReasons()
{
    QVERIFY(runToEnd(m_window, control<QAction>(m_window, "fullScanAction")));
    const QString text = m_out->filePath(QStringLiteral("report.txt"));
    chooseOnce(ReportTarget { text, ReportFormat::Text });
    control<QAction>(m_window, "saveReportAction")->trigger();
    const QByteArray saved = readAll(text);
    QVERIFY2(saved.contains("FAIL E:\\Data\\Sub\\c.txt\n    " + ZeroLengthReason.toUtf8() + "\n"), saved.constData());
    QVERIFY2(saved.contains("\nWhat is lost:\n1 file is damaged.\n"), saved.constData());

    const QString json = m_out->filePath(QStringLiteral("report.json"));
    chooseOnce(ReportTarget { json, ReportFormat::Json });
    control<QAction>(m_window, "saveReportAction")->trigger();
    const QJsonArray failures = withoutDate(readAll(json)).value(QStringLiteral("failures")).toArray();
    QCOMPARE(failures.size(), 1);
    QCOMPARE(
        failures.at(0).toObject().value(QStringLiteral("entry")).toString(), QStringLiteral("E:\\Data\\Sub\\c.txt"));
    QCOMPARE(failures.at(0).toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("zero-length"));
}

void SaveReportTest::theReadProfileOpensAndSavesAsSvg()
{
    auto* item = control<QAction>(m_window, "readProfileAction");
    QVERIFY(!item->isEnabled()); // nothing has been read yet
    QVERIFY(runToEnd(m_window, control<QAction>(m_window, "fullScanAction")));
    QVERIFY(item->isEnabled());

    // The chart of the run: its profile holds every byte the scan read.
    std::int64_t charted = -1;
    QTimer::singleShot(0, m_window.get(), [&] {
        auto* dialog = m_window->findChild<ReadProfileDialog*>(QStringLiteral("readProfileDialog"));
        if (!dialog)
            return;
        const std::vector<RateSample>& profile = dialog->chart()->profile();
        charted = profile.empty() ? 0 : profile.back().end;
        dialog->grab(); // painted without error
        dialog->reject();
    });
    item->trigger();
    QCOMPARE(charted, m_window->state().profile.bytesRead());
    QVERIFY(charted > 0);

    const QString path = m_out->filePath(QStringLiteral("profile.svg"));
    chooseOnce(ReportTarget { path, ReportFormat::Svg });
    control<QAction>(m_window, "saveReportAction")->trigger();
    QVERIFY(m_boxes.errors.empty());
    const QByteArray svg = readAll(path);
    QVERIFY2(svg.contains("<svg"), svg.left(200).constData());
    QVERIFY(svg.contains("Read profile"));
    QVERIFY2(svg.contains(ReadProfileChart::ReadColor.name().toUtf8()), svg.constData()); // the bars of the reads
}

void SaveReportTest::theTypedExtensionDecidesTheForm_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("savedAs");
    QTest::addColumn<int>("format");
    const QString text = QStringLiteral("Text report (*.txt)");
    const QString json = QStringLiteral("JSON report (*.json)");
    QTest::newRow(".json typed, text type chosen") << "disc.json" << text << "disc.json" << int(ReportFormat::Json);
    QTest::newRow(".txt typed, JSON type chosen") << "disc.txt" << json << "disc.txt" << int(ReportFormat::Text);
    QTest::newRow(".JSON in capitals") << "DISC.JSON" << text << "DISC.JSON" << int(ReportFormat::Json);
    QTest::newRow("no extension, JSON type") << "disc" << json << "disc.json" << int(ReportFormat::Json);
    QTest::newRow("no extension, text type") << "disc" << text << "disc.txt" << int(ReportFormat::Text);
    QTest::newRow(".svg typed, text type chosen") << "chart.svg" << text << "chart.svg" << int(ReportFormat::Svg);
    QTest::newRow("another extension, JSON type") << "disc.log" << json << "disc.log" << int(ReportFormat::Json);
}

// Save report takes the form from the extension typed, and from the type chosen only without one.
void SaveReportTest::theTypedExtensionDecidesTheForm()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, savedAs);
    QFETCH(int, format);
    QTemporaryDir folder;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->selectNameFilter(filter);
        emit dialog->filterSelected(filter);
        dialog->selectFile(folder.filePath(typed));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<ReportTarget> target = chooseReportFile(nullptr, folder.filePath(QStringLiteral("x.txt")));
    QVERIFY(target);
    QCOMPARE(QFileInfo(target->path).fileName(), savedAs);
    QCOMPARE(int(target->format), format);
}

QTEST_MAIN(SaveReportTest)
#include "SaveReportTest.moc"
