// SPDX-License-Identifier: GPL-3.0-or-later
// Looking a word up from the article in the real view: the double-click,
// the selection's limits, the view rectangle, and the "Копировать" menu.

#include <QAbstractItemModel>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>

#include "event_wait.h"
#include "gui_test_main.h"
#include "lookup/selection_lookup.h"
#include "main_window_fixture.h"
#include "view/article_context_menu.h"
#include "view/article_view.h"
#include "view/right_button_filter.h"
#include "widgets/panel_splitter.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

namespace {

// Entry 0's article holds the word "СВЕТ" in a span of its own; the first
// headword that begins with it is СВЕТИЛО.
std::vector<SetEntry> lampSet()
{
    // Entries are listed in headword order, so СВЕТИЛО sits at row 2 of the word list. The spans
    // "w" and "x" give the tests fixed targets for clicks and selections: "w" holds a word that
    // some headword starts with, and "x" holds one that no headword starts with.
    return {
        {u"АБАЖУР"_s, u"АБАЖУР — колпак, смягчающий <span id=\"w\">СВЕТ</span> <span id=\"x\">лампы</span>"_s},
        {u"ЛАМПА"_s, u"ЛАМПА — статья 1"_s},
        {u"СВЕТИЛО"_s, u"СВЕТИЛО — статья 2"_s},
        {u"СВЕТИЛЬНИК"_s, u"СВЕТИЛЬНИК — статья 3"_s},
    };
}

// Serialises the text as a one-element compact JSON array and strips the brackets. This leaves a
// double-quoted literal with quotes, backslashes and control characters escaped, ready to be
// spliced into a script through arg(). For example, the id w becomes ["w"] (5 bytes), and mid(1,
// 3) gives "w".
QString jsString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The global point at the centre of the element with this id.
QPoint elementCentre(MainWindow *form, const QString &id)
{
    // The script returns the element's centre in the page's viewport coordinates as a two-number
    // array, which arrives here as a variant list.
    const QVariantList xy = runJavaScript(
                                form->articleView(),
                                u"(function(){var r=document.getElementById(%1)"
                                u".getBoundingClientRect();"
                                u"return [r.left + r.width / 2, r.top + r.height / 2];})()"_s.arg(jsString(id)))
                                .toList();
    // Any result other than a pair of numbers gives a null point.
    if (xy.size() != 2)
        return {};
    // Page coordinates are rounded to whole pixels, then mapped from the view to the screen. For
    // example, (120.5, 33.2) becomes (121, 33) before mapToGlobal.
    return form->articleView()->mapToGlobal(QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble())));
}

// Puts the text into the page in a block that keeps its blanks and selects
// all of it (nothing for an empty text). Returns the selection as the page
// sees it.
QString selectInPage(ArticleView *view, const QString &text)
{
    // The div with id "sel" is made on the first call and reused afterwards. white-space: pre
    // keeps the blanks and line breaks, so s.toString() can return the text exactly as given, and
    // callers compare the two. For an empty text no range is added, so the selection ends up
    // empty.
    return runJavaScript(view,
                         u"(function(t){var d=document.getElementById('sel');"
                         u"if(!d){d=document.createElement('div');d.id='sel';d.style.whiteSpace='pre';"
                         u"document.body.appendChild(d);}"
                         u"d.textContent=t;var s=window.getSelection();s.removeAllRanges();"
                         u"if(t.length){var r=document.createRange();r.selectNodeContents(d);s.addRange(r);}"
                         u"return s.toString();})(%1)"_s.arg(jsString(text)))
        .toString();
}

// Returns without waiting. The view's selectedText() follows the page only later, so callers poll
// it before going on.
void selectElement(ArticleView *view, const QString &id)
{
    runJavaScript(view,
                  u"(function(){var s=window.getSelection();s.removeAllRanges();"
                  u"var r=document.createRange();r.selectNodeContents(document.getElementById(%1));"
                  u"s.addRange(r);})()"_s.arg(jsString(id)));
}

