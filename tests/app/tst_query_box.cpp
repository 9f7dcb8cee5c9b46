// The query box in the main window: the arrow keys and the wheel step the
// word list, Shift empties the box, typing searches, and the pointer over the
// list or entering the box gives the box the focus.
//
// Keys go in the way the window system hands them over: to the main window,
// which passes them to its focused control or to the open drop-down list.

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtEndian>

#include <optional>

#include "app/program_state.h"
#include "gui_test_main.h"
#include "lookup/query_box.h"
#include "lookup/string_grid.h"
#include "main_window_fixture.h"
#include "store/letter_index.h"
#include "view/embedded_wb.h"

using namespace Qt::StringLiterals;

namespace {

// Rows of the full-mode list. ЁЛКА is stored with Ё, so a search (which turns
// Ё into Е) can never find it.
const QStringList Words = {u"АБАЖУР"_s, u"БАЛКОН"_s, u"ВЕТЕР"_s,   u"ДОМ"_s, u"ДОМА"_s,
                           u"ЁЛКА"_s,   u"ЕЛКА"_s,   u"ПО ХОДУ"_s, u"ЯМА"_s};
// ЯМА, the last of the nine rows in Words: a Down or a wheel step towards the user from here has
// no row to go to.
constexpr int LastRow = 8;
// ДОМ, which has a row on each side. One step lands on ВЕТЕР (2) going up or on ДОМА (4) going
// down.
constexpr int MiddleRow = 3;

// The article text the tests wait for in the view for entry n, in the same form startFocused waits
// for. For example, articleOf(3) is "ДОМ — статья 3".
QString articleOf(int entry)
{
    return Words[entry] + u" — статья "_s + QString::number(entry);
}

// Collects the first argument of each emission the spy recorded, in order, as ints. For
// selectCellRan these are the rows the form moved to, so one Down from row 3 gives {4}.
QList<int> rowsOf(const QSignalSpy &spy)
{
    QList<int> rows;
    for (const QList<QVariant> &call : spy)
        rows.append(call.at(0).toInt());
    return rows;
}

// One key event as the window system delivers it to the main window.
void sendKey(TForm1 *form, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {}, const QString &text = {},
             bool autoRepeat = false, ushort count = 1)
{
    // The event goes in through the window handle, so the main window sees it first, as with a
    // real key, instead of it being sent straight to the focused widget. processEvents lets any
    // posted follow-up run before the caller checks anything.
    qt_handleKeyEvent(form->windowHandle(), type, key, modifiers, text, autoRepeat, count);
    QCoreApplication::processEvents();
}

// A press, then a release, with the same key, modifiers and text, and no auto-repeat.
void tapKey(TForm1 *form, int key, Qt::KeyboardModifiers modifiers = {}, const QString &text = {})
{
    sendKey(form, QEvent::KeyPress, key, modifiers, text);
    sendKey(form, QEvent::KeyRelease, key, modifiers, text);
}

// Types text without Shift (capitals as with Caps Lock on).
void typeText(TForm1 *form, const QString &text)
{
    for (const QChar c : text) {
        // The key code is the upper-case letter's Unicode value, while the text keeps the typed
        // case: "д" gives key 0x0414 with text "д". A space gets Key_Space instead.
        const int key = c == u' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode());
        tapKey(form, key, {}, QString(c));
    }
}

// A wheel turn over a point of `widget` (its centre by default), delivered to
// the innermost widget there, as the window delivers it.
void turnWheel(TForm1 *form, QWidget *widget, int delta, std::optional<QPoint> at = {})
{
    // The point is mapped into form coordinates, and the innermost child there gets the event. A
    // turn over the box's field therefore goes to the field, not the box. If no child is there,
    // the form itself takes it.
    const QPoint inForm = widget->mapTo(form, at.value_or(widget->rect().center()));
    QWidget *target = form->childAt(inForm);
    if (!target)
        target = form;
    const QPointF local = target->mapFrom(form, inForm);
    // Only the vertical angle delta is set, and the pixel delta is zero. A positive value turns
    // away from the user and a negative one towards the user; 120 is one notch.
    QWheelEvent event(local, form->mapToGlobal(inForm), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
}

bool boxHasFocus(TForm1 *form)
{
    // The focus may sit on the combo box itself or on its line edit, and either one counts as the
    // box.
    QWidget *focus = QApplication::focusWidget();
    return focus == form->ComboBox1 || focus == form->ComboBox1->lineEdit();
}

// Starts the window on a full-mode (or windowed) set with the focus in the
// query box and the pointer far from the view.
bool startFocused(MainWindowFixture &fixture, const QStringList &words, bool windowed = false)
{
    // The pointer is parked in the screen corner first, because a pointer over the word list or
    // the box moves the focus, as the pointer tests further down check.
    QCursor::setPos(0, 0);
    fixture.writeSet(MainWindowFixture::entries(words), windowed);
    TForm1 *form = fixture.start();
    form->activateWindow();
    // Returning false instead of failing lets the calling test stop with its own QVERIFY. A
    // QVERIFY here would only leave this helper.
    if (!QTest::qWaitForWindowActive(form))
        return false;
    form->ComboBox1->setFocus();
    // The first entry's article on show marks the end of start-up. Any error reported during
    // start-up already makes this return false.
    return boxHasFocus(form) && fixture.errors.isEmpty() && fixture.waitForArticle(words[0] + u" — статья 0"_s);
}

// Sets one entry of the set's letter index file.
void patchLetterRange(MainWindowFixture &fixture, char16_t key, int32_t first, int32_t last)
{
    // The index is read whole, patched in memory and written back over the same bytes, so the
    // file's size never changes.
    QFile file(fixture.path(u"glossa/glossa.dvc"_s));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // A file of any size other than LetterIndexBytes fails the test before anything is written.
    QCOMPARE(bytes.size(), LetterIndexBytes);
    // Each letter has an eight-byte entry: the first index as a little-endian int32, then the
    // last. The checks in this helper only leave the helper, so callers test
    // QTest::currentTestFailed afterwards.
    const int at = letterEntryFor(key) * 8;
    qToLittleEndian<int32_t>(first, bytes.data() + at);
    qToLittleEndian<int32_t>(last, bytes.data() + at + 4);
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Single-step moves of the word list. Data rows store them as ints, and perform casts them back.
enum Action {
    DownPress,
    UpPress,
    DownRepeat,
    WheelTowardsUser,
    WheelAwayFromUser,
};

void perform(TForm1 *form, Action action)
{
    switch (action) {
    case DownPress:
        tapKey(form, Qt::Key_Down);
        break;
    case UpPress:
        tapKey(form, Qt::Key_Up);
        break;
    case DownRepeat:
        sendKey(form, QEvent::KeyPress, Qt::Key_Down, {}, {}, true);
        break;
    case WheelTowardsUser:
        // -960 is eight notches towards the user. The wheel tests show that a turn of any size
        // over the box still moves only one row.
        turnWheel(form, form->ComboBox1, -960);
        break;
    case WheelAwayFromUser:
        turnWheel(form, form->ComboBox1, 960);
        break;
    }
}

} // namespace

// Each private slot is a test function that QTest runs in declaration order. A slot ending in
// _data fills the table that its namesake reads with QFETCH, running the test once per row.
class tst_QueryBox : public QObject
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
    void shift_emptiesBox_noSearch_data();
    void shift_emptiesBox_noSearch();
    void shiftedLetter_standsAlone();
    void typing_searches_data();
    void typing_searches();
    void programText_raisesNoSearch();
    void leavingBox_runsNoSearch();
    void windowed_searchesKeyLetterRange_data();
    void windowed_searchesKeyLetterRange();
    void letterRangeOutsideWordIndex_reportsIndexError_data();
    void letterRangeOutsideWordIndex_reportsIndexError();
    void failedListMove_clearQueryOnSelectOnAgain();
    void pointerOverList_takesFocusFromView_data();
    void pointerOverList_takesFocusFromView();
    void pointerOverList_inactiveWindow_activatesWithBoxFocused();
    void pointerEntersBox_afterStartupOnly_data();
    void pointerEntersBox_afterStartupOnly();
};

// Each row pairs a list end with an action that would step past that end.
void tst_QueryBox::atListEnds_takenButNothingMoves_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("action");
    QTest::newRow("Down at the last row") << LastRow << int(DownPress);
    QTest::newRow("Down auto-repeat at the last row") << LastRow << int(DownRepeat);
    QTest::newRow("wheel towards the user at the last row") << LastRow << int(WheelTowardsUser);
    QTest::newRow("Up at the first row") << 0 << int(UpPress);
    QTest::newRow("wheel away from the user at the first row") << 0 << int(WheelAwayFromUser);
}

