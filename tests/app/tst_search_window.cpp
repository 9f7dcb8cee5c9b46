// SPDX-License-Identifier: GPL-3.0-or-later
// The search window "Поиск по статьям" driven as a user does: opened by
// Ctrl+Shift+F from every control, typing and its status, choosing results in
// both list modes, Esc, and the pointer over the main window meanwhile.

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "event_wait.h"
#include "fulltext_ui/search_results_model.h"
#include "fulltext_ui/search_window.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "russian_keymap.h"
#include "search_fixture.h"
#include "view/article_view.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

#if defined(GLOSSA_HAVE_X11) && QT_CONFIG(xcb)
// TEST_XKB is defined only when the build has X11 support and Qt's xcb platform; the Russian-group
// key test below checks it and skips without it.
#define TEST_XKB 1
#include "x11_keys.h"
// Xlib's macros clash with Qt names: include them last.
#include <X11/X.h>
#include <X11/keysym.h>
#endif

using namespace Qt::StringLiterals;
using search_fixture::entryOf;

namespace {

// The main window started on the indexed set, active, the box focused.
bool startIndexed(MainWindowFixture &fixture, bool windowed = false)
{
    // The pointer is parked at the screen corner before the window appears, so it does not start
    // over the main window, where pointer movement can move the focus, as the pointer test below
    // shows.
    QCursor::setPos(0, 0);
    // The windowed flag is passed on to the fixture, so one test can run in both list modes the
    // data rows name.
    search_fixture::writeIndexedSet(fixture, windowed);
    MainWindow *form = fixture.start();
    form->activateWindow();
    // A failure here returns false instead of failing the test, so the caller's QVERIFY reports it
    // at the test's own line.
    if (!QTest::qWaitForWindowActive(form))
        return false;
    form->queryBox()->setFocus();
    // Success needs both an empty error list after start-up and the first entry's article actually
    // shown; the second check waits for the page.
    return fixture.errors.isEmpty() && fixture.waitForArticle(u"БАЛКОН, -а, м."_s);
}

// Reads the display text of the first column of every row, top to bottom, so the order of the list
// is compared as well as its contents; an empty model gives an empty list.
QStringList headwordsShown(SearchWindow *window)
{
    QStringList headwords;
    const QAbstractItemModel *model = window->resultList()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        headwords.append(model->index(row, 0).data().toString());
    return headwords;
}

// The count comes from a script run in the article page; if the result is not a number, toInt
// gives 0, the same as a page without marks.
int marksInArticle(ArticleView *view)
{
    return runJavaScript(view, u"document.querySelectorAll('mark.glossa-hit').length"_s).toInt();
}

// Each hit mark's text is joined with "|", so one mark over "лошадь" reads "лошадь" and two would
// read "a|b"; a page with no marks gives an empty string.
QString markedText(ArticleView *view)
{
    return runJavaScript(
               view, u"Array.from(document.querySelectorAll('mark.glossa-hit')).map(m => m.textContent).join('|')"_s)
        .toString();
}

} // namespace

// Each test builds its own fixture and main window, waits for the indexed set's first article,
// then drives the search window that search_fixture::openByKey opens with Ctrl+Shift+F.
class tst_SearchWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ctrlShiftF_opensFromEveryControl_data();
    void ctrlShiftF_opensFromEveryControl();
    void typing_showsResultsAndStatus_data();
    void typing_showsResultsAndStatus();
    void choosingResult_showsEntry_data();
    void choosingResult_showsEntry();
    void upAndDown_showEachResult();
    void currentRow_highlightsChangeWithoutReshow();
    void escape_closesAndKeepsQuery();
    void pointerOverMainWindow_leavesSearchWindowActive();
    void placement_besideMainWindowAndRemembered();
    void x11_keysInRussianGroupDriveSearchWindow();
};

void tst_SearchWindow::ctrlShiftF_opensFromEveryControl_data()
{
    // One row for each main-window control that can hold the focus when the key is pressed.
    QTest::addColumn<QString>("control");
    QTest::newRow("query box") << u"box"_s;
    QTest::newRow("word list") << u"list"_s;
    QTest::newRow("article view") << u"view"_s;
}

