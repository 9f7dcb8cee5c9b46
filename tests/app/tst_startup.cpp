// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up order, the dictionary-set checks, the layout and shut-down.

#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "platform/errors.h"
#include "platform_gui/keyboard_layout.h"
#include "store/letter_index.h"
#include "store/word_index_cache.h"
#include "view/article_view.h"
#include "widgets/panel_splitter.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

#ifdef Q_OS_UNIX
#include <algorithm>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "event_wait.h"
#include <cerrno>
#endif

using namespace Qt::StringLiterals;

namespace {

// Builds letter-index file content in which every range is {-1, -1}, then resizes the encoded
// bytes to exactly size: shorter sizes truncate and longer sizes pad with zero bytes. The tests
// expect 472 and 1000 to be accepted and 471 to fail with "Read beyond end of file.", so 472 is
// the shortest size the reader takes.
QByteArray letterIndexBytes(int size)
{
    LetterIndex index;
    // The range is taken by reference so the assignment writes into the index itself and not into
    // a copy.
    for (LetterRange &range : index)
        range = {-1, -1};
    QByteArray bytes = encodeLetterIndex(index);
    bytes.resize(size, '\0');
    return bytes;
}

// The three headwords are in alphabetical order, so the tests expect three rows with АБАЖУР, the
// first, as the current headword.
const QStringList ThreeWords = {u"АБАЖУР"_s, u"БАЛКОН"_s, u"ВЕТЕР"_s};

// Returns false both when the window has no RussianKeyboardLayout child and when it has one that
// is not activated, so either way it shows that the layout step did not take effect.
bool keyboardLayoutActivated(MainWindow *form)
{
    const auto *layout = form->findChild<RussianKeyboardLayout *>();
    return layout && layout->activated();
}

#ifdef Q_OS_UNIX
// A socket in the file system: present as a file, but no file can open it.
bool makeSocketFile(const QString &path)
{
    // The sun_path field must hold the encoded name and a terminating zero. The address is
    // zero-initialised, so copying a shorter name leaves that zero in place, and the >= check
    // rejects a name that would fill the whole field.
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // A successful bind leaves a socket node at the path. Closing the descriptor keeps the node in
    // place, and opening it as a file then fails, which the step-10 row expects with ENXIO.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}
#endif

} // namespace

// Each private slot is a Qt Test case, and each _data slot supplies the rows for the test of the
// same name without the suffix.
class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingSet_endsWithPlainMessage_data();
    void missingSet_endsWithPlainMessage();
    void shortLetterIndex_reportedBeforeMissingSet();
    void letterIndexFile_setsMode_data();
    void letterIndexFile_setsMode();
    void fullMode_showsEntryZeroAfterRowsOneAndZero();
    void fullMode_singleEntry_gridIndexError();
    void failingStep_endsSequence_data();
    void failingStep_endsSequence();
    void timers_runFromCreationAtTheirIntervals();
    void accessible_windowNamedByCaption();
    void layout_matchesDesign();
    void splitter_keepsBothSidesWide();
    void close_writesHistoryAndFreesIndex();
    void closeAsUser_duringStartup_closesAfterIt();
    void wordIndexCache_writtenAfterStartup_mappedByTheNext();
    void wordIndexCache_writtenByAWindowClosedEarly();
};

// Each row lists the set files to create and whether windowed mode is expected. Only the row that
// has a letter index (.dvc) expects windowed mode.
void tst_Startup::missingSet_endsWithPlainMessage_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("windowed");
    QTest::newRow("no folder") << QStringList{} << false;
    QTest::newRow("word index only") << QStringList{u"glossa/glossa.ogl"_s} << false;
    QTest::newRow("article file only") << QStringList{u"glossa/glossa.uvs"_s} << false;
    QTest::newRow("valid letter index, no word index")
        << QStringList{u"glossa/glossa.dvc"_s, u"glossa/glossa.uvs"_s} << true;
}

