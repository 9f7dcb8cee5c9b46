// SPDX-License-Identifier: GPL-3.0-or-later
// The word list in the main window: filling, windows, centring, the select
// handler's query-box rule and its error path.

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include "event_wait.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "page/article_page.h"
#include "page_blocker.h"
#include "view/article_view.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

namespace {

// Gives the int first argument of each emission, in the order the spy recorded them.
QList<int> rowsOf(const QSignalSpy &spy)
{
    QList<int> rows;
    for (const QList<QVariant> &call : spy)
        rows.append(call.at(0).toInt());
    return rows;
}

QString gridText(WordListView *grid, int row)
{
    // The display text of the row's only column, which is the headword.
    return grid->model()->index(row, 0).data().toString();
}

// 1500 entries is more than one window of rows, so windowed mode loads only part of the set.
constexpr int WindowedCount = 1500;

} // namespace

class tst_WordList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowedStartup_firstWindowAndOneHandlerRun();
    void showWordWindow_bounds_data();
    void showWordWindow_bounds();
    void showWordWindow_singleEntry();
    void userNavigation_stopsAtWindowEdges();
    void centreOnRow_centresNewTarget();
    void centreOnRow_currentTarget_scrollsWithoutHandler();
    void selectHandler_queryBoxRule_data();
    void selectHandler_queryBoxRule();
    void selectHandler_caretAtEndAfterRowChange();
    void failingArticleRead_keepsRow();
    void rowChangeByPointer_pageIsComposedPage();
    void failedPage_shownByErrorReport();
};

void tst_WordList::windowedStartup_firstWindowAndOneHandlerRun()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(MainWindowFixture::numberedHeadwords(WindowedCount)), true);
    // create() and show() are separate steps so that the spy is connected before start-up makes
    // its first row choice; start() would run both and the spy would miss it.
    MainWindow *form = fixture.create();
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);
    fixture.show();

    QVERIFY(fixture.errors.isEmpty());
    QCOMPARE(rowsOf(handled), QList<int>{0});
    // Target 0 has no entries before it, so the window is the target and the 399 entries after it,
    // 400 rows in all.
    QCOMPARE(form->wordList()->rowCount(), 400);
    QCOMPARE(form->wordList()->row(), 0);
    QCOMPARE(fixture.form()->wordListController().windowBefore(), 0);
    // Headwords are numbered with five zero-padded digits, so row 399 is СЛОВО00399.
    QCOMPARE(gridText(form->wordList(), 399), u"СЛОВО00399"_s);
    QVERIFY(fixture.waitForArticle(u"СЛОВО00000 — статья 0"_s));
}

// The window holds up to 400 entries before the target, the target, and up to 399 after it. Target
// 1000 gives first entry 600, 400 rows before and 800 rows. Target 1497 gives 400 before plus 3
// from the target, 403 rows.
void tst_WordList::showWordWindow_bounds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("firstEntry");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("before"); // the target's row, current at the end
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("bottomRow"); // the last fully visible row
    // The list at its design height: 18 rows count as visible (9 above and
    // below), 22 show fully. Each row starts from the window of entry 0.
    QTest::newRow("first entry") << WindowedCount << 0 << 0 << 400 << 0 << 0 << 21;
    QTest::newRow("near the start") << WindowedCount << 5 << 0 << 405 << 5 << 0 << 21;
    QTest::newRow("399: all before fit") << WindowedCount << 399 << 0 << 799 << 399 << 387 << 408;
    // Target 400 is the first target for which the window is full on both sides.
    QTest::newRow("exactly 400") << WindowedCount << 400 << 0 << 800 << 400 << 388 << 409;
    QTest::newRow("middle") << WindowedCount << 1000 << 600 << 800 << 400 << 388 << 409;
    QTest::newRow("two before the end") << WindowedCount << WindowedCount - 3 << WindowedCount - 403 << 403 << 400
                                        << 381 << 402;
    QTest::newRow("last entry (added-row steps)")
        << WindowedCount << WindowedCount - 1 << WindowedCount - 401 << 401 << 400 << 379 << 400;
    // Only 10 entries: all of them fit, and the bottom row is clamped to row 9.
    QTest::newRow("set shorter than the list") << 10 << 7 << 0 << 10 << 7 << 0 << 9;
}

