// SPDX-License-Identifier: GPL-3.0-or-later
// The user moving through the word list: keys, the wheel, clicks and drags,
// and a select handler that fails on the way.

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "platform/errors.h"
#include "platform_gui/error_report.h"
#include "widgets/word_list_view.h"
#include "word_list_fixture.h"

using namespace Qt::StringLiterals;

// Drives the grid through perform with user actions and checks the row, the selection, the order
// of handler calls and error reports. init routes report text into m_reports and cleanup resets
// the sink.
class tst_WordListViewNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void userNavigation_data();
    void userNavigation();
    void userNavigation_failingHandlerIsReported_data();
    void userNavigation_failingHandlerIsReported();
    void mouseMove_emitsMouseMoved();

private:
    // Text of each error report raised during a test; a successful navigation must leave it empty.
    QStringList m_reports;
};

void tst_WordListViewNavigation::init()
{
    m_reports.clear();
    setErrorReportSink([this](const QString &text) { m_reports.append(text); });
}

void tst_WordListViewNavigation::cleanup()
{
    setErrorReportSink({});
}

void tst_WordListViewNavigation::userNavigation_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<int>("handlerCalls");

    // 100 rows, 22 fully visible; the list starts scrolled to show start.
    QTest::newRow("Down") << 5 << u"key Down"_s << 6 << 1;
    QTest::newRow("Up") << 5 << u"key Up"_s << 4 << 1;
    QTest::newRow("Up at the first row") << 0 << u"key Up"_s << 0 << 0;
    QTest::newRow("Down at the last row") << 99 << u"key Down"_s << 99 << 0;
    // Page Down moves one view: 5 + 22 = 27.
    QTest::newRow("Page Down") << 5 << u"key PgDn"_s << 27 << 1;
    // Page moves stop at the last row, and at the first row for Page Up.
    QTest::newRow("Page Down near the end") << 90 << u"key PgDn"_s << 99 << 1;
    QTest::newRow("Page Down at the end") << 99 << u"key PgDn"_s << 99 << 0;
    // Page Up moves one view back: 50 - 22 = 28.
    QTest::newRow("Page Up") << 50 << u"key PgUp"_s << 28 << 1;
    QTest::newRow("Page Up near the start") << 10 << u"key PgUp"_s << 0 << 1;
    QTest::newRow("Page Up at the start") << 0 << u"key PgUp"_s << 0 << 0;
    QTest::newRow("Ctrl+Home") << 50 << u"ctrl Home"_s << 0 << 1;
    QTest::newRow("Ctrl+End") << 50 << u"ctrl End"_s << 99 << 1;
    QTest::newRow("Ctrl+End at the end") << 99 << u"ctrl End"_s << 99 << 0;
    // Home and End need Ctrl; alone they leave the row.
    QTest::newRow("Home alone does nothing") << 50 << u"key Home"_s << 50 << 0;
    QTest::newRow("End alone does nothing") << 50 << u"key End"_s << 50 << 0;
    QTest::newRow("Tab does nothing") << 50 << u"key Tab"_s << 50 << 0;
    QTest::newRow("Left and Right do nothing") << 50 << u"key Right"_s << 50 << 0;
    QTest::newRow("typing searches nothing") << 50 << u"type row"_s << 50 << 0;
    QTest::newRow("wheel down one step") << 5 << u"wheel -120"_s << 6 << 1;
    QTest::newRow("wheel up one step") << 5 << u"wheel 120"_s << 4 << 1;
    // Eight notches move eight rows, each its own handler call: 5 + 8 = 13.
    QTest::newRow("wheel of eight steps at once: one row each") << 5 << u"wheel -960"_s << 13 << 8;
    // From 95 only four steps fit before row 99.
    QTest::newRow("wheel of eight steps stops at the end") << 95 << u"wheel -960"_s << 99 << 4;
    // Fine deltas add up: -60 - 30 - 30 = -120, one step.
    QTest::newRow("fine wheel adds up") << 5 << u"wheel -60 -30 -30"_s << 6 << 1;
    // -110 stays short of a step; -60 + 60 - 60 nets only -60.
    QTest::newRow("fine wheel below a step: nothing") << 5 << u"wheel -60 -50"_s << 5 << 0;
    QTest::newRow("fine wheel back and forth: nothing") << 5 << u"wheel -60 60 -60"_s << 5 << 0;
    QTest::newRow("wheel up at the first row") << 0 << u"wheel 120"_s << 0 << 0;
    QTest::newRow("wheel down at the last row") << 99 << u"wheel -120"_s << 99 << 0;
    QTest::newRow("wheel over the scroll bar") << 5 << u"scrollbarwheel -120"_s << 6 << 1;
    QTest::newRow("click on a row") << 5 << u"click 12"_s << 12 << 1;
    QTest::newRow("click on the current row") << 5 << u"click 5"_s << 5 << 0;
    // A right click neither moves nor selects.
    QTest::newRow("right click selects nothing") << 5 << u"rightclick 12"_s << 5 << 0;
    // Pressing on row 8 and dragging to 12 selects only row 8.
    QTest::newRow("drag selects only where it began") << 5 << u"drag 8 12"_s << 8 << 1;
}

