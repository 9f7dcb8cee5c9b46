// SPDX-License-Identifier: GPL-3.0-or-later
// The pointer and the query box: over the word list it gives the box the
// focus (and the window the activation); entering the box does so only after
// start-up.

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "event_wait.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "query_box_driver.h"
#include "view/article_view.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

// Checks, each case on a fresh main-window fixture, how pointer motion moves keyboard focus to the
// query box. Moving over the word list's viewport must take focus from the article view to the
// box, put the cursor at the end and drop the selection, whether or not start-up is marked done.
// Over an inactive window, the same move must also reactivate that window. Moving into the box
// from the help button focuses it only after start-up; before that, focus and the selection stay
// as they were.
class tst_QueryBoxPointer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pointerOverList_takesFocusFromView_data();
    void pointerOverList_takesFocusFromView();
    void pointerOverList_inactiveWindow_activatesWithBoxFocused();
    void pointerEntersBox_afterStartupOnly_data();
    void pointerEntersBox_afterStartupOnly();
};

void tst_QueryBoxPointer::pointerOverList_takesFocusFromView_data()
{
    QTest::addColumn<bool>("startupDone");
    QTest::newRow("after start-up") << true;
    QTest::newRow("the list has no start-up condition") << false;
}

void tst_QueryBoxPointer::pointerOverList_takesFocusFromView()
{
    QFETCH(bool, startupDone);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    fixture.form()->markStartupDone(startupDone);
    QueryBox *box = form->queryBox();
    box->setText(u"дом"_s);
    // Selects the first two characters so the test can see that the hand-off clears the selection.
    box->lineEdit()->setSelection(0, 2);
    form->articleView()->setFocusToDoc();
    // Focus must leave the box first, or the later focus check would pass without the move doing
    // anything.
    WAIT_VERIFY(!boxHasFocus(form));
    QSignalSpy moved(form->wordList(), &WordListView::mouseMoved);

    QWidget *rows = form->wordList()->viewport();
    QTest::mouseMove(rows, rows->rect().center());

    // Waiting on the spy shows the list received the move before focus is checked.
    WAIT_VERIFY(!moved.isEmpty());
    QVERIFY(boxHasFocus(form));
    // Position 3 is the end of the three-character text.
    QCOMPARE(box->lineEdit()->cursorPosition(), 3);
    QVERIFY(!box->lineEdit()->hasSelectedText());
    QCOMPARE(box->text(), u"дом"_s);
    QCOMPARE(form->wordList()->row(), 0);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBoxPointer::pointerOverList_inactiveWindow_activatesWithBoxFocused()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    QueryBox *box = form->queryBox();
    box->setText(u"дом"_s);
    form->wordList()->setFocus();
    WAIT_VERIFY(!boxHasFocus(form));
    // Another window takes the activation.
    QWidget other;
    // Placed 20 pixels right of the main window, so it cannot cover the list viewport the pointer
    // moves over.
    other.setGeometry(form->geometry().right() + 20, form->y(), 200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!form->isActiveWindow());

    QWidget *rows = form->wordList()->viewport();
    QTest::mouseMove(rows, rows->rect().center());

    // Activation goes through the window system asynchronously, so both checks wait.
    WAIT_VERIFY(form->isActiveWindow());
    WAIT_VERIFY(boxHasFocus(form));
    QCOMPARE(box->lineEdit()->cursorPosition(), 3);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBoxPointer::pointerEntersBox_afterStartupOnly_data()
{
    QTest::addColumn<bool>("startupDone");
    QTest::addColumn<bool>("boxFocusedBefore");
    QTest::newRow("during start-up, list focused") << false << false;
    QTest::newRow("during start-up, box focused") << false << true;
    QTest::newRow("after start-up, list focused") << true << false;
    QTest::newRow("after start-up, box focused") << true << true;
}

void tst_QueryBoxPointer::pointerEntersBox_afterStartupOnly()
{
    QFETCH(bool, startupDone);
    QFETCH(bool, boxFocusedBefore);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    QueryBox *box = form->queryBox();
    box->setText(u"дом"_s);
    if (!boxFocusedBefore) {
        form->wordList()->setFocus();
        WAIT_VERIFY(!boxHasFocus(form));
    }
    box->lineEdit()->setSelection(0, 2);
    fixture.form()->markStartupDone(startupDone);
    QWindow *window = form->windowHandle();
    // From the help button (outside the box and the list) into the box.
    QTest::mouseMove(window, form->aboutButton()->mapTo(form, form->aboutButton()->rect().center()));
    // The spy is created after the move to the help button, so only the entry into the box is
    // counted.
    QSignalSpy entered(box, &QueryBox::mouseEntered);

    // Five pixels in from the left, at half height, lands inside the box.
    QTest::mouseMove(window, box->mapTo(form, QPoint(5, box->height() / 2)));

    WAIT_COMPARE(entered.size(), 1);
    // Before start-up the box keeps whatever focus it had, so only the box-focused row reports
    // focus.
    QCOMPARE(boxHasFocus(form), startupDone || boxFocusedBefore);
    if (startupDone) {
        QCOMPARE(box->lineEdit()->cursorPosition(), 3);
        QVERIFY(!box->lineEdit()->hasSelectedText());
    } else {
        // Before start-up, entering the box leaves the two-character selection untouched.
        QCOMPARE(box->lineEdit()->selectedText(), u"до"_s);
    }
    QCOMPARE(box->text(), u"дом"_s);
    QVERIFY(fixture.errors.isEmpty());
}

GLOSSA_GUI_TEST_MAIN(tst_QueryBoxPointer)
#include "tst_query_box_pointer.moc"
