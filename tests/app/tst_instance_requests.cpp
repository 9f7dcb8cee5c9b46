// SPDX-License-Identifier: GPL-3.0-or-later
// Look-ups that come from outside the window: the word the program was
// started with, and the words that later starts hand over.

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "app/instance_requests.h"
#include "event_wait.h"
#include "fulltext_ui/search_results_model.h"
#include "fulltext_ui/search_window.h"
#include "gui_test_main.h"
#include "instance/single_instance.h"
#include "main_window_fixture.h"
#include "store/history_file.h"
#include "widgets/query_box.h"

using namespace Qt::StringLiterals;

namespace {

// Five entries, including the phrase ПО ХОДУ and two headwords starting with СВЕТИЛ. Each article
// begins with its headword, which is the text waitForArticle looks for.
std::vector<SetEntry> lampSet()
{
    return {
        {u"АБАЖУР"_s, u"АБАЖУР — колпак лампы"_s},     {u"ЛАМПА"_s, u"ЛАМПА — статья 1"_s},
        {u"ПО ХОДУ"_s, u"ПО ХОДУ — статья 2"_s},       {u"СВЕТИЛО"_s, u"СВЕТИЛО — статья 3"_s},
        {u"СВЕТИЛЬНИК"_s, u"СВЕТИЛЬНИК — статья 4"_s},
    };
}

// A request carrying only a word; the selection, clipboard and full-text flags keep their
// defaults.
InstanceRequest wordRequest(const QString &word)
{
    InstanceRequest request;
    request.word = word;
    return request;
}

} // namespace

// Covers look-ups from outside the window: the start's own word, words handed over by later
// starts, selection or clipboard requests, full-text requests, and the close that refuses later
// hand-overs.
class tst_InstanceRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startupWord_showsAsTyped_historyUntouched();
    void handOver_looksUpAsFromTheArticle();
    void handOverDuringStartup_waitsForIt();
    void badRequest_changesNothing_data();
    void badRequest_changesNothing();
    void selectionOrClipboard_looksUpItsText_data();
    void selectionOrClipboard_looksUpItsText();
    void fullTextRequest_opensTheSearchWindowHoldingIt_data();
    void fullTextRequest_opensTheSearchWindowHoldingIt();
    void close_refusesLaterHandOvers();
    void handOversThenCloseMetByAStart_historyKeepsEverything();
};

// The window is created but not shown, so start-up is not done and the start's word waits as a
// pending request until show().
void tst_InstanceRequests::startupWord_showsAsTyped_historyUntouched()
{
    MainWindowFixture fixture;
    fixture.writeSet(lampSet());
    fixture.writeFile(u"CFiles/history.trv"_s, QByteArray("\xeb\xe0\xec\xef\xe0\r\n")); // "лампа" in Windows-1251
    MainWindow *form = fixture.create();
    InstanceRequests requests(std::make_unique<MainWindowLookups>(*form), nullptr);
    // Leading and trailing blanks, guillemets, a combining stress mark and a comma are all
    // stripped. The field then shows the bare word in lower case.
    requests.showAtStartup(u" «Свети\u0301льник», "_s);
    QCOMPARE(requests.pending(), 1);

    fixture.show();

    WAIT_COMPARE(requests.pending(), 0);
    QCOMPARE(form->queryBox()->text(), u"светильник"_s);
    QVERIFY(fixture.waitForArticle(u"СВЕТИЛЬНИК — статья 4"_s));
    // A start-up look-up pushes nothing: the history holds only what the file gave.
    QCOMPARE(form->queryBox()->listItems(), QStringList{u"лампа"_s});
    QCOMPARE(fixture.errors, QStringList{});
}

void tst_InstanceRequests::handOver_looksUpAsFromTheArticle()
{
    MainWindowFixture fixture;
    fixture.writeSet(lampSet());
    MainWindow *form = fixture.start();
    InstanceRequests requests(std::make_unique<MainWindowLookups>(*form), nullptr);
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — колпак"_s));

    // The trailing period goes and the word is lower-cased. As with a look-up from the article,
    // the headword on show before it, абажур, goes into the history.
    requests.take(wordRequest(u"Светило."_s));
    QCOMPARE(form->queryBox()->text(), u"светило"_s);
    QVERIFY(fixture.waitForArticle(u"СВЕТИЛО — статья 3"_s));
    QCOMPARE(form->queryBox()->listItems(), QStringList{u"абажур"_s});

    // A phrase stays whole; the headword on show goes to the top.
    requests.take(wordRequest(u"по\n ходу"_s));
    // The line break and the blank after it collapse into one space.
    QCOMPARE(form->queryBox()->text(), u"по ходу"_s);
    QVERIFY(fixture.waitForArticle(u"ПО ХОДУ — статья 2"_s));
    QCOMPARE(form->queryBox()->listItems(), (QStringList{u"светило"_s, u"абажур"_s}));
    QCOMPARE(fixture.errors, QStringList{});
}