void tst_QueryBox::atListEnds_takenButNothingMoves()
{
    QFETCH(int, row);
    QFETCH(int, action);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    TComboBox *box = form->ComboBox1;
    // Moves the list to the end under test and waits for that row's article, so the page captured
    // below belongs to that row.
    form->StringGrid1->setRow(row);
    QVERIFY(fixture.waitForArticle(articleOf(row)));
    // A history item on each side of the current one: a box that acted on
    // the key or the wheel would step to one of them.
    box->setListItems({u"кот"_s, u"мяч"_s, u"сад"_s});
    box->setCurrentIndex(1);
    box->setText(u"дома"_s);
    box->lineEdit()->setCursorPosition(2);
    // Captured after all the setup, so any page the action loads shows up as a difference.
    const QString page = form->Emb->currentPage();
    // selectCellRan fires once for each row move the form handles, so an empty spy means the
    // action moved nothing.
    QSignalSpy handled(form, &TForm1::selectCellRan);

    perform(form, Action(action));

    QCOMPARE(form->StringGrid1->row(), row);
    QVERIFY(handled.isEmpty());
    QCOMPARE(form->Emb->currentPage(), page);
    QCOMPARE(box->text(), u"дома"_s);
    QCOMPARE(box->lineEdit()->cursorPosition(), 2);
    QCOMPARE(box->currentIndex(), 1);
    // The action must not open the history drop-down either.
    QVERIFY(!box->view()->isVisible());
    QVERIFY(boxHasFocus(form));
    QVERIFY(fixture.errors.isEmpty());
}

