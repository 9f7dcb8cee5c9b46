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

#include "app/program_state.h"
#include "app/viewer_options.h"
#include "app/word_forms_choice.h"
#include "gui_test_main.h"
#include "lookup/close_words.h"
#include "lookup/query_box.h"
#include "lookup/string_grid.h"
#include "main_window_fixture.h"
#include "view/embedded_wb.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList Words = {u"АБАЖУР"_s, u"ДОМ"_s, u"ЁЛКА"_s, u"КОРОВА"_s, u"МОЛОКО"_s, u"СОБАКА"_s, u"ЯМА"_s};

QString articleOf(const QString &headword)
{
    return headword + u" — статья "_s + QString::number(Words.indexOf(headword));
}

// Puts all but the last character into the box, then types the last one, as
// the user does; the box's change runs the search.
void typeQuery(TForm1 *form, const QString &text)
{
    form->ComboBox1->setText(text.chopped(1));
    form->ComboBox1->putCaretAtEnd();
    form->ComboBox1->setFocus();
    const QChar last = text.back();
    QTest::sendKeyEvent(QTest::Click, form->ComboBox1->lineEdit(), Qt::Key(last.toUpper().unicode()), QString(last),
                        Qt::NoModifier);
}

// The options as the program parses them; `arguments` begins with the program.
ViewerOptions optionsOf(const QStringList &arguments)
{
    QString output;
    QTextStream out(&output);
    return parseViewerOptions(arguments.mid(1), out, out);
}

// Starts the window on the Words set (its first article on show) after the
// choices are made as the program makes them at start-up.
TForm1 *startWithChoice(MainWindowFixture &fixture, const QStringList &arguments, bool windowed = false)
{
    fixture.writeSet(MainWindowFixture::entries(Words), windowed);
    applyWordFormsChoice(optionsOf(arguments));
    TForm1 *form = fixture.start();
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
    QCOMPARE(::closeWordsChosen(optionsOf(arguments), path), chosen);
}

void tst_CloseWordsWindow::offByDefault_misspeltWordMovesNothing()
{
    MainWindowFixture fixture;
    TForm1 *form = startWithChoice(fixture, {u"glossa"_s});
    QVERIFY(form);
    QVERIFY(!programState().CloseWords);
    QSignalSpy handled(form, &TForm1::selectCellRan);

    typeQuery(form, u"карова"_s);
    typeQuery(form, u"елка"_s);

    QVERIFY(handled.isEmpty());
    QCOMPARE(form->StringGrid1->row(), 0);
    QCOMPARE(programState().CurrentHeadword, u"АБАЖУР"_s);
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
    fixture.writeFile(WordFormsSettingsPath, "[Lookup]\nCloseWords=1\n");
    TForm1 *form = startWithChoice(fixture, {u"glossa"_s}, windowed);
    QVERIFY(form);
    // Built with the word index, before any search.
    QVERIFY(programState().CloseWords);
    QVERIFY(programState().CloseWords->isBuiltFrom(*programState().Words));

    // A typo in the first letter: its letter (В) has no headword at all.
    typeQuery(form, u"волоко"_s);

    QCOMPARE(programState().CurrentHeadword, u"МОЛОКО"_s);
    QVERIFY(fixture.waitForArticle(articleOf(u"МОЛОКО"_s)));
    QCOMPARE(form->StringGrid1->row(), Words.indexOf(u"МОЛОКО"_s));
    // The box keeps the text as typed, and the flag is on again.
    QCOMPARE(form->ComboBox1->text(), u"волоко"_s);
    QVERIFY(programState().ClearQueryOnSelect);
    QCOMPARE(programState().WindowTarget, windowed ? Words.indexOf(u"МОЛОКО"_s) : 0);

    // A word being typed, with Е for the headword's Ё.
    typeQuery(form, u"елк"_s);
    QCOMPARE(programState().CurrentHeadword, u"ЁЛКА"_s);

    // A prefix hit is never moved; a word with no close headword moves nothing.
    typeQuery(form, u"до"_s);
    QCOMPARE(programState().CurrentHeadword, u"ДОМ"_s);
    QSignalSpy handled(form, &TForm1::selectCellRan);
    typeQuery(form, u"щупальце"_s);
    QVERIFY(handled.isEmpty());
    QCOMPARE(programState().CurrentHeadword, u"ДОМ"_s);
    QCOMPARE(form->ComboBox1->text(), u"щупальце"_s);
    QVERIFY(fixture.errors.isEmpty());
}

void tst_CloseWordsWindow::onByOption_historyChoiceAndLookUpFromTheArticle()
{
    MainWindowFixture fixture;
    TForm1 *form = startWithChoice(fixture, {u"glossa"_s, u"--close-words"_s});
    QVERIFY(form);
    QVERIFY(programState().CloseWords);

    // A misspelt word chosen from the history.
    form->ComboBox1->setListItems({u"сабака"_s});
    form->ComboBox1->setCurrentIndex(0);
    Q_EMIT form->ComboBox1->activated(0);
    QCOMPARE(programState().CurrentHeadword, u"СОБАКА"_s);
    QVERIFY(fixture.waitForArticle(articleOf(u"СОБАКА"_s)));

    // The look-up from the article runs the same search.
    form->Emb->showHtml(u"<p>карова</p>"_s);
    QVERIFY(fixture.waitForArticle(u"карова"_s));
    bool selected = false;
    form->Emb->page()->runJavaScript(u"window.getSelection().selectAllChildren(document.body)"_s,
                                     [&selected](const QVariant &) { selected = true; });
    QTRY_VERIFY(selected);
    QTRY_COMPARE(form->Emb->selectedText().trimmed(), u"карова"_s);
    form->TimerHookMouseTimer();
    QCOMPARE(programState().CurrentHeadword, u"КОРОВА"_s);
    QCOMPARE(form->ComboBox1->text(), u"карова"_s);
    QVERIFY(fixture.errors.isEmpty());
}

GLOSSA_GUI_TEST_MAIN(tst_CloseWordsWindow)
#include "tst_close_words_window.moc"
