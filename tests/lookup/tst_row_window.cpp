// SPDX-License-Identifier: GPL-3.0-or-later
// The word list's window bounds and centring moves.

#include <QTest>

#include "lookup/row_window.h"

// Checks rowWindowAround and centringMoves on the same rows, then the truncating visibleRowCount.
class tst_WordWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowAndCentring_data();
    void windowAndCentring();
    void visibleRowCount_truncates();
};

// The expected numbers fit start = max(0, target − 400), end = min(count, target + 400), rows =
// end − start. Target 1000 of 1500 gives rows 600 to 1399, 800 rows; target 1497 gives 1097 to
// 1499, 403 rows. The moves take half the visible rows, rounded down, each way, cut at the list's
// ends: 18 or 19 visible give 9 and 9, and target 7 of 10 gives 5 above and 2 below.
void tst_WordWindow::windowAndCentring_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("above");
    QTest::addColumn<int>("below");

    QTest::newRow("first entry") << 0 << 1500 << 18 << 0 << 400 << 0 << 0 << 9;
    QTest::newRow("near the start") << 5 << 1500 << 18 << 0 << 405 << 5 << 5 << 9;
    QTest::newRow("399: all before fit") << 399 << 1500 << 18 << 0 << 799 << 399 << 9 << 9;
    QTest::newRow("400: first full window") << 400 << 1500 << 18 << 0 << 800 << 400 << 9 << 9;
    QTest::newRow("middle") << 1000 << 1500 << 18 << 600 << 800 << 400 << 9 << 9;
    QTest::newRow("two before the end") << 1497 << 1500 << 18 << 1097 << 403 << 400 << 9 << 2;
    QTest::newRow("last entry") << 1499 << 1500 << 18 << 1099 << 401 << 400 << 9 << 0;
    QTest::newRow("odd visible count") << 1000 << 1500 << 19 << 600 << 800 << 400 << 9 << 9;
    QTest::newRow("fewer entries than 400") << 7 << 10 << 10 << 0 << 10 << 7 << 5 << 2;
    QTest::newRow("single entry") << 0 << 1 << 1 << 0 << 1 << 0 << 0 << 0;
    QTest::newRow("exactly 400 entries, last") << 399 << 400 << 18 << 0 << 400 << 399 << 9 << 0;
    // target + 400 would pass 2147483647, so this row expects the window cut at the count:
    // 2147483647 − 2147483200 = 447 rows, with no overflow.
    QTest::newRow("near the 32-bit end") << 2147483600 << 2147483647 << 18 << 2147483200 << 447 << 400 << 9 << 9;
}

void tst_WordWindow::windowAndCentring()
{
    QFETCH(int, target);
    QFETCH(int, count);
    QFETCH(int, visible);
    QFETCH(int, start);
    QFETCH(int, rows);
    QFETCH(int, before);
    QFETCH(int, above);
    QFETCH(int, below);

    const RowWindow window = rowWindowAround(target, count);
    QCOMPARE(window.start, start);
    QCOMPARE(window.rows, rows);
    QCOMPARE(window.before, before);
    // The window always holds the target's row and the rows the centring visits.
    QCOMPARE(window.start + window.before, target);

    const CentringMoves moves = centringMoves(target, count, visible);
    QCOMPARE(moves.above, above);
    QCOMPARE(moves.below, below);
    // With the start check above, these keep every row the centring steps to inside the built
    // window.
    QVERIFY(window.before - moves.above >= 0);
    QVERIFY(window.before + moves.below < window.rows);
}

void tst_WordWindow::visibleRowCount_truncates()
{
    QCOMPARE(visibleRowCount(441, 24), 18); // the list at its design height
    // 71 / 24 ≈ 2.96 is cut to 2, not rounded; 72 gives exactly 3.
    QCOMPARE(visibleRowCount(71, 24), 2);
    QCOMPARE(visibleRowCount(72, 24), 3);
    QCOMPARE(visibleRowCount(0, 24), 0);
}

QTEST_APPLESS_MAIN(tst_WordWindow)
#include "tst_row_window.moc"
