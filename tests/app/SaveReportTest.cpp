// Save report in the Options menu: after a command the window saves what it shows, as text or as
// JSON, and the saved report holds the same lists, counters, summary and messages as
// orbitest-cli's report of the same command: the scans, the compares against the directory tree's
// directory, and the content commands. The save dialog is replaced by a chooser that answers at
// once, the content commands' file dialogs by answers given in advance.
#include "support/AppTest.h"
#include "support/ChildProcess.h"
#include "support/Cli.h"

#include "app/DriveBox.h"
#include "app/FileDialogs.h"
#include "app/ReadProfileChart.h"
#include "app/ReportFileDialog.h"
#include "app/ResultListView.h"
#include "platform/LinuxFileSystem.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

using namespace orbitest;
using namespace orbitest::test;

// Lets QVariant carry the enum, which the ReportFormat column of a test table and its QFETCH need.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(orbitest::ReportFormat)

namespace {

// A file that cannot be opened gives an empty array, so a report that was never written fails in
// the caller's check of its content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report as a JSON object without its date and its read profile, whose times differ between
// any two runs.
QJsonObject withoutDate(const QByteArray& json)
{
    // Text that cannot be parsed gives an empty object instead of stopping the test. The warning
    // then prints the text, since the caller would see no more than missing fields.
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

// Answers the content commands' dialogs with the paths given.
struct AnsweringFileDialogs final : FileDialogs {
    QString checksumListToOpen(const QString&, const QString&) override { return openAnswer; }
    QString checksumListToSave(const QString&) override { return saveAnswer; }
    std::optional<RescueChoice> rescueChoice(const RescueChoice&) override { return std::nullopt; }
    std::optional<SurfaceChoice> surfaceChoice(const SurfaceChoice&) override { return SurfaceChoice {}; }
    QString openAnswer;
    QString saveAnswer;
};

// The lines of what orbitest-cli wrote to standard error that are messages ("orbitest-cli: "
// and the text), as the saved text report's heading gives them ("Message: " and the text).
QByteArray messagesOf(const std::string& err)
{
    QByteArray messages;
    for (const QByteArray& line : QByteArray::fromStdString(err).split('\n'))
        if (line.startsWith("orbitest-cli: "))
            messages += "Message: " + line.mid(14) + '\n';
    return messages;
}

QByteArray headingMessages(const QByteArray& heading)
{
    QByteArray messages;
    for (const QByteArray& line : heading.split('\n'))
        if (line.startsWith("Message: "))
            messages += line + '\n';
    return messages;
}

// The drives' real directories, but the open of path throws, as a failure no list can record
// (memory running out) would.
class FailingFileSystem final : public FileSystem {
public:
    FailingFileSystem(DriveTable drives, std::string path)
        : m_inner(std::move(drives))
        , m_path(std::move(path))
    {
    }
    int listFirst(const std::string& pattern, ListedEntry& entry) override { return m_inner.listFirst(pattern, entry); }
    int listNext(ListedEntry& entry) override { return m_inner.listNext(entry); }
    void listClose(ListedEntry& entry) override { m_inner.listClose(entry); }
    bool isDirectory(const std::string& path) override { return m_inner.isDirectory(path); }
    std::unique_ptr<OpenFile> openRead(const std::string& path) override
    {
        if (path == m_path)
            throw std::runtime_error("out of memory");
        return m_inner.openRead(path);
    }

private:
    LinuxFileSystem m_inner;
    std::string m_path;
};

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The full wording of the reason, which both the fail list's hint and the saved text report must
// contain.
const QString ZeroLengthReason = QStringLiteral("zero length (marked as failed by the setting)");

} // namespace

class SaveReportTest : public AppTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void savedReportMatchesTheCommandLine_data();
    void savedReportMatchesTheCommandLine();
    void aCommandThatFailedSavesItsError();
    void aRefusedCommandSavesItsRefusal();
    void waitsForACommandToEnd();
    void cancellingTheDialogWritesNothing();
    void aReportThatCannotBeWrittenIsReported();
    void theFailListsHintGivesTheReason();
    void savedReportsGiveTheReasons();
    void theReadProfileOpensAndSavesAsSvg();
    void theTypedExtensionDecidesTheForm_data();
    void theTypedExtensionDecidesTheForm();

private:
    // Where Qt keeps its own settings (the file dialog's state) for the whole run: Qt takes the
    // config folder once, at the first use, and writes there whenever a dialog closes.
    std::unique_ptr<TempTree> m_qtSettings;
    // orbitest-cli over the same drives and stored settings.
    ProcessResult cliRun(const QStringList& arguments);
    // Its standard output.
    QByteArray cliReport(const QStringList& arguments);
    // Readies the window for command (the tree's directory for a compare, the answers of the
    // file dialogs for a content command; verify's and hash's list lies where list says: "beside"
    // the disc, "on the disc", or "unreadable", a folder on the disc); the arguments orbitest-cli
    // needs for the same.
    QStringList prepare(const QString& command, const QString& list);
    // Chooses target once, and counts how often the window asked.
    void chooseOnce(const std::optional<ReportTarget>& target);

