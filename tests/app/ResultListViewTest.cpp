// The result lists: the models that show the engine's lists without copying them, the
// tooltip that follows the user's selection, and the double click that clears it.
#include "support/AppTest.h"

#include "app/ResultListModel.h"
#include "app/ResultListView.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

using namespace orbitest;
using namespace orbitest::test;

namespace {

// The rectangle comes from the view, in the coordinates of its viewport, so the tests click on
// viewport() and not on the list itself. The row must already be in the model: an index outside it
// is invalid and gives no rectangle to aim at.
QPoint rowCentre(ResultListView* list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

// Appends to the engine's list, not to the model. The tests run the event loop after it, before
// they click a row or measure the view.
void fill(StringList& list, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        list.append(text);
}

} // namespace

// Apart from the model's own test, each test opens a window over an empty drive table, fills the
// engine's lists through state() and runs no command, so the rows are exactly those the test put
// there.
class ResultListViewTest : public AppTest {
    Q_OBJECT

private slots:
    void modelFollowsTheEngineList();
    void programSelectionRaisesNoClick();
    void clickSetsThisListsHintOnly();
    void arrowKeysUpdateTheHint();
    void doubleClickClearsSelectionKeepsHint();
    void selectionEventWithoutSelectionHidesHint();
    void hintOutlivesTheEntry();
    void rightClickOpensCountersWithoutSelecting();
    void longEntriesScrollIntoView_data();
    void longEntriesScrollIntoView();
};

// The third row leaves a short entry in front after a removal, so a width kept from the first
// entry, or lost with it, would show.
void ResultListViewTest::longEntriesScrollIntoView_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("removeShortFirst");
    QTest::newRow("pass list") << "passedList" << false;
    QTest::newRow("fail list") << "failedList" << false;
    QTest::newRow("pass list, the first entry removed") << "passedList" << true;
}

// A path longer than the list is wide scrolls into view sideways, to its last letter, whatever
// entry came first.
void ResultListViewTest::longEntriesScrollIntoView()
{
    QFETCH(QString, list);
    QFETCH(bool, removeShortFirst);
    auto window = shownWindow(tableWith({}), m_boxes);
    // A reference, so that the appends below go to the window's own list; a copy would leave the
    // view empty.
    StringList& entries = list == QLatin1String("passedList") ? window->state().passed : window->state().failed;
    const std::string longEntry = "E:\\Photos\\2024\\Summer holiday in the mountains\\Day 12 - the long walk "
                                  "over the ridge\\IMG_20240812_154233_panorama.jpg";
    // Two short entries, so that one still stands before the long path when the first is removed:
    // the list is then "E:\B\" and the long path, and a width taken from row 0 would be far too
    // small.
    fill(entries, { "E:\\A\\", "E:\\B\\" });
    entries.append(longEntry);
    if (removeShortFirst)
        entries.removeAt(0);
    auto* view = control<ResultListView>(window, qPrintable(list));
    QCoreApplication::processEvents();
    // Lays the items out now, since a view may put its layout off and the scroll bar's range would
    // still be the old one.
    view->doItemsLayout();
    const int textWidth = view->fontMetrics().horizontalAdvance(QString::fromStdString(longEntry));
    QScrollBar* bar = view->horizontalScrollBar();
    // The bar's maximum is how far the content can move, so maximum plus viewport width is how
    // much of it can be reached. With a viewport of 200 and a text of 700, the maximum must be at
    // least 500.
    QVERIFY2(bar->maximum() + view->viewport()->width() >= textWidth,
        qPrintable(QStringLiteral("%1 + %2 < %3").arg(bar->maximum()).arg(view->viewport()->width()).arg(textWidth)));
}