// A click and then a double-click at a global point, as the user makes them.
void doubleClickAt(MainWindow *form, const QPoint &global)
{
    // The pointer itself is moved as well, because the test events carry only the window-local
    // position.
    QCursor::setPos(global);
    QWindow *window = form->windowHandle();
    const QPoint local = form->mapFromGlobal(global);
    // A single click comes first, as a user's first press and release do before the second press
    // makes the double-click.
    QTest::mouseClick(window, Qt::LeftButton, {}, local);
    QTest::mouseDClick(window, Qt::LeftButton, {}, local);
}

// A point of the view rectangle: "left", "left+1", "centre", "right-1",
// "right" (left + width), the same with top and bottom for y.
int coordinate(const QString &at, int start, int length)
{
    // The order of tests matters: "centre" first, then the +1 and -1 suffixes, then the bare
    // edges. Whatever is left ("right", "bottom") gives start + length, which is one past the
    // rectangle's last pixel. Example with left 100 and width 400: centre 300, left+1 101, right-1
    // 499, right 500.
    if (at == u"centre"_s)
        return start + length / 2;
    if (at.endsWith(u"+1"_s))
        return start + 1;
    if (at.endsWith(u"-1"_s))
        return start + length - 1;
    if (at == u"left"_s || at == u"top"_s)
        return start;
    return start + length;
}

} // namespace

// Each test function starts its own main window on the lamp set through startLampSet and checks
// the result through the window's public accessors and its selectionLookedUp signal.
class tst_LookupFromArticle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so each one has the right-button filter
    // in place before its window is made.
    void init();
    void cleanup();

    void doubleClick_looksUpTheWord();
    void doubleClick_againBeforeTheTick_oneLookUp();
    void doubleClick_wordWithoutHeadword_data();
    void doubleClick_wordWithoutHeadword();
    void selection_lengthLimits_data();
    void selection_lengthLimits();
    void doubleClick_onlyStrictlyInsideTheView_data();
    void doubleClick_onlyStrictlyInsideTheView();
    void doubleClick_onTheWordList_nothing();
    void viewScreenRect_followsTheView();
    void copy1Click_data();
    void copy1Click();
    void rightClick_menuCopiesTheSelection();

private:
    MainWindow *startLampSet(MainWindowFixture &fixture);
};

void tst_LookupFromArticle::init()
{
    // As main() does before the window exists.
    installRightButtonFilter();
}

// Undoes init after every test function, so the next test installs the filter again from nothing.
void tst_LookupFromArticle::cleanup()
{
    removeRightButtonFilter();
}

// Returns null if start-up reported errors, if entry 0's article never appeared, or if the first
// tick did not end within 2000 ms. Callers only need QVERIFY(form).
MainWindow *tst_LookupFromArticle::startLampSet(MainWindowFixture &fixture)
{
    fixture.writeSet(lampSet());
    MainWindow *form = fixture.start();
    if (!fixture.errors.isEmpty() || !fixture.waitForArticle(u"колпак"_s))
        return nullptr;
    // The first tick after creation has passed.
    QTimer *tick = form->pointerWatch();
    // Waiting for the start-up tick to end means a test's double-click arms a fresh tick rather
    // than landing inside the first one.
    return waitUntil([tick] { return !tick->isActive(); }, 2000) ? form : nullptr;
}

