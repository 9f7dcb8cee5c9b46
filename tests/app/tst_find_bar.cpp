// SPDX-License-Identifier: GPL-3.0-or-later
// Find in the article: Ctrl+F opens the bar under the view, typing counts
// and highlights the matches ("N из M", "Не найдено"), Enter/F3 and
// Shift+Enter/Shift+F3 step through them wrapping at the ends, Esc closes the
// bar leaving no selection and gives the focus back, and a new article, a
// long one too, is searched again once all of it is in.

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "event_wait.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "view/article_view.h"
#include "view/find_bar.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

namespace {

// Four matches of "дом" whatever the case, one of "ёлка" and one of "елка".
const QString First = u"ДОМ — дом, в доме; Дом у дороги. Ёлка и елка."_s;
// Three matches of "дом".
const QString Second = u"ДОМА — дом и дом."_s;

// A body far past the length that goes in whole: the matches are at its end,
// in the part that goes in last.
QString longArticle()
{
    QString text = u"ДОРОГА — начало."_s;
    for (int i = 0; i < 6000; ++i)
        text += u"<p>строка "_s + QString::number(i) + u" без искомого</p>"_s;
    for (int i = 0; i < 5; ++i)
        text += u"<p>дом в конце</p>"_s;
    return text;
}

void sendKey(MainWindow *form, int key, Qt::KeyboardModifiers modifiers = {})
{
    qt_handleKeyEvent(form->windowHandle(), QEvent::KeyPress, key, modifiers, {});
    qt_handleKeyEvent(form->windowHandle(), QEvent::KeyRelease, key, modifiers, {});
    QCoreApplication::processEvents();
}

bool start(MainWindowFixture &fixture)
{
    fixture.writeSet({{u"ДОМ"_s, First}, {u"ДОМА"_s, Second}, {u"ДОРОГА"_s, longArticle()}});
    MainWindow *form = fixture.start();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form) || !fixture.waitForArticle(u"Дом у дороги"_s))
        return false;
    form->wordList()->setFocus();
    return true;
}

// Typed key by key (QTest::keyClicks knows only ASCII).
void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Ctrl+F, then the text typed into the field.
FindBar *openAndType(MainWindow *form, const QString &text)
{
    sendKey(form, Qt::Key_F, Qt::ControlModifier);
    FindBar *bar = form->findBar();
    if (bar->isVisible() && QApplication::focusWidget() == bar->field())
        typeText(bar->field(), text);
    return bar;
}

} // namespace

class tst_FindBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void count_data();
    void count();
    void steps_wrapAtTheEnds_data();
    void steps_wrapAtTheEnds();
    void escape_closesLeavingNoSelection_data();
    void escape_closesLeavingNoSelection();
    void newArticle_searchedAgain();
    void searchedAgainWhileSearching_countsFromFirst();
    void longArticle_countedWhole();
    void closeFindBar_fromOutside();
};

void tst_FindBar::count_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("count");
    QTest::newRow("lower case") << u"дом"_s << u"1 из 4"_s;
    QTest::newRow("upper case") << u"ДОМ"_s << u"1 из 4"_s;
    QTest::newRow("none") << u"кот"_s << u"Не найдено"_s;
    // The engine's find folds Ё and Е as it folds case.
    QTest::newRow("Е finds Ё too") << u"елка"_s << u"1 из 2"_s;
    QTest::newRow("Ё finds Е too") << u"ёлка"_s << u"1 из 2"_s;
}

void tst_FindBar::count()
{
    QFETCH(QString, text);
    QFETCH(QString, count);
    MainWindowFixture fixture;
    QVERIFY(start(fixture));
    MainWindow *form = fixture.form();
    FindBar *bar = openAndType(form, text);
    QVERIFY(bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), bar->field());
    WAIT_COMPARE(bar->countText(), count);
    // The view makes room for the bar.
    QVERIFY(form->articleFrame()->geometry().bottom() < bar->geometry().top());

    // Emptied, the field shows no count.
    bar->field()->selectAll();
    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    WAIT_COMPARE(bar->countText(), QString());
    QVERIFY(fixture.errors.isEmpty());
}

void tst_FindBar::steps_wrapAtTheEnds_data()
{
    QTest::addColumn<QList<int>>("keys"); // negative: with Shift
    QTest::addColumn<bool>("fromList"); // the focus back in the list first
    QTest::addColumn<QString>("count");
    QTest::newRow("Enter") << QList<int>{Qt::Key_Return} << false << u"2 из 4"_s;
    QTest::newRow("Enter wraps to the first") << QList<int>(4, Qt::Key_Return) << false << u"1 из 4"_s;
    QTest::newRow("Shift+Enter wraps to the last") << QList<int>{-Qt::Key_Return} << false << u"4 из 4"_s;
    QTest::newRow("F3 in the field") << QList<int>{Qt::Key_F3, Qt::Key_F3} << false << u"3 из 4"_s;
    QTest::newRow("F3 in the list") << QList<int>{Qt::Key_F3} << true << u"2 из 4"_s;
    QTest::newRow("Shift+F3 in the list") << QList<int>{-Qt::Key_F3, -Qt::Key_F3} << true << u"3 из 4"_s;
}