void ResultListViewTest::modelFollowsTheEngineList()
{
    ResultListModel model;
    // The tester watches the model's signals and checks its rows and indexes at every change; in
    // this mode a broken rule fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The spies must exist before the first apply, and they count through the whole test: the
    // second removal below is expected as 2, not 1.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy selectLast(&model, &ResultListModel::lastRowSelected);

    // A run of appends arrives as one insertion; changes apply in the order they were made.
    ListChanges changes;
    for (const char* text : { "E:\\A\\", "E:\\B\\", "E:\\C\\", "E:\\D\\" })
        changes.append(text);
    // Rows count from 0, so this removes "E:\D\" and leaves three. It follows the four appends,
    // which therefore still form one insertion.
    changes.remove(3);
    changes.selectLast();
    model.apply(changes);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(selectLast.count(), 1);
    // Each batch starts empty, whatever the last apply left in it, so no earlier change is made
    // twice.
    changes = {};
    // Of A, B and C this takes B, so C moves up to row 1. Two rows remain, which puts 7 out of
    // range, and only one more removal is signalled.
    changes.remove(1);
    changes.remove(7); // outside the list: nothing
    model.apply(changes);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("E:\\C\\"));
    // A clear drops what came before it.
    changes = {};
    changes.append("E:\\X\\");
    changes.clear();
    model.apply(changes);
    // A clear reaches the views as a model reset, not as removed rows, and the X appended before
    // it leaves no row.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    // A name that is not UTF-8 shows, replaced, instead of vanishing.
    changes = {};
    // The byte 0xFF never occurs in UTF-8. The escape ends at the dot; a hex digit straight after
    // it would be read as part of it.
    changes.append(std::string("E:\\bad\xff.txt"));
    model.apply(changes);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("E:\\bad\uFFFD.txt"));
}

void ResultListViewTest::programSelectionRaisesNoClick()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    // The spy is set before any row exists, so a signal raised by the filling would count too.
    QSignalSpy clicks(control<ResultListView>(window, "passedList"), &ResultListView::userSelectionChanged);
    fill(window->state().passed, { "E:\\A\\", "E:\\B\\" });
    QCoreApplication::processEvents();
    window->state().passed.selectLast();
    QCoreApplication::processEvents();
    QCOMPARE(control<ResultListView>(window, "passedList")->selectedRow(), 1);
    window->state().passed.removeAt(1);
    window->state().passed.clear();
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!control<ResultListView>(window, "passedList")->showHint());
}

void ResultListViewTest::clickSetsThisListsHintOnly()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    fill(window->state().passed, { "E:\\Data\\a.txt", "E:\\Data\\b.txt" });
    fill(window->state().failed, { "E:\\Bad\\x.txt" });
    QCoreApplication::processEvents();
    // The fail list is clicked first, so that the later click on the pass list would show if it
    // changed or hid the other list's tooltip.
    QTest::mouseClick(control<ResultListView>(window, "failedList")->viewport(), Qt::LeftButton, {},
        rowCentre(control<ResultListView>(window, "failedList"), 0));
    QTest::mouseClick(control<ResultListView>(window, "passedList")->viewport(), Qt::LeftButton, {},
        rowCentre(control<ResultListView>(window, "passedList"), 1));
    QCOMPARE(control<ResultListView>(window, "passedList")->hint(), QStringLiteral("E:\\Data\\b.txt"));
    QVERIFY(control<ResultListView>(window, "passedList")->showHint());
    QCOMPARE(control<ResultListView>(window, "failedList")->hint(), QStringLiteral("E:\\Bad\\x.txt"));
    QVERIFY(control<ResultListView>(window, "failedList")->showHint());
    // Also with the other list empty, no error.
    window->state().failed.clear();
    QTest::mouseClick(control<ResultListView>(window, "passedList")->viewport(), Qt::LeftButton, {},
        rowCentre(control<ResultListView>(window, "passedList"), 0));
    QCOMPARE(control<ResultListView>(window, "passedList")->hint(), QStringLiteral("E:\\Data\\a.txt"));
    QVERIFY(m_boxes.errors.empty());
}

void ResultListViewTest::arrowKeysUpdateTheHint()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    fill(window->state().failed, { "E:\\1", "E:\\2", "E:\\3" });
    QCoreApplication::processEvents();
    // The click gives the keys a row to start from: Down then goes from row 0 to row 1, and End to
    // row 2.
    QTest::mouseClick(control<ResultListView>(window, "failedList")->viewport(), Qt::LeftButton, {},
        rowCentre(control<ResultListView>(window, "failedList"), 0));
    QTest::keyClick(control<ResultListView>(window, "failedList"), Qt::Key_Down);
    QCOMPARE(control<ResultListView>(window, "failedList")->hint(), QStringLiteral("E:\\2"));
    QTest::keyClick(control<ResultListView>(window, "failedList"), Qt::Key_End);
    QCOMPARE(control<ResultListView>(window, "failedList")->hint(), QStringLiteral("E:\\3"));
}