    std::unique_ptr<QTemporaryDir> m_out;
    std::unique_ptr<DiscTree> m_original; // on F:, the directory the compares compare with
    AnsweringFileDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    // Counts the chooser's calls since init; zero proves that a disabled item never got as far as
    // asking for a file.
    int m_asked = 0;
};

void SaveReportTest::initTestCase()
{
    m_qtSettings = std::make_unique<TempTree>();
    const TempConfig config; // the tests' own come and go; Qt's folder is taken now, and stays
    setenv("XDG_CONFIG_HOME", m_qtSettings->path().c_str(), 1);
    QVERIFY(QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                .fileName()
                .startsWith(QString::fromStdString(m_qtSettings->path())));
}

void SaveReportTest::cleanupTestCase()
{
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).sync();
    m_qtSettings.reset();
}

void SaveReportTest::init()
{
    AppTest::init();
    m_out = std::make_unique<QTemporaryDir>();
    m_asked = 0;
    // Mark zero-length files as bad, so the fail list has an entry (Data\Sub\c.txt).
    m_config->storeSettings(3, 2, "E", 1);
    // The original of the disc has one byte changed, a file and a folder more.
    m_original = std::make_unique<DiscTree>();
    m_original->file("Music/d.txt", "sonG").file("Data/extra.txt", "more").dir("Video");
    m_dialogs = AnsweringFileDialogs();
    m_window = shownWindow(tableWith({ { 'E', m_disc->path() }, { 'F', m_original->path() } }), m_boxes);
    m_window->setFileDialogs(&m_dialogs);
}

void SaveReportTest::cleanup()
{
    m_window.reset();
    m_original.reset();
    m_out.reset();
    AppTest::cleanup();
}

ProcessResult SaveReportTest::cliRun(const QStringList& arguments)
{
    std::vector<std::string> args { "--map", "E=" + m_disc->path(), "--map", "F=" + m_original->path() };
    for (const QString& argument : arguments)
        args.push_back(argument.toStdString());
    ProcessResult result = runProcess(cliCommand(args));
    if (result.timedOut)
        qWarning("orbitest-cli did not finish");
    return result;
}

QByteArray SaveReportTest::cliReport(const QStringList& arguments)
{
    return QByteArray::fromStdString(cliRun(arguments).out);
}