void tst_WordListViewNavigation::userNavigation()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(int, expectedRow);
    QFETCH(int, handlerCalls);

    GridFixture f(100);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // Top is start - 10 clamped to 0..78: start 5 gives 0 and start 99 gives 78.
    f.placeAt(start, std::clamp(start - 10, 0, 100 - kShown));

    perform(f.grid, action);
    QCOMPARE(f.grid.row(), expectedRow);
    QCOMPARE(f.grid.selectionModel()->currentIndex().row(), expectedRow);
    // Exactly one row stays selected after any action.
    QCOMPARE(f.grid.selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(int(f.calls.size()), handlerCalls);
    // Each step ran the handler before it moved, one row after the other.
    int previous = start;
    // Each call's old row is the previous call's target, so a multi-step wheel moves one row at a
    // time and each handler call sees the row before its step.
    for (const auto &call : f.calls) {
        QCOMPARE(call.rowWhileRunning, previous);
        previous = call.target;
    }
    QCOMPARE(previous, expectedRow);
    // The new row is in full view.
    const int at = f.shownAt(expectedRow);
    QVERIFY(at >= 0 && at < f.grid.fullyVisibleRowCount());
    QVERIFY(m_reports.isEmpty());
}

void tst_WordListViewNavigation::userNavigation_failingHandlerIsReported_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("Down") << u"key Down"_s;
    QTest::newRow("Page Down") << u"key PgDn"_s;
    QTest::newRow("Ctrl+End") << u"ctrl End"_s;
    QTest::newRow("click") << u"click 12"_s;
    QTest::newRow("wheel") << u"wheel -120"_s;
    QTest::newRow("wheel of three steps: one report") << u"wheel -360"_s;
}

void tst_WordListViewNavigation::userNavigation_failingHandlerIsReported()
{
    QFETCH(QString, action);

    GridFixture f(100);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.placeAt(5, 0);
    // Every handler call throws, so no move can succeed.
    f.grid.setSelectHandler([](int) { throw GridIndexError(u"ошибка отображения данных"_s); });

    perform(f.grid, action);
    // Exactly one report per action, even for three wheel steps; its text is the message followed
    // by a full stop.
    QCOMPARE(m_reports, QStringList{u"ошибка отображения данных."_s});
    QCOMPARE(f.grid.row(), 5);
    QCOMPARE(f.grid.selectionModel()->currentIndex().row(), 5);
    // A failed move leaves the scroll position alone too.
    QCOMPARE(f.grid.topRow(), 0);

    // The list still works once the handler does.
    f.grid.setSelectHandler({});
    perform(f.grid, u"key Down"_s);
    QCOMPARE(f.grid.row(), 6);
}

void tst_WordListViewNavigation::mouseMove_emitsMouseMoved()
{
    GridFixture f(100);
    QSignalSpy moved(&f.grid, &WordListView::mouseMoved);
    // Tracking is on, so moves without a pressed button reach the viewport.
    QVERIFY(f.grid.viewport()->hasMouseTracking());
    const QPoint pos = rowCentre(f.grid, 3);
    QMouseEvent move(QEvent::MouseMove, pos, f.grid.viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f.grid.viewport(), &move);
    QCOMPARE(moved.count(), 1);
    // Only the signal fires; moving the mouse does not change the row.
    QCOMPARE(f.grid.row(), 0);
}

QTEST_MAIN(tst_WordListViewNavigation)
#include "tst_word_list_view_navigation.moc"
