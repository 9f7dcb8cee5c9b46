// SPDX-License-Identifier: GPL-3.0-or-later
// Word forms in the main window: the user's choice (off by default, on by
// the command line or the settings file), and a search that finds no
// headword moving the list to the headword of the query's dictionary form.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include "app/lookup_choices.h"
#include "app/viewer_options.h"
#include "event_wait.h"
#include "gui_test_main.h"
#include "lookup/word_form_analyser.h"
#include "main_window_fixture.h"
#include "query_box_driver.h"
#include "view/article_view.h"
#include "viewer_options_helpers.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

namespace {

// The headwords are in alphabetical order, and the tests treat a headword's index here as its row
// in the list (see the check after typing "столами").
const QStringList Words = {u"АБАЖУР"_s, u"ДОМ"_s, u"ДОМАШНИЙ"_s, u"ДОРОГА"_s, u"СТОЛ"_s, u"ЯМА"_s};

QString articleOf(const QString &headword)
{
    // For example, ДОРОГА at index 3 gives "ДОРОГА — статья 3", the article text the tests wait
    // for. A headword missing from Words gives index -1.
    return headword + u" — статья "_s + QString::number(Words.indexOf(headword));
}

// Starts the window on the Words set (its first article on show), then makes
// the choice of word forms as the program does at start-up from `arguments`.
MainWindow *startWithChoice(MainWindowFixture &fixture, const QStringList &arguments, bool windowed = false)
{
    // windowed picks the set's windowed mode, in which the list holds only a window of rows around
    // the current one.
    fixture.writeSet(MainWindowFixture::entries(Words), windowed);
    MainWindow *form = fixture.start();
    // Waiting for the first article makes sure start-up is done before the choice is replaced. On
    // a timeout the function returns null, and each test's QVERIFY(form) catches it.
    if (!fixture.waitForArticle(articleOf(u"АБАЖУР"_s)))
        return nullptr;
    // lookupChoices() returns a reference, so this assignment replaces the window's own choice.
    form->lookupChoices() = LookupChoices::chosenBy(parsedOptions(arguments));
    return form;
}

} // namespace

class tst_WordForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandLine_data();
    void commandLine();
    void wordFormsChosen_data();
    void wordFormsChosen();
    void settingsFile_readingLeavesItAlone();
    void offByDefault_inflectedFormMovesNothing();
    void onBySettingsFile_typedFormSelectsItsHeadword_data();
    void onBySettingsFile_typedFormSelectsItsHeadword();
    void onByOption_stressedQueryAndLookUpFromTheArticle();
    void prefixMatch_isNeverMovedByTheAnalyser();
    void missingDictionary_nothingMoves();
};

// Rows check only how the parser reads --word-forms, next to other arguments and exits.
void tst_WordForms::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus"); // -1: the window opens
    QTest::addColumn<bool>("wordForms");

    QTest::newRow("nothing") << QStringList() << -1 << false;
    QTest::newRow("--word-forms") << QStringList{u"--word-forms"_s} << -1 << true;
    QTest::newRow("twice") << QStringList{u"--word-forms"_s, u"--word-forms"_s} << -1 << true;
    // A long name with a single dash is read as a set of one-letter options, none of them known,
    // so parsing fails with 2.
    QTest::newRow("one dash: letters, unknown") << QStringList{u"-word-forms"_s} << 2 << false;
    // After "--" the option's name is only the word to look up, so word forms stay off.
    QTest::newRow("after --: a word") << QStringList{u"--"_s, u"--word-forms"_s} << -1 << false;
    // "folder" here is a plain word and not the --folder option, so it needs no existing path.
    QTest::newRow("with a word") << QStringList{u"--word-forms"_s, u"folder"_s} << -1 << true;
    QTest::newRow("with two words") << QStringList{u"--word-forms"_s, u"a"_s, u"b"_s} << 2 << false;
    QTest::newRow("with --help") << QStringList{u"--word-forms"_s, u"--help"_s} << 0 << false;
}

// Unlike the parse test, wordForms is compared in every row, error rows included, so a failed
// parse or --help must leave it false.
void tst_WordForms::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(bool, wordForms);
    const ViewerOptions options = parsedOptions(arguments);
    QCOMPARE(options.exitStatus.value_or(-1), exitStatus);
    QCOMPARE(options.wordForms, wordForms);
}

