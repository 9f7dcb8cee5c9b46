// SPDX-License-Identifier: GPL-3.0-or-later
// The word list's rows and scrolling as the program sets them: the current
// row and its handler, the row count, the top row, a million rows.

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "event_wait.h"
#include "platform/errors.h"
#include "platform_gui/error_report.h"
#include "widgets/word_list_view.h"
#include "word_list_fixture.h"

using namespace Qt::StringLiterals;

// Tests the grid's programmatic interface: model shape, current row, row count, top row and the
// select handler. init points the error report sink at m_reports and cleanup resets it with an
// empty function.
class tst_WordListView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void model_passesTesterThroughCountChanges();
    void look_matchesTheMainWindowsList();

    void setRow_data();
    void setRow();
    void setRow_scrollsTheLeastDistance_data();
    void setRow_scrollsTheLeastDistance();

    void setRowCount_data();
    void setRowCount();
    void setRowCount_neverLeavesSpaceBelowLastRow_data();
    void setRowCount_neverLeavesSpaceBelowLastRow();
    void resize_neverLeavesSpaceBelowLastRow();
    void scrollBar_scrollsWholeRowsAndKeepsTheRow();

    void handler_detachAndAttach();

    void millionRows_fillAtOnceAndReadOnlyWhatIsDrawn();
    void refreshRows_drawsTheNewText();

private:
    // Text of each error report received while a test runs; init clears it.
    QStringList m_reports;
};

void tst_WordListView::init()
{
    m_reports.clear();
    setErrorReportSink([this](const QString &text) { m_reports.append(text); });
}

void tst_WordListView::cleanup()
{
    setErrorReportSink({});
}

void tst_WordListView::model_passesTesterThroughCountChanges()
{
    WordListView grid;
    // The tester rechecks the model's consistency on every change below and fails the test through
    // QtTest if a check breaks.
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A new grid reports one row, not zero.
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(grid.model()->columnCount(), 1);

    // The fixture's rowText gives "ROW n" for row n, as the checks below read back.
    grid.setRowText(rowText);
    grid.setRowCount(1000);
    QCOMPARE(grid.model()->data(grid.model()->index(999, 0)).toString(), u"ROW 999"_s);
    // Cells are read-only and carry no icon.
    QVERIFY(!(grid.model()->flags(grid.model()->index(3, 0)) & Qt::ItemIsEditable));
    QVERIFY(!grid.model()->data(grid.model()->index(3, 0), Qt::DecorationRole).isValid());
    grid.setRowCount(10);
    grid.refreshRows();
    // A count of 0 still leaves one row, and row 1 has no valid index afterwards.
    grid.setRowCount(0);
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(grid.model()->data(grid.model()->index(0, 0)).toString(), u"ROW 0"_s);
    QVERIFY(!grid.model()->index(1, 0).isValid());
}