// move is the number of rows the list should step. Plain and Ctrl arrows move one row. Releases,
// Alt and keypad arrows move none, and so does an auto-repeat event with a count of 2.
void tst_QueryBox::arrowKeys_inTheMiddle_data()
{
    QTest::addColumn<bool>("press");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("move");

    const Qt::KeyboardModifiers none;
    const int down = Qt::Key_Down;
    const int up = Qt::Key_Up;
    QTest::newRow("Down") << true << down << none << false << 1 << 1;
    QTest::newRow("Up") << true << up << none << false << 1 << -1;
    QTest::newRow("Down auto-repeat") << true << down << none << true << 1 << 1;
    QTest::newRow("Up auto-repeat") << true << up << none << true << 1 << -1;
    QTest::newRow("Down, two repeats folded") << true << down << none << true << 2 << 0;
    QTest::newRow("Up, two repeats folded") << true << up << none << true << 2 << 0;
    QTest::newRow("Down release") << false << down << none << false << 1 << 0;
    QTest::newRow("Up release") << false << up << none << false << 1 << 0;
    QTest::newRow("Ctrl+Down") << true << down << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 1 << 1;
    QTest::newRow("Ctrl+Up") << true << up << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 1 << -1;
    QTest::newRow("Alt+Down") << true << down << Qt::KeyboardModifiers(Qt::AltModifier) << false << 1 << 0;
    QTest::newRow("Alt+Up") << true << up << Qt::KeyboardModifiers(Qt::AltModifier) << false << 1 << 0;
    QTest::newRow("keypad Down") << true << down << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 1 << 0;
    QTest::newRow("keypad Up") << true << up << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 1 << 0;
}

void tst_QueryBox::arrowKeys_inTheMiddle()
{
    QFETCH(bool, press);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(int, count);
    QFETCH(int, move);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    TComboBox *box = form->ComboBox1;
    form->StringGrid1->setRow(MiddleRow);
    QVERIFY(fixture.waitForArticle(articleOf(MiddleRow)));
    // A history item on each side of index 1, as in the list-end test, so any stepping through the
    // history would show in currentIndex.
    box->setListItems({u"кот"_s, u"мяч"_s, u"сад"_s});
    box->setCurrentIndex(1);
    box->setText(u"дом"_s);
    box->lineEdit()->setCursorPosition(1);
    const QString page = form->Emb->currentPage();
    QSignalSpy handled(form, &TForm1::selectCellRan);

    // count becomes the event's repeat count; only a count of 1 is expected to move the list.
    sendKey(form, press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, QString(), autoRepeat, ushort(count));

    // From ДОМ (3), Down expects ДОМА (4) and Up expects ВЕТЕР (2).
    const int expectedRow = MiddleRow + move;
    QCOMPARE(form->StringGrid1->row(), expectedRow);
    QVERIFY(!box->view()->isVisible());
    // In every row the history index stays at 1 and the drop-down stays shut: the arrows step only
    // the word list.
    QCOMPARE(box->currentIndex(), 1);
    QVERIFY(fixture.errors.isEmpty());
    if (move == 0) {
        QVERIFY(handled.isEmpty());
        QCOMPARE(form->Emb->currentPage(), page);
        QCOMPARE(box->text(), u"дом"_s);
        QCOMPARE(box->lineEdit()->cursorPosition(), 1);
    } else {
        // Exactly one handled move, and it goes to the expected row.
        QCOMPARE(rowsOf(handled), QList<int>{expectedRow});
        QCOMPARE(programState().CurrentHeadword, Words[expectedRow]);
        QVERIFY(fixture.waitForArticle(articleOf(expectedRow)));
        // The new row's headword differs from the box text.
        QCOMPARE(box->text(), QString());
    }
}

// move is the number of rows stepped. With the box focused, a turn over the box, its drop-down
// button, the list or the view steps one row whatever its size: -3 does as much as -960. A turn of
// 0 steps nothing.
void tst_QueryBox::wheel_movesOneRow_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("boxFocused");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("move");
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