void tst_Startup::missingSet_endsWithPlainMessage()
{
    QFETCH(QStringList, files);
    QFETCH(bool, windowed);
    MainWindowFixture fixture;
    for (const QString &file : files)
        fixture.writeFile(file, file.endsWith(u".dvc"_s) ? letterIndexBytes(472) : QByteArray("\xff\xfe\0\0", 4));

    MainWindow *form = fixture.start();

    QCOMPARE(fixture.plainMessages, QStringList{u"Базы словаря не найдены"_s});
    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(form->terminationRequested());
    // The mode is decided from the letter index even though the set is still incomplete and
    // start-up stops with the missing-set message.
    QCOMPARE(fixture.form()->viewedSet().windowedMode, windowed);
    QVERIFY(!fixture.form()->startupDone());
    // Neither read nor written: the history folder is not even created.
    QVERIFY(!QFileInfo::exists(fixture.path(u"CFiles"_s)));
}

// At 471 bytes, one short of the accepted size, the read error is reported and the missing-set
// message is not shown, so the letter-index check runs first and ends start-up. Windowed mode is
// still set.
void tst_Startup::shortLetterIndex_reportedBeforeMissingSet()
{
    MainWindowFixture fixture;
    fixture.writeFile(u"glossa/glossa.dvc"_s, letterIndexBytes(471));

    fixture.start();

    QCOMPARE(fixture.errors, QStringList{u"Read beyond end of file."_s});
    QVERIFY(fixture.plainMessages.isEmpty());
    QVERIFY(!fixture.form()->startupDone());
    QVERIFY(fixture.form()->viewedSet().windowedMode);
}

void tst_Startup::letterIndexFile_setsMode_data()
{
    // A negative size puts a directory at the letter-index path in place of a file.
    QTest::addColumn<int>("size"); // -1: a directory in its place
    QTest::addColumn<bool>("windowed");
    QTest::addColumn<QString>("error");
    QTest::newRow("472 bytes") << 472 << true << QString();
    QTest::newRow("1000 bytes") << 1000 << true << QString();
    QTest::newRow("471 bytes") << 471 << true << u"Read beyond end of file."_s;
    // A directory at the letter-index path does not count as a letter index: no windowed mode and
    // no error.
    QTest::newRow("directory named glossa.dvc") << -1 << false << QString();
}

void tst_Startup::letterIndexFile_setsMode()
{
    QFETCH(int, size);
    QFETCH(bool, windowed);
    QFETCH(QString, error);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords), false);
    if (size < 0)
        QDir().mkpath(fixture.path(u"glossa/glossa.dvc"_s));
    else
        fixture.writeFile(u"glossa/glossa.dvc"_s, letterIndexBytes(size));

    fixture.start();

    QCOMPARE(fixture.form()->viewedSet().windowedMode, windowed);
    QCOMPARE(fixture.errors, error.isEmpty() ? QStringList{} : QStringList{error});
    // Start-up counts as done exactly when no error was reported.
    QCOMPARE(fixture.form()->startupDone(), error.isEmpty());
}

void tst_Startup::fullMode_showsEntryZeroAfterRowsOneAndZero()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    MainWindow *shown = fixture.create();
    // The spy is connected between create() and show() because show() runs the start-up sequence,
    // and the spy must record the two row choices made during it: first row 1, then row 0.
    QSignalSpy handled(shown, &MainWindow::rowChoiceHandled);
    fixture.show();

    QCOMPARE(handled.size(), 2);
    QCOMPARE(handled.at(0).at(0).toInt(), 1);
    QCOMPARE(handled.at(1).at(0).toInt(), 0);
    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(fixture.form()->startupDone());
    QCOMPARE(shown->windowTitle(), u"Толковый словарь русского языка под редакцией Глоссы"_s);
    QCOMPARE(shown->wordList()->rowCount(), 3);
    QCOMPARE(shown->wordList()->row(), 0);
    QCOMPARE(shown->queryBox()->text(), QString());
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — статья 0"_s));
    // Steps 13 and 14 ran.
    QVERIFY(fixture.doubleClickArmsLookUp());
    QVERIFY(keyboardLayoutActivated(shown));
    // When no history file exists, start-up creates it empty.
    QCOMPARE(QFileInfo(fixture.path(u"CFiles/history.trv"_s)).size(), 0);
    QVERIFY(QFileInfo(fixture.path(u"CFiles/history.trv"_s)).isFile());
}