QStringList SaveReportTest::prepare(const QString& command, const QString& list)
{
    if (command.startsWith(QStringLiteral("compare"))) {
        control<DriveBox>(m_window, "driveBox")->setDrive('F');
        m_window->showDriveInTree();
        return { QStringLiteral("--reference"), QStringLiteral("F:\\") };
    }
    if (command == QStringLiteral("verify")) {
        // A list with a line that is not a checksum line, a wrong checksum and an entry the disc
        // does not hold.
        const QString listFile = QString::fromStdString(list == QStringLiteral("beside")
                ? m_out->filePath(QStringLiteral("SHA256SUMS")).toStdString()
                : m_disc->path() + "/SHA256SUMS");
        if (list == QStringLiteral("unreadable")) {
            QDir().mkpath(listFile);
        } else {
            QFile file(listFile);
            if (!file.open(QIODevice::WriteOnly))
                qWarning("cannot write %s", qPrintable(listFile));
            file.write((sha256(QByteArray(3000, 'x')) + QStringLiteral("  Data/b.bin\n")).toUtf8());
            file.write("not a checksum line\n");
            file.write((sha256("jello") + QStringLiteral("  Data/a.txt\n")).toUtf8());
            file.write((sha256("gone") + QStringLiteral("  Gone.txt\n")).toUtf8());
        }
        m_dialogs.openAnswer = listFile;
        return { QStringLiteral("--manifest"), listFile };
    }
    if (command == QStringLiteral("hash")) {
        // Both write the same file in turn, so that both reports name it. One on the disc is
        // there from the start, for both runs alike, and never in the list it holds.
        if (list == QStringLiteral("on the disc")) {
            m_disc->file("disc.sha256", "an older list\n");
            m_dialogs.saveAnswer = QString::fromStdString(m_disc->path() + "/disc.sha256");
        } else {
            m_dialogs.saveAnswer = m_out->filePath(QStringLiteral("disc.sha256"));
        }
        return { QStringLiteral("--output"), m_dialogs.saveAnswer };
    }
    return {};
}

// The chooser stays installed until the next call replaces it. It holds a copy of target, so
// callers may pass a temporary, and std::nullopt plays the user who cancels. A suggested name
// without .txt causes a warning, not a failure.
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
    QTest::addColumn<QString>("list");
    QTest::addColumn<ReportFormat>("format");
    const char* const commands[][3]
        = { { "directoryScanAction", "dirs", "" }, { "sizeScanAction", "size", "" }, { "fullScanAction", "full", "" },
              { "fullCompareAction", "compare", "" }, { "sizeCompareAction", "compare-size", "" },
              { "verifyAction", "verify", "beside" }, { "verifyAction", "verify", "on the disc" },
              { "verifyAction", "verify", "unreadable" }, { "checksumListAction", "hash", "beside" },
              { "checksumListAction", "hash", "on the disc" }, { "contentCompareAction", "compare-content", "" } };
    for (const auto& [item, command, list] : commands) {
        const QByteArray name = *list ? QByteArray(command) + " (list " + list + ")" : QByteArray(command);
        QTest::addRow("%s as JSON", name.constData()) << item << command << list << ReportFormat::Json;
        QTest::addRow("%s as text", name.constData()) << item << command << list << ReportFormat::Text;
    }
}

