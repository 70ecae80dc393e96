// Where the window tells the verdict: the weak areas of a run after its summary, in the pass
// list's hint and in the read profile's chart (also where a sample failed too); the chosen
// entry's reason in the activity panel and the list's accessible description, for mouse and
// keyboard alike; a directory-structure scan that reports no bytes of the command before it.
#include "support/AppTest.h"

#include "app/ReadProfileChart.h"
#include "platform/LinuxFileSystem.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <chrono>
#include <thread>

namespace orbitest::test {

namespace {

// A file whose first block takes a while to come, as a weak area of a disc does.
class SlowFirstBlock final : public OpenFile {
public:
    explicit SlowFirstBlock(std::unique_ptr<OpenFile> inner)
        : m_inner(std::move(inner))
    {
    }
    OpenedAs openedAs() const override { return m_inner->openedAs(); }
    std::optional<std::int64_t> size() override { return m_inner->size(); }
    bool dropCachedPages() override { return m_inner->dropCachedPages(); }
    std::int64_t read(char* buffer, std::size_t length) override
    {
        if (m_first) {
            m_first = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(400)); // far above the rest, within the wait
        }
        return m_inner->read(buffer, length);
    }
    bool close() override { return m_inner->close(); }
    SystemError lastError() const override { return m_inner->lastError(); }

private:
    std::unique_ptr<OpenFile> m_inner;
    bool m_first = true;
};

// The drives' real directories, with one file read slowly.
class OneSlowFile final : public FileSystem {
public:
    OneSlowFile(DriveTable drives, std::string slow)
        : m_inner(std::move(drives))
        , m_slow(std::move(slow))
    {
    }
    int listFirst(const std::string& pattern, ListedEntry& entry) override { return m_inner.listFirst(pattern, entry); }
    int listNext(ListedEntry& entry) override { return m_inner.listNext(entry); }
    void listClose(ListedEntry& entry) override { m_inner.listClose(entry); }
    bool isDirectory(const std::string& path) override { return m_inner.isDirectory(path); }
    std::unique_ptr<OpenFile> openRead(const std::string& path) override
    {
        auto file = m_inner.openRead(path);
        if (file && path == m_slow)
            return std::make_unique<SlowFirstBlock>(std::move(file));
        return file;
    }

private:
    LinuxFileSystem m_inner;
    std::string m_slow;
};

QString activityPanel(const std::unique_ptr<MainWindow>& window)
{
    return control<StatusPanels>(window, "statusBar")->panelText(1);
}

// Moves the keyboard's selection in list to the entry text, from the top.
bool chooseByKeyboard(ResultListView* list, const QString& text)
{
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < list->model()->rowCount() && list->selectedText() != text; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    return list->selectedText() == text;
}

} // namespace

class VerdictTest : public AppTest {
    Q_OBJECT

private slots:
    void weakAreasAreToldAfterTheSummaryAndInTheHint();
    void theChartShowsAWeakAreaWhereItsSampleAlsoFailed();
    void theChosenEntrysReasonIsShown_data();
    void theChosenEntrysReasonIsShown();
    void aDirectoryScanReportsNoBytesOfTheCommandBefore();
};

void VerdictTest::weakAreasAreToldAfterTheSummaryAndInTheHint()
{
    m_disc->file("Data/slow.mpg", std::string(6000, 'm'));
    m_config->storeSettings(3, 2, "E", 0);
    DriveTable drives = tableWith({ { 'E', m_disc->path() } });
    auto fs = std::make_unique<OneSlowFile>(drives, "E:\\Data\\slow.mpg");
    auto window = shownWindow(std::make_unique<MainWindow>(std::move(drives), std::move(fs)), m_boxes);

    QVERIFY(runToEnd(*window, control<QAction>(window, "fullScanAction")));

    // The described summary stays; the weak area follows it, the file named.
    QCOMPARE(m_boxes.informations.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(m_boxes.informations.front()).contains(QStringLiteral("has no errors")));
    const auto weak = std::find_if(m_boxes.plains.begin(), m_boxes.plains.end(),
        [](const std::string& text) { return text.rfind("Weak areas", 0) == 0; });
    QVERIFY2(weak != m_boxes.plains.end(), "no box names the weak areas");
    QVERIFY2(weak->find("E:\\Data\\slow.mpg: 1 block far slower than the others") != std::string::npos, weak->c_str());

    // The pass list's hint, the activity panel and the accessible description give the warning.
    auto* passed = control<ResultListView>(window, "passedList");
    QVERIFY(chooseByKeyboard(passed, QStringLiteral("E:\\Data\\slow.mpg")));
    QVERIFY2(passed->hint().contains(QStringLiteral("read slowly")), qPrintable(passed->hint()));
    QVERIFY2(activityPanel(window).contains(QStringLiteral("read slowly")), qPrintable(activityPanel(window)));
    QVERIFY(passed->accessibleDescription().contains(QStringLiteral("read slowly")));

    // An entry without a warning gives the activity back.
    QVERIFY(chooseByKeyboard(passed, QStringLiteral("E:\\Data\\a.txt")));
    QCOMPARE(activityPanel(window), QStringLiteral("Done."));
    QVERIFY(passed->accessibleDescription().isEmpty());
}

