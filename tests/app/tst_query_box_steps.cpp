// SPDX-License-Identifier: GPL-3.0-or-later
// The query box steps the word list: the arrow keys and the wheel move it a
// row, at its ends nothing moves, Shift+Down empties the box first, and F4
// opens the history, whose items the arrows then choose.

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <optional>

#include "event_wait.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "query_box_driver.h"
#include "view/article_view.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

namespace {

// A wheel turn over a point of `widget` (its centre by default), delivered to
// the innermost widget there, as the window delivers it.
void turnWheel(MainWindow *form, QWidget *widget, int delta, std::optional<QPoint> at = {})
{
    // The point is taken in the form's coordinates, so `at` is read relative to `widget` and the
    // event can then be sent to whichever widget lies there.
    const QPoint inForm = widget->mapTo(form, at.value_or(widget->rect().center()));
    // childAt gives the innermost child under the point; only when no child is there does the form
    // itself take the event.
    QWidget *target = form->childAt(inForm);
    if (!target)
        target = form;
    const QPointF local = target->mapFrom(form, inForm);
    // The event has no pixel delta and only a vertical angle delta. A negative delta is a turn
    // towards the user and a positive one is a turn away, as the Action names below use them.
    QWheelEvent event(local, form->mapToGlobal(inForm), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The event is sent straight to the target. Events posted in reaction to it are then
    // processed, so the caller's checks see their effect.
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
}

// The list at `row` with its article on show, a history item on each side of
// the current one and `text` in the box with the cursor at `cursor`: a box
// that acted on a key or the wheel would step to one of the items.
bool placeWithHistory(MainWindowFixture &fixture, int row, const QString &text, int cursor)
{
    MainWindow *form = fixture.form();
    form->wordList()->setRow(row);
    // Returning false lets the caller's QVERIFY fail, instead of going on with an article that is
    // not yet on show.
    if (!fixture.waitForArticle(articleOf(row)))
        return false;
    QueryBox *box = form->queryBox();
    box->setListItems({u"кот"_s, u"мяч"_s, u"сад"_s});
    box->setCurrentIndex(1);
    // The text is set after the current index, so the field holds `text` and not the text of the
    // chosen item.
    box->setText(text);
    // A cursor inside the text lets the checks tell an untouched field from one that was edited or
    // refilled.
    box->lineEdit()->setCursorPosition(cursor);
    return true;
}

// Data rows store these values as int; perform casts them back.
enum Action {
    DownPress,
    UpPress,
    DownRepeat,
    WheelTowardsUser,
    WheelAwayFromUser,
};

// Each action is a single event or a single tap. DownRepeat is one auto-repeated press with no
// release.
void perform(MainWindow *form, Action action)
{
    switch (action) {
    case DownPress:
        tapKey(form, Qt::Key_Down);
        break;
    case UpPress:
        tapKey(form, Qt::Key_Up);
        break;
    case DownRepeat:
        // No modifiers and no text, with the auto-repeat flag set.
        sendKey(form, QEvent::KeyPress, Qt::Key_Down, {}, {}, true);
        break;
    case WheelTowardsUser:
        // -960 is eight notches of 120. The wheel cases below show that a turn of any size moves
        // the box by one row only.
        turnWheel(form, form->queryBox(), -960);
        break;
    case WheelAwayFromUser:
        turnWheel(form, form->queryBox(), 960);
        break;
    }
}

} // namespace

// Each test builds its own MainWindowFixture, so no state carries over between cases.
class tst_QueryBoxSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void atListEnds_takenButNothingMoves_data();
    void atListEnds_takenButNothingMoves();
    void arrowKeys_inTheMiddle_data();
    void arrowKeys_inTheMiddle();
    void wheel_movesOneRow_data();
    void wheel_movesOneRow();
    void shiftDown_emptiesThenMoves();
    void dropDown_f4OpensHistory_arrowsStepThroughIt();
};