// The signal carries the word as the page has it (СВЕТ), while the box shows it lower-cased. The
// list moves to row 2, the first headword that starts with it, and the history receives the
// headword that was on show before.
void tst_LookupFromArticle::doubleClick_looksUpTheWord()
{
    MainWindowFixture fixture;
    MainWindow *form = startLampSet(fixture);
    QVERIFY(form);
    QSignalSpy lookedUp(form, &MainWindow::selectionLookedUp);
    const QPoint word = elementCentre(form, u"w"_s);
    // This guard matters because the look-up is armed only strictly inside the view rectangle (see
    // doubleClick_onlyStrictlyInsideTheView).
    QVERIFY(MainWindow::strictlyInside(form->viewScreenRect(), word));

    doubleClickAt(form, word);

    WAIT_COMPARE_WITH_TIMEOUT(lookedUp.size(), 1, 3000);
    QCOMPARE(lookedUp.at(0).at(0).toString(), u"СВЕТ"_s);
    QCOMPARE(form->queryBox()->text(), u"свет"_s);
    QCOMPARE(form->wordList()->row(), 2);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"СВЕТИЛО"_s);
    QVERIFY(fixture.waitForArticle(u"СВЕТИЛО — статья 2"_s));
    QCOMPARE(form->queryBox()->listItems(), QStringList{u"абажур"_s});
    QVERIFY(fixture.errors.isEmpty());
}

// A second double-click arrives while the tick armed by the first is still running. It must not
// lead to a second look-up or a second history entry.
void tst_LookupFromArticle::doubleClick_againBeforeTheTick_oneLookUp()
{
    MainWindowFixture fixture;
    MainWindow *form = startLampSet(fixture);
    QVERIFY(form);
    QSignalSpy lookedUp(form, &MainWindow::selectionLookedUp);
    const QPoint word = elementCentre(form, u"w"_s);

    doubleClickAt(form, word);
    // This confirms the second double-click really does land while the tick is pending.
    QVERIFY(form->pointerWatch()->isActive());
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, form->mapFromGlobal(word));

    WAIT_COMPARE_WITH_TIMEOUT(lookedUp.size(), 1, 3000);
    QVERIFY(fixture.waitForArticle(u"СВЕТИЛО — статья 2"_s));
    // Neither the tick nor a wait for the engine's selection is pending, so
    // that no second look-up can follow.
    const SelectionLookup *lookup = form->findChild<SelectionLookup *>();
    QVERIFY(lookup);
    // Counting happens only after the timer and the selection wait have both gone quiet, so a late
    // second look-up would still be caught.
    WAIT_VERIFY(!form->pointerWatch()->isActive() && !lookup->waiting());
    QCOMPARE(lookedUp.size(), 1);
    QCOMPARE(form->queryBox()->listItems(), QStringList{u"абажур"_s});
    QCOMPARE(form->wordList()->row(), 2);
}

void tst_LookupFromArticle::doubleClick_wordWithoutHeadword_data()
{
    QTest::addColumn<bool>("selectedBefore");
    QTest::newRow("word not selected") << false;
    QTest::newRow("word already selected") << true;
}