// Each row pairs the command line with a settings file and gives the choice that should result.
void tst_WordForms::wordFormsChosen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("settings"); // empty: no file
    QTest::addColumn<bool>("chosen");

    const QStringList plain;
    const QStringList option{u"--word-forms"_s};
    QTest::newRow("nothing: off") << plain << QByteArray() << false;
    QTest::newRow("command line") << option << QByteArray() << true;
    QTest::newRow("settings file") << plain << QByteArray("[Lookup]\nWordForms=1\n") << true;
    // CRLF line ends and the value "true" are accepted like "1".
    QTest::newRow("settings file, true") << plain << QByteArray("[Lookup]\r\nWordForms=true\r\n") << true;
    QTest::newRow("settings file, 0") << plain << QByteArray("[Lookup]\nWordForms=0\n") << false;
    // A value that is neither of the accepted ones reads as off.
    QTest::newRow("settings file, other value") << plain << QByteArray("[Lookup]\nWordForms=yes please\n") << false;
    QTest::newRow("settings file, other group") << plain << QByteArray("[View]\nWordForms=1\n") << false;
    QTest::newRow("settings file without the key") << plain << QByteArray("[Lookup]\nOther=1\n") << false;
    // The command-line option turns word forms on even when the file sets them off.
    QTest::newRow("option wins over 0") << option << QByteArray("[Lookup]\nWordForms=0\n") << true;
    // Unreadable bytes in the file give off, with no failure.
    QTest::newRow("garbage file") << plain << QByteArray("\xFF\xFE\x00[Look\x01up\nWord") << false;
}

void tst_WordForms::wordFormsChosen()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, settings);
    QFETCH(bool, chosen);

    QTemporaryDir dir;
    // The path lies in a subfolder that exists only when a row writes the file.
    const QString path = dir.filePath(u"CFiles/glossa.ini"_s);
    if (!settings.isEmpty())
        QVERIFY(writeFileAt(path, settings));
    // The leading :: picks the free function and not this slot of the same name.
    QCOMPARE(::wordFormsChosen(parsedOptions(arguments), path), chosen);
}

// Reading the settings must never create a missing file or rewrite one that is present.
void tst_WordForms::settingsFile_readingLeavesItAlone()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"CFiles/glossa.ini"_s);
    QVERIFY(!::wordFormsChosen(ViewerOptions(), missing));
    QVERIFY(!QFileInfo::exists(missing));

    // A comment line and blanks around '=' must not stop the key from being read.
    const QByteArray text("; the user's own notes\n[Lookup]\nWordForms = 1\n");
    const QString present = dir.filePath(u"glossa.ini"_s);
    QVERIFY(writeFileAt(present, text));
    QVERIFY(::wordFormsChosen(ViewerOptions(), present));
    QFile file(present);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must be unchanged byte for byte after it has been read.
    QCOMPARE(file.readAll(), text);

    // A folder where the file should be cannot be read: off.
    QVERIFY(QDir().mkpath(dir.filePath(u"folder.ini"_s)));
    QVERIFY(!::wordFormsChosen(ViewerOptions(), dir.filePath(u"folder.ini"_s)));
}