void tst_QueryBoxSteps::atListEnds_takenButNothingMoves_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("action");
    // QueryBoxLastRow is the list's last row, so Down or a turn towards the user has nowhere to
    // go.
    QTest::newRow("Down at the last row") << QueryBoxLastRow << int(DownPress);
    QTest::newRow("Down auto-repeat at the last row") << QueryBoxLastRow << int(DownRepeat);
    QTest::newRow("wheel towards the user at the last row") << QueryBoxLastRow << int(WheelTowardsUser);
    QTest::newRow("Up at the first row") << 0 << int(UpPress);
    QTest::newRow("wheel away from the user at the first row") << 0 << int(WheelAwayFromUser);
}

void tst_QueryBoxSteps::atListEnds_takenButNothingMoves()
{
    QFETCH(int, row);
    QFETCH(int, action);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    QueryBox *box = form->queryBox();
    QVERIFY(placeWithHistory(fixture, row, u"дома"_s, 2));
    const QString page = form->articleView()->currentPage();
    // The spy starts after the setup, so it records only what the action itself causes.
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    perform(form, Action(action));

    QCOMPARE(form->wordList()->row(), row);
    QVERIFY(handled.isEmpty());
    // The article must not be reloaded, which is checked by comparing the page captured before the
    // action.
    QCOMPARE(form->articleView()->currentPage(), page);
    // Text and cursor stay as placed: the event was taken by the stepping logic and never reached
    // the line edit as an edit.
    QCOMPARE(box->text(), u"дома"_s);
    QCOMPARE(box->lineEdit()->cursorPosition(), 2);
    // The history's current item stays 1. At the list's end the key does not fall back to stepping
    // the history items.
    QCOMPARE(box->currentIndex(), 1);
    // The popup must not open either.
    QVERIFY(!box->view()->isVisible());
    // The focus stays in the box.
    QVERIFY(boxHasFocus(form));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBoxSteps::arrowKeys_inTheMiddle_data()
{
    QTest::addColumn<bool>("press");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("move");

    // A default-built KeyboardModifiers is NoModifier.
    const Qt::KeyboardModifiers none;
    const int down = Qt::Key_Down;
    const int up = Qt::Key_Up;
    QTest::newRow("Down") << true << down << none << false << 1 << 1;
    QTest::newRow("Up") << true << up << none << false << 1 << -1;
    QTest::newRow("Down auto-repeat") << true << down << none << true << 1 << 1;
    QTest::newRow("Up auto-repeat") << true << up << none << true << 1 << -1;
    // A press whose event folds two repeats (count 2) moves nothing, unlike a single auto-repeat.
    QTest::newRow("Down, two repeats folded") << true << down << none << true << 2 << 0;
    QTest::newRow("Up, two repeats folded") << true << up << none << true << 2 << 0;
    QTest::newRow("Down release") << false << down << none << false << 1 << 0;
    QTest::newRow("Up release") << false << up << none << false << 1 << 0;
    QTest::newRow("Ctrl+Down") << true << down << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 1 << 1;
    QTest::newRow("Ctrl+Up") << true << up << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 1 << -1;
    // Alt and the keypad modifier also leave the row alone, while Ctrl steps the same way a bare
    // arrow does.
    QTest::newRow("Alt+Down") << true << down << Qt::KeyboardModifiers(Qt::AltModifier) << false << 1 << 0;
    QTest::newRow("Alt+Up") << true << up << Qt::KeyboardModifiers(Qt::AltModifier) << false << 1 << 0;
    QTest::newRow("keypad Down") << true << down << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 1 << 0;
    QTest::newRow("keypad Up") << true << up << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 1 << 0;
}

void tst_QueryBoxSteps::arrowKeys_inTheMiddle()
{
    QFETCH(bool, press);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(int, count);
    QFETCH(int, move);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    QueryBox *box = form->queryBox();
    QVERIFY(placeWithHistory(fixture, QueryBoxMiddleRow, u"дом"_s, 1));
    const QString page = form->articleView()->currentPage();
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    // The count column goes into the event's repeat count as a ushort.
    sendKey(form, press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, QString(), autoRepeat, ushort(count));

    // With Up, for example, move is -1, so the expected row is QueryBoxMiddleRow - 1.
    const int expectedRow = QueryBoxMiddleRow + move;
    QCOMPARE(form->wordList()->row(), expectedRow);
    QVERIFY(!box->view()->isVisible());
    // The history's current item stays 1 in every case: arrows in the closed box step the word
    // list, not the history.
    QCOMPARE(box->currentIndex(), 1);
    QVERIFY(fixture.errors.isEmpty());
    // With no move, nothing at all may change: no signal, the same page, the same text and cursor.
    if (move == 0) {
        QVERIFY(handled.isEmpty());
        QCOMPARE(form->articleView()->currentPage(), page);
        QCOMPARE(box->text(), u"дом"_s);
        QCOMPARE(box->lineEdit()->cursorPosition(), 1);
    } else {
        // Exactly one choice is reported, and it is for the new row.
        QCOMPARE(rowsOf(handled), QList<int>{expectedRow});
        QCOMPARE(fixture.form()->wordListController().currentHeadword(), QueryBoxWords[expectedRow]);
        QVERIFY(fixture.waitForArticle(articleOf(expectedRow)));
        // The new row's headword differs from the box text.
        QCOMPARE(box->text(), QString());
    }
}

void tst_QueryBoxSteps::wheel_movesOneRow_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("boxFocused");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("move");
    // Any negative delta, from -3 to -960, moves down one row. A zero delta moves nothing.
    QTest::newRow("box, one notch towards the user") << u"box"_s << true << -120 << 1;
    QTest::newRow("box, eight notches towards the user") << u"box"_s << true << -960 << 1;
    QTest::newRow("box, a fine step towards the user") << u"box"_s << true << -3 << 1;
    QTest::newRow("box, one notch away") << u"box"_s << true << 120 << -1;
    QTest::newRow("box, eight notches away") << u"box"_s << true << 960 << -1;
    QTest::newRow("box, no turn") << u"box"_s << true << 0 << 0;
    QTest::newRow("the box's drop-down button") << u"button"_s << true << -960 << 1;
    QTest::newRow("list, box focused") << u"list"_s << true << -960 << 1;
    QTest::newRow("view, box focused") << u"view"_s << true << 960 << -1;
    // With the list focused, the list's own rule applies: a row per notch.
    QTest::newRow("list, list focused") << u"list"_s << false << -240 << 2;
}