// Each round double-clicks ЛАМПЫ once more. The signal count goes 1 and then 2, but the history
// keeps its single entry and the list stays on row 0.
void tst_LookupFromArticle::doubleClick_wordWithoutHeadword()
{
    QFETCH(bool, selectedBefore);
    MainWindowFixture fixture;
    MainWindow *form = startLampSet(fixture);
    QVERIFY(form);
    QSignalSpy lookedUp(form, &MainWindow::selectionLookedUp);
    if (selectedBefore) {
        selectElement(form->articleView(), u"x"_s);
        // In the "already selected" row, the double-click lands on a word that is selected
        // already.
        WAIT_COMPARE_WITH_TIMEOUT(form->articleView()->selectedText(), u"лампы"_s, 3000);
    }
    const QPoint word = elementCentre(form, u"x"_s);

    // No headword begins with ЛАМПЫ: the list and the article stay, the box
    // shows the word, and the history still gets the headword on show.
    for (int round = 1; round <= 2; ++round) {
        doubleClickAt(form, word);
        WAIT_COMPARE_WITH_TIMEOUT(lookedUp.size(), round, 3000);
        QCOMPARE(lookedUp.last().at(0).toString(), u"лампы"_s);
        QCOMPARE(form->queryBox()->text(), u"лампы"_s);
        QCOMPARE(form->wordList()->row(), 0);
        QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"АБАЖУР"_s);
        QCOMPARE(form->queryBox()->listItems(), QStringList{u"абажур"_s});
    }
    QVERIFY(fixture.articleText().contains(u"колпак"_s));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_LookupFromArticle::selection_lengthLimits_data()
{
    // Each row puts "selection" into the page; "lookedUp" is the text the signal must carry.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("lookedUp"); // empty: ignored

    // The limit is 130 UTF-16 code units, counted after blanks and line breaks at both ends are
    // dropped. This is why 130 letters pass while 131 give no look-up, even when wrapped in
    // blanks.
    const QString a130(130, u'а');
    QTest::newRow("130 units") << a130 << a130;
    QTest::newRow("131 units") << QString(131, u'а') << QString();
    QTest::newRow("130 units between blanks") << (u"  \t"_s + a130 + u" \n "_s) << a130;
    QTest::newRow("131 units between blanks") << (u" "_s + QString(131, u'б') + u"\n\t"_s) << QString();
    QTest::newRow("blanks and line breaks only") << u" \n\t  \n "_s << QString();
    QTest::newRow("nothing selected") << QString() << QString();
    // 65 letters outside the BMP are 130 code units.
    QString astral;
    for (int i = 0; i < 65; ++i)
        astral += u"\U0001D538"_s;
    QTest::newRow("130 units as surrogate pairs") << astral << astral;
    // 130 units of surrogate pairs plus one BMP letter makes 131 units, which is past the limit.
    QTest::newRow("131 units with surrogate pairs") << (astral + u'а') << QString();
    // The blanks are trimmed, and "ламп" is looked up even though it is a prefix and not a whole
    // headword.
    QTest::newRow("a word that starts a headword") << u" ламп "_s << u"ламп"_s;
}

void tst_LookupFromArticle::selection_lengthLimits()
{
    QFETCH(QString, selection);
    QFETCH(QString, lookedUp);
    MainWindowFixture fixture;
    MainWindow *form = startLampSet(fixture);
    QVERIFY(form);
    QSignalSpy spy(form, &MainWindow::selectionLookedUp);

    const QString pageSelection = selectInPage(form->articleView(), selection);
    // This checks that the page kept the text byte for byte, blanks included, before the view is
    // consulted.
    QCOMPARE(pageSelection, selection);
    // The view's copy of the selection follows the page only after a while.
    WAIT_COMPARE_WITH_TIMEOUT(form->articleView()->selectedText(), selection, 3000);

    // A tick with no double-click pending reads the selection at once.
    form->pointerWatch()->start();
    // The tick stops itself, so an inactive timer means it has run.
    WAIT_VERIFY_WITH_TIMEOUT(!form->pointerWatch()->isActive(), 2000);

    // With no look-up, nothing may change: no signal, an empty history and box, and the list still
    // on row 0.
    if (lookedUp.isEmpty()) {
        QCOMPARE(spy.size(), 0);
        QCOMPARE(form->queryBox()->count(), 0);
        QCOMPARE(form->queryBox()->text(), QString());
        QCOMPARE(form->wordList()->row(), 0);
    } else {
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), lookedUp);
        QCOMPARE(form->queryBox()->listItems(), QStringList{u"абажур"_s});
        // The box shows the signal's text lower-cased; the history receives АБАЖУР, the headword
        // on show before.
        QCOMPARE(form->queryBox()->text(), lookedUp.toLower());
    }
    QVERIFY(fixture.errors.isEmpty());
}

void tst_LookupFromArticle::doubleClick_onlyStrictlyInsideTheView_data()
{
    QTest::addColumn<QString>("xAt");
    QTest::addColumn<QString>("yAt");
    // "inside" is the value strictlyInside must give for the point; "rightButton" sends a right
    // double-click instead.
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("rightButton");
    QTest::newRow("centre") << u"centre"_s << u"centre"_s << true << false;
    QTest::newRow("next to the top-left corner") << u"left+1"_s << u"top+1"_s << true << false;
    QTest::newRow("next to the bottom-right corner") << u"right-1"_s << u"bottom-1"_s << true << false;
    QTest::newRow("left edge") << u"left"_s << u"centre"_s << false << false;
    QTest::newRow("right edge") << u"right"_s << u"centre"_s << false << false;
    QTest::newRow("top edge") << u"centre"_s << u"top"_s << false << false;
    QTest::newRow("bottom edge") << u"centre"_s << u"bottom"_s << false << false;
    QTest::newRow("top-left corner") << u"left"_s << u"top"_s << false << false;
    QTest::newRow("right button, centre") << u"centre"_s << u"centre"_s << true << true;
}