void tst_WordListView::look_matchesTheMainWindowsList()
{
    GridFixture f(100);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // Rows stand 19 pixels apart even though defaultRowHeight reports 24.
    QCOMPARE(f.grid.defaultRowHeight(), 24);
    QCOMPARE(f.grid.fullyVisibleRowCount(), kShown);
    QCOMPARE(f.grid.frameWidth(), 2);
    const QRect first = f.grid.visualRect(f.grid.model()->index(0, 0));
    const QRect second = f.grid.visualRect(f.grid.model()->index(1, 0));
    QCOMPARE(second.top() - first.top(), 19);
    // The single column is 600 wide, wider than the viewport, yet the horizontal bar stays hidden
    // with maximum 0, so the list never scrolls sideways.
    QCOMPARE(f.grid.columnWidth(0), 600);
    QCOMPARE(first.left(), 0);
    QVERIFY(f.grid.viewport()->width() < 600);
    QVERIFY(f.grid.verticalScrollBar()->isVisible());
    QVERIFY(!f.grid.horizontalScrollBar()->isVisible());
    QCOMPARE(f.grid.horizontalScrollBar()->maximum(), 0);
    QVERIFY(f.grid.horizontalHeader()->isHidden());
    QVERIFY(f.grid.verticalHeader()->isHidden());
    QCOMPARE(f.grid.font().pixelSize(), 11);
    QCOMPARE(f.grid.font().family(), u"Arial"_s);
    QVERIFY(f.grid.showGrid());
    QCOMPARE(f.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(f.grid.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(f.grid.frameShadow(), QFrame::Sunken);
    // The current row is drawn as selected.
    QVERIFY(f.grid.selectionModel()->isSelected(f.grid.model()->index(0, 0)));
}

void tst_WordListView::setRow_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("handlerThrows");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<int>("handlerCalls");

    // Choosing the current row again does nothing at all: no handler call and no error, even with
    // a throwing handler.
    QTest::newRow("same row: nothing at all") << 5 << 5 << false << QString() << 5 << 0;
    QTest::newRow("same row, throwing handler: still nothing") << 5 << 5 << true << QString() << 5 << 0;
    QTest::newRow("another row") << 5 << 6 << false << QString() << 6 << 1;
    QTest::newRow("first row") << 5 << 0 << false << QString() << 0 << 1;
    QTest::newRow("last row") << 5 << 99 << false << QString() << 99 << 1;
    // Out-of-range targets raise "Grid index out of range" before the handler runs, and the row
    // stays 5.
    QTest::newRow("one past the last") << 5 << 100 << false << u"Grid index out of range"_s << 5 << 0;
    QTest::newRow("negative") << 5 << -1 << false << u"Grid index out of range"_s << 5 << 0;
    QTest::newRow("far out") << 5 << 1'000'000 << false << u"Grid index out of range"_s << 5 << 0;
    // The handler runs once and throws; its message propagates and the row stays at 5.
    QTest::newRow("throwing handler keeps the row") << 5 << 40 << true << u"ошибка отображения данных"_s << 5 << 1;
}

void tst_WordListView::setRow()
{
    QFETCH(int, start);
    QFETCH(int, target);
    QFETCH(bool, handlerThrows);
    QFETCH(QString, error);
    QFETCH(int, expectedRow);
    QFETCH(int, handlerCalls);

    GridFixture f(100);
    // Puts the current row at start with the top row at 0.
    f.placeAt(start, 0);
    // throwOn makes the fixture's handler throw when called for that target.
    if (handlerThrows)
        f.throwOn = target;
    // Kept to check that a failed or empty move leaves the scroll position untouched.
    const int topBefore = f.grid.topRow();

    QString raised;
    try {
        f.grid.setRow(target);
    } catch (const Exception &e) {
        raised = e.message();
    }
    QCOMPARE(raised, error);
    QCOMPARE(f.grid.row(), expectedRow);
    QCOMPARE(f.grid.selectionModel()->currentIndex().row(), expectedRow);
    QVERIFY(f.grid.selectionModel()->isSelected(f.grid.model()->index(expectedRow, 0)));
    QCOMPARE(int(f.calls.size()), handlerCalls);
    if (handlerCalls > 0) {
        QCOMPARE(f.calls.front().target, target);
        // The handler sees the old row as current, so it runs before the move takes effect.
        QCOMPARE(f.calls.front().rowWhileRunning, start);
    }
    if (expectedRow == start)
        QCOMPARE(f.grid.topRow(), topBefore);
}

void tst_WordListView::setRow_scrollsTheLeastDistance_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("startTop");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("expectedTop");

    // 22 rows fully visible: with top 0 rows 0..21.
    QTest::newRow("in view: no scroll") << 100 << 0 << 0 << 21 << 0;
    // Target 22 is one past the last visible row 21, so the top moves by one.
    QTest::newRow("just below: one row") << 100 << 0 << 0 << 22 << 1;
    // A target below the view becomes the last fully visible row: top = 50 - 21 = 29.
    QTest::newRow("far below: becomes last fully visible") << 100 << 0 << 0 << 50 << 29;
    // Same rule at the end: top = 99 - 21 = 78.
    QTest::newRow("last row: view ends at it") << 100 << 0 << 0 << 99 << 78;
    // A target above the view becomes the top row itself.
    QTest::newRow("above: becomes top row") << 100 << 50 << 40 << 10 << 10;
    QTest::newRow("just above: one row") << 100 << 50 << 40 << 39 << 39;
    QTest::newRow("top row itself: no scroll") << 100 << 50 << 40 << 40 << 40;
    // Row 61 = 40 + 21 is the last fully visible row of a view starting at 40, so nothing scrolls.
    QTest::newRow("bottom row of the view: no scroll") << 100 << 50 << 40 << 61 << 40;
    QTest::newRow("first row from the end") << 100 << 99 << 78 << 0 << 0;
    // With 10 rows all on screen the top stays 0.
    QTest::newRow("all rows fit: never scrolls") << 10 << 0 << 0 << 9 << 0;
}

void tst_WordListView::setRow_scrollsTheLeastDistance()
{
    QFETCH(int, rows);
    QFETCH(int, start);
    QFETCH(int, startTop);
    QFETCH(int, target);
    QFETCH(int, expectedTop);

    GridFixture f(rows);
    f.placeAt(start, startTop);
    QCOMPARE(f.grid.topRow(), startTop);

    f.grid.setRow(target);
    QCOMPARE(f.grid.row(), target);
    QCOMPARE(f.grid.topRow(), expectedTop);
    // What the user sees agrees: the top row stands at the top edge.
    QCOMPARE(f.grid.visualRect(f.grid.model()->index(expectedTop, 0)).top(), 0);
    QCOMPARE(f.shownAt(target), target - expectedTop);
    QVERIFY(target - expectedTop < f.grid.fullyVisibleRowCount());
}