void tst_SearchWindow::ctrlShiftF_opensFromEveryControl()
{
    QFETCH(QString, control);
    MainWindowFixture fixture;
    QVERIFY(startIndexed(fixture));
    MainWindow *form = fixture.form();
    // Text is put in the box first so the test can tell whether the Shift press cleared it, which
    // happens only when the box itself has the focus.
    form->queryBox()->setText(u"дом"_s);
    if (control == u"list"_s)
        form->wordList()->setFocus();
    else if (control == u"view"_s)
        form->articleView()->setFocusToDoc();
    // The key must not be sent until the focus has settled in a widget of the main window, or it
    // would go to whatever window held the focus before.
    WAIT_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == form);

    // Returns the search window once it is open, or null, which the next line rejects.
    SearchWindow *window = search_fixture::openByKey(form);

    QVERIFY(window);
    QCOMPARE(window->windowTitle(), u"Поиск по статьям"_s);
    // Non-modal and parented on the main window: the main window keeps taking input while the
    // search window is open.
    QVERIFY(!window->isModal());
    QCOMPARE(window->parentWidget(), static_cast<QWidget *>(form));
    WAIT_VERIFY(window->isActiveWindow());
    // The Shift press empties the query box first, as it always does there.
    QCOMPARE(form->queryBox()->text(), control == u"box"_s ? QString() : u"дом"_s);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_SearchWindow::typing_showsResultsAndStatus_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("headwords");
    QTest::addColumn<QString>("status");
    // The headword's own match first, then by relevance.
    QTest::newRow("forms of a word") << u"лошадь"_s << QStringList{u"ЛОШАДЬ"_s, u"КОНЬ"_s, u"ТЕЛЕГА"_s}
                                     << u"Найдено статей: 3"_s;
    // Both words have to match: "изба" alone finds ИЗБА and ДОМ, as the highlight test below
    // shows, but with "жилое" only ДОМ is left.
    QTest::newRow("two words") << u"жилое изба"_s << QStringList{u"ДОМ"_s} << u"Найдено статей: 1"_s;
    QTest::newRow("nothing") << u"жираф"_s << QStringList{} << u"Ничего не найдено"_s;
    // A query made only of an exclusion finds nothing; it does not return every entry.
    QTest::newRow("exclusions only") << u"-дом"_s << QStringList{} << u"Ничего не найдено"_s;
    // A blank query shows no results and an empty status line, unlike the nothing-found text of
    // the rows above.
    QTest::newRow("blank") << u" "_s << QStringList{} << QString();
}

void tst_SearchWindow::typing_showsResultsAndStatus()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, headwords);
    QFETCH(QString, status);
    MainWindowFixture fixture;
    QVERIFY(startIndexed(fixture));
    SearchWindow *window = search_fixture::openByKey(fixture.form());
    QVERIFY(window);
    // The spy is set up before typing so it counts every results emission caused by the typed
    // keys.
    QSignalSpy shown(window, &SearchWindow::resultsShown);

    search_fixture::typeText(window->queryLine(), typed);

    // The keys' queries run in the background; the latest one's results are
    // shown (the headword matches first, then all ranked), those of a query
    // superseded while it ran never.
    QVERIFY(search_fixture::waitForResults(window));
    QVERIFY(!shown.isEmpty());
    // The number of emissions has an upper limit: for the six letters of "лошадь" at most twelve,
    // which a query per key plus superseded results shown late would be able to exceed.
    QVERIFY(shown.size() <= 2 * typed.size());
    QCOMPARE(headwordsShown(window), headwords);
    QCOMPARE(window->statusLine()->text(), status);
    const QAbstractItemModel *model = window->resultList()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The accessible text has to begin with the headword, so the row is read by the same word
        // the list shows.
        QVERIFY(index.data(Qt::AccessibleTextRole).toString().startsWith(headwords[row]));
        // Every result row, whatever its query, has a snippet and at least one mark range.
        QVERIFY(!index.data(SearchResultsModel::SnippetRole).toString().isEmpty());
        QVERIFY(!window->resultsModel()->hit(row)->marks.isEmpty());
    }
    QVERIFY(fixture.errors.isEmpty());
}

