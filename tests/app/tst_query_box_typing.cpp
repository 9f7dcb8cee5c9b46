// SPDX-License-Identifier: GPL-3.0-or-later
// Typing in the query box searches the word list; Shift empties the box
// without a search; text set by the program, or the focus leaving, searches
// nothing; a windowed set searches its key letter's range, and a range
// beyond the word index is reported.

#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include "event_wait.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "query_box_driver.h"
#include "view/article_view.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;
#include "store/letter_index.h"

namespace {

// Sets one entry of the set's letter index file.
void patchLetterRange(MainWindowFixture &fixture, char16_t key, int32_t first, int32_t last)
{
    // The letter index file lies in the set's folder, beside its other files.
    QFile file(fixture.path(u"glossa/glossa.dvc"_s));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // A file of any other size fails here, and nothing is written.
    QCOMPARE(bytes.size(), LetterIndexBytes);
    // Each entry is 8 bytes: first, then last, both as little-endian int32. Entry 3, for example,
    // holds first at bytes 24 to 27 and last at bytes 28 to 31.
    const int at = letterEntryFor(key) * 8;
    qToLittleEndian<int32_t>(first, bytes.data() + at);
    qToLittleEndian<int32_t>(last, bytes.data() + at + 4);
    // The whole buffer is written back from the start, so the file keeps its size. A failed
    // QVERIFY here only leaves this helper, which is why callers check QTest::currentTestFailed.
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace

// Each test builds its own fixture, and several write a set of their own before the window starts.
class tst_QueryBoxTyping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
};

void tst_QueryBoxTyping::shift_emptiesBox_noSearch_data()
{
    QTest::addColumn<bool>("press");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("empties");
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    // A Shift press empties the box whether it is new, auto-repeated, or part of a Ctrl or Alt
    // chord. A release leaves the text as it is.
    QTest::newRow("press") << true << shift << false << true;
    QTest::newRow("auto-repeat") << true << shift << true << true;
    QTest::newRow("with Ctrl (layout switch)") << true << (shift | Qt::ControlModifier) << false << true;
    QTest::newRow("with Alt (layout switch)") << true << (shift | Qt::AltModifier) << false << true;
    QTest::newRow("release") << false << Qt::KeyboardModifiers() << false << false;
}

void tst_QueryBoxTyping::shift_emptiesBox_noSearch()
{
    QFETCH(bool, press);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, empties);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    typeText(form, u"дом"_s);
    QCOMPARE(form->wordList()->row(), QueryBoxMiddleRow);
    QVERIFY(fixture.waitForArticle(articleOf(QueryBoxMiddleRow)));
    const QString page = form->articleView()->currentPage();
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);
    // Emptying the box by Shift must not emit change, which is the signal that would run a search.
    QSignalSpy changed(form->queryBox(), &QueryBox::change);

    sendKey(form, press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift, modifiers, QString(), autoRepeat);

    QCOMPARE(form->queryBox()->text(), empties ? QString() : u"дом"_s);
    QVERIFY(changed.isEmpty());
    QVERIFY(handled.isEmpty());
    QCOMPARE(form->wordList()->row(), QueryBoxMiddleRow);
    QCOMPARE(form->articleView()->currentPage(), page);
    // The current headword is still the middle row's.
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), QueryBoxWords[QueryBoxMiddleRow]);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBoxTyping::shiftedLetter_standsAlone()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    typeText(form, u"аба"_s);
    // "аба" finds row 0, the row the list already shows.
    QCOMPARE(form->wordList()->row(), 0);

    // Shift goes down before the letter: the box empties, then the capital
    // stands alone, in lower case, and is searched.
    sendKey(form, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    // The key press carries "Б" as its text, the way a shifted letter arrives.
    sendKey(form, QEvent::KeyPress, 0x0411, Qt::ShiftModifier, u"Б"_s);
    sendKey(form, QEvent::KeyRelease, 0x0411, Qt::ShiftModifier, u"Б"_s);
    sendKey(form, QEvent::KeyRelease, Qt::Key_Shift);

    // The box holds "б" alone, not "абаб": Shift emptied it before the letter came.
    QCOMPARE(form->queryBox()->text(), u"б"_s);
    QCOMPARE(form->wordList()->row(), 1);
    QVERIFY(fixture.waitForArticle(articleOf(1)));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBoxTyping::typing_searches_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("row");
    QTest::newRow("lower case") << u"дом"_s << u"дом"_s << 3;
    QTest::newRow("capitals show in lower case") << u"ДОМ"_s << u"дом"_s << 3;
    QTest::newRow("longer prefix") << u"дома"_s << u"дома"_s << 4;
    // "до" matches several rows and lands on the first, row 3. "домик" matches nothing and stays
    // on row 3, reached by "дом".
    QTest::newRow("the first of several hits") << u"до"_s << u"до"_s << 3;
    // A typed "ё" searches as "е" and lands on row 6, never on row 5, whose headword is ЁЛКА.
    QTest::newRow("ё finds Е, never the stored Ё") << u"ёлка"_s << u"ёлка"_s << 6;
    QTest::newRow("Ё finds Е, never the stored Ё") << u"Ё"_s << u"ё"_s << 6;
    // Blanks stay in the field but are trimmed for the search, so "  дом " finds row 3.
    QTest::newRow("blanks around are trimmed") << u"  дом "_s << u"  дом "_s << 3;
    QTest::newRow("a blank inside stays") << u"по ходу"_s << u"по ходу"_s << 7;
    QTest::newRow("nothing found") << u"юг"_s << u"юг"_s << 0;
    QTest::newRow("nothing found after a hit") << u"домик"_s << u"домик"_s << 3;
    QTest::newRow("only blanks") << u"   "_s << u"   "_s << 0;
    QTest::newRow("longer than every headword") << u"абажурище"_s << u"абажурище"_s << 0;
}