void tst_QueryBox::wheel_movesOneRow()
{
    QFETCH(QString, over);
    QFETCH(bool, boxFocused);
    QFETCH(int, delta);
    QFETCH(int, move);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    form->StringGrid1->setRow(MiddleRow);
    QVERIFY(fixture.waitForArticle(articleOf(MiddleRow)));
    // Only the last data row takes the focus away from the box.
    if (!boxFocused)
        form->StringGrid1->setFocus();
    QSignalSpy handled(form, &TForm1::selectCellRan);
    TComboBox *box = form->ComboBox1;
    // Picks the widget under the turn. The button row also uses the box, at a point chosen below.
    QWidget *widget = over == u"box"_s || over == u"button"_s ? static_cast<QWidget *>(box)
        : over == u"list"_s                                   ? form->StringGrid1->viewport()
                                                              : static_cast<QWidget *>(form->Emb);
    std::optional<QPoint> at;
    if (over == u"button"_s) {
        // Four pixels in from the right edge and half-way down, where the button row expects the
        // drop-down button to be.
        at = QPoint(box->width() - 4, box->height() / 2);
        QCOMPARE(box->childAt(*at), nullptr); // the box itself, not its field
    }

    turnWheel(form, widget, delta, at);

    const int expectedRow = MiddleRow + move;
    QCOMPARE(form->StringGrid1->row(), expectedRow);
    // One handled move per row stepped: two for the list-focused row and none for a turn of 0.
    QCOMPARE(handled.size(), std::abs(move));
    QVERIFY(fixture.errors.isEmpty());
    if (move != 0)
        QVERIFY(fixture.waitForArticle(articleOf(expectedRow)));
}