void tst_WordList::showWordWindow_bounds()
{
    QFETCH(int, count);
    QFETCH(int, target);
    QFETCH(int, firstEntry);
    QFETCH(int, rows);
    QFETCH(int, before);
    QFETCH(int, topRow);
    QFETCH(int, bottomRow);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(MainWindowFixture::numberedHeadwords(count)), true);
    MainWindow *form = fixture.start();
    WordListView *grid = form->wordList();
    // The expected top and bottom rows hold only at this height, so the height is checked first.
    QCOMPARE(grid->height(), 441);
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    form->wordListController().showRowsAround(target);

    QVERIFY(fixture.errors.isEmpty());
    QCOMPARE(fixture.form()->wordListController().windowTarget(), target);
    QCOMPARE(fixture.form()->wordListController().windowBefore(), before);
    QCOMPARE(grid->rowCount(), rows);
    QCOMPARE(grid->row(), before);
    // Rebuilding the window runs the handler exactly once, for the target's row.
    QCOMPARE(rowsOf(handled), QList<int>{before});
    // The first and last rows' texts fix the window's bounds within the set, padded like the
    // headwords.
    QCOMPARE(gridText(grid, 0), u"СЛОВО%1"_s.arg(firstEntry, 5, 10, QLatin1Char('0')));
    QCOMPARE(gridText(grid, rows - 1), u"СЛОВО%1"_s.arg(firstEntry + rows - 1, 5, 10, QLatin1Char('0')));
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"СЛОВО%1"_s.arg(target, 5, 10, QLatin1Char('0')));
    // The select handler must be attached again once the rows are rebuilt.
    QVERIFY(grid->selectHandlerAttached());
    QCOMPARE(grid->topRow(), topRow);
    // qMin clamps the bottom row when fewer rows remain than would fit, as in the last-entry and
    // 10-entry rows.
    QCOMPARE(qMin(grid->topRow() + grid->fullyVisibleRowCount(), grid->rowCount()) - 1, bottomRow);
}

// A set of one entry still makes one row choice and finishes start-up.
void tst_WordList::showWordWindow_singleEntry()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries({u"ДОМ"_s}), true);
    MainWindow *form = fixture.create();
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);
    fixture.show();

    QVERIFY(fixture.errors.isEmpty());
    QCOMPARE(rowsOf(handled), QList<int>{0});
    QCOMPARE(form->wordList()->rowCount(), 1);
    QCOMPARE(form->wordList()->row(), 0);
    QVERIFY(fixture.form()->startupDone());
}

// The window around 1000 holds entries 600 to 1399 as rows 0 to 799. Keys move only inside it and
// never load more rows.
void tst_WordList::userNavigation_stopsAtWindowEdges()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(MainWindowFixture::numberedHeadwords(WindowedCount)), true);
    MainWindow *form = fixture.start();
    form->wordListController().showRowsAround(1000);
    WordListView *grid = form->wordList();
    grid->setFocus();

    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->row(), 799);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"СЛОВО01399"_s);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->row(), 799);

    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(grid->row(), 0);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"СЛОВО00600"_s);
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->row(), 0);
    QVERIFY(fixture.errors.isEmpty());
}

// This set is written without windowed mode, so the list holds all 1500 rows.
void tst_WordList::centreOnRow_centresNewTarget()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(MainWindowFixture::numberedHeadwords(WindowedCount)));
    MainWindow *form = fixture.start();
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);
    WordListView *grid = form->wordList();
    // half is the number of rows that fit in the list's height, divided by two with integer
    // division.
    const int half = (grid->height() / grid->defaultRowHeight()) / 2;

    form->wordListController().centreOnRow(1000); // below the view: ends with `half` rows under it
    QCOMPARE(rowsOf(handled), QList<int>{1000});
    QCOMPARE(grid->row(), 1000);
    // The last fully visible row is half rows below the target.
    QCOMPARE(grid->topRow() + grid->fullyVisibleRowCount() - 1, 1000 + half);

    form->wordListController().centreOnRow(500); // above the view: ends with `half` rows over it
    QCOMPARE(grid->topRow(), 500 - half);

    form->wordListController().centreOnRow(WindowedCount - 1); // the last row: nothing below it
    QCOMPARE(grid->topRow() + grid->fullyVisibleRowCount() - 1, WindowedCount - 1);
    form->wordListController().centreOnRow(2); // near the top: as many as there are above it
    QCOMPARE(grid->topRow(), 0);
    // Each of the four calls moved to a new target and ran the handler once, in call order.
    QCOMPARE(rowsOf(handled), (QList<int>{1000, 500, WindowedCount - 1, 2}));
    QVERIFY(grid->selectHandlerAttached());
}