void tst_QueryBoxTyping::typing_searches()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, row);
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    typeText(form, typed);

    QCOMPARE(form->queryBox()->text(), shown);
    QCOMPARE(form->wordList()->row(), row);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), QueryBoxWords[row]);
    QVERIFY(!rowsOf(handled).contains(5)); // ЁЛКА
    // Row 0 is where the list starts, so landing there reports no choice.
    if (row == 0)
        QVERIFY(handled.isEmpty());
    else
        QCOMPARE(rowsOf(handled).last(), row);
    QVERIFY(fixture.waitForArticle(articleOf(row)));
    QVERIFY(fixture.form()->wordListController().clearQueryOnSelect());
    // The cursor ends after the text: for "  дом " that is position 6.
    QCOMPARE(form->queryBox()->lineEdit()->cursorPosition(), int(shown.size()));
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBoxTyping::programText_raisesNoSearch()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    QueryBox *box = form->queryBox();
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);
    QSignalSpy changed(box, &QueryBox::change);

    // Text set by the program is lower-cased as well: "ДОМ" becomes "дом".
    box->setText(u"ДОМ"_s);
    QCOMPARE(box->text(), u"дом"_s);
    box->setListItems({u"яма"_s, u"балкон"_s});
    // Inserting at 0 gives ветер, яма, балкон. Removing item 2 drops балкон, leaving ветер, яма.
    box->insertListItem(0, u"ВЕТЕР"_s);
    box->removeListItem(2);

    QCOMPARE(box->listItems(), (QStringList{u"ветер"_s, u"яма"_s}));
    QCOMPARE(box->text(), u"дом"_s);
    // None of these calls emits change or reports a choice, and the list stays on row 0.
    QVERIFY(changed.isEmpty());
    QVERIFY(handled.isEmpty());
    QCOMPARE(form->wordList()->row(), 0);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBoxTyping::leavingBox_runsNoSearch()
{
    MainWindowFixture fixture;
    QVERIFY(startFocused(fixture));
    MainWindow *form = fixture.form();
    QueryBox *box = form->queryBox();
    // The typed text is also a history item, though not the current one.
    box->setListItems({u"яма"_s, u"дом"_s});
    typeText(form, u"дом"_s);
    QCOMPARE(form->wordList()->row(), QueryBoxMiddleRow);
    // Scrolling to the end moves the top row away from the current row. Scrolling back to the
    // current row would then show up as a changed topRow.
    form->wordList()->verticalScrollBar()->setValue(form->wordList()->verticalScrollBar()->maximum());
    const int top = form->wordList()->topRow();
    QSignalSpy changed(box, &QueryBox::change);

    // Enter, then the focus leaves for the view: neither is an edit or a choice.
    tapKey(form, Qt::Key_Return);
    // The focus goes to the article's document, and the test waits until the box has lost it.
    form->articleView()->setFocusToDoc();
    WAIT_VERIFY(!boxHasFocus(form));

    QVERIFY(changed.isEmpty());
    QCOMPARE(form->wordList()->topRow(), top);
    QCOMPARE(box->text(), u"дом"_s);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBoxTyping::windowed_searchesKeyLetterRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("emptyRangeOfД");
    QTest::addColumn<QString>("headword");
    // Entries in key-letter runs: Д (0, 1), Т (2 to 4). No other initials.
    QTest::newRow("-то: the range of Т, key after the hyphen") << u"-то"_s << false << u"-ТО"_s;
    QTest::newRow("то finds ТОРТ, not -ТО") << u"то"_s << false << u"ТОРТ"_s;
    QTest::newRow("дома in the range of Д") << u"дома"_s << false << u"ДОМА"_s;
    QTest::newRow("a lone hyphen: no other initials") << u"-"_s << false << u"ДОМ"_s;
    // A range of -1 for Д gives the search nothing to scan, so the first entry, ДОМ, stays
    // current.
    QTest::newRow("range of Д is -1") << u"дома"_s << true << u"ДОМ"_s;
}