void tst_Startup::fullMode_singleEntry_gridIndexError()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries({u"АБАЖУР"_s}));

    fixture.start();

    // With a single entry, the list's first fill fails, so steps 13 and 14 (the double-click
    // filter and the keyboard layout) never run.
    QCOMPARE(fixture.errors, QStringList{u"Grid index out of range."_s});
    QVERIFY(!fixture.form()->startupDone());
    QVERIFY(!fixture.doubleClickArmsLookUp());
    QVERIFY(!keyboardLayoutActivated(fixture.form()));
    // The entry read early from the start of the index was put on show; the
    // failing step leaves the empty page, as it did when nothing showed
    // before the list was filled.
    ArticleView *view = fixture.form()->articleView();
    QVERIFY(!view->currentPage().contains(u"статья"_s));
    QVERIFY(view->currentPage().contains(u"</body>"_s));
}

// Each row names the step expected to fail and its message. The %1 holds a relative path that the
// test later swaps for the full native path. EISDIR comes from a directory standing at the history
// path, and ENXIO from opening a socket node.
void tst_Startup::failingStep_endsSequence_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("8: history file cannot be created, a folder in its place")
        << 8 << u"Cannot create file \"%1\". %2."_s.arg(u"CFiles/history.trv"_s, systemErrorText(EISDIR));
#ifdef Q_OS_UNIX
    QTest::newRow("10: word index cannot be opened")
        << 10 << u"Cannot open file \"%1\". %2."_s.arg(u"glossa/glossa.ogl"_s, systemErrorText(ENXIO));
#endif
    // An empty article file cannot be mapped, so step 11 fails with this message.
    QTest::newRow("11: article file cannot be mapped") << 11 << u"Объект отображения не создан."_s;
}

void tst_Startup::failingStep_endsSequence()
{
    QFETCH(int, step);
    QFETCH(QString, message);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    // Each row spoils the one input that makes its own step fail, while the earlier steps still
    // succeed.
    if (step == 8) {
        QVERIFY(QDir().mkpath(fixture.path(u"CFiles/history.trv"_s)));
    } else if (step == 10) {
#ifdef Q_OS_UNIX
        // The word index is removed first so that bind() can create the socket node at the same
        // path.
        QVERIFY(QFile::remove(fixture.path(u"glossa/glossa.ogl"_s)));
        QVERIFY(makeSocketFile(fixture.path(u"glossa/glossa.ogl"_s)));
#endif
    } else if (step == 11) {
        fixture.writeFile(u"glossa/glossa.uvs"_s, QByteArray());
    }
    // The spy is again connected before show(), so that it would see any row choice (step 12) made
    // during start-up.
    MainWindow *form = fixture.create();
    QSignalSpy handled(form, &MainWindow::rowChoiceHandled);
    fixture.show();

    // The file errors name the file by its full path.
    const QString relative = step == 8 ? u"CFiles/history.trv"_s : u"glossa/glossa.ogl"_s;
    QCOMPARE(fixture.errors,
             QStringList{QString(message).replace(relative, QDir::toNativeSeparators(fixture.path(relative)))});
    QVERIFY(fixture.plainMessages.isEmpty());
    // The window is shown with what was done up to the failure.
    QVERIFY(form->isVisible());
    const ViewedSet &set = form->viewedSet();
    // Each check maps to a step and passes only if the sequence stopped at the row's step. For
    // example, with step 10 the document exists (step 9 ran) but the word count is 0 (step 10
    // failed).
    QCOMPARE(form->articleView()->hasDocument(), step > 8); // step 9
    QCOMPARE(set.words->count(), step > 10 ? 3 : 0); // step 10
    QVERIFY(!set.articles.isOpen()); // step 11
    QVERIFY(handled.isEmpty()); // step 12
    QCOMPARE(form->wordList()->rowCount(), 1);
    QVERIFY(!fixture.doubleClickArmsLookUp()); // step 13
    QVERIFY(!keyboardLayoutActivated(form)); // step 14
    QVERIFY(!form->startupDone()); // step 15
}

// Both timers run right after create(), before show(): the pointer check repeats every 100 ms and
// the focus retry every 300 ms.
void tst_Startup::timers_runFromCreationAtTheirIntervals()
{
    MainWindowFixture fixture;
    MainWindow *form = fixture.create();

    QVERIFY(form->pointerWatch()->isActive());
    QCOMPARE(form->pointerWatch()->interval(), 100);
    QVERIFY(!form->pointerWatch()->isSingleShot());
    QVERIFY(form->viewFocusRetry()->isActive());
    QCOMPARE(form->viewFocusRetry()->interval(), 300);
    QVERIFY(!form->viewFocusRetry()->isSingleShot());
}