void tst_SearchWindow::choosingResult_showsEntry_data()
{
    QTest::addColumn<bool>("windowed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("boxBefore");
    QTest::addColumn<QString>("boxAfter");
    // "лошадь": ЛОШАДЬ, КОНЬ, ТЕЛЕГА; each way chooses КОНЬ.
    for (const bool windowed : {false, true}) {
        // Each way of choosing runs once in the full list mode and once in the windowed one.
        const char *mode = windowed ? "windowed" : "full";
        // "ба" does not read as КОНЬ, so showing the chosen row has to empty the box, as boxAfter
        // says.
        QTest::addRow("%s, Down twice", mode) << windowed << u"down"_s << u"ба"_s << QString();
        QTest::addRow("%s, Enter", mode) << windowed << u"enter"_s << u"ба"_s << QString();
        QTest::addRow("%s, click", mode) << windowed << u"click"_s << u"ба"_s << QString();
        QTest::addRow("%s, double-click", mode) << windowed << u"double-click"_s << u"ба"_s << QString();
        // The box keeps a text that reads as the row, as after a search hit.
        QTest::addRow("%s, box holds the headword", mode) << windowed << u"click"_s << u"конь"_s << u"конь"_s;
    }
}

void tst_SearchWindow::choosingResult_showsEntry()
{
    QFETCH(bool, windowed);
    QFETCH(QString, how);
    QFETCH(QString, boxBefore);
    QFETCH(QString, boxAfter);
    MainWindowFixture fixture;
    QVERIFY(startIndexed(fixture, windowed));
    MainWindow *form = fixture.form();
    // The box's history is set and kept so the end can check that choosing a result adds nothing
    // to it.
    form->queryBox()->setListItems({u"кот"_s, u"мяч"_s});
    const QStringList history = form->queryBox()->listItems();
    SearchWindow *window = search_fixture::openByKey(form);
    QVERIFY(window);
    WAIT_VERIFY(window->isActiveWindow());
    form->queryBox()->setText(boxBefore);
    search_fixture::typeText(window->queryLine(), u"лошадь"_s);
    QVERIFY(search_fixture::waitForResults(window));
    QListView *list = window->resultList();
    // The point is taken only after the results arrive, because before that the second row, КОНЬ,
    // has no rectangle in the view.
    const QPoint second = list->visualRect(list->model()->index(1, 0)).center();

    if (how == u"down"_s) {
        // From no current row, the first Down makes ЛОШАДЬ current and the second makes КОНЬ
        // current, as upAndDown_showEachResult shows step by step.
        QTest::keyClick(window->queryLine(), Qt::Key_Down);
        QTest::keyClick(window->queryLine(), Qt::Key_Down);
    } else if (how == u"enter"_s) {
        // КОНЬ current, then the user moves the main list away: Enter shows it again.
        QTest::keyClick(window->queryLine(), Qt::Key_Down);
        QTest::keyClick(window->queryLine(), Qt::Key_Down);
        // KОНЬ's article has to be on screen before the main list is moved, or the later wait
        // would pass without Enter doing anything.
        QVERIFY(fixture.waitForArticle(u"То же, что лошадь"_s));
        form->queryBox()->setText(boxBefore);
        // Moving one row up takes the main list off КОНЬ; either neighbouring article is accepted
        // below because which entry comes before it is not fixed here.
        form->wordList()->setRow(form->wordList()->row() - 1);
        QVERIFY(fixture.waitForArticle(u"Жилое здание"_s) || fixture.waitForArticle(u"Деревянный"_s));
        // The search window's current row is still КОНЬ, so Return has to show it again even
        // though the row did not change.
        QTest::keyClick(window->queryLine(), Qt::Key_Return);
    } else if (how == u"click"_s) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    } else {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    }

    // The entry number is compared through rowToEntry, so the right entry is checked, not just a
    // row whose headword reads the same.
    const int entry = entryOf(u"КОНЬ"_s);
    QVERIFY(fixture.waitForArticle(u"То же, что лошадь"_s));
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"КОНЬ"_s);
    QCOMPARE(form->wordListController().rowToEntry(form->wordList()->row()), entry);
    QCOMPARE(form->queryBox()->text(), boxAfter);
    QCOMPARE(form->queryBox()->listItems(), history);
    // Only the query's word gets marked in the article: a single mark reading "лошадь".
    WAIT_COMPARE(markedText(form->articleView()), u"лошадь"_s);
    QVERIFY(window->isActiveWindow());
    // After a choice the focus stays in the search window, so the user can go on typing or moving
    // through results.
    QCOMPARE(QApplication::focusWidget()->window(), static_cast<QWidget *>(window));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_SearchWindow::upAndDown_showEachResult()
{
    MainWindowFixture fixture;
    QVERIFY(startIndexed(fixture));
    MainWindow *form = fixture.form();
    SearchWindow *window = search_fixture::openByKey(form);
    QVERIFY(window);
    search_fixture::typeText(window->queryLine(), u"лошадь"_s);
    QVERIFY(search_fixture::waitForResults(window));
    QSignalSpy chosen(window, &SearchWindow::resultChosen);

    // Each key is paired with the headword expected after it; the fourth Down at ТЕЛЕГА and the
    // last Up at ЛОШАДЬ are at the ends and leave the row where it was.
    const QList<std::pair<Qt::Key, QString>> steps = {
        {Qt::Key_Down, u"ЛОШАДЬ"_s}, {Qt::Key_Down, u"КОНЬ"_s}, {Qt::Key_Down, u"ТЕЛЕГА"_s},
        {Qt::Key_Down, u"ТЕЛЕГА"_s}, {Qt::Key_Up, u"КОНЬ"_s},   {Qt::Key_Up, u"ЛОШАДЬ"_s},
        {Qt::Key_Up, u"ЛОШАДЬ"_s},
    };
    for (const auto &[key, headword] : steps) {
        QTest::keyClick(window->queryLine(), key);
        QCOMPARE(fixture.form()->wordListController().currentHeadword(), headword);
    }
    // A move past either end chooses nothing.
    QCOMPARE(chosen.size(), 5);
    // In the list itself the keys move too.
    window->resultList()->setFocus();
    // After the last Up the current row is ЛОШАДЬ, so one Down in the list itself moves to КОНЬ.
    QTest::keyClick(window->resultList(), Qt::Key_Down);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"КОНЬ"_s);
    QVERIFY(fixture.waitForArticle(u"То же, что лошадь"_s));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_SearchWindow::currentRow_highlightsChangeWithoutReshow()
{
    MainWindowFixture fixture;
    QVERIFY(startIndexed(fixture));
    MainWindow *form = fixture.form();
    SearchWindow *window = search_fixture::openByKey(form);
    QVERIFY(window);
    search_fixture::typeText(window->queryLine(), u"изба"_s);
    QVERIFY(search_fixture::waitForResults(window));
    // "изба": ИЗБА, then ДОМ.
    QTest::keyClick(window->queryLine(), Qt::Key_Down);
    QTest::keyClick(window->queryLine(), Qt::Key_Down);
    QVERIFY(fixture.waitForArticle(u"Жилое здание"_s));
    WAIT_COMPARE(markedText(form->articleView()), u"изба"_s);
    // A node of our own: a page shown anew would not have it.
    runJavaScript(form->articleView(), u"document.body.appendChild(document.createElement('span')).id = 'probe'"_s);
    // The spy counts row choices handled by the main window; a reshow would count here.
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    window->queryLine()->clear();
    search_fixture::typeText(window->queryLine(), u"здание"_s);
    QVERIFY(search_fixture::waitForResults(window));
    // Return chooses ДОМ again under a new query: its marks have to change without the main window
    // handling a new row.
    QTest::keyClick(window->queryLine(), Qt::Key_Return);

    WAIT_COMPARE(markedText(form->articleView()), u"здание"_s);
    QCOMPARE(handled.size(), 0);
    // The probe is still in the page, so the marks were changed in place rather than by loading
    // the article again.
    QCOMPARE(runJavaScript(form->articleView(), u"!!document.getElementById('probe')"_s).toBool(), true);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"ДОМ"_s);

    // A row the user moves to in the main window shows no marks.
    form->wordList()->setRow(entryOf(u"ИЗБА"_s));
    QVERIFY(fixture.waitForArticle(u"Деревянный"_s));
    QCOMPARE(marksInArticle(form->articleView()), 0);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_SearchWindow::escape_closesAndKeepsQuery()
{
    MainWindowFixture fixture;
    QVERIFY(startIndexed(fixture));
    MainWindow *form = fixture.form();
    SearchWindow *window = search_fixture::openByKey(form);
    QVERIFY(window);
    search_fixture::typeText(window->queryLine(), u"лошадь"_s);
    QVERIFY(search_fixture::waitForResults(window));

    // Escape only hides the window: the same window comes back with its query and results, as
    // checked below.
    QTest::keyClick(window->queryLine(), Qt::Key_Escape);

    WAIT_VERIFY(!window->isVisible());
    // The main window has the keyboard back.
    WAIT_VERIFY(form->isActiveWindow());
    form->queryBox()->setFocus();
    // The same pointer is returned, so the window is reused rather than created anew.
    QCOMPARE(search_fixture::openByKey(form), window);
    QCOMPARE(window->queryLine()->text(), u"лошадь"_s);
    QCOMPARE(headwordsShown(window).size(), 3);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_SearchWindow::pointerOverMainWindow_leavesSearchWindowActive()
{
    MainWindowFixture fixture;
    QVERIFY(startIndexed(fixture));
    MainWindow *form = fixture.form();
    SearchWindow *window = search_fixture::openByKey(form);
    QVERIFY(window);
    // Moved clear to the right of the main window, so the pointer moves below land on the main
    // window's widgets and not on the search window.
    window->move(form->geometry().right() + 20, form->y());
    WAIT_VERIFY(window->isActiveWindow());
    form->wordList()->setFocus();
    // The spies prove the pointer events actually reached the main window's widgets, so the checks
    // after them are not passing on events that never arrived.
    QSignalSpy moved(form->wordList(), &WordListView::mouseMoved);
    QSignalSpy entered(form->queryBox(), &QueryBox::mouseEntered);
    QWindow *mainWindow = form->windowHandle();

    QTest::mouseMove(form->wordList()->viewport(), form->wordList()->viewport()->rect().center());
    QTest::mouseMove(mainWindow, form->aboutButton()->mapTo(form, form->aboutButton()->rect().center()));
    QTest::mouseMove(mainWindow, form->queryBox()->mapTo(form, QPoint(5, form->queryBox()->height() / 2)));

    WAIT_VERIFY(!moved.isEmpty());
    WAIT_VERIFY(!entered.isEmpty());
    // Pointer movement over the main window must neither activate it nor move its focus: the
    // search window stays active with its line focused, and the main window's focus widget stays
    // the word list.
    QVERIFY(window->isActiveWindow());
    QVERIFY(window->queryLine()->hasFocus());
    QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->wordList()));

    // With the search window in the background the rule is as before.
    form->activateWindow();
    WAIT_VERIFY(form->isActiveWindow());
    QTest::mouseMove(form->wordList()->viewport(), form->wordList()->viewport()->rect().center() + QPoint(0, 5));
    // With the main window active again, moving the pointer over the word list moves the focus to
    // the query box's line edit.
    WAIT_VERIFY(form->queryBox()->lineEdit()->hasFocus());
    QVERIFY(fixture.errors.isEmpty());
}

