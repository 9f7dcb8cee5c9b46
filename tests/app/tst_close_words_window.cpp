// SPDX-License-Identifier: GPL-3.0-or-later
// Close words in the main window: the user's choice (off by default, on by
// the command line or the settings file), and a misspelt word moving the
// list to its closest headword wherever the search runs.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QWebEnginePage>

#include "app/lookup_choices.h"
#include "app/viewer_options.h"
#include "event_wait.h"
#include "gui_test_main.h"
#include "lookup/close_words.h"
#include "main_window_fixture.h"
#include "query_box_driver.h"
#include "view/article_view.h"
#include "viewer_options_helpers.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList Words = {u"АБАЖУР"_s, u"ДОМ"_s, u"ЁЛКА"_s, u"КОРОВА"_s, u"МОЛОКО"_s, u"СОБАКА"_s, u"ЯМА"_s};

QString articleOf(const QString &headword)
{
    return headword + u" — статья "_s + QString::number(Words.indexOf(headword));
}

// Starts the window on the Words set (its first article on show) after the
// choices are made as the program makes them at start-up.
MainWindow *startWithChoice(MainWindowFixture &fixture, const QStringList &arguments, bool windowed = false)
{
    fixture.writeSet(MainWindowFixture::entries(Words), windowed);
    MainWindow *form = fixture.create();
    form->lookupChoices() = LookupChoices::chosenBy(parsedOptions(arguments.mid(1)));
    fixture.show();
    if (!fixture.waitForArticle(articleOf(u"АБАЖУР"_s)))
        return nullptr;
    return form;
}

} // namespace

class tst_CloseWordsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closeWordsChosen_data();
    void closeWordsChosen();
    void offByDefault_misspeltWordMovesNothing();
    void onBySettingsFile_misspeltWordSelectsClosestHeadword_data();
    void onBySettingsFile_misspeltWordSelectsClosestHeadword();
    void onByOption_historyChoiceAndLookUpFromTheArticle();
};

void tst_CloseWordsWindow::closeWordsChosen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("settings"); // empty: no file
    QTest::addColumn<bool>("chosen");

    const QStringList plain{u"glossa"_s};
    QTest::newRow("nothing: off") << plain << QByteArray() << false;
    QTest::newRow("command line") << QStringList{u"glossa"_s, u"--close-words"_s} << QByteArray() << true;
    QTest::newRow("settings file") << plain << QByteArray("[Lookup]\nCloseWords=1\n") << true;
    QTest::newRow("settings file, 0") << plain << QByteArray("[Lookup]\nCloseWords=0\n") << false;
    QTest::newRow("word forms only") << QStringList{u"glossa"_s, u"--word-forms"_s}
                                     << QByteArray("[Lookup]\nWordForms=1\n") << false;
}

void tst_CloseWordsWindow::closeWordsChosen()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, settings);
    QFETCH(bool, chosen);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"CFiles/glossa.ini"_s);
    if (!settings.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    QCOMPARE(::closeWordsChosen(parsedOptions(arguments.mid(1)), path), chosen);
}

void tst_CloseWordsWindow::offByDefault_misspeltWordMovesNothing()
{
    MainWindowFixture fixture;
    MainWindow *form = startWithChoice(fixture, {u"glossa"_s});
    QVERIFY(form);
    QVERIFY(!fixture.form()->lookupChoices().closeWords());
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);

    typeQuery(form, u"карова"_s);
    typeQuery(form, u"елка"_s);

    QVERIFY(handled.isEmpty());
    QCOMPARE(form->wordList()->row(), 0);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_CloseWordsWindow::onBySettingsFile_misspeltWordSelectsClosestHeadword_data()
{
    QTest::addColumn<bool>("windowed");
    QTest::newRow("full mode") << false;
    QTest::newRow("windowed mode") << true;
}

void tst_CloseWordsWindow::onBySettingsFile_misspeltWordSelectsClosestHeadword()
{
    QFETCH(bool, windowed);
    MainWindowFixture fixture;
    fixture.writeFile(LookupSettingsPath, "[Lookup]\nCloseWords=1\n");
    MainWindow *form = startWithChoice(fixture, {u"glossa"_s}, windowed);
    QVERIFY(form);
    // Built with the word index, before any search.
    QVERIFY(fixture.form()->lookupChoices().closeWords());
    QVERIFY(fixture.form()->lookupChoices().closeWords()->isBuiltFrom(*fixture.form()->viewedSet().words));

    // A typo in the first letter: its letter (В) has no headword at all.
    typeQuery(form, u"волоко"_s);

    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"МОЛОКО"_s);
    QVERIFY(fixture.waitForArticle(articleOf(u"МОЛОКО"_s)));
    QCOMPARE(form->wordList()->row(), Words.indexOf(u"МОЛОКО"_s));
    // The box keeps the text as typed, and the flag is on again.
    QCOMPARE(form->queryBox()->text(), u"волоко"_s);
    QVERIFY(fixture.form()->wordListController().clearQueryOnSelect());
    QCOMPARE(fixture.form()->wordListController().windowTarget(), windowed ? Words.indexOf(u"МОЛОКО"_s) : 0);

    // A word being typed, with Е for the headword's Ё.
    typeQuery(form, u"елк"_s);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"ЁЛКА"_s);

    // A prefix hit is never moved; a word with no close headword moves nothing.
    typeQuery(form, u"до"_s);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"ДОМ"_s);
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);
    typeQuery(form, u"щупальце"_s);
    QVERIFY(handled.isEmpty());
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"ДОМ"_s);
    QCOMPARE(form->queryBox()->text(), u"щупальце"_s);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_CloseWordsWindow::onByOption_historyChoiceAndLookUpFromTheArticle()
{
    MainWindowFixture fixture;
    MainWindow *form = startWithChoice(fixture, {u"glossa"_s, u"--close-words"_s});
    QVERIFY(form);
    QVERIFY(fixture.form()->lookupChoices().closeWords());

    // A misspelt word chosen from the history.
    form->queryBox()->setListItems({u"сабака"_s});
    form->queryBox()->setCurrentIndex(0);
    Q_EMIT form->queryBox()->activated(0);
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"СОБАКА"_s);
    QVERIFY(fixture.waitForArticle(articleOf(u"СОБАКА"_s)));

    // The look-up from the article runs the same search.
    form->articleView()->showHtml(u"<p>карова</p>"_s);
    QVERIFY(fixture.waitForArticle(u"карова"_s));
    bool selected = false;
    form->articleView()->page()->runJavaScript(u"window.getSelection().selectAllChildren(document.body)"_s,
                                               [&selected](const QVariant &) { selected = true; });
    WAIT_VERIFY(selected);
    WAIT_COMPARE(form->articleView()->selectedText().trimmed(), u"карова"_s);
    form->watchPointer();
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"КОРОВА"_s);
    QCOMPARE(form->queryBox()->text(), u"карова"_s);
    QVERIFY(fixture.errors.isEmpty());
}

GLOSSA_GUI_TEST_MAIN(tst_CloseWordsWindow)
#include "tst_close_words_window.moc"