void tst_WordListView::setRowCount_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("newCount");
    QTest::addColumn<bool>("handlerThrows");
    QTest::addColumn<int>("expectedCount");
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<QList<int>>("handlerRuns");

    QTest::newRow("same count: nothing") << 50 << 100 << false << 100 << 50 << QList<int>{};
    QTest::newRow("growing: row stays") << 50 << 1000 << false << 1000 << 50 << QList<int>{};
    QTest::newRow("shrinking above the row: row stays") << 50 << 60 << false << 60 << 50 << QList<int>{};
    QTest::newRow("shrinking to the row: row stays") << 50 << 51 << false << 51 << 50 << QList<int>{};
    QTest::newRow("shrinking past the row: handler for new last") << 50 << 10 << false << 10 << 9 << QList<int>{9};
    QTest::newRow("zero counts as one") << 50 << 0 << false << 1 << 0 << QList<int>{0};
    QTest::newRow("negative counts as one") << 50 << -7 << false << 1 << 0 << QList<int>{0};
    QTest::newRow("throwing handler keeps the count") << 50 << 10 << true << 100 << 50 << QList<int>{9};
}

void tst_WordListView::setRowCount()
{
    QFETCH(int, start);
    QFETCH(int, newCount);
    QFETCH(bool, handlerThrows);
    QFETCH(int, expectedCount);
    QFETCH(int, expectedRow);
    QFETCH(QList<int>, handlerRuns);

    GridFixture f(100);
    f.placeAt(start, 40);
    if (handlerThrows)
        f.throwOn = std::max(newCount, 1) - 1;

    bool raised = false;
    try {
        f.grid.setRowCount(newCount);
    } catch (const Exception &) {
        raised = true;
    }
    QCOMPARE(raised, handlerThrows);
    QCOMPARE(f.grid.rowCount(), expectedCount);
    QCOMPARE(f.grid.model()->rowCount(), expectedCount);
    QCOMPARE(f.grid.row(), expectedRow);
    QCOMPARE(f.grid.selectionModel()->currentIndex().row(), expectedRow);
    QList<int> runs;
    for (const auto &call : f.calls) {
        runs.append(call.target);
        // Every handler call ran while the old row was still current.
        QCOMPARE(call.rowWhileRunning, start);
    }
    QCOMPARE(runs, handlerRuns);
}

void tst_WordListView::setRowCount_neverLeavesSpaceBelowLastRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("startTop");
    QTest::addColumn<int>("newCount");
    QTest::addColumn<int>("expectedTop");

    // Shrinking to 30 makes row 29 last, and the view of 22 rows ends at it: top = 29 - 21 = 8.
    QTest::newRow("end of list, shrink") << 100 << 99 << 78 << 30 << 8;
    // 22 rows or fewer all fit, so the top goes to 0.
    QTest::newRow("end of list, shrink to fit") << 100 << 99 << 78 << 22 << 0;
    QTest::newRow("end of list, shrink below fit") << 100 << 99 << 78 << 5 << 0;
    // A top of 45 would show rows 45..66 past the new last row 59, so it drops to 59 - 21 = 38.
    QTest::newRow("middle, shrink under the view") << 100 << 50 << 45 << 60 << 38;
    // Rows 40..61 stay within the 70 rows, so the top stays.
    QTest::newRow("middle, shrink leaving the view full") << 100 << 50 << 40 << 70 << 40;
    QTest::newRow("grow keeps the view") << 100 << 99 << 78 << 1000 << 78;
}

void tst_WordListView::setRowCount_neverLeavesSpaceBelowLastRow()
{
    QFETCH(int, rows);
    QFETCH(int, start);
    QFETCH(int, startTop);
    QFETCH(int, newCount);
    QFETCH(int, expectedTop);

    GridFixture f(rows);
    f.placeAt(start, startTop);
    QCOMPARE(f.grid.topRow(), startTop);
    f.grid.setRowCount(newCount);
    QCOMPARE(f.grid.topRow(), expectedTop);
    QCOMPARE(f.grid.visualRect(f.grid.model()->index(expectedTop, 0)).top(), 0);
    // The last row is fully visible whenever it is in view.
    const int last = f.grid.rowCount() - 1;
    // Only checked when the last row lies within the view's span from the top.
    if (last - expectedTop < kShown)
        QVERIFY(f.shownAt(last) < f.grid.fullyVisibleRowCount());
}