void tst_QueryBoxTyping::windowed_searchesKeyLetterRange()
{
    QFETCH(QString, typed);
    QFETCH(bool, emptyRangeOfД);
    QFETCH(QString, headword);
    const QStringList words = {u"ДОМ"_s, u"ДОМА"_s, u"ТАЗ"_s, u"-ТО"_s, u"ТОРТ"_s};
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(words), true);
    if (emptyRangeOfД)
        patchLetterRange(fixture, u'Д', -1, -1);
    // A failed check inside patchLetterRange only leaves the helper, so the failure is caught
    // here.
    QVERIFY(!QTest::currentTestFailed());
    // The window is up once the first entry's article, ДОМ, is shown.
    QVERIFY(startWithBoxFocused(fixture, u"ДОМ — статья 0"_s));
    MainWindow *form = fixture.form();
    QVERIFY(fixture.form()->viewedSet().windowedMode);
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    typeText(form, typed);

    QCOMPARE(fixture.form()->wordListController().currentHeadword(), headword);
    const int entry = int(words.indexOf(headword));
    // Article titles are formed as headword, " — статья " and the entry's number, for example
    // "ТОРТ — статья 4".
    QVERIFY(fixture.waitForArticle(headword + u" — статья "_s + QString::number(entry)));
    // Entry 0 is where the window starts, so finding it reports no choice.
    if (entry == 0)
        QVERIFY(handled.isEmpty());
    QCOMPARE(form->queryBox()->text(), typed);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_QueryBoxTyping::letterRangeOutsideWordIndex_reportsIndexError_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QStringList>("errors");
    // Entries: 0 ДОМ, 1 ДОМА, 2 ЯМА. The report adds no full stop after ")".
    QTest::newRow("last beyond the index")
        << 2 << 10 << u"яр"_s << u"ЯМА"_s << QStringList{u"List index out of bounds (3)"_s};
    // A range that starts past the index fails at its first value, 7, and the current headword
    // stays ДОМ.
    QTest::newRow("whole range beyond the index")
        << 7 << 9 << u"я"_s << u"ДОМ"_s << QStringList{u"List index out of bounds (7)"_s};
    QTest::newRow("first below zero") << -3 << 2 << u"я"_s << u"ДОМ"_s
                                      << QStringList{u"List index out of bounds (-3)"_s};
    // "ям" matches ЯМА at 2, so the scan stops before reaching an index beyond the end, and
    // nothing is reported.
    QTest::newRow("a hit before the end") << 2 << 10 << u"ям"_s << u"ЯМА"_s << QStringList{};
}

