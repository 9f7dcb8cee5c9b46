// SPDX-License-Identifier: GPL-3.0-or-later
// Which key and wheel events the query box takes, and which of them move the
// word list.

#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include "widgets/query_box.h"

// Calls QueryBox's static takesKey, arrowMove and wheelMove on hand-built events; no query box
// widget is created.
class tst_QueryBoxUnit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data();
    void keys();
    void wheel_data();
    void wheel();
};

void tst_QueryBoxUnit::keys_data()
{
    // press chooses KeyPress or KeyRelease, count is the event's repeat count, taken is the
    // expected takesKey answer and move the expected arrowMove result: 1 for Down, -1 for Up, 0
    // for no move.
    QTest::addColumn<bool>("press");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("move");

    // Default-constructed, so no modifier is set.
    const Qt::KeyboardModifiers none;
    QTest::newRow("Down") << true << int(Qt::Key_Down) << none << false << 1 << true << 1;
    QTest::newRow("Up") << true << int(Qt::Key_Up) << none << false << 1 << true << -1;
    // A single auto-repeated press still moves one row.
    QTest::newRow("Down auto-repeat") << true << int(Qt::Key_Down) << none << true << 1 << true << 1;
    QTest::newRow("Up auto-repeat") << true << int(Qt::Key_Up) << none << true << 1 << true << -1;
    // Repeat counts of 2 or 3 are taken but move nothing, so only a count of exactly 1 moves the
    // list.
    QTest::newRow("Down folded repeats") << true << int(Qt::Key_Down) << none << true << 2 << true << 0;
    QTest::newRow("Up folded repeats") << true << int(Qt::Key_Up) << none << true << 3 << true << 0;
    // A count of 0 moves nothing either.
    QTest::newRow("Down count 0") << true << int(Qt::Key_Down) << none << false << 0 << true << 0;
    // Releases of Up and Down are taken but never move.
    QTest::newRow("Down release") << false << int(Qt::Key_Down) << none << false << 1 << true << 0;
    QTest::newRow("Up release") << false << int(Qt::Key_Up) << none << false << 1 << true << 0;
    // Shift and Ctrl do not stop the move.
    QTest::newRow("Shift+Down") << true << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << 1
                                << true << 1;
    QTest::newRow("Ctrl+Up") << true << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 1
                             << true << -1;
    // With Alt or the keypad modifier the arrow is still taken but the list does not move.
    QTest::newRow("Alt+Down") << true << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier) << false << 1
                              << true << 0;
    QTest::newRow("Alt+Up release") << false << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::AltModifier) << false << 1
                                    << true << 0;
    QTest::newRow("keypad Down") << true << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 1
                                 << true << 0;
    QTest::newRow("keypad Up auto-repeat")
        << true << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << 1 << true << 0;
    // Keys other than Up and Down are not taken, PageDown and F4 included.
    QTest::newRow("Left") << true << int(Qt::Key_Left) << none << false << 1 << false << 0;
    QTest::newRow("PageDown") << true << int(Qt::Key_PageDown) << none << false << 1 << false << 0;
    QTest::newRow("F4") << true << int(Qt::Key_F4) << none << false << 1 << false << 0;
    // A lone Shift press is not taken even though the event carries Shift.
    QTest::newRow("Shift") << true << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << 1
                           << false << 0;
    // Key_2 carries the keypad modifier here, yet it is not taken, because the key is not an
    // arrow.
    QTest::newRow("keypad 2 (Num Lock on)")
        << true << int(Qt::Key_2) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 1 << false << 0;
}

void tst_QueryBoxUnit::keys()
{
    QFETCH(bool, press);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(int, count);
    QFETCH(bool, taken);
    QFETCH(int, move);

    // Text is empty because the functions under test are fed only the key code, modifiers,
    // auto-repeat flag and count.
    const QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, QString(), autoRepeat,
                          quint16(count));

    QCOMPARE(QueryBox::takesKey(event), taken);
    QCOMPARE(QueryBox::arrowMove(event), move);
}

void tst_QueryBoxUnit::wheel_data()
{
    // Only the vertical part of angleDelta decides; a negative y turns towards the user and moves
    // down (+1), a positive y moves up (-1).
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<int>("move");
    QTest::newRow("one notch towards the user") << QPoint(0, -120) << 1;
    // Any magnitude gives a single row: -960, -120 and -1 all give 1.
    QTest::newRow("eight notches towards the user") << QPoint(0, -960) << 1;
    QTest::newRow("a fine step towards the user") << QPoint(0, -1) << 1;
    QTest::newRow("one notch away") << QPoint(0, 120) << -1;
    QTest::newRow("eight notches away") << QPoint(0, 960) << -1;
    // The ends of the 16-bit range still give one row each way.
    QTest::newRow("largest delta away") << QPoint(0, 32767) << -1;
    QTest::newRow("smallest delta towards") << QPoint(0, -32768) << 1;
    QTest::newRow("no turn") << QPoint(0, 0) << 0;
    // A purely horizontal turn moves nothing.
    QTest::newRow("sideways only") << QPoint(-120, 0) << 0;
}

void tst_QueryBoxUnit::wheel()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(int, move);
    // Position, global position, an empty pixel delta, no buttons, no modifiers, no scroll phase
    // and no inversion stay fixed, so only angleDelta varies between rows.
    const QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
    QCOMPARE(QueryBox::wheelMove(event), move);
}

QTEST_MAIN(tst_QueryBoxUnit)
#include "tst_query_box_unit.moc"