void tst_QueryBox::shiftDown_emptiesThenMoves()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    // After typing "дом" the list stands on ДОМ (3).
    typeText(form, u"дом"_s);
    QCOMPARE(form->StringGrid1->row(), MiddleRow);
    QSignalSpy handled(form, &TForm1::selectCellRan);

    // Shift alone empties the box straight away, before any other key arrives, and runs no search.
    sendKey(form, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(form->ComboBox1->text(), QString());
    QVERIFY(handled.isEmpty());
    // Down with Shift held still steps the list: one move, to ДОМА (4), and the emptied box stays
    // empty.
    sendKey(form, QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    sendKey(form, QEvent::KeyRelease, Qt::Key_Down, Qt::ShiftModifier);
    sendKey(form, QEvent::KeyRelease, Qt::Key_Shift);

    QCOMPARE(rowsOf(handled), QList<int>{MiddleRow + 1});
    QCOMPARE(form->StringGrid1->row(), MiddleRow + 1);
    QCOMPARE(form->ComboBox1->text(), QString());
    QVERIFY(fixture.waitForArticle(articleOf(MiddleRow + 1)));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBox::dropDown_f4OpensHistory_arrowsStepThroughIt()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    TComboBox *box = form->ComboBox1;
    // The items are stored in lower case, as the next line checks.
    box->setListItems({u"ЯМА"_s, u"балкон"_s, u"дом"_s});
    QCOMPARE(box->listItems(), (QStringList{u"яма"_s, u"балкон"_s, u"дом"_s}));
    QCOMPARE(box->text(), QString());
    QSignalSpy handled(form, &TForm1::selectCellRan);

    tapKey(form, Qt::Key_F4);
    QTRY_VERIFY(box->view()->isVisible());
    // With three items, the check below allows only 0 as the starting row. The steps therefore go
    // to балкон, дом and балкон, and the expected rows are 1, 3 and 1.
    const int opened = box->view()->currentIndex().row();
    QVERIFY(opened >= 0 && opened + 2 < box->count());

    // Each step in the open list chooses its item: the box takes the text
    // and the search runs, while the list stays open.
    QList<int> expectedRows;
    const QList<std::pair<int, int>> steps = {
        {Qt::Key_Down, opened + 1}, {Qt::Key_Down, opened + 2}, {Qt::Key_Up, opened + 1}};
    for (const auto &[key, item] : steps) {
        tapKey(form, key);
        QCOMPARE(box->view()->currentIndex().row(), item);
        QVERIFY(box->view()->isVisible());
        QCOMPARE(box->text(), box->itemText(item));
        // The row the search should land on is the item's upper-case form in Words. Every item
        // here comes after row 0, so found > 0 also shows that a move took place.
        const int found = int(Words.indexOf(box->itemText(item).toUpper()));
        QVERIFY(found > 0);
        QCOMPARE(form->StringGrid1->row(), found);
        expectedRows.append(found);
        QCOMPARE(rowsOf(handled), expectedRows);
        QVERIFY(fixture.waitForArticle(articleOf(found)));
    }

    // Enter closes the list on the item chosen last; its row is current already.
    const QString chosen = box->itemText(opened + 1);
    // Enter adds no move of its own: the spy still holds only the three steps.
    tapKey(form, Qt::Key_Return);

    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(box->text(), chosen);
    QCOMPARE(form->StringGrid1->row(), int(Words.indexOf(chosen.toUpper())));
    QCOMPARE(rowsOf(handled), expectedRows);
    // The search keeps the chosen text in the box.
    QVERIFY(programState().ClearQueryOnSelect);
    QVERIFY(fixture.errors.isEmpty());
}

// empties says whether the Shift event clears the box. Every press does, with or without
// auto-repeat, Ctrl or Alt; a release does not.
void tst_QueryBox::shift_emptiesBox_noSearch_data()
{
    QTest::addColumn<bool>("press");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("empties");
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    QTest::newRow("press") << true << shift << false << true;
    QTest::newRow("auto-repeat") << true << shift << true << true;
    QTest::newRow("with Ctrl (layout switch)") << true << (shift | Qt::ControlModifier) << false << true;
    QTest::newRow("with Alt (layout switch)") << true << (shift | Qt::AltModifier) << false << true;
    QTest::newRow("release") << false << Qt::KeyboardModifiers() << false << false;
}

void tst_QueryBox::shift_emptiesBox_noSearch()
{
    QFETCH(bool, press);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, empties);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    typeText(form, u"дом"_s);
    QCOMPARE(form->StringGrid1->row(), MiddleRow);
    QVERIFY(fixture.waitForArticle(articleOf(MiddleRow)));
    const QString page = form->Emb->currentPage();
    QSignalSpy handled(form, &TForm1::selectCellRan);
    // The box's change signal must stay silent, even when Shift clears the text.
    QSignalSpy changed(form->ComboBox1, &TComboBox::change);

    sendKey(form, press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift, modifiers, QString(), autoRepeat);

    QCOMPARE(form->ComboBox1->text(), empties ? QString() : u"дом"_s);
    QVERIFY(changed.isEmpty());
    QVERIFY(handled.isEmpty());
    // Emptying the box leaves the list, the page and the current headword as they were.
    QCOMPARE(form->StringGrid1->row(), MiddleRow);
    QCOMPARE(form->Emb->currentPage(), page);
    QCOMPARE(programState().CurrentHeadword, Words[MiddleRow]);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBox::shiftedLetter_standsAlone()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    // Typing "аба" leaves the list on АБАЖУР (0).
    typeText(form, u"аба"_s);
    QCOMPARE(form->StringGrid1->row(), 0);

    // Shift goes down before the letter: the box empties, then the capital
    // stands alone, in lower case, and is searched.
    sendKey(form, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    // 0x0411 is the key code of Б, and the text carries the capital letter.
    sendKey(form, QEvent::KeyPress, 0x0411, Qt::ShiftModifier, u"Б"_s);
    sendKey(form, QEvent::KeyRelease, 0x0411, Qt::ShiftModifier, u"Б"_s);
    sendKey(form, QEvent::KeyRelease, Qt::Key_Shift);

    // The box shows only the shifted letter, in lower case, and its search lands on БАЛКОН (1).
    QCOMPARE(form->ComboBox1->text(), u"б"_s);
    QCOMPARE(form->StringGrid1->row(), 1);
    QVERIFY(fixture.waitForArticle(articleOf(1)));
    QVERIFY(fixture.errors.isEmpty());
}

// shown is what the box keeps, and row is where the list lands. The box lowers capitals but keeps
// blanks. "до" lands on ДОМ (3), the first of its hits. "домик" stays on ДОМ, which "дом" found
// before the longer prefixes matched nothing. "юг", blanks alone and an over-long word leave row
// 0.
void tst_QueryBox::typing_searches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("row");
    QTest::newRow("lower case") << u"дом"_s << u"дом"_s << 3;
    QTest::newRow("capitals show in lower case") << u"ДОМ"_s << u"дом"_s << 3;
    QTest::newRow("longer prefix") << u"дома"_s << u"дома"_s << 4;
    QTest::newRow("the first of several hits") << u"до"_s << u"до"_s << 3;
    QTest::newRow("ё finds Е, never the stored Ё") << u"ёлка"_s << u"ёлка"_s << 6;
    QTest::newRow("Ё finds Е, never the stored Ё") << u"Ё"_s << u"ё"_s << 6;
    QTest::newRow("blanks around are trimmed") << u"  дом "_s << u"  дом "_s << 3;
    QTest::newRow("a blank inside stays") << u"по ходу"_s << u"по ходу"_s << 7;
    QTest::newRow("nothing found") << u"юг"_s << u"юг"_s << 0;
    QTest::newRow("nothing found after a hit") << u"домик"_s << u"домик"_s << 3;
    QTest::newRow("only blanks") << u"   "_s << u"   "_s << 0;
    QTest::newRow("longer than every headword") << u"абажурище"_s << u"абажурище"_s << 0;
}

