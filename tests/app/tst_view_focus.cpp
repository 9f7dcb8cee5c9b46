// SPDX-License-Identifier: GPL-3.0-or-later
// Pointer and focus around the real view: the right-button filter before
// and after the double-click filter exists, and the focus timer.

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "event_wait.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "view/article_context_menu.h"
#include "view/article_view.h"
#include "view/right_button_filter.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

namespace {

// The tests wait for the first headword's article and use a one-entry list to make start-up fail.
const QStringList ThreeWords = {u"АБАЖУР"_s, u"БАЛКОН"_s, u"ВЕТЕР"_s};

// Counts the right-button presses that reach a widget.
class RightPressCounter final : public QObject
{
public:
    using QObject::QObject;
    // Counts only right-button presses that get past every earlier filter and reach the widget the
    // counter is installed on.
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            ++presses;
        // Returning false leaves the event to be delivered, so counting does not change what the
        // test observes.
        return false;
    }
};

void closePopups()
{
    // Closing one popup can make another the active one, so the loop runs until none is left.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

QPoint targetPoint(MainWindow *form, const QString &target)
{
    // The view target is the view's centre. Any target name other than "view" or "query box" means
    // the word list.
    if (target == u"view"_s)
        return form->articleView()->mapToGlobal(form->articleView()->rect().center());
    if (target == u"query box"_s)
        return form->queryBox()->lineEdit()->mapToGlobal(form->queryBox()->lineEdit()->rect().center());
    const QRect row = form->wordList()->visualRect(form->wordList()->model()->index(0, 0));
    // For the word list, the point is 20 pixels in from the viewport's left edge, at the vertical
    // centre of row 0.
    return form->wordList()->viewport()->mapToGlobal(QPoint(20, row.center().y()));
}

bool viewHasFocus(MainWindow *form)
{
    QWidget *focus = form->focusWidget();
    // The focus may sit in a child of the view, so descendants count as the view having focus.
    return focus && (focus == form->articleView() || form->articleView()->isAncestorOf(focus));
}

} // namespace

class tst_ViewFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void rightPress_withheldOverViewUntilStartupEnds_data();
    void rightPress_withheldOverViewUntilStartupEnds();
    void focusTimer_movesFocusIntoView_data();
    void focusTimer_movesFocusIntoView();
    void focusTimer_aboutBoxInFront_movesNothing();
};

// Installing the filter before each test and removing it in cleanup keeps one test's filter from
// reaching the next.
void tst_ViewFocus::init()
{
    // As main() does, before the main window exists.
    installRightButtonFilter();
}

void tst_ViewFocus::cleanup()
{
    closePopups();
    removeRightButtonFilter();
}

// Only the failed start-up with the press over the view expects the press to be withheld. Every
// other target, and every target after a normal start-up, receives it.
void tst_ViewFocus::rightPress_withheldOverViewUntilStartupEnds_data()
{
    QTest::addColumn<bool>("startupFails");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("reaches");
    QTest::newRow("failed start-up, view") << true << u"view"_s << false;
    QTest::newRow("failed start-up, query box") << true << u"query box"_s << true;
    QTest::newRow("failed start-up, word list") << true << u"word list"_s << true;
    QTest::newRow("normal start-up, view") << false << u"view"_s << true;
    QTest::newRow("normal start-up, query box") << false << u"query box"_s << true;
    QTest::newRow("normal start-up, word list") << false << u"word list"_s << true;
}

void tst_ViewFocus::rightPress_withheldOverViewUntilStartupEnds()
{
    QFETCH(bool, startupFails);
    QFETCH(QString, target);
    QFETCH(bool, reaches);
    MainWindowFixture fixture;
    // A full-mode set of one entry fails at the list's first fill, before
    // the double-click filter is installed.
    fixture.writeSet(MainWindowFixture::entries(startupFails ? QStringList{u"АБАЖУР"_s} : ThreeWords));
    MainWindow *form = fixture.start();
    QCOMPARE(fixture.errors, startupFails ? QStringList{u"Grid index out of range."_s} : QStringList{});
    // The document exists even after the failure, because step 9 ran before the list's first fill.
    QVERIFY(form->articleView()->hasDocument());
    if (!startupFails)
        QVERIFY(fixture.waitForArticle(u"АБАЖУР — статья 0"_s));

    const QPoint point = targetPoint(form, target);
    // widgetAt() gives the actual widget under the point, which for the view may be one of its
    // children. The counter goes there so it sees what the real receiver gets.
    QWidget *receiver = QApplication::widgetAt(point);
    QVERIFY(receiver);
    QCOMPARE(form->articleView() == receiver || form->articleView()->isAncestorOf(receiver), target == u"view"_s);
    RightPressCounter counter;
    receiver->installEventFilter(&counter);
    QSignalSpy menuRequests(form->articleView(), &QWidget::customContextMenuRequested);

    QCursor::setPos(point);
    const QPoint local = form->mapFromGlobal(point);
    // The press is sent through the window handle at window coordinates, so it is routed as a real
    // click would be and passes the application-wide filters.
    QTest::mousePress(form->windowHandle(), Qt::RightButton, {}, local);
    QTest::mouseRelease(form->windowHandle(), Qt::RightButton, {}, local);

    // A withheld press never reaches the receiver, so the count stays 0.
    QCOMPARE(counter.presses, reaches ? 1 : 0);
    if (target == u"view"_s) {
        if (reaches) {
            WAIT_VERIFY_WITH_TIMEOUT(form->contextMenu()->isVisible(), 3000);
            QCOMPARE(menuRequests.size(), 1);
        } else {
            runEventsFor(500); // no menu may be asked for within this time
            QCOMPARE(menuRequests.size(), 0);
            QVERIFY(!form->contextMenu()->isVisible());
        }
    } else {
        QVERIFY(!form->contextMenu()->isVisible());
    }
    closePopups();
    QCOMPARE(fixture.errors.size(), startupFails ? 1 : 0);
    // The double-click filter, installed last, is what lets the press through.
    QCOMPARE(fixture.doubleClickArmsLookUp(), !startupFails);
}