void tst_LookupFromArticle::doubleClick_onlyStrictlyInsideTheView()
{
    QFETCH(QString, xAt);
    QFETCH(QString, yAt);
    QFETCH(bool, inside);
    QFETCH(bool, rightButton);
    MainWindowFixture fixture;
    MainWindow *form = startLampSet(fixture);
    QVERIFY(form);
    // The scope guard closes the context menu that a right-button event can open, even when a
    // QCOMPARE leaves the function early.
    const auto closeMenu = qScopeGuard([form] { form->contextMenu()->close(); });
    const QRect rect = form->viewScreenRect();
    // Example: with the rectangle at (100, 50) and size 400×300, the "right edge" row uses x = 500
    // and y = 200. x = 500 lies outside the rectangle, whose right() is 499.
    const QPoint point(coordinate(xAt, rect.left(), rect.width()), coordinate(yAt, rect.top(), rect.height()));
    // This check confirms the point falls on the intended side of the edge before any event is
    // sent.
    QCOMPARE(MainWindow::strictlyInside(rect, point), inside);

    if (rightButton) {
        QCursor::setPos(point);
        // A right double-click is sent alone, without the preceding single click that
        // doubleClickAt adds.
        QTest::mouseDClick(form->windowHandle(), Qt::RightButton, {}, form->mapFromGlobal(point));
    } else {
        doubleClickAt(form, point);
    }

    // The filter arms the timer as a left double-click passes.
    QCOMPARE(form->pointerWatch()->isActive(), inside && !rightButton);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_LookupFromArticle::doubleClick_onTheWordList_nothing()
{
    MainWindowFixture fixture;
    MainWindow *form = startLampSet(fixture);
    QVERIFY(form);
    QSignalSpy lookedUp(form, &MainWindow::selectionLookedUp);
    selectElement(form->articleView(), u"w"_s);
    WAIT_COMPARE_WITH_TIMEOUT(form->articleView()->selectedText(), u"СВЕТ"_s, 3000);

    // On the current row, so the article and its selection stay.
    const QRect rowRect = form->wordList()->visualRect(form->wordList()->model()->index(0, 0));
    // x = 20 in the list's viewport, at the height of row 0's centre, so the point is well left of
    // the article view.
    const QPoint onList = form->wordList()->viewport()->mapToGlobal(QPoint(20, rowRect.center().y()));
    QVERIFY(!MainWindow::strictlyInside(form->viewScreenRect(), onList));
    doubleClickAt(form, onList);

    // A double-click outside the view must not arm the tick at all.
    QVERIFY(!form->pointerWatch()->isActive());
    runEventsFor(300); // no look-up may follow within this time
    QCOMPARE(lookedUp.size(), 0);
    QCOMPARE(form->queryBox()->count(), 0);
    QCOMPARE(form->wordList()->row(), 0);
    // Double-clicking the current row keeps the article, so the selection made before survives.
    QCOMPARE(form->articleView()->selectedText(), u"СВЕТ"_s);
}

void tst_LookupFromArticle::viewScreenRect_followsTheView()
{
    MainWindowFixture fixture;
    MainWindow *form = startLampSet(fixture);
    QVERIFY(form);
    // The rectangle is the view's own size placed at its global top-left corner.
    QCOMPARE(form->viewScreenRect(),
             QRect(form->articleView()->mapToGlobal(QPoint(0, 0)), form->articleView()->size()));

    const QRect before = form->viewScreenRect();
    const int leftBefore = form->lookupPanel()->width();
    // Dragging the splitter 40 px to the right widens the left panel by 40. The view's left edge
    // moves by the same 40 while its right edge stays put.
    form->splitter()->dragTo(leftBefore + 40);
    QCOMPARE(form->lookupPanel()->width(), leftBefore + 40);
    const QRect after = form->viewScreenRect();
    QCOMPARE(after.left(), before.left() + 40);
    QCOMPARE(after.right(), before.right());
    QCOMPARE(after, QRect(form->articleView()->mapToGlobal(QPoint(0, 0)), form->articleView()->size()));

    // Moving the whole window shifts the rectangle by the same amount. The move reaches the window
    // asynchronously, hence the wait.
    form->move(form->pos() + QPoint(17, 9));
    WAIT_COMPARE(form->viewScreenRect().topLeft(), after.topLeft() + QPoint(17, 9));
}

void tst_LookupFromArticle::copy1Click_data()
{
    QTest::addColumn<QString>("selection");
    QTest::newRow("selection with blanks at its ends") << u"  свет\tлампы \n\t"_s;
    QTest::newRow("nothing selected") << QString();
}

void tst_LookupFromArticle::copy1Click()
{
    QFETCH(QString, selection);
    MainWindowFixture fixture;
    MainWindow *form = startLampSet(fixture);
    QVERIFY(form);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is preset to a different text, so the "nothing selected" row proves
    // copySelection overwrites it with an empty text instead of leaving it.
    clipboard->setText(u"прежнее"_s);
    QCOMPARE(selectInPage(form->articleView(), selection), selection);
    WAIT_COMPARE_WITH_TIMEOUT(form->articleView()->selectedText(), selection, 3000);

    form->copySelection();

    // The selection is copied as the page has it: unlike a look-up, blanks at the ends are kept.
    QCOMPARE(clipboard->text(), selection);
    // Even for an empty selection the clipboard holds text data, not nothing at all.
    QVERIFY(clipboard->mimeData()->hasText());
    QVERIFY(fixture.errors.isEmpty());
}

void tst_LookupFromArticle::rightClick_menuCopiesTheSelection()
{
    MainWindowFixture fixture;
    MainWindow *form = startLampSet(fixture);
    QVERIFY(form);
    // Clearing first means the checks below cannot pass on leftover clipboard content.
    QGuiApplication::clipboard()->clear();
    selectElement(form->articleView(), u"w"_s);
    WAIT_COMPARE_WITH_TIMEOUT(form->articleView()->selectedText(), u"СВЕТ"_s, 3000);
    const QPoint word = elementCentre(form, u"w"_s);
    QCursor::setPos(word);
    const auto closeMenu = qScopeGuard([form] { form->contextMenu()->close(); });

    // A single right click opens the menu; no double-click is involved.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, form->mapFromGlobal(word));

    WAIT_VERIFY_WITH_TIMEOUT(form->contextMenu()->isVisible(), 3000);
    // The menu holds exactly one action, the copy action.
    QCOMPARE(form->contextMenu()->actions(), QList<QAction *>{form->copyAction()});
    QCOMPARE(form->copyAction()->text(), u"Копировать"_s);
    // The click goes to the centre of the action's own geometry in the menu.
    QTest::mouseClick(form->contextMenu(), Qt::LeftButton, {},
                      form->contextMenu()->actionGeometry(form->copyAction()).center());
    WAIT_VERIFY(!form->contextMenu()->isVisible());
    // After the menu closes, the clipboard holds the view's selection.
    QCOMPARE(QGuiApplication::clipboard()->text(), form->articleView()->selectedText());
    QVERIFY(QGuiApplication::clipboard()->text().contains(u"СВЕТ"_s));
    QVERIFY(fixture.errors.isEmpty());
}

GLOSSA_GUI_TEST_MAIN(tst_LookupFromArticle)
#include "tst_lookup_from_article.moc"