void tst_QueryBoxTyping::letterRangeOutsideWordIndex_reportsIndexError()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, typed);
    QFETCH(QString, headword);
    QFETCH(QStringList, errors);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries({u"ДОМ"_s, u"ДОМА"_s, u"ЯМА"_s}), true);
    patchLetterRange(fixture, u'Я', first, last);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(startWithBoxFocused(fixture, u"ДОМ — статья 0"_s));
    MainWindow *form = fixture.form();

    typeText(form, typed);

    // The reports must match the expected list exactly, no more and no fewer.
    QCOMPARE(fixture.errors, errors);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), headword);
    QCOMPARE(form->queryBox()->text(), typed);
    QVERIFY(fixture.form()->wordListController().clearQueryOnSelect());
    QVERIFY(fixture.waitForArticle(headword));

    // Nothing else is broken: Shift empties the box and the next search works.
    sendKey(form, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    sendKey(form, QEvent::KeyRelease, Qt::Key_Shift);
    typeText(form, u"дома"_s);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"ДОМА"_s);
    QVERIFY(fixture.waitForArticle(u"ДОМА — статья 1"_s));
    // The second search adds no report.
    QCOMPARE(fixture.errors, errors);
}

void tst_QueryBoxTyping::failedListMove_clearQueryOnSelectOnAgain()
{
    MainWindowFixture fixture;
    // The set's third entry has an offset that is not an integer, so reaching it fails.
    fixture.writeSetWithBadThirdOffset();
    QVERIFY(startWithBoxFocused(fixture, u"АБАЖУР ..."_s));
    MainWindow *form = fixture.form();
    form->queryBox()->setText(u"вете"_s);
    // The caret goes to the end, so the typed "р" is appended, making "ветер".
    form->queryBox()->putCaretAtEnd();
    const QString page = form->articleView()->currentPage();

    typeText(form, u"р"_s);

    // Typing reaches the bad entry, and its failure is reported once.
    QCOMPARE(fixture.errors, QStringList{u"''abc'' is not a valid integer value."_s});
    QVERIFY(fixture.form()->wordListController().clearQueryOnSelect());
    // The list stays on row 0 and the article is not reloaded.
    QCOMPARE(form->wordList()->row(), 0);
    QCOMPARE(form->articleView()->currentPage(), page);
    // The headword on show is still the one of the current row.
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"АБАЖУР"_s);
    // History records the current headword, lower-cased to "абажур", not the box's text, "ветер".
    form->addToHistory();
    QCOMPARE(form->queryBox()->listItems(), QStringList{u"абажур"_s});
    QCOMPARE(form->queryBox()->text(), u"ветер"_s);

    // The user's next row change empties the box, whose text differs from the row's.
    tapKey(form, Qt::Key_Down);

    // Down moves to row 1 and empties the box, since "ветер" is not that row's headword.
    QCOMPARE(form->wordList()->row(), 1);
    QCOMPARE(form->queryBox()->text(), QString());
    QVERIFY(fixture.waitForArticle(u"БАЛКОН"_s));
    // Moving to a good entry adds no second report.
    QCOMPARE(fixture.errors.size(), 1);
}

// The macro supplies the test program's main for this class.
GLOSSA_GUI_TEST_MAIN(tst_QueryBoxTyping)
#include "tst_query_box_typing.moc"