void tst_QueryBox::typing_searches()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, row);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    QSignalSpy handled(form, &TForm1::selectCellRan);

    // typeText sends one letter at a time, so each growing prefix gets its own search.
    typeText(form, typed);

    QCOMPARE(form->ComboBox1->text(), shown);
    QCOMPARE(form->StringGrid1->row(), row);
    QCOMPARE(programState().CurrentHeadword, Words[row]);
    // Row 5 is the stored ЁЛКА, which no step of any typed text may reach.
    QVERIFY(!rowsOf(handled).contains(5)); // ЁЛКА
    // Row 0 is already current at the start, so a search that lands there is not a move and
    // records nothing.
    if (row == 0)
        QVERIFY(handled.isEmpty());
    else
        QCOMPARE(rowsOf(handled).last(), row);
    QVERIFY(fixture.waitForArticle(articleOf(row)));
    // The flag is on again after every typed search, whether or not it moved the list.
    QVERIFY(programState().ClearQueryOnSelect);
    // The caret stands at the end of the text as shown, blanks included.
    QCOMPARE(form->ComboBox1->lineEdit()->cursorPosition(), int(shown.size()));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBox::programText_raisesNoSearch()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    TComboBox *box = form->ComboBox1;
    QSignalSpy handled(form, &TForm1::selectCellRan);
    QSignalSpy changed(box, &TComboBox::change);

    // Text set by the program is lowered just like typed text, but it runs no search.
    box->setText(u"ДОМ"_s);
    QCOMPARE(box->text(), u"дом"_s);
    box->setListItems({u"яма"_s, u"балкон"_s});
    // Inserting at 0 gives ветер, яма, балкон. Removing at 2 then drops балкон, leaving ветер and
    // яма.
    box->insertListItem(0, u"ВЕТЕР"_s);
    box->removeListItem(2);

    QCOMPARE(box->listItems(), (QStringList{u"ветер"_s, u"яма"_s}));
    QCOMPARE(box->text(), u"дом"_s);
    QVERIFY(changed.isEmpty());
    QVERIFY(handled.isEmpty());
    // The list is still on row 0, the start row.
    QCOMPARE(form->StringGrid1->row(), 0);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBox::leavingBox_runsNoSearch()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    TComboBox *box = form->ComboBox1;
    // The typed text is also a history item, though not the current one.
    box->setListItems({u"яма"_s, u"дом"_s});
    typeText(form, u"дом"_s);
    QCOMPARE(form->StringGrid1->row(), MiddleRow);
    // The list is scrolled to its end first, so any search run on leaving the box would show up as
    // a new top row.
    form->StringGrid1->verticalScrollBar()->setValue(form->StringGrid1->verticalScrollBar()->maximum());
    const int top = form->StringGrid1->topRow();
    QSignalSpy changed(box, &TComboBox::change);

    // Enter, then the focus leaves for the view: neither is an edit or a choice.
    tapKey(form, Qt::Key_Return);
    // Moves the focus into the view; the QTRY below waits until it has actually left the box.
    form->Emb->setFocusToDoc();
    QTRY_VERIFY(!boxHasFocus(form));

    QVERIFY(changed.isEmpty());
    QCOMPARE(form->StringGrid1->topRow(), top);
    QCOMPARE(box->text(), u"дом"_s);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBox::windowed_searchesKeyLetterRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("emptyRangeOfД");
    QTest::addColumn<QString>("headword");
    // Entries in key-letter runs: Д (0, 1), Т (2 to 4). No other initials.
    QTest::newRow("-то: the range of Т, key after the hyphen") << u"-то"_s << false << u"-ТО"_s;
    QTest::newRow("то finds ТОРТ, not -ТО") << u"то"_s << false << u"ТОРТ"_s;
    QTest::newRow("дома in the range of Д") << u"дома"_s << false << u"ДОМА"_s;
    QTest::newRow("a lone hyphen: no other initials") << u"-"_s << false << u"ДОМ"_s;
    // With Д's range patched to -1..-1, "дома" has no range to search, so the list stays on ДОМ
    // (0).
    QTest::newRow("range of Д is -1") << u"дома"_s << true << u"ДОМ"_s;
}