void VerdictTest::theChartShowsAWeakAreaWhereItsSampleAlsoFailed()
{
    auto sample = [](std::int64_t end, bool failedAndWeak) {
        RateSample s;
        s.end = end;
        s.bytes = 1'000'000;
        s.nanoseconds = 100'000'000;
        s.failed = failedAndWeak;
        s.weak = failedAndWeak;
        return s;
    };
    const std::vector<RateSample> profile { sample(1'000'000, false), sample(2'000'000, true),
        sample(3'000'000, false) };
    QImage image(600, 300, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        ReadProfileChart::paint(painter, image.rect(), profile);
    }
    // The legend's swatches lie below the plot: look at the bars alone.
    bool failed = false;
    bool weak = false;
    for (int y = 0; y < image.height() - 40; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            failed = failed || QColor(image.pixel(x, y)) == ReadProfileChart::FailedColor;
            weak = weak || QColor(image.pixel(x, y)) == ReadProfileChart::SlowColor;
        }
    }
    QVERIFY(failed);
    QVERIFY2(weak, "the failure hides the weak area of its sample");
}

void VerdictTest::theChosenEntrysReasonIsShown_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("arrow keys") << true;
    QTest::newRow("a click on the row the program selected") << false;
}

void VerdictTest::theChosenEntrysReasonIsShown()
{
    QFETCH(bool, byKeyboard);
    m_disc->link("Music/gone.txt", "nowhere.txt"); // a dangling link fails its open
    m_disc->link("Music/lost.txt", "nowhere.txt");
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QVERIFY(runToEnd(*window, control<QAction>(window, "fullScanAction")));
    auto* failed = control<ResultListView>(window, "failedList");
    QCOMPARE(failed->model()->rowCount(), 2);
    QCOMPARE(failed->selectedRow(), 1); // the program selected the last entry as it appended it
    QCOMPARE(activityPanel(window), QStringLiteral("Done."));

    if (byKeyboard) {
        QVERIFY(chooseByKeyboard(failed, failed->model()->index(0, 0).data().toString()));
    } else {
        const QRect row = failed->visualRect(failed->model()->index(1, 0));
        QTest::mouseClick(failed->viewport(), Qt::LeftButton, {}, row.center());
    }

    const QString reason = activityPanel(window);
    QVERIFY2(reason != QStringLiteral("Done.") && !reason.isEmpty(), qPrintable(reason));
    QVERIFY2(failed->hint().endsWith(reason), qPrintable(failed->hint()));
    QCOMPARE(failed->accessibleDescription(), reason);
    QCOMPARE(control<StatusPanels>(window, "statusBar")->panel(1)->toolTip(), reason);
}

void VerdictTest::aDirectoryScanReportsNoBytesOfTheCommandBefore()
{
    m_config->storeSettings(3, 2, "E", 0);
    auto window = shownWindow(tableWith({ { 'E', m_disc->path() } }), m_boxes);
    QVERIFY(runToEnd(*window, control<QAction>(window, "fullScanAction")));
    QVERIFY(window->state().totalBytes > 0);
    QVERIFY(runToEnd(*window, control<QAction>(window, "directoryScanAction")));
    QCOMPARE(window->state().totalBytes, std::int64_t(0));
}

} // namespace orbitest::test

QTEST_MAIN(orbitest::test::VerdictTest)
#include "VerdictTest.moc"