void SaveReportTest::savedReportMatchesTheCommandLine()
{
    QFETCH(QString, item);
    QFETCH(QString, command);
    QFETCH(QString, list);
    QFETCH(ReportFormat, format);
    prepare(command, list);
    QVERIFY(runToEnd(m_window, control<QMenu>(m_window, "commandMenu")->findChild<QAction*>(item)));
    // A list that cannot be read is said in an error report instead of a summary.
    QCOMPARE(m_boxes.informations.size(), list == QStringLiteral("unreadable") ? 0U : 1U);
    QCOMPARE(m_boxes.errors.size(), list == QStringLiteral("unreadable") ? 1U : 0U);
    m_boxes.errors.clear();
    QCOMPARE(m_window->state().scanRoot, std::string("E:\\"));

    const QString path = m_out->filePath(QStringLiteral("report"));
    chooseOnce(ReportTarget { path, format });
    // The shortcut acts wherever the focus is in the window.
    QTest::keyClick(control<ResultListView>(m_window, "passedList"), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(m_asked, 1);
    QVERIFY(m_boxes.errors.empty());
    const QByteArray saved = readAll(path);

    // orbitest-cli on the drive as the window found it (hash's list on the disc as it was).
    const QStringList arguments = prepare(command, list) << command;
    // The report of a run that could not take place holds the error and no lists at all.
    const bool error = list == QStringLiteral("unreadable");
    const bool badLines = command == QStringLiteral("verify") && !error;
    if (format == ReportFormat::Json) {
        const QByteArray printed = cliReport(QStringList { QStringLiteral("--json") } + arguments);
        const QJsonObject window = withoutDate(saved);
        if (window != withoutDate(printed))
            qWarning("saved:\n%s\nprinted:\n%s", saved.constData(), printed.constData());
        QCOMPARE(window, withoutDate(printed));
        QCOMPARE(window.value(QStringLiteral("command")).toString(), command);
        QCOMPARE(window.contains(QStringLiteral("error")), error);
        QCOMPARE(window.contains(QStringLiteral("passed")), !error);
        QVERIFY(error || !window.value(QStringLiteral("passed")).toArray().isEmpty());
        QVERIFY(QJsonDocument::fromJson(saved)
                    .object()
                    .value(QStringLiteral("date"))
                    .toString()
                    .startsWith(QString::number(QDate::currentDate().year())));
        if (command == QStringLiteral("size") || command == QStringLiteral("full"))
            QCOMPARE(window.value(QStringLiteral("failed")).toArray().at(0).toString(),
                QStringLiteral("E:\\Data\\Sub\\c.txt"));
        if (badLines)
            QVERIFY(window.value(QStringLiteral("messages"))
                        .toArray()
                        .last()
                        .toString()
                        .endsWith(QStringLiteral(": line 2 is not a checksum line")));
    } else {
        // A heading of its own, then exactly the lines orbitest-cli prints; the heading gives
        // the messages orbitest-cli writes to standard error (what is lost it gives after the
        // summary, as orbitest-cli does).
        const ProcessResult cli = cliRun(arguments);
        const QByteArray printed = QByteArray::fromStdString(cli.out);
        QVERIFY(saved.startsWith("Orbitest report\nCommand: " + command.toUtf8() + "\nDrive: E: (E:\\)\nDate: "));
        const qsizetype headingEnd = saved.indexOf("\n\n");
        QVERIFY(headingEnd > 0);
        QCOMPARE(QString::fromUtf8(saved.mid(headingEnd + 2)), QString::fromUtf8(printed));
        // The error orbitest-cli complains of is the report's ERROR line.
        QByteArray complaints = messagesOf(cli.err);
        if (error)
            complaints.replace("Message: " + printed.mid(6), "");
        QCOMPARE(QString::fromUtf8(headingMessages(saved.left(headingEnd + 1))), QString::fromUtf8(complaints));
        if (badLines)
            QVERIFY(saved.contains(": line 2 is not a checksum line\n"));
        if (error)
            QVERIFY2(printed.startsWith("ERROR "), printed.constData());
        else if (!command.startsWith(QStringLiteral("compare")))
            QVERIFY(printed.contains("Passed: Directory: 4/4\n"));
    }
}

// A command whose worker failed leaves the report of that failure, as orbitest-cli's report of
// one is: the error and no lists, never a report that could be read as a pass.
// A command refused before it ran (a surface scan of a drive that is a folder) is what Save report
// saves then, never the report of the run before it.
void SaveReportTest::aRefusedCommandSavesItsRefusal()
{
    QVERIFY(runToEnd(m_window, control<QAction>(m_window, "fullScanAction")));
    control<QAction>(m_window, "surfaceAction")->trigger();
    QCOMPARE(m_boxes.errors.size(), 1U);
    m_boxes.errors.clear();
    QVERIFY(control<QAction>(m_window, "saveReportAction")->isEnabled());

    const QString json = m_out->filePath(QStringLiteral("refused.json"));
    chooseOnce(ReportTarget { json, ReportFormat::Json });
    control<QAction>(m_window, "saveReportAction")->trigger();
    QVERIFY(m_boxes.errors.empty());
    const QJsonObject object = withoutDate(readAll(json));
    QCOMPARE(object.value(QStringLiteral("command")).toString(), QStringLiteral("surface"));
    QVERIFY2(object.value(QStringLiteral("error")).toString().contains(QStringLiteral("is a folder")),
        qPrintable(object.value(QStringLiteral("error")).toString()));
    QVERIFY(!object.contains(QStringLiteral("passed")));

    // The next command that runs is saved again.
    QVERIFY(runToEnd(m_window, control<QAction>(m_window, "fullScanAction")));
    chooseOnce(ReportTarget { json, ReportFormat::Json });
    control<QAction>(m_window, "saveReportAction")->trigger();
    QCOMPARE(withoutDate(readAll(json)).value(QStringLiteral("command")).toString(), QStringLiteral("full"));
}

void SaveReportTest::aCommandThatFailedSavesItsError()
{
    m_window = shownWindow(
        std::make_unique<MainWindow>(tableWith({ { 'E', m_disc->path() } }),
            std::make_unique<FailingFileSystem>(tableWith({ { 'E', m_disc->path() } }), "E:\\Music\\d.txt")),
        m_boxes);
    QVERIFY(runToEnd(m_window, control<QAction>(m_window, "fullScanAction")));
    QCOMPARE(m_boxes.errors.size(), 1U);
    m_boxes.errors.clear();

    const QString json = m_out->filePath(QStringLiteral("report.json"));
    chooseOnce(ReportTarget { json, ReportFormat::Json });
    control<QAction>(m_window, "saveReportAction")->trigger();
    QVERIFY(m_boxes.errors.empty());
    const QJsonObject object = withoutDate(readAll(json));
    QCOMPARE(object,
        QJsonObject({ { "command", "full" }, { "drive", "E" }, { "scanRoot", "E:\\" }, { "error", "out of memory" },
            { "messages", QJsonArray() }, { "stopped", false } }));

    const QString text = m_out->filePath(QStringLiteral("report.txt"));
    chooseOnce(ReportTarget { text, ReportFormat::Text });
    control<QAction>(m_window, "saveReportAction")->trigger();
    const QByteArray saved = readAll(text);
    QVERIFY2(saved.endsWith("\n\nERROR out of memory\n"), saved.constData());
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
    // Stored as int, so the rows and the final comparison both convert the enum.
    QTest::addColumn<int>("format");
    // The same texts are passed to the dialog as its name filters, so they must match the filters
    // it offers.
    const QString text = QStringLiteral("Text report (*.txt)");
    const QString json = QStringLiteral("JSON report (*.json)");
    QTest::newRow(".json typed, text type chosen") << "disc.json" << text << "disc.json" << int(ReportFormat::Json);
    QTest::newRow(".txt typed, JSON type chosen") << "disc.txt" << json << "disc.txt" << int(ReportFormat::Text);
    QTest::newRow(".JSON in capitals") << "DISC.JSON" << text << "DISC.JSON" << int(ReportFormat::Json);
    QTest::newRow("no extension, JSON type") << "disc" << json << "disc.json" << int(ReportFormat::Json);
    QTest::newRow("no extension, text type") << "disc" << text << "disc.txt" << int(ReportFormat::Text);
    QTest::newRow(".svg typed, text type chosen") << "chart.svg" << text << "chart.svg" << int(ReportFormat::Svg);
    // An extension that stands for no known form stays in the name, and the type chosen decides:
    // disc.log is saved as disc.log but holds JSON.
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
    // chooseReportFile blocks in its modal dialog, so the user's part is queued first and runs
    // once the dialog is open. If no file dialog is active, the callback returns without touching
    // anything.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->selectNameFilter(filter);
        // Selecting a filter from code does not emit this signal, which a user's choice would, so
        // the test emits it for whatever listens to it.
        emit dialog->filterSelected(filter);
        dialog->selectFile(folder.filePath(typed));
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<ReportTarget> target = chooseReportFile(nullptr, folder.filePath(QStringLiteral("x.txt")));
    QVERIFY(target);
    // Compares the file name alone, because the temporary folder differs in each run.
    QCOMPARE(QFileInfo(target->path).fileName(), savedAs);
    QCOMPARE(int(target->format), format);
}

QTEST_MAIN(SaveReportTest)
#include "SaveReportTest.moc"