void tst_QueryBoxSteps::wheel_movesOneRow()
{
    QFETCH(QString, over);
    QFETCH(bool, boxFocused);
    QFETCH(int, delta);
    QFETCH(int, move);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    form->wordList()->setRow(QueryBoxMiddleRow);
    // The article for the starting row is waited for, so the later wait can only be met by the new
    // row's article.
    QVERIFY(fixture.waitForArticle(articleOf(QueryBoxMiddleRow)));
    // Only the "list focused" case takes the focus away from the box.
    if (!boxFocused)
        form->wordList()->setFocus();
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);
    QueryBox *box = form->queryBox();
    // "box" and "button" both aim at the box and differ only in the point. "list" aims at the
    // viewport, where a list view receives wheel events. Any other value aims at the article view.
    QWidget *widget = over == u"box"_s || over == u"button"_s ? static_cast<QWidget *>(box)
        : over == u"list"_s                                   ? form->wordList()->viewport()
                                                              : static_cast<QWidget *>(form->articleView());
    std::optional<QPoint> at;
    if (over == u"button"_s) {
        // 4 pixels in from the right edge, at half height, is where the drop-down button is drawn.
        at = QPoint(box->width() - 4, box->height() / 2);
        // With no child at the point, the wheel event goes to the box and not to its line edit.
        QCOMPARE(box->childAt(*at), nullptr); // the box itself, not its field
    }

    turnWheel(form, widget, delta, at);

    const int expectedRow = QueryBoxMiddleRow + move;
    QCOMPARE(form->wordList()->row(), expectedRow);
    // One choice is reported for each row moved: 2 for the list-focused turn and 0 for no turn.
    QCOMPARE(handled.size(), std::abs(move));
    QVERIFY(fixture.errors.isEmpty());
    if (move != 0)
        QVERIFY(fixture.waitForArticle(articleOf(expectedRow)));
}