void tst_WordListView::resize_neverLeavesSpaceBelowLastRow()
{
    GridFixture f(100);
    f.grid.setRow(99);
    QCOMPARE(f.grid.topRow(), 78);
    // Three more row pitches of height give kShown + 3 fully visible rows, and the view ending at
    // row 99 now starts at 99 - 24 = 75.
    f.grid.resize(233, kListHeight + 3 * WordListView::kRowPitch);
    // Waited for, not compared once, since the view's row count follows the resize only after the
    // new size takes effect.
    WAIT_COMPARE(f.grid.fullyVisibleRowCount(), kShown + 3);
    QCOMPARE(f.grid.topRow(), 75);
    QCOMPARE(f.grid.visualRect(f.grid.model()->index(75, 0)).top(), 0);
}

void tst_WordListView::scrollBar_scrollsWholeRowsAndKeepsTheRow()
{
    GridFixture f(100);
    QScrollBar *bar = f.grid.verticalScrollBar();
    // Without tracking, a dragged handle changes the value only on release; triggerAction still
    // applies at once.
    QVERIFY(!bar->hasTracking());
    // The bar counts whole rows: its maximum is the last possible top row and a page is one full
    // view.
    QCOMPARE(bar->maximum(), 100 - kShown);
    QCOMPARE(bar->pageStep(), kShown);

    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(f.grid.topRow(), kShown);
    QCOMPARE(f.grid.visualRect(f.grid.model()->index(kShown, 0)).top(), 0);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(f.grid.topRow(), 100 - kShown);
    QCOMPARE(f.grid.visualRect(f.grid.model()->index(100 - kShown, 0)).top(), 0);
    // Scrolling with the bar moves neither the current row nor runs the handler.
    QCOMPARE(f.grid.row(), 0);
    QVERIFY(f.calls.empty());

    // The current row out of view: the next move brings it back the least distance.
    perform(f.grid, u"key Down"_s);
    QCOMPARE(f.grid.row(), 1);
    QCOMPARE(f.grid.topRow(), 1);
}

void tst_WordListView::handler_detachAndAttach()
{
    GridFixture f(100);
    QVERIFY(f.grid.selectHandlerAttached());
    // While detached, setRow still moves the row but the handler is not called, so throwOn has no
    // effect.
    f.grid.detachSelectHandler();
    QVERIFY(!f.grid.selectHandlerAttached());
    f.grid.setRow(5);
    f.grid.setRow(60);
    QCOMPARE(f.grid.row(), 60);
    QVERIFY(f.calls.empty());
    // A detached throwing handler can't stop a move either.
    f.throwOn = 61;
    f.grid.setRow(61);
    QCOMPARE(f.grid.row(), 61);

    // Once reattached, the next move calls the handler again.
    f.grid.attachSelectHandler();
    QVERIFY(f.grid.selectHandlerAttached());
    f.grid.setRow(62);
    QCOMPARE(int(f.calls.size()), 1);
    QCOMPARE(f.calls.front().target, 62);
}

void tst_WordListView::millionRows_fillAtOnceAndReadOnlyWhatIsDrawn()
{
    WordListView grid;
    int reads = 0;
    // Counts every call for row text to show how much of the million rows is actually read.
    grid.setRowText([&reads](int row) {
        ++reads;
        return rowText(row);
    });
    grid.resize(233, kListHeight);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    grid.setRowCount(1'000'000);
    grid.setRow(999'999);
    // The last row ends the view, so the top is 1,000,000 - kShown.
    QCOMPARE(grid.topRow(), 1'000'000 - kShown);
    reads = 0;
    grid.viewport()->repaint();
    // Only the rows on screen are read: nothing is kept per row.
    QVERIFY2(reads > 0 && reads < 100, qPrintable(QString::number(reads)));
    QCOMPARE(grid.model()->data(grid.model()->index(999'999, 0)).toString(), u"ROW 999999"_s);

    grid.setRow(0);
    QCOMPARE(grid.topRow(), 0);
}

void tst_WordListView::refreshRows_drawsTheNewText()
{
    GridFixture f(100);
    QString prefix = u"A"_s;
    f.grid.setRowText([&prefix](int row) -> QString { return prefix + QString::number(row); });
    // refreshRows is expected to emit one dataChanged spanning rows 0 to 99.
    QSignalSpy changed(f.grid.model(), &QAbstractItemModel::dataChanged);
    // The lambda captures prefix by reference, so it returns B text after this change without a
    // new setRowText.
    prefix = u"B"_s;
    f.grid.refreshRows();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 99);
    QCOMPARE(f.grid.model()->data(f.grid.model()->index(42, 0)).toString(), u"B42"_s);
}

QTEST_MAIN(tst_WordListView)
#include "tst_word_list_view.moc"