// With the choice off, neither an inflected form nor a stressed word moves the list.
void tst_WordForms::offByDefault_inflectedFormMovesNothing()
{
    MainWindowFixture fixture;
    MainWindow *form = startWithChoice(fixture, {});
    QVERIFY(form);
    QVERIFY(!fixture.form()->lookupChoices().wordForms());
    // rowChoiceHandled is emitted each time a row choice is handled, so an empty spy means no row
    // was chosen.
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    typeQuery(form, u"столами"_s);
    // Calling onQueryEdited after setText does what typing would, here with the stressed "дорога".
    form->queryBox()->setText(u"доро\u0301га"_s);
    form->onQueryEdited();

    QVERIFY(handled.isEmpty());
    // The list is still on row 0, АБАЖУР, where start-up left it.
    QCOMPARE(form->wordList()->row(), 0);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_WordForms::onBySettingsFile_typedFormSelectsItsHeadword_data()
{
    QTest::addColumn<bool>("windowed");
    QTest::newRow("full mode") << false;
    QTest::newRow("windowed mode") << true;
}

void tst_WordForms::onBySettingsFile_typedFormSelectsItsHeadword()
{
    QFETCH(bool, windowed);
    MainWindowFixture fixture;
    // The file is written before start-up, so the choice comes from the settings file alone, with
    // no option given.
    QVERIFY(writeFileAt(fixture.path(LookupSettingsPath), "[Lookup]\nWordForms=1\n"));
    MainWindow *form = startWithChoice(fixture, {}, windowed);
    QVERIFY(form);
    QVERIFY(fixture.form()->lookupChoices().wordForms());

    typeQuery(form, u"столами"_s);

    // "столами" is neither a headword nor the start of one, so the analyser's dictionary form СТОЛ
    // is selected.
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"СТОЛ"_s);
    QVERIFY(fixture.waitForArticle(articleOf(u"СТОЛ"_s)));
    QCOMPARE(form->wordList()->row(), Words.indexOf(u"СТОЛ"_s));
    // The box keeps the text as typed, and the flag is on again.
    QCOMPARE(form->queryBox()->text(), u"столами"_s);
    QVERIFY(fixture.form()->wordListController().clearQueryOnSelect());
    // In windowed mode the window's target is СТОЛ's row; in full mode it stays 0.
    QCOMPARE(fixture.form()->wordListController().windowTarget(), windowed ? Words.indexOf(u"СТОЛ"_s) : 0);

    // A word none of whose forms is a headword moves nothing.
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);
    // "кошками" has no form among the headwords: no row choice, the list stays on СТОЛ and the box
    // keeps the text.
    typeQuery(form, u"кошками"_s);
    QVERIFY(handled.isEmpty());
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"СТОЛ"_s);
    QCOMPARE(form->queryBox()->text(), u"кошками"_s);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_WordForms::onByOption_stressedQueryAndLookUpFromTheArticle()
{
    MainWindowFixture fixture;
    MainWindow *form = startWithChoice(fixture, {u"--word-forms"_s});
    QVERIFY(form);
    QVERIFY(fixture.form()->lookupChoices().wordForms());

    // A stressed word copied from a text: the marks are dropped before the search.
    form->queryBox()->setText(u"доро\u0301га"_s);
    form->onQueryEdited();
    // Once the stress mark is gone, "дорога" is the start of ДОРОГА and is found.
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"ДОРОГА"_s);
    QVERIFY(fixture.waitForArticle(articleOf(u"ДОРОГА"_s)));

    // The look-up from the article runs the same search.
    form->articleView()->showHtml(u"<p>домами</p>"_s);
    QVERIFY(fixture.waitForArticle(u"домами"_s));
    // runJavaScript is asynchronous: the callback sets the flag, WAIT_VERIFY waits for it, and
    // WAIT_COMPARE then waits until the selection reaches the view.
    bool selected = false;
    form->articleView()->page()->runJavaScript(u"window.getSelection().selectAllChildren(document.body)"_s,
                                               [&selected](const QVariant &) { selected = true; });
    WAIT_VERIFY(selected);
    WAIT_COMPARE(form->articleView()->selectedText().trimmed(), u"домами"_s);
    // watchPointer starts the look-up of the article's selected text, which moves the list through
    // the analyser to ДОМ.
    form->watchPointer();
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"ДОМ"_s);
    QCOMPARE(form->queryBox()->text(), u"домами"_s);
    // The earlier query is item 0 of the box's list, in lower case and without its stress mark.
    QCOMPARE(form->queryBox()->listItems().value(0), u"дорога"_s);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_WordForms::prefixMatch_isNeverMovedByTheAnalyser()
{
    MainWindowFixture fixture;
    MainWindow *form = startWithChoice(fixture, {u"--word-forms"_s});
    QVERIFY(form);

    // "дома" is a form of ДОМ, but ДОМАШНИЙ begins with it.
    typeQuery(form, u"дома"_s);

    // The prefix search finds ДОМАШНИЙ first, and the analyser does not take the list back to ДОМ.
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"ДОМАШНИЙ"_s);
    QCOMPARE(form->wordList()->row(), Words.indexOf(u"ДОМАШНИЙ"_s));
}

// An analyser whose data folder does not exist finds no forms, and the plain search keeps working.
void tst_WordForms::missingDictionary_nothingMoves()
{
    MainWindowFixture fixture;
    MainWindow *form = startWithChoice(fixture, {});
    QVERIFY(form);
    WordFormSources sources;
    // This folder is never created under the fixture's path.
    sources.dataFolders = {fixture.path(u"no-dictionaries"_s)};
    QStringList lines;
    fixture.form()->lookupChoices().setWordForms(
        std::make_unique<WordFormAnalyser>(sources, [&lines](const QString &line) { lines.append(line); }));
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    typeQuery(form, u"столами"_s);
    typeQuery(form, u"домами"_s);

    QVERIFY(handled.isEmpty());
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"АБАЖУР"_s);
    // Two queries give a single report line: the missing dictionary is reported once, not on each
    // search.
    QCOMPARE(lines.size(), 1);
    // The report does not reach the window's error list.
    QVERIFY(fixture.errors.isEmpty());
    // The plain search goes on as before.
    typeQuery(form, u"сто"_s);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"СТОЛ"_s);
}

GLOSSA_GUI_TEST_MAIN(tst_WordForms)
#include "tst_word_forms.moc"