void tst_QueryBoxSteps::shiftDown_emptiesThenMoves()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    typeText(form, u"дом"_s);
    // Typing "дом" has put the list on the middle row, so Shift+Down has a row below to move to.
    QCOMPARE(form->wordList()->row(), QueryBoxMiddleRow);
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    // A Shift press alone already empties the box, and it reports no choice.
    sendKey(form, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(form->queryBox()->text(), QString());
    QVERIFY(handled.isEmpty());
    // Down with Shift held then moves one row. The box stays empty afterwards, as checked below.
    sendKey(form, QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    sendKey(form, QEvent::KeyRelease, Qt::Key_Down, Qt::ShiftModifier);
    sendKey(form, QEvent::KeyRelease, Qt::Key_Shift);

    QCOMPARE(rowsOf(handled), QList<int>{QueryBoxMiddleRow + 1});
    QCOMPARE(form->wordList()->row(), QueryBoxMiddleRow + 1);
    QCOMPARE(form->queryBox()->text(), QString());
    QVERIFY(fixture.waitForArticle(articleOf(QueryBoxMiddleRow + 1)));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBoxSteps::dropDown_f4OpensHistory_arrowsStepThroughIt()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    QueryBox *box = form->queryBox();
    box->setListItems({u"ЯМА"_s, u"балкон"_s, u"дом"_s});
    // Items are stored in lower case, so "ЯМА" is kept as "яма".
    QCOMPARE(box->listItems(), (QStringList{u"яма"_s, u"балкон"_s, u"дом"_s}));
    QCOMPARE(box->text(), QString());
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    tapKey(form, Qt::Key_F4);
    // The popup is waited for rather than checked at once.
    WAIT_VERIFY(box->view()->isVisible());
    const int opened = box->view()->currentIndex().row();
    // Two items below the opened one are required, so both Down steps stay inside the list. With
    // three items this holds only for opened == 0.
    QVERIFY(opened >= 0 && opened + 2 < box->count());

    // Each step in the open list chooses its item: the box takes the text
    // and the search runs, while the list stays open.
    QList<int> expectedRows;
    // Down, Down, Up visits opened + 1, opened + 2 and opened + 1 again.
    const QList<std::pair<int, int>> steps = {
        {Qt::Key_Down, opened + 1}, {Qt::Key_Down, opened + 2}, {Qt::Key_Up, opened + 1}};
    for (const auto &[key, item] : steps) {
        tapKey(form, key);
        QCOMPARE(box->view()->currentIndex().row(), item);
        QVERIFY(box->view()->isVisible());
        QCOMPARE(box->text(), box->itemText(item));
        // Headwords are stored in upper case, so the item text is upper-cased before the lookup.
        // indexOf gives -1 for a word not in the table.
        const int found = int(QueryBoxWords.indexOf(box->itemText(item).toUpper()));
        // found > 0 rules out a missing word (-1) and row 0, the row a fresh window starts on,
        // where a move could not be seen.
        QVERIFY(found > 0);
        QCOMPARE(form->wordList()->row(), found);
        // Each step adds one choice, so after three steps the spy must hold three rows in step
        // order.
        expectedRows.append(found);
        QCOMPARE(rowsOf(handled), expectedRows);
        QVERIFY(fixture.waitForArticle(articleOf(found)));
    }

    // Enter closes the list on the item chosen last; its row is current already.
    const QString chosen = box->itemText(opened + 1);
    tapKey(form, Qt::Key_Return);

    WAIT_VERIFY(!box->view()->isVisible());
    QCOMPARE(box->text(), chosen);
    QCOMPARE(form->wordList()->row(), int(QueryBoxWords.indexOf(chosen.toUpper())));
    // Enter reports no further choice; the count stays at three.
    QCOMPARE(rowsOf(handled), expectedRows);
    // The search keeps the chosen text in the box.
    QVERIFY(fixture.form()->wordListController().clearQueryOnSelect());
    QVERIFY(fixture.errors.isEmpty());
}

// The macro supplies the test program's main for this class.
GLOSSA_GUI_TEST_MAIN(tst_QueryBoxSteps)
#include "tst_query_box_steps.moc"