// left+1 and top+1 lie one pixel inside the view rectangle. left and top are its first pixel, and
// right and bottom are start + length, one past its last pixel. For a view with left 100 and width
// 519, that is 101 (moves), 100 (no move) and 619 (no move). The rows expect focus to move only
// when the pointer is strictly inside the border pixels and the query box is active.
void tst_ViewFocus::focusTimer_movesFocusIntoView_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("xAt");
    QTest::addColumn<QString>("yAt");
    QTest::addColumn<bool>("moves");
    QTest::newRow("query box active, pointer inside") << u"query box"_s << u"centre"_s << u"centre"_s << true;
    QTest::newRow("query box active, next to the top-left corner")
        << u"query box"_s << u"left+1"_s << u"top+1"_s << true;
    QTest::newRow("word list active, pointer inside") << u"word list"_s << u"centre"_s << u"centre"_s << false;
    QTest::newRow("query box active, left edge") << u"query box"_s << u"left"_s << u"centre"_s << false;
    QTest::newRow("query box active, top edge") << u"query box"_s << u"centre"_s << u"top"_s << false;
    QTest::newRow("query box active, bottom edge") << u"query box"_s << u"centre"_s << u"bottom"_s << false;
    QTest::newRow("query box active, right edge") << u"query box"_s << u"right"_s << u"centre"_s << false;
}

void tst_ViewFocus::focusTimer_movesFocusIntoView()
{
    QFETCH(QString, active);
    QFETCH(QString, xAt);
    QFETCH(QString, yAt);
    QFETCH(bool, moves);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    MainWindow *form = fixture.start();
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — статья 0"_s));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));

    if (active == u"query box"_s)
        form->queryBox()->setFocus();
    else
        form->wordList()->setFocus();
    QWidget *before = form->focusWidget();
    QVERIFY(before);
    QVERIFY(!viewHasFocus(form));

    const QRect rect = form->viewScreenRect();
    const auto at = [](const QString &where, int start, int length) {
        if (where == u"centre"_s)
            return start + length / 2;
        if (where.endsWith(u"+1"_s))
            return start + 1;
        return (where == u"left"_s || where == u"top"_s) ? start : start + length;
    };
    const QPoint point(at(xAt, rect.left(), rect.width()), at(yAt, rect.top(), rect.height()));
    QCursor::setPos(point);

    if (moves) {
        // The 2000 ms wait covers several 300 ms retries.
        WAIT_VERIFY_WITH_TIMEOUT(viewHasFocus(form), 2000);
        QVERIFY(form->articleView()->hasFocus());
        QCOMPARE(QApplication::focusWidget(), form->focusWidget());
        // While the pointer stays, later ticks change nothing.
        QWidget *inView = form->focusWidget();
        QSignalSpy ticks(form->viewFocusRetry(), &QTimer::timeout);
        // Two more ticks with the pointer still inside must leave the focus on the same widget.
        WAIT_VERIFY(ticks.size() >= 2);
        QCOMPARE(form->focusWidget(), inView);
    } else {
        QSignalSpy ticks(form->viewFocusRetry(), &QTimer::timeout);
        // Calling retryViewFocus() directly plus waiting for two ticks makes sure the retry has
        // run at least once before the focus is checked.
        form->retryViewFocus();
        WAIT_VERIFY(ticks.size() >= 2);
        QCOMPARE(form->focusWidget(), before);
        QVERIFY(!viewHasFocus(form));
    }
    QVERIFY(fixture.errors.isEmpty());
}

void tst_ViewFocus::focusTimer_aboutBoxInFront_movesNothing()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    MainWindow *form = fixture.start();
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — статья 0"_s));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->queryBox()->setFocus();
    QWidget *before = form->focusWidget();
    const QPoint inView = form->viewScreenRect().center();

    // While the About box is in front, its button is the active control.
    bool checked = false;
    // The click below opens the About box modally and returns only after it closes. A zero-delay
    // timer therefore runs inside the box's own event loop, while the box is in front.
    QTimer::singleShot(0, form, [&] {
        QWidget *box = QApplication::activeModalWidget();
        // With no modal box, the lambda returns with checked still false, and the test fails
        // below.
        if (!box)
            return;
        // The scope guard closes the box even when a check returns early, so click() returns and
        // the test does not hang.
        const auto closeBox = qScopeGuard([box] { box->close(); });
        QCursor::setPos(inView);
        QSignalSpy ticks(form->viewFocusRetry(), &QTimer::timeout);
        form->retryViewFocus();
        WAIT_VERIFY(ticks.size() >= 2);
        QCOMPARE(form->focusWidget(), before);
        checked = true;
    });
    form->aboutButton()->click();

    // checked is true only if the lambda ran with the box open and all its checks passed.
    QVERIFY(checked);
    QVERIFY(fixture.errors.isEmpty());
}

GLOSSA_GUI_TEST_MAIN(tst_ViewFocus)
#include "tst_view_focus.moc"