void tst_InstanceRequests::handOverDuringStartup_waitsForIt()
{
    MainWindowFixture fixture;
    fixture.writeSet(lampSet());
    MainWindow *form = fixture.create();
    InstanceRequests requests(std::make_unique<MainWindowLookups>(*form), nullptr);
    // Taken before start-up finishes, the request is held as pending and runs only once show()
    // completes start-up.
    requests.take(wordRequest(u"лампа"_s));
    QVERIFY(!fixture.form()->startupDone());
    QCOMPARE(requests.pending(), 1);

    fixture.show();

    WAIT_COMPARE(requests.pending(), 0);
    QCOMPARE(form->queryBox()->text(), u"лампа"_s);
    QVERIFY(fixture.waitForArticle(u"ЛАМПА — статья 1"_s));
    // The article on show before it was the first one's.
    QCOMPARE(form->queryBox()->listItems(), QStringList{u"абажур"_s});
}

// Each word here is refused by both entry points: nothing is looked up or queued, the history and
// the field stay empty, and no error is reported.
void tst_InstanceRequests::badRequest_changesNothing_data()
{
    QTest::addColumn<QString>("word");

    QTest::newRow("no word: only raises") << QString();
    QTest::newRow("blanks only") << u" \t\n"_s;
    QTest::newRow("punctuation only") << u"«…»"_s;
    QTest::newRow("control characters only") << u"\x01\x02\x1B\x7F"_s;
    QTest::newRow("terminal sequence inside") << u"свет\x1B[2Jило"_s;
    QTest::newRow("control character inside") << u"свет\x07ило"_s;
    QTest::newRow("10,000 characters") << QString(10000, u'с');
    QTest::newRow("undecodable") << u"св\uFFFDет"_s;
}

void tst_InstanceRequests::badRequest_changesNothing()
{
    QFETCH(QString, word);
    MainWindowFixture fixture;
    fixture.writeSet(lampSet());
    MainWindow *form = fixture.start();
    InstanceRequests requests(std::make_unique<MainWindowLookups>(*form), nullptr);
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — колпак"_s));
    const QString headword = fixture.form()->wordListController().currentHeadword();

    // The same word goes through both the hand-over path and the start-up path.
    requests.take(wordRequest(word));
    requests.showAtStartup(word);

    QCOMPARE(requests.pending(), 0);
    QCOMPARE(form->queryBox()->text(), QString());
    QCOMPARE(form->queryBox()->listItems(), QStringList{});
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), headword);
    QCOMPARE(fixture.errors, QStringList{});
}

// A request for the selection or the clipboard carries no word: its text is read, cleaned like a
// word, and looked up. With nothing usable, a notice is shown in the article view instead.
void tst_InstanceRequests::selectionOrClipboard_looksUpItsText_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("clipboardText");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("shown");

    QTest::newRow("clipboard: a word in quotes")
        << false << u" «Свети\u0301ло», "_s << u"светило"_s << u"СВЕТИЛО — статья 3"_s;
    QTest::newRow("clipboard: a phrase over two lines")
        << false << u"по\n ходу"_s << u"по ходу"_s << u"ПО ХОДУ — статья 2"_s;
    QTest::newRow("clipboard: empty") << false << QString() << QString() << u"В буфере обмена нет текста."_s;
    QTest::newRow("clipboard: punctuation only") << false << u"…"_s << QString() << u"В буфере обмена нет текста."_s;
    // The offscreen platform has no primary selection: nothing is selected.
    QTest::newRow("selection: none") << true << u"лампа"_s << QString() << u"Ничего не выделено."_s;
}