void tst_Startup::accessible_windowNamedByCaption()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    MainWindow *form = fixture.start();

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(form);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), u"Толковый словарь русского языка под редакцией Глоссы"_s);
}

void tst_Startup::layout_matchesDesign()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    MainWindow *form = fixture.start();

    // The content panel's 761-pixel width splits into the 233-pixel lookup panel, a 3-pixel gap
    // and the 525-pixel article panel (236 + 525 = 761).
    QCOMPARE(form->size(), QSize(772, 496));
    QVERIFY(!form->windowIcon().pixmap(48, 48).isNull());
    QCOMPARE(form->contentPanel()->geometry(), QRect(8, 16, 761, 473));
    QCOMPARE(form->lookupPanel()->geometry(), QRect(0, 0, 233, 473));
    QCOMPARE(form->articlePanel()->geometry(), QRect(236, 0, 525, 473));
    QCOMPARE(form->queryBox()->geometry(), QRect(0, 0, 201, 23));
    QCOMPARE(form->aboutButton()->geometry(), QRect(208, 0, 23, 22));
    QCOMPARE(form->wordList()->geometry(), QRect(0, 32, 233, 441));
    // The view inside its sunken 2-pixel edge, inside the panel's bevel.
    QCOMPARE(form->articleFrame()->geometry(), QRect(1, 1, 523, 471));
    QCOMPARE(form->articleFrame()->frameStyle(), int(QFrame::WinPanel | QFrame::Sunken));
    QCOMPARE(form->articleFrame()->frameWidth(), 2);
    // The offset of 3 is the frame's 1-pixel offset inside the panel plus its 2-pixel frame width.
    // The size 519 x 467 is 523 x 471 minus twice that frame width.
    QCOMPARE(form->articleView()->mapTo(form->articlePanel(), QPoint(0, 0)), QPoint(3, 3));
    QCOMPARE(form->articleView()->size(), QSize(519, 467));
    QCOMPARE(form->aboutButton()->text(), u"?"_s);
    QCOMPARE(form->aboutButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(form->queryBox()->font().family(), u"Arial"_s);
    QCOMPARE(form->queryBox()->font().pixelSize(), 12);
    QCOMPARE(form->queryBox()->maxVisibleItems(), 25);
    QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->queryBox()));
    QVERIFY(!(form->articleView()->focusPolicy() & Qt::TabFocus));

    // Growing the window widens the right side and the list's height.
    form->resize(900, 600);
    // The panel keeps the margins seen at 772 x 496: 900 - 11 = 889 and 600 - 23 = 577. Only the
    // right side grows, and the list keeps its top at 32.
    QCOMPARE(form->contentPanel()->geometry(), QRect(8, 16, 889, 577));
    QCOMPARE(form->lookupPanel()->width(), 233);
    QCOMPARE(form->wordList()->height(), 577 - 32);

    // The outer size never goes below 400 x 300.
    WAIT_VERIFY(form->minimumSize().width() > 0);
    const QSize frame = form->frameGeometry().size() - form->size();
    QCOMPARE(form->minimumSize() + frame, QSize(400, 300));
}

void tst_Startup::splitter_keepsBothSidesWide()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    MainWindow *form = fixture.start();
    const int baseWidth = form->contentPanel()->width();

    // A drag to 40 is clamped so that the left panel stays at 150.
    form->splitter()->dragTo(40);
    QCOMPARE(form->lookupPanel()->width(), 150);
    form->splitter()->dragTo(baseWidth);
    // A drag to the full width is clamped so that the article panel keeps 150 pixels, leaving the
    // left panel the rest minus 153 (150 plus the 3-pixel gap). With a 761-pixel panel that gives
    // 608.
    QCOMPARE(form->lookupPanel()->width(), baseWidth - 153);
    QCOMPARE(form->articlePanel()->width(), 150);
    form->splitter()->dragTo(300);
    QCOMPARE(form->lookupPanel()->width(), 300);
    // Resizing the window keeps the left panel's width.
    form->resize(form->width() + 50, form->height());
    QCOMPARE(form->lookupPanel()->width(), 300);
    QCOMPARE(form->splitter()->handle(1)->cursor().shape(), Qt::SizeHorCursor);
}