void tst_QueryBox::windowed_searchesKeyLetterRange()
{
    QFETCH(QString, typed);
    QFETCH(bool, emptyRangeOfД);
    QFETCH(QString, headword);
    // The indices are ДОМ 0, ДОМА 1, ТАЗ 2, -ТО 3 and ТОРТ 4. The expected headword's index names
    // its article.
    const QStringList words = {u"ДОМ"_s, u"ДОМА"_s, u"ТАЗ"_s, u"-ТО"_s, u"ТОРТ"_s};
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(words), true);
    // Patched before start, so the form loads the changed index.
    if (emptyRangeOfД)
        patchLetterRange(fixture, u'Д', -1, -1);
    // Stops here if patchLetterRange failed, since its checks only leave the helper.
    QVERIFY(!QTest::currentTestFailed());
    TForm1 *form = fixture.start();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->ComboBox1->setFocus();
    QVERIFY(programState().WindowedMode);
    QVERIFY(fixture.waitForArticle(u"ДОМ — статья 0"_s));
    QSignalSpy handled(form, &TForm1::selectCellRan);

    typeText(form, typed);

    QCOMPARE(programState().CurrentHeadword, headword);
    const int entry = int(words.indexOf(headword));
    QVERIFY(fixture.waitForArticle(headword + u" — статья "_s + QString::number(entry)));
    // Entry 0 is already current, so no move is recorded.
    if (entry == 0)
        QVERIFY(handled.isEmpty());
    // The box keeps the typed text exactly as typed, hyphen included.
    QCOMPARE(form->ComboBox1->text(), typed);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBox::letterRangeOutsideWordIndex_reportsIndexError_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QStringList>("errors");
    // Entries: 0 ДОМ, 1 ДОМА, 2 ЯМА. The report adds no full stop after ")".
    QTest::newRow("last beyond the index")
        << 2 << 10 << u"яр"_s << u"ЯМА"_s << QStringList{u"List index out of bounds (3)"_s};
    // For the range 2..10 the report names 3: "я" already stands on ЯМА at 2, and "яр" goes past
    // it. For 7..9 and -3..2 the report names the start of the range, and "я" leaves the list on
    // ДОМ.
    QTest::newRow("whole range beyond the index")
        << 7 << 9 << u"я"_s << u"ДОМ"_s << QStringList{u"List index out of bounds (7)"_s};
    QTest::newRow("first below zero") << -3 << 2 << u"я"_s << u"ДОМ"_s
                                      << QStringList{u"List index out of bounds (-3)"_s};
    // "ям" is found at 2 before the search reaches the end of the range, so nothing is reported.
    QTest::newRow("a hit before the end") << 2 << 10 << u"ям"_s << u"ЯМА"_s << QStringList{};
}

void tst_QueryBox::letterRangeOutsideWordIndex_reportsIndexError()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, typed);
    QFETCH(QString, headword);
    QFETCH(QStringList, errors);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries({u"ДОМ"_s, u"ДОМА"_s, u"ЯМА"_s}), true);
    // Only Я's entry is patched; the ranges of Д and the other letters stay as written.
    patchLetterRange(fixture, u'Я', first, last);
    QVERIFY(!QTest::currentTestFailed());
    TForm1 *form = fixture.start();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->ComboBox1->setFocus();
    QVERIFY(fixture.waitForArticle(u"ДОМ — статья 0"_s));

    typeText(form, typed);

    // Each bad range is reported once, with the exact text listed in its data row.
    QCOMPARE(fixture.errors, errors);
    QCOMPARE(programState().CurrentHeadword, headword);
    QCOMPARE(form->ComboBox1->text(), typed);
    QVERIFY(programState().ClearQueryOnSelect);
    QVERIFY(fixture.waitForArticle(headword));

    // Nothing else is broken: Shift empties the box and the next search works.
    sendKey(form, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    sendKey(form, QEvent::KeyRelease, Qt::Key_Shift);
    typeText(form, u"дома"_s);
    QCOMPARE(programState().CurrentHeadword, u"ДОМА"_s);
    QVERIFY(fixture.waitForArticle(u"ДОМА — статья 1"_s));
    // The search after Shift adds no report of its own.
    QCOMPARE(fixture.errors, errors);
}

void tst_QueryBox::failedListMove_clearQueryOnSelectOnAgain()
{
    MainWindowFixture fixture;
    // Typing towards ВЕТЕР, the third entry, gives the error report checked below.
    fixture.writeSetWithBadThirdOffset();
    TForm1 *form = fixture.start();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->ComboBox1->setFocus();
    QVERIFY(fixture.waitForArticle(u"АБАЖУР ..."_s));
    // Text set by the program runs no search, so the list stays on АБАЖУР until "р" is typed.
    form->ComboBox1->setText(u"вете"_s);
    form->ComboBox1->putCaretAtEnd();
    const QString page = form->Emb->currentPage();

    // The search for "ветер" fails on the move to its row, so the list, the page and the headword
    // all stay on АБАЖУР.
    typeText(form, u"р"_s);

    QCOMPARE(fixture.errors, QStringList{u"''abc'' is not a valid integer value."_s});
    QVERIFY(programState().ClearQueryOnSelect);
    QCOMPARE(form->StringGrid1->row(), 0);
    QCOMPARE(form->Emb->currentPage(), page);
    // The headword on show is still the one of the current row.
    QCOMPARE(programState().CurrentHeadword, u"АБАЖУР"_s);
    // The history takes the current headword in lower case, not the text in the box.
    form->PushHistory();
    QCOMPARE(form->ComboBox1->listItems(), QStringList{u"абажур"_s});
    QCOMPARE(form->ComboBox1->text(), u"ветер"_s);

    // The user's next row change empties the box, whose text differs from the row's.
    tapKey(form, Qt::Key_Down);

    QCOMPARE(form->StringGrid1->row(), 1);
    QCOMPARE(form->ComboBox1->text(), QString());
    QVERIFY(fixture.waitForArticle(u"БАЛКОН"_s));
    // Moving down to БАЛКОН adds no new report, so the first one stays the only one.
    QCOMPARE(fixture.errors.size(), 1);
}