// When the target is already the current row, centring only scrolls and makes no new row choice.
void tst_WordList::centreOnRow_currentTarget_scrollsWithoutHandler()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(MainWindowFixture::numberedHeadwords(WindowedCount)));
    MainWindow *form = fixture.start();
    WordListView *grid = form->wordList();
    form->wordListController().centreOnRow(1000);
    // Scrolling to the top moves the view away from row 1000 and leaves the current row as it is.
    grid->scrollToTop();
    QCOMPARE(grid->topRow(), 0);
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    form->wordListController().centreOnRow(1000);

    QVERIFY(handled.isEmpty());
    QCOMPARE(grid->row(), 1000);
    const int half = (grid->height() / grid->defaultRowHeight()) / 2;
    QCOMPARE(grid->topRow() + grid->fullyVisibleRowCount() - 1, 1000 + half);
}

// After a row change the box keeps its text only if the row's headword equals that text apart from
// case; otherwise the box is cleared.
void tst_WordList::selectHandler_queryBoxRule_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    // Rows: 0 АБАЖУР, 1 ДОМ, 2 ДОМА, 3 дом
    QTest::newRow("same word in capitals") << u"дом"_s << 1 << u"дом"_s;
    QTest::newRow("same word in lower case") << u"дом"_s << 3 << u"дом"_s;
    QTest::newRow("longer headword") << u"дом"_s << 2 << QString();
    // The text is compared as it stands, so a trailing blank makes it differ and the box is
    // cleared.
    QTest::newRow("trailing blank is not trimmed") << u"дом "_s << 1 << QString();
    QTest::newRow("empty box stays empty") << QString() << 2 << QString();
}

void tst_WordList::selectHandler_queryBoxRule()
{
    QFETCH(QString, boxText);
    QFETCH(int, row);
    QFETCH(QString, expected);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries({u"АБАЖУР"_s, u"ДОМ"_s, u"ДОМА"_s, u"дом"_s}));
    MainWindow *form = fixture.start();
    // The text is set before the row changes, so the handler sees it.
    form->queryBox()->setText(boxText);

    form->wordList()->setRow(row);

    QCOMPARE(form->queryBox()->text(), expected);
}

void tst_WordList::selectHandler_caretAtEndAfterRowChange()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries({u"АБАЖУР"_s, u"ДОМ"_s, u"ДОМА"_s}));
    MainWindow *form = fixture.start();
    QLineEdit *edit = form->queryBox()->lineEdit();
    form->queryBox()->setText(u"дом"_s);
    // The first two characters are selected. After the row change the selection is gone and the
    // caret is at the end, position 3 for three letters.
    edit->setSelection(0, 2);

    form->wordList()->setRow(1);

    QCOMPARE(form->queryBox()->text(), u"дом"_s);
    QCOMPARE(edit->cursorPosition(), 3);
    QVERIFY(!edit->hasSelectedText());
}

