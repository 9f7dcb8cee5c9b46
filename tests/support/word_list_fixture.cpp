// SPDX-License-Identifier: GPL-3.0-or-later
#include "word_list_fixture.h"

#include <QApplication>
#include <QHash>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "platform/errors.h"

using namespace Qt::StringLiterals;

QString rowText(int row)
{
    // rowText(5) is "ROW 5".
    return u"ROW "_s + QString::number(row);
}

GridFixture::GridFixture(int rows)
{
    grid.setRowText(rowText);
    grid.setSelectHandler([this](int target) {
        // The call is recorded first, with the row the list is at while the handler runs, so a
        // throwing call still appears in calls.
        calls.push_back({target, grid.row()});
        // It throws only when throwOn is set and equals this target.
        if (throwOn && *throwOn == target)
            throw GridIndexError(u"ошибка отображения данных"_s);
    });
    // 233 wide and kListHeight high, so kShown rows are fully visible.
    grid.resize(233, kListHeight);
    grid.show();
    grid.setRowCount(rows);
}

void GridFixture::placeAt(int row, int top)
{
    // While detached, the three setRow calls below are not recorded in calls.
    grid.detachSelectHandler();
    grid.setRow(top);
    // placeAt(30, 25) on 100 rows makes 25 current, then 46 (25 + 22 - 1, clamped to the last
    // row), then 30, walking the list over the span that should show 25 to 46.
    grid.setRow(std::min(top + kShown - 1, grid.rowCount() - 1));
    grid.setRow(row);
    grid.attachSelectHandler();
}

int GridFixture::shownAt(int row) const
{
    // Integer division of the rect's top by the row pitch. A row at twice the pitch gives 2, and a
    // row cut off a few pixels above the edge also gives 0.
    return grid.visualRect(grid.model()->index(row, 0)).top() / WordListView::kRowPitch;
}

QPoint rowCentre(const WordListView &grid, int row)
{
    // The centre is in viewport coordinates, which the clicks and drags below send to the
    // viewport.
    return grid.visualRect(grid.model()->index(row, 0)).center();
}

namespace {

void sendWheel(QWidget *target, int delta)
{
    const QPointF pos(10, 10);
    // A vertical angle delta only, with no pixel delta, at (10, 10) in the target; sendEvent
    // delivers it before returning.
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

void perform(WordListView &grid, const QString &action)
{
    // Words are split on single spaces, so "wheel -120 -60" gives three parts.
    const QStringList parts = action.split(u' ');
    const QString &kind = parts.at(0);
    if (kind == u"key" || kind == u"ctrl") {
        static const QHash<QString, Qt::Key> keys{
            {u"Up"_s, Qt::Key_Up},         {u"Down"_s, Qt::Key_Down}, {u"PgUp"_s, Qt::Key_PageUp},
            {u"PgDn"_s, Qt::Key_PageDown}, {u"Home"_s, Qt::Key_Home}, {u"End"_s, Qt::Key_End},
            {u"Tab"_s, Qt::Key_Tab},       {u"Left"_s, Qt::Key_Left}, {u"Right"_s, Qt::Key_Right},
        };
        // QVERIFY2 fails the test and returns from perform, so an unknown key name sends nothing.
        QVERIFY2(keys.contains(parts.at(1)), qPrintable(action));
        QTest::keyClick(&grid, keys.value(parts.at(1)), kind == u"ctrl" ? Qt::ControlModifier : Qt::NoModifier);
    } else if (kind == u"type") {
        QTest::keyClicks(&grid, parts.at(1));
    } else if (kind == u"wheel" || kind == u"scrollbarwheel") {
        // "wheel" goes to the viewport and "scrollbarwheel" to the vertical scroll bar; each later
        // number is one separate event.
        QWidget *target = kind == u"wheel" ? grid.viewport() : static_cast<QWidget *>(grid.verticalScrollBar());
        for (qsizetype i = 1; i < parts.size(); ++i)
            sendWheel(target, parts.at(i).toInt());
    } else if (kind == u"click" || kind == u"rightclick") {
        const Qt::MouseButton button = kind == u"click" ? Qt::LeftButton : Qt::RightButton;
        QTest::mouseClick(grid.viewport(), button, {}, rowCentre(grid, parts.at(1).toInt()));
    } else if (kind == u"drag") {
        const QPoint from = rowCentre(grid, parts.at(1).toInt());
        const QPoint to = rowCentre(grid, parts.at(2).toInt());
        // A drag is a press at the first row's centre, one move with the left button held to the
        // second row's centre, and a release there, with no points in between.
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, grid.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
    } else {
        QFAIL(qPrintable(u"unknown action "_s + action));
    }
}