void tst_QueryBox::pointerOverList_takesFocusFromView_data()
{
    // StartupDone is forced either way, and the focus move must not depend on it.
    QTest::addColumn<bool>("startupDone");
    QTest::newRow("after start-up") << true;
    QTest::newRow("the list has no start-up condition") << false;
}

void tst_QueryBox::pointerOverList_takesFocusFromView()
{
    QFETCH(bool, startupDone);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    programState().StartupDone = startupDone;
    TComboBox *box = form->ComboBox1;
    box->setText(u"дом"_s);
    // Selecting the first two letters lets the checks below show that the focus move puts the
    // caret at the end and clears the selection.
    box->lineEdit()->setSelection(0, 2);
    form->Emb->setFocusToDoc();
    QTRY_VERIFY(!boxHasFocus(form));
    // mouseMoved comes from the list when the pointer moves over it. Waiting for it makes sure the
    // move was handled before anything is checked.
    QSignalSpy moved(form->StringGrid1, &TStringGrid::mouseMoved);

    QWidget *rows = form->StringGrid1->viewport();
    QTest::mouseMove(rows, rows->rect().center());

    QTRY_VERIFY(!moved.isEmpty());
    QVERIFY(boxHasFocus(form));
    QCOMPARE(box->lineEdit()->cursorPosition(), 3);
    QVERIFY(!box->lineEdit()->hasSelectedText());
    QCOMPARE(box->text(), u"дом"_s);
    // Hovering over the list does not select a row.
    QCOMPARE(form->StringGrid1->row(), 0);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBox::pointerOverList_inactiveWindow_activatesWithBoxFocused()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    TComboBox *box = form->ComboBox1;
    box->setText(u"дом"_s);
    form->StringGrid1->setFocus();
    QTRY_VERIFY(!boxHasFocus(form));
    // Another window takes the activation.
    QWidget other;
    // Placed to the right of the form, so it does not cover the list the pointer moves over.
    other.setGeometry(form->geometry().right() + 20, form->y(), 200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!form->isActiveWindow());

    QWidget *rows = form->StringGrid1->viewport();
    // Moving the pointer over the list of the inactive form is enough to activate the form and
    // focus the box.
    QTest::mouseMove(rows, rows->rect().center());

    QTRY_VERIFY(form->isActiveWindow());
    QTRY_VERIFY(boxHasFocus(form));
    QCOMPARE(box->lineEdit()->cursorPosition(), 3);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBox::pointerEntersBox_afterStartupOnly_data()
{
    QTest::addColumn<bool>("startupDone");
    QTest::addColumn<bool>("boxFocusedBefore");
    QTest::newRow("during start-up, list focused") << false << false;
    QTest::newRow("during start-up, box focused") << false << true;
    QTest::newRow("after start-up, list focused") << true << false;
    QTest::newRow("after start-up, box focused") << true << true;
}

void tst_QueryBox::pointerEntersBox_afterStartupOnly()
{
    QFETCH(bool, startupDone);
    QFETCH(bool, boxFocusedBefore);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture, Words));
    TForm1 *form = fixture.form();
    TComboBox *box = form->ComboBox1;
    box->setText(u"дом"_s);
    if (!boxFocusedBefore) {
        form->StringGrid1->setFocus();
        QTRY_VERIFY(!boxHasFocus(form));
    }
    box->lineEdit()->setSelection(0, 2);
    programState().StartupDone = startupDone;
    QWindow *window = form->windowHandle();
    // From the help button (outside the box and the list) into the box.
    QTest::mouseMove(window, form->SpeedButtonHelp->mapTo(form, form->SpeedButtonHelp->rect().center()));
    // Created after the first move, so only the entry into the box is counted.
    QSignalSpy entered(box, &TComboBox::mouseEntered);

    // Five pixels in from the box's left edge and half-way down, so the pointer is inside the box.
    QTest::mouseMove(window, box->mapTo(form, QPoint(5, box->height() / 2)));

    QTRY_COMPARE(entered.size(), 1);
    // During start-up, with the focus already in the box, the entry changes nothing, and the
    // selection "до" from the first two letters survives.
    QCOMPARE(boxHasFocus(form), startupDone || boxFocusedBefore);
    if (startupDone) {
        QCOMPARE(box->lineEdit()->cursorPosition(), 3);
        QVERIFY(!box->lineEdit()->hasSelectedText());
    } else {
        QCOMPARE(box->lineEdit()->selectedText(), u"до"_s);
    }
    QCOMPARE(box->text(), u"дом"_s);
    QVERIFY(fixture.errors.isEmpty());
}

GLOSSA_GUI_TEST_MAIN(tst_QueryBox)
#include "tst_query_box.moc"