void tst_WordList::failingArticleRead_keepsRow()
{
    MainWindowFixture fixture;
    // The third entry's article offset cannot be read as an integer.
    fixture.writeSetWithBadThirdOffset();
    MainWindow *form = fixture.start();
    QVERIFY(fixture.errors.isEmpty());
    form->wordList()->setFocus();
    QTest::keyClick(form->wordList(), Qt::Key_Down);
    QCOMPARE(form->wordList()->row(), 1);
    QVERIFY(fixture.waitForArticle(u"БАЛКОН"_s));

    // Moving to row 2 needs the article that cannot be read.
    QTest::keyClick(form->wordList(), Qt::Key_Down);

    // The exact message comes from the failed integer read of the offset.
    QCOMPARE(fixture.errors, QStringList{u"''abc'' is not a valid integer value."_s});
    // The list goes back to row 1, and the article on show stays БАЛКОН.
    QCOMPARE(form->wordList()->row(), 1);
    QVERIFY(fixture.waitForArticle(u"БАЛКОН"_s));
    // The headword on show stays the one whose article is shown.
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"БАЛКОН"_s);
}

void tst_WordList::rowChangeByPointer_pageIsComposedPage()
{
    MainWindowFixture fixture;
    // Headwords of different lengths: a stale length bolds the wrong text.
    const QStringList headwords = {u"АБАЖУРЧИК"_s, u"ДОМ"_s, u"ЯМА"_s};
    fixture.writeSet(MainWindowFixture::entries(headwords));
    MainWindow *form = fixture.start();
    QVERIFY(fixture.waitForArticle(u"АБАЖУРЧИК — статья 0"_s));
    QSignalSpy shown(form->articleView(), &ArticleView::pageShown);
    WordListView *grid = form->wordList();

    // Clicks the centre of row 1's rectangle in the viewport, as a user would.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());

    QCOMPARE(grid->row(), 1);
    // Showing a page is asynchronous; pageShown carries true on success, and the wait lasts up to
    // 10 s.
    WAIT_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
    QVERIFY(shown.last().first().toBool());
    // The shown page is the header plus a justified block with the headword in bold. Its length
    // comes from ДОМ, not from the nine letters of the previous headword.
    const QString expected = makePageHeader() + u"<div align=\"justify\"><B>ДОМ</B> — статья 1</div></body> </html>"_s;
    QCOMPARE(form->articleView()->currentPage(), expected);
    // The same page must come from composePage, so the view shows exactly what composePage builds.
    QCOMPARE(form->articleView()->currentPage(),
             composePage(u"ДОМ — статья 1"_s, u"ДОМ"_s, makePageHeader(), makePageFooter()));
}

void tst_WordList::failedPage_shownByErrorReport()
{
    MainWindowFixture fixture;
    std::vector<SetEntry> entries = MainWindowFixture::entries({u"АБАЖУР"_s, u"БАЛКОН"_s, u"ВЕТЕР"_s});
    // A script in the article: its page is a document of its own, loaded
    // from the view's scheme, so blocking the load fails it.
    entries[1].article += u"<script></script>"_s;
    fixture.writeSet(entries);
    MainWindow *form = fixture.start();
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — статья 0"_s));
    QSignalSpy shown(form->articleView(), &ArticleView::pageShown);
    PageBlocker blocker;
    // The page does not take ownership of the interceptor; the blocker stays a local and is
    // removed at the end.
    form->articleView()->page()->setUrlRequestInterceptor(&blocker);

    form->wordList()->setRow(1);

    WAIT_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
    // false in pageShown means the load of the page failed.
    QVERIFY(!shown.last().first().toBool());
    // The error comes through the error report after the failed load, so the test waits for it.
    WAIT_COMPARE(fixture.errors, QStringList{u"Страница статьи не показана."_s});
    // The row change stands; the view keeps what the engine holds.
    QCOMPARE(form->wordList()->row(), 1);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"БАЛКОН"_s);
    // The view still holds the previous article, АБАЖУР.
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — статья 0"_s));

    // The next page shows as usual and reports nothing.
    blocker.blocking = false;
    form->wordList()->setRow(2);
    QVERIFY(fixture.waitForArticle(u"ВЕТЕР — статья 2"_s));
    // The second page added no error; the one from the blocked load is still the only one.
    QCOMPARE(fixture.errors.size(), 1);
    // The interceptor is removed before the local blocker is destroyed, so the page is left with
    // no pointer to it.
    form->articleView()->page()->setUrlRequestInterceptor(nullptr);
}

GLOSSA_GUI_TEST_MAIN(tst_WordList)
#include "tst_word_list.moc"