void ResultListViewTest::doubleClickClearsSelectionKeepsHint()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    fill(window->state().passed, { "E:\\Data\\a.txt", "E:\\Data\\b.txt" });
    QCoreApplication::processEvents();
    QTest::mouseDClick(control<ResultListView>(window, "passedList")->viewport(), Qt::LeftButton, {},
        rowCentre(control<ResultListView>(window, "passedList"), 1));
    // -1 means that no row is selected. The tooltip still holds the text of row 1, the row that
    // was double-clicked.
    QCOMPARE(control<ResultListView>(window, "passedList")->selectedRow(), -1);
    QCOMPARE(control<ResultListView>(window, "passedList")->hint(), QStringLiteral("E:\\Data\\b.txt"));
    QVERIFY(control<ResultListView>(window, "passedList")->showHint());
}

void ResultListViewTest::selectionEventWithoutSelectionHidesHint()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    fill(window->state().passed, { "E:\\Data\\a.txt" });
    QCoreApplication::processEvents();
    QTest::mouseClick(control<ResultListView>(window, "passedList")->viewport(), Qt::LeftButton, {},
        rowCentre(control<ResultListView>(window, "passedList"), 0));
    QVERIFY(control<ResultListView>(window, "passedList")->showHint());
    control<ResultListView>(window, "passedList")->clearSelectionQuietly();
    // The window's handler is called directly, with nothing selected. It hides the tooltip but
    // leaves its text, which the last check reads.
    window->passedListClicked();
    QVERIFY(!control<ResultListView>(window, "passedList")->showHint());
    QCOMPARE(control<ResultListView>(window, "passedList")->hint(), QStringLiteral("E:\\Data\\a.txt"));
}

void ResultListViewTest::hintOutlivesTheEntry()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    fill(window->state().passed, { "E:\\Old\\" });
    QCoreApplication::processEvents();
    QTest::mouseClick(control<ResultListView>(window, "passedList")->viewport(), Qt::LeftButton, {},
        rowCentre(control<ResultListView>(window, "passedList"), 0));
    // A new command clears the lists; the tooltip keeps the entry the user chose last.
    window->state().passed.clear();
    fill(window->state().passed, { "E:\\New\\" });
    QCoreApplication::processEvents();
    // The program selects the new entry here; only a choice by the user may replace the tooltip's
    // text.
    window->state().passed.selectLast();
    QCoreApplication::processEvents();
    QCOMPARE(control<ResultListView>(window, "passedList")->hint(), QStringLiteral("E:\\Old\\"));
    QVERIFY(control<ResultListView>(window, "passedList")->showHint());
}

void ResultListViewTest::rightClickOpensCountersWithoutSelecting()
{
    auto window = shownWindow(tableWith({}), m_boxes);
    auto* list = control<ResultListView>(window, "passedList");
    fill(window->state().passed, { "E:\\Data\\a.txt", "E:\\Data\\b.txt" });
    QCoreApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    QSignalSpy menuAsked(list, &QWidget::customContextMenuRequested);
    // A right-click on the other row, to read the counters: the selection and its tooltip stay.
    const QPoint at = rowCentre(list, 1);
    // The press and release alone could already move the selection, so they are sent as well as
    // the menu event, which is made by hand from the same point in viewport and screen
    // coordinates.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &menuEvent);
    QCOMPARE(menuAsked.count(), 1);
    // Closes the menu that the request opened, so that it does not stay up over the window.
    control<QMenu>(window, "passedMenu")->hide();
    // Still row 0, from the left click, although the right-click was on row 1.
    QCOMPARE(list->selectedRow(), 0);
    QCOMPARE(list->hint(), QStringLiteral("E:\\Data\\a.txt"));
}

// Supplies a main() with the application object that widgets need and runs the private slots as
// tests. The .moc include has to follow because the Q_OBJECT class is defined in this source and
// not in a header.
QTEST_MAIN(ResultListViewTest)
#include "ResultListViewTest.moc"