void tst_FindBar::steps_wrapAtTheEnds()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, fromList);
    QFETCH(QString, count);
    MainWindowFixture fixture;
    QVERIFY(start(fixture));
    MainWindow *form = fixture.form();
    FindBar *bar = openAndType(form, u"дом"_s);
    WAIT_COMPARE(bar->countText(), u"1 из 4"_s);
    if (fromList)
        form->wordList()->setFocus();
    for (int key : keys) {
        const QString before = bar->countText();
        sendKey(form, qAbs(key), key < 0 ? Qt::ShiftModifier : Qt::NoModifier);
        // One step at a time: the next key goes from the match this one reached.
        WAIT_VERIFY(bar->countText() != before || keys.size() == 1);
    }
    WAIT_COMPARE(bar->countText(), count);
    QVERIFY(bar->isVisible());
}

void tst_FindBar::escape_closesLeavingNoSelection_data()
{
    QTest::addColumn<bool>("inView");
    QTest::newRow("Esc in the field") << false;
    QTest::newRow("Esc in the view") << true;
}

void tst_FindBar::escape_closesLeavingNoSelection()
{
    QFETCH(bool, inView);
    MainWindowFixture fixture;
    QVERIFY(start(fixture));
    MainWindow *form = fixture.form();
    QWidget *before = QApplication::focusWidget();
    QCOMPARE(before, form->wordList());
    FindBar *bar = openAndType(form, u"дорог"_s);
    WAIT_COMPARE(bar->countText(), u"1 из 1"_s);
    if (inView) {
        form->articleView()->setFocusToDoc();
        WAIT_VERIFY(form->articleView()->isAncestorOf(QApplication::focusWidget()));
    }

    sendKey(form, Qt::Key_Escape);

    QVERIFY(!bar->isVisible());
    // The engine selects the active match as its find stops: none may stay.
    runEventsFor(500);
    QCOMPARE(form->articleView()->selectedText(), QString());
    QCOMPARE(bar->countText(), QString());
    if (!inView)
        QCOMPARE(QApplication::focusWidget(), before);
    QCOMPARE(form->articleFrame()->geometry().bottom(), form->articlePanel()->contentsRect().bottom());
    // F3 with the bar closed finds nothing and selects nothing.
    sendKey(form, Qt::Key_F3);
    runEventsFor(200);
    QCOMPARE(form->articleView()->selectedText(), QString());

    // Opened again, the text is there, selected, and searched again.
    sendKey(form, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->field()->selectedText(), u"дорог"_s);
    WAIT_COMPARE(bar->countText(), u"1 из 1"_s);
}

void tst_FindBar::newArticle_searchedAgain()
{
    MainWindowFixture fixture;
    QVERIFY(start(fixture));
    MainWindow *form = fixture.form();
    FindBar *bar = openAndType(form, u"дом"_s);
    WAIT_COMPARE(bar->countText(), u"1 из 4"_s);
    form->wordList()->setRow(1);
    QVERIFY(fixture.waitForArticle(u"дом и дом"_s));
    QVERIFY(bar->isVisible());
    WAIT_COMPARE(bar->countText(), u"1 из 3"_s);
}

void tst_FindBar::searchedAgainWhileSearching_countsFromFirst()
{
    MainWindowFixture fixture;
    QVERIFY(start(fixture));
    MainWindow *form = fixture.form();
    FindBar *bar = openAndType(form, u"дом"_s);
    // Ctrl+F again searches the text anew while the first search is still
    // on its way (as a body that finishes going in does).
    sendKey(form, Qt::Key_F, Qt::ControlModifier);
    WAIT_VERIFY(!bar->countText().isEmpty());
    runEventsFor(300);
    QCOMPARE(bar->countText(), u"1 из 4"_s);
}

void tst_FindBar::longArticle_countedWhole()
{
    MainWindowFixture fixture;
    QVERIFY(start(fixture));
    MainWindow *form = fixture.form();
    FindBar *bar = openAndType(form, u"конце"_s);
    WAIT_COMPARE(bar->countText(), u"Не найдено"_s);
    form->wordList()->setRow(2);
    WAIT_COMPARE_WITH_TIMEOUT(bar->countText(), u"1 из 5"_s, 15000);
    QVERIFY(fixture.articleText().trimmed().endsWith(u"дом в конце"_s));
}

void tst_FindBar::closeFindBar_fromOutside()
{
    MainWindowFixture fixture;
    QVERIFY(start(fixture));
    MainWindow *form = fixture.form();
    FindBar *bar = openAndType(form, u"дом"_s);
    WAIT_COMPARE(bar->countText(), u"1 из 4"_s);
    form->closeFindBar();
    QVERIFY(!bar->isVisible());
    WAIT_COMPARE(form->articleView()->selectedText(), QString());
    form->closeFindBar(); // closed already: nothing happens
    QVERIFY(!bar->isVisible());
}

GLOSSA_GUI_TEST_MAIN(tst_FindBar)
#include "tst_find_bar.moc"