void tst_Startup::close_writesHistoryAndFreesIndex()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    fixture.writeFile(u"CFiles/history.trv"_s, QByteArray("\xe4\xee\xec\r\n")); // "дом" in Windows-1251
    MainWindow *form = fixture.start();
    QCOMPARE(form->queryBox()->listItems(), QStringList{u"дом"_s});
    // Puts a second entry ahead of the one read from the history file, so the write-out order can
    // be checked.
    form->queryBox()->insertListItem(0, u"ВЕТЕР"_s);

    QVERIFY(fixture.close());

    QFile file(fixture.path(u"CFiles/history.trv"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The item inserted at position 0 is written ahead of the one read at start-up, each line
    // ending in CR LF.
    QCOMPARE(file.readAll(), QByteArray("\xe2\xe5\xf2\xe5\xf0\r\n\xe4\xee\xec\r\n"));
    QVERIFY(!fixture.form()->viewedSet().words);
    QVERIFY(!fixture.form()->viewedSet().articles.isOpen());
}

// A close asked from outside (the program is sent SIGTERM) while the start-up
// sequence runs: the sequence ends first, then the window closes as the user
// would close it, writing the history.
void tst_Startup::closeAsUser_duringStartup_closesAfterIt()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    MainWindow *form = fixture.create();
    bool stillStarting = false;
    // The guard makes only the first row choice act, and only while start-up is still running.
    // closeAsUser() must not hide the window while the sequence is still going.
    connect(form, &MainWindow::rowChoiceHandled, form, [&] {
        if (stillStarting)
            return;
        stillStarting = !fixture.form()->startupDone();
        form->closeAsUser();
        QVERIFY(form->isVisible());
    });
    form->show(); // runs the start-up sequence; no event runs after it yet
    // stillStarting is true only if the first row choice came before start-up was done, which
    // proves the close request arrived mid-sequence.
    QVERIFY(stillStarting);
    QVERIFY(fixture.form()->startupDone());
    QVERIFY(fixture.errors.isEmpty());
    // The history file is deleted so that its reappearance after the delayed close proves the
    // close wrote it.
    QVERIFY(QFile::remove(fixture.path(u"CFiles/history.trv"_s)));
    // The close itself happens only once events run after show() returns.
    WAIT_VERIFY(!form->isVisible());
    QVERIFY(QFileInfo(fixture.path(u"CFiles/history.trv"_s)).isFile());
    QVERIFY(!fixture.form()->viewedSet().words);
}

// A start that read the word index writes its cache file after start-up;
// the next start maps it and shows the same window.
void tst_Startup::wordIndexCache_writtenAfterStartup_mappedByTheNext()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    fixture.wordIndexCache = fixture.path(u"cache"_s);
    const QString cache = word_index_cache::cachePath(fixture.wordIndexCache, fixture.path(u"glossa/glossa.ogl"_s));
    QVERIFY(fixture.start()->startupDone());
    // Right after start-up the cache file does not exist yet. It is written later, from the event
    // loop.
    QVERIFY(!QFile::exists(cache));
    WAIT_VERIFY(QFile::exists(cache));
    QVERIFY(fixture.close());

    // The second start uses the same fixture paths, so it finds the cache written by the first.
    MainWindow *form = fixture.start();
    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(form->startupDone());
    // Raw data over the mapping: no text of the process's own.
    QVERIFY(!form->viewedSet().words->text().isDetached());
    QCOMPARE(form->wordList()->rowCount(), 3);
    QCOMPARE(form->wordListController().currentHeadword(), u"АБАЖУР"_s);
    QVERIFY(fixture.waitForArticle(u"АБАЖУР — статья 0"_s));
}

// A window closed before its cache file's time writes it as it goes.
void tst_Startup::wordIndexCache_writtenByAWindowClosedEarly()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    fixture.wordIndexCache = fixture.path(u"cache"_s);
    const QString cache = word_index_cache::cachePath(fixture.wordIndexCache, fixture.path(u"glossa/glossa.ogl"_s));
    QVERIFY(fixture.start()->startupDone());
    QVERIFY(fixture.close());

    // Creating a new window disposes of the closed one, and the check right after create() shows
    // the cache file was written while it went.
    fixture.create(); // the closed window goes as the next one is made
    QVERIFY(QFile::exists(cache));
}

GLOSSA_GUI_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