void tst_InstanceRequests::selectionOrClipboard_looksUpItsText()
{
    QFETCH(bool, selection);
    QFETCH(QString, clipboardText);
    QFETCH(QString, boxText);
    QFETCH(QString, shown);
    MainWindowFixture fixture;
    fixture.writeSet(lampSet());
    MainWindow *form = fixture.start();
    InstanceRequests requests(std::make_unique<MainWindowLookups>(*form), nullptr);
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — колпак"_s));
    QGuiApplication::clipboard()->setText(clipboardText);

    // Exactly one of the two flags is set per row, and the request has no word.
    InstanceRequest request;
    request.selection = selection;
    request.clipboard = !selection;
    requests.take(request);

    // shown is the article text on a look-up, or the notice text when nothing was usable.
    QVERIFY(fixture.waitForArticle(shown));
    QCOMPARE(form->queryBox()->text(), boxText);
    // A look-up puts the headword on show into the history; a notice changes nothing.
    QCOMPARE(form->queryBox()->listItems(), boxText.isEmpty() ? QStringList{} : QStringList{u"абажур"_s});
    if (boxText.isEmpty())
        QCOMPARE(form->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QCOMPARE(fixture.errors, QStringList{});
}

void tst_InstanceRequests::fullTextRequest_opensTheSearchWindowHoldingIt_data()
{
    QTest::addColumn<bool>("atStartup");

    QTest::newRow("handed over") << false;
    QTest::newRow("the start's own") << true;
}

void tst_InstanceRequests::fullTextRequest_opensTheSearchWindowHoldingIt()
{
    QFETCH(bool, atStartup);
    MainWindowFixture fixture;
    fixture.writeSet(lampSet());
    MainWindow *form = fixture.create();
    InstanceRequests requests(std::make_unique<MainWindowLookups>(*form), nullptr);
    // A full-text request keeps both words but trims the blanks and joins the lines with one space
    // in the search window's query line.
    InstanceRequest request = wordRequest(u" колпак\n лампы "_s);
    request.fullText = true;
    // The start's own request is queued before show(); a handed-over one is taken once the first
    // article is on show.
    if (atStartup)
        requests.showAtStartup(request);
    fixture.show();
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — колпак"_s));
    if (!atStartup)
        requests.take(request);

    WAIT_COMPARE(requests.pending(), 0);
    SearchWindow *window = form->searchWindow();
    QVERIFY(window);
    WAIT_VERIFY(window->isVisible());
    QCOMPARE(window->queryLine()->text(), u"колпак лампы"_s);
    // The search runs (after the index is built): АБАЖУР holds both words.
    WAIT_VERIFY_WITH_TIMEOUT(window->resultsModel()->rowCount() == 1, 30000);
    // The main window's query box and history are left alone.
    QCOMPARE(form->queryBox()->text(), QString());
    QCOMPARE(form->queryBox()->listItems(), QStringList{});
    QCOMPARE(fixture.errors, QStringList{});
}

void tst_InstanceRequests::close_refusesLaterHandOvers()
{
    MainWindowFixture fixture;
    fixture.writeSet(lampSet());
    MainWindow *form = fixture.start();
    // The instance works on the fixture's folder and is not closing until the window's close marks
    // it.
    SingleInstance instance(fixture.path(u"."_s));
    InstanceRequests requests(std::make_unique<MainWindowLookups>(*form), &instance);
    QVERIFY(!instance.closing());

    QVERIFY(fixture.close());

    QVERIFY(instance.closing());
}

// A whole run on the local socket: words handed over by other processes, then
// the close, during which a start comes and waits; it runs its own window
// only after the history is written and the name let go.
void tst_InstanceRequests::handOversThenCloseMetByAStart_historyKeepsEverything()
{
    MainWindowFixture fixture;
    fixture.writeSet(lampSet());
    // A private runtime folder with owner-only rights, and a session bus address at a nonexistent
    // path. With them set, the checks below expect the instance on the local-socket channel and
    // holding the claim.
    const QString runtime = fixture.path(u"runtime"_s);
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/glossa-no-bus");
    const QString folder = QDir::currentPath();

    MainWindow *form = fixture.start();
    SingleInstance instance(folder);
    QCOMPARE(instance.channel(), SingleInstance::Channel::LocalSocket);
    QCOMPARE(instance.claim(), SingleInstance::Claim::Claimed);
    InstanceRequests requests(std::make_unique<MainWindowLookups>(*form), &instance);
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — колпак"_s));

    auto starter = [&](const QString &word) {
        auto process = std::make_unique<QProcess>();
        // Runs the helper program built into the tests with "start", the folder and a word, as a
        // later start of the program would.
        process->start(QStringLiteral(INSTANCE_HELPER_PATH), {u"start"_s, folder, word});
        return process;
    };
    for (const QString &word : {u"лампа"_s, u"светило"_s}) {
        const auto process = starter(word);
        // Each helper hands its word over and exits with 0, and then the field shows the word.
        // Looking up светило pushes лампа, so the history ends as лампа, абажур.
        WAIT_COMPARE(process->state(), QProcess::NotRunning);
        QCOMPARE(process->exitCode(), 0);
        WAIT_COMPARE(form->queryBox()->text(), word);
    }
    QCOMPARE(form->queryBox()->listItems(), (QStringList{u"лампа"_s, u"абажур"_s}));

    // Closed: the history is written; the name is still held until release().
    QVERIFY(fixture.close());
    QVERIFY(instance.closing());
    // The spy is made before the late start, so its closingAnswered signal cannot be missed.
    QSignalSpy closingAnswered(&instance, &SingleInstance::closingAnswered);
    const auto late = starter(u"светильник"_s);
    // The late start is answered "closing" and keeps waiting.
    WAIT_VERIFY_WITH_TIMEOUT(!closingAnswered.isEmpty(), 20000);
    // The late start has been refused a hand-over: it still runs and the field keeps the last
    // word.
    QCOMPARE(late->state(), QProcess::Running);
    QCOMPARE(form->queryBox()->text(), u"светило"_s);

    // Letting the name go is what lets the late start stop waiting and end with the exit code
    // checked next.
    instance.releaseName();
    WAIT_COMPARE_WITH_TIMEOUT(late->state(), QProcess::NotRunning, 20000);
    QCOMPARE(late->exitCode(), 3);
    // The file written at close holds the two-item list; the late start's word never reached it.
    QCOMPARE(loadHistoryFile(u"CFiles/history.trv"_s), (QStringList{u"лампа"_s, u"абажур"_s}));
}

GLOSSA_GUI_TEST_MAIN(tst_InstanceRequests)
#include "tst_instance_requests.moc"