void tst_SearchWindow::placement_besideMainWindowAndRemembered()
{
    MainWindowFixture fixture;
    QVERIFY(startIndexed(fixture));
    MainWindow *form = fixture.form();
    const QRect screen = form->screen()->availableGeometry();
    // At its minimum size in the top-left corner the main window leaves room on its right, which
    // the placement check below depends on.
    form->resize(form->minimumSize());
    form->move(screen.topLeft());
    WAIT_COMPARE(form->frameGeometry().topLeft(), screen.topLeft());
    // Remembered on a screen that is gone: its size is kept, its place not.
    const QString settings = fixture.path(u"CFiles/glossa.ini"_s);
    // A geometry far outside any screen stands for a window remembered on a screen that is gone.
    const QString gone = u"-30000,-30000,300,250"_s;
    // Written before the window is opened, so the new window reads it when it is created.
    QSettings(settings, QSettings::IniFormat).setValue(u"SearchWindow/Geometry"_s, gone);

    SearchWindow *window = search_fixture::openByKey(form);
    QVERIFY(window);
    QCOMPARE(window->size(), QSize(300, 250));
    // Beside the main window, on the right where the screen has room.
    QVERIFY(form->frameGeometry().right() + window->frameGeometry().width() <= screen.right());
    // The frame's top-left sits one pixel right of the main window's frame and level with its top.
    QCOMPARE(window->frameGeometry().topLeft(), QPoint(form->frameGeometry().right() + 1, form->frameGeometry().top()));
    const QRect view(form->articleView()->mapToGlobal(QPoint(0, 0)), form->articleView()->size());
    QVERIFY2(!window->frameGeometry().intersects(view), "the window covers the article");

    // A place not chosen by the user is not written.
    QTest::keyClick(window->queryLine(), Qt::Key_Escape);
    WAIT_VERIFY(!window->isVisible());
    // Reading as a list and joining with commas compares equal whether the stored value comes back
    // as one string or as a list of parts.
    QCOMPARE(QSettings(settings, QSettings::IniFormat).value(u"SearchWindow/Geometry"_s).toStringList().join(u','),
             gone);

    // One the user gives it is, and the next window takes it.
    WAIT_VERIFY(form->isActiveWindow());
    form->queryBox()->setFocus();
    QCOMPARE(search_fixture::openByKey(form), window);
    // A place and size the user sets are different from the computed ones, so writing them can be
    // told apart from the earlier value.
    window->move(screen.topLeft() + QPoint(20, 30));
    window->resize(320, 260);
    QTest::keyClick(window->queryLine(), Qt::Key_Escape);
    WAIT_VERIFY(!window->isVisible());
    QCOMPARE(QSettings(settings, QSettings::IniFormat).value(u"SearchWindow/Geometry"_s).toStringList(),
             (QStringList{QString::number(window->x()), QString::number(window->y()), u"320"_s, u"260"_s}));
    const QPoint remembered = window->pos();
    // Deleting the window makes the next open create a new one, which has to take the remembered
    // position and size from the settings.
    delete window;
    WAIT_VERIFY(form->isActiveWindow());
    form->queryBox()->setFocus();
    SearchWindow *again = search_fixture::openByKey(form);
    QVERIFY(again);
    QCOMPARE(again->pos(), remembered);
    QCOMPARE(again->size(), QSize(320, 260));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_SearchWindow::x11_keysInRussianGroupDriveSearchWindow()
{
#ifndef TEST_XKB
    QSKIP("built without X11");
#else
    // Built with X11 is not enough: the test also needs to run on the xcb platform.
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X display (e.g. xvfb-run, with setxkbmap -layout us,ru)");
    MainWindowFixture fixture;
    QVERIFY(startIndexed(fixture));
    MainWindow *form = fixture.form();
    // The program locks the Russian group while its window is active.
    GLOSSA_REQUIRE_RUSSIAN_GROUP(waitUntil([] { return x11_keys::lockedGroup() > 0; }, 2000));
    // The group is kept so every later step can check that opening, typing, choosing and closing
    // the search window did not change it.
    const int russian = x11_keys::lockedGroup();
    form->wordList()->setFocus();

    // Every key goes through the keymap in the Russian group: Ctrl+Shift+F
    // is Ctrl+Shift+А there.
    x11_keys::press(form, XK_f, ControlMask | ShiftMask);
    SearchWindow *window = nullptr;
    WAIT_VERIFY((window = form->searchWindow()) && window->isActiveWindow());
    WAIT_VERIFY(window->queryLine()->hasFocus());
    QCOMPARE(x11_keys::lockedGroup(), russian);

    QVERIFY(x11_keys::typeRussian(window, u"лошадь"_s));
    WAIT_COMPARE(window->queryLine()->text(), u"лошадь"_s);
    WAIT_COMPARE(window->statusLine()->text(), u"Найдено статей: 3"_s);

    x11_keys::press(window, XK_Down);
    // The first Down shows ЛОШАДЬ's article; the wait makes sure it was shown before the second
    // Down.
    QVERIFY(fixture.waitForArticle(u"Крупное животное"_s));
    x11_keys::press(window, XK_Down);
    WAIT_COMPARE(fixture.form()->wordListController().currentHeadword(), u"КОНЬ"_s);
    x11_keys::press(window, XK_Return);
    // Return on the already current КОНЬ leaves the search window active.
    QVERIFY(window->isActiveWindow());
    QCOMPARE(x11_keys::lockedGroup(), russian);

    x11_keys::press(window, XK_Escape);
    // Escape hides the window and gives the keyboard back to the main window, which still has the
    // Russian group locked.
    WAIT_VERIFY(!window->isVisible());
    WAIT_VERIFY(form->isActiveWindow());
    QCOMPARE(x11_keys::lockedGroup(), russian);
    QVERIFY(fixture.errors.isEmpty());
#endif
}

GLOSSA_GUI_TEST_MAIN(tst_SearchWindow)
#include "tst_search_window.moc"
