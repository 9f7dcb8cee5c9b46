// SPDX-License-Identifier: GPL-3.0-or-later
// The look-up history in the main window: addToHistory on the query box's
// list, and the history file as start-up reads it and closing writes it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <cerrno>

#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "platform/errors.h"
#include "platform_gui/error_report.h"
#include "store/letter_index.h"
#include "widgets/query_box.h"

using namespace Qt::StringLiterals;

namespace {

// Headwords of the dictionary set the tests write; they only need a set that starts, the history
// under test being the query box's list.
const QStringList ThreeWords = {u"АБАЖУР"_s, u"БАЛКОН"_s, u"ВЕТЕР"_s};
// A relative path, resolved inside the fixture's folder by writeFile and path; start-up reads this
// file and closing writes it.
const QString HistoryPath = u"CFiles/history.trv"_s;

// Builds count items from the stem and an index, e.g. numbered(3) gives слово0, слово1, слово2;
// used to fill the history up to its limit and past it.
QStringList numbered(int count, const QString &stem = u"слово"_s)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(stem + QString::number(i));
    return items;
}

// Returns a marker instead of failing, so a missing or unreadable file shows up as a QCOMPARE
// mismatch against the expected bytes.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Gives the path in the form the error message is expected to carry it: absolute, with the
// platform's separators.
QString nativeAbsolute(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

// Covers addToHistory on the query box list, and the history file as start-up reads it, closing
// writes it, and a failed start-up or write leaves it.
class tst_History : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pushHistory_data();
    void pushHistory();
    void pushHistory_longLoadedHistoryKeepsItsLength();

    void firstRun_createsEmptyHistoryFile_data();
    void firstRun_createsEmptyHistoryFile();
    void historyFile_loadsIntoQueryBox_data();
    void historyFile_loadsIntoQueryBox();
    void close_writesWindows1251WithCrLf();
    void close_failingWrite_keepsWindowOpenAndRetries_data();
    void close_failingWrite_keepsWindowOpenAndRetries();
    void failedStartup_historyWrittenOnlyIfRead_data();
    void failedStartup_historyWrittenOnlyIfRead();
};

// Each row gives the list before the push, the current headword, and the list after. The headword
// goes on top in lower case, and an equal item, found case-insensitively but with Ё apart from Е,
// is taken out first.
void tst_History::pushHistory_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("duplicate"); // the box then shows the top item

    QTest::newRow("empty history") << QStringList{} << u"АБАЖУР"_s << QStringList{u"абажур"_s} << false;
    QTest::newRow("new headword goes on top")
        << QStringList{u"дом"_s, u"ветер"_s} << u"АБАЖУР"_s << QStringList{u"абажур"_s, u"дом"_s, u"ветер"_s} << false;
    QTest::newRow("duplicate in the middle") << QStringList{u"дом"_s, u"абажур"_s, u"ветер"_s} << u"АБАЖУР"_s
                                             << QStringList{u"абажур"_s, u"дом"_s, u"ветер"_s} << true;
    QTest::newRow("duplicate at the end") << QStringList{u"дом"_s, u"ветер"_s, u"абажур"_s} << u"АБАЖУР"_s
                                          << QStringList{u"абажур"_s, u"дом"_s, u"ветер"_s} << true;
    QTest::newRow("duplicate in mixed case")
        << QStringList{u"дом"_s, u"абажур"_s} << u"аБаЖуР"_s << QStringList{u"абажур"_s, u"дом"_s} << true;
    QTest::newRow("top item again") << QStringList{u"абажур"_s, u"дом"_s} << u"АБАЖУР"_s
                                    << QStringList{u"абажур"_s, u"дом"_s} << true;
    QTest::newRow("only the first of two copies goes") << QStringList{u"дом"_s, u"ветер"_s, u"дом"_s} << u"ДОМ"_s
                                                       << QStringList{u"дом"_s, u"ветер"_s, u"дом"_s} << true;
    QTest::newRow("Ё is not Е") << QStringList{u"еж"_s} << u"ЁЖ"_s << QStringList{u"ёж"_s, u"еж"_s} << false;

    // With 24 items a new headword drops the last one, so the list stays at 24: новое followed by
    // слово0 to слово22.
    const QStringList full = numbered(24);
    QTest::newRow("24 items and a new one")
        << full << u"НОВОЕ"_s << (QStringList{u"новое"_s} + full.mid(0, 23)) << false;
    QStringList movedLast = full;
    // слово23 is found at the end, taken out and put on top, so no item is lost and the length
    // stays 24.
    movedLast.move(23, 0);
    QTest::newRow("24 items and the last again") << full << u"СЛОВО23"_s << movedLast << true;
}

void tst_History::pushHistory()
{
    QFETCH(QStringList, before);
    QFETCH(QString, headword);
    QFETCH(QStringList, after);
    QFETCH(bool, duplicate);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    MainWindow *form = fixture.start();
    QVERIFY(fixture.errors.isEmpty());
    QueryBox *box = form->queryBox();
    // The field holds unrelated text with the cursor at 1, so the checks below can tell whether
    // addToHistory touched it.
    box->setListItems(before);
    box->setText(u"поле"_s);
    box->lineEdit()->setCursorPosition(1);
    // The pushed headword comes from the word-list controller, not from the field's text.
    fixture.form()->wordListController().setCurrentHeadword(headword);

    form->addToHistory();

    QCOMPARE(box->listItems(), after);
    // On a duplicate the box is set to the top item: current index 0, its text in the field, the
    // cursor at the end and nothing selected.
    if (duplicate) {
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->text(), after.first());
        QCOMPARE(box->lineEdit()->cursorPosition(), int(after.first().size()));
        QVERIFY(!box->lineEdit()->hasSelectedText());
    } else {
        // A plain insertion leaves the field alone.
        QCOMPARE(box->text(), u"поле"_s);
        QCOMPARE(box->lineEdit()->cursorPosition(), 1);
    }
    // Pushing leaves the current headword as it was.
    QCOMPARE(fixture.form()->wordListController().currentHeadword(), headword);
    QVERIFY(fixture.errors.isEmpty());
}

// A loaded history of 30 exceeds the 24 that a push keeps. Each push inserts on top and removes
// the item then at index 24, so the list stays at 30. After the first push it holds 31 items, and
// removing index 24 brings it back to 30.
void tst_History::pushHistory_longLoadedHistoryKeepsItsLength()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    const QStringList loaded = numbered(30);
    // The file is written with a leading mark and CR LF breaks, a form start-up reads; the load
    // test below has a row for it.
    fixture.writeFile(HistoryPath, loaded.join(u"\r\n"_s).toUtf8().prepend("\xEF\xBB\xBF"));
    MainWindow *form = fixture.start();
    QCOMPARE(form->queryBox()->listItems(), loaded);

    QStringList expected = loaded;
    for (const QString &headword : {u"ПЕРВОЕ"_s, u"ВТОРОЕ"_s, u"ТРЕТЬЕ"_s}) {
        fixture.form()->wordListController().setCurrentHeadword(headword);
        form->addToHistory();
        expected.insert(0, headword.toLower());
        expected.removeAt(24);
        QCOMPARE(form->queryBox()->listItems(), expected);
    }
    QCOMPARE(form->queryBox()->count(), 30);
}

// Whether CFiles is missing or empty, start-up creates the folder and an empty history file
// without reporting an error.
void tst_History::firstRun_createsEmptyHistoryFile_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("no CFiles folder") << false;
    QTest::newRow("empty CFiles folder") << true;
}

void tst_History::firstRun_createsEmptyHistoryFile()
{
    QFETCH(bool, folderExists);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    if (folderExists)
        QVERIFY(QDir().mkpath(fixture.path(u"CFiles"_s)));

    MainWindow *form = fixture.start();

    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(QFileInfo(fixture.path(u"CFiles"_s)).isDir());
    const QFileInfo file(fixture.path(HistoryPath));
    QVERIFY(file.isFile());
    QCOMPARE(file.size(), 0);
    QCOMPARE(form->queryBox()->count(), 0);
    QCOMPARE(form->queryBox()->text(), QString());
}

// The rows cover CR LF, LF or CR breaks, a missing last break, kept empty lines, decoding chosen
// by a leading mark, Windows-1251 when there is none, and lower-casing. An invalid sequence after
// the UTF-8 mark gives an empty list and no error.
void tst_History::historyFile_loadsIntoQueryBox_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");

    const QStringList two = {u"дом"_s, u"ветер"_s};
    // "дом", "ветер" in Windows-1251
    QTest::newRow("CR LF") << QByteArray("\xe4\xee\xec\r\n\xe2\xe5\xf2\xe5\xf0\r\n") << two;
    QTest::newRow("LF only") << QByteArray("\xe4\xee\xec\n\xe2\xe5\xf2\xe5\xf0\n") << two;
    QTest::newRow("CR only") << QByteArray("\xe4\xee\xec\r\xe2\xe5\xf2\xe5\xf0\r") << two;
    QTest::newRow("no final line break") << QByteArray("\xe4\xee\xec\r\n\xe2\xe5\xf2\xe5\xf0") << two;
    QTest::newRow("empty line kept") << QByteArray("\xe4\xee\xec\r\n\r\n\xe2\xe5\xf2\xe5\xf0\r\n")
                                     << QStringList{u"дом"_s, QString(), u"ветер"_s};
    QTest::newRow("UTF-8 mark") << (QByteArray("\xEF\xBB\xBF") + u"дом\nветер\n"_s.toUtf8()) << two;
    QTest::newRow("UTF-8 without mark read as Windows-1251")
        << QByteArray("\xd1\x91") << QStringList{u"с\u2018"_s}; // "ё" in UTF-8 is "С‘" there, lower-cased
    // The length is given because the bytes hold zeros, and QByteArray built from a plain char
    // pointer stops at the first one.
    QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFE\x34\x04\x3E\x04\x3C\x04\r\0\n\0", 12)
                                    << QStringList{u"дом"_s};
    QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFF\x04\x34\x04\x3E\x04\x3C", 8) << QStringList{u"дом"_s};
    QTest::newRow("UTF-8 mark, invalid sequence") << QByteArray("\xEF\xBB\xBF\xd0\xb4\xff\n\xd0\xb4") << QStringList{};
    QTest::newRow("capitals shown in lower case") << QByteArray("\xc4\xce\xcc\r\n") << QStringList{u"дом"_s};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void tst_History::historyFile_loadsIntoQueryBox()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    fixture.writeFile(HistoryPath, bytes);

    MainWindow *form = fixture.start();

    QVERIFY(fixture.errors.isEmpty());
    // Start-up must have finished for the loaded list to be the one checked.
    QVERIFY(fixture.form()->startupDone());
    QCOMPARE(form->queryBox()->listItems(), items);
    // Loading fills the drop-down only; the field stays empty.
    QCOMPARE(form->queryBox()->text(), QString());
    // Reading leaves the file as it was.
    QCOMPARE(readBytes(fixture.path(HistoryPath)), bytes);
}

void tst_History::close_writesWindows1251WithCrLf()
{
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    // The history is read from UTF-8 and holds a character outside Windows-1251; loading
    // lower-cases Ё to ё.
    fixture.writeFile(HistoryPath, QByteArray("\xEF\xBB\xBF") + u"дом\nЁлка\n中"_s.toUtf8());
    MainWindow *form = fixture.start();
    QCOMPARE(form->queryBox()->listItems(), (QStringList{u"дом"_s, u"ёлка"_s, u"中"_s}));
    fixture.form()->wordListController().setCurrentHeadword(u"АБАЖУР"_s);
    form->addToHistory();

    // close() returns true once the window has closed, after the history has been written.
    QVERIFY(fixture.close());

    QVERIFY(fixture.errors.isEmpty());
    // абажур, дом, ёлка, and "?" for what the code page lacks; no mark.
    QCOMPARE(readBytes(fixture.path(HistoryPath)),
             QByteArray("\xe0\xe1\xe0\xe6\xf3\xf0\r\n\xe4\xee\xec\r\n\xb8\xeb\xea\xe0\r\n?\r\n"));
}

// Each row breaks the write differently: a file in place of the CFiles folder, or a folder in
// place of history.trv. The row also gives the errno expected in the message.
void tst_History::close_failingWrite_keepsWindowOpenAndRetries_data()
{
    QTest::addColumn<bool>("folderIsFile"); // else the history path is a folder
    QTest::addColumn<int>("systemError");
    QTest::newRow("CFiles replaced by a file") << true << int(ENOTDIR);
    QTest::newRow("history.trv replaced by a folder") << false << int(EISDIR);
}

void tst_History::close_failingWrite_keepsWindowOpenAndRetries()
{
    QFETCH(bool, folderIsFile);
    QFETCH(int, systemError);
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries(ThreeWords));
    MainWindow *form = fixture.start();
    QVERIFY(fixture.errors.isEmpty());
    fixture.form()->wordListController().setCurrentHeadword(u"БАЛКОН"_s);
    form->addToHistory();

    const QString folder = fixture.path(u"CFiles"_s);
    const QString file = fixture.path(HistoryPath);
    // The history file goes first, so the folder is empty for rmdir, or the path is free for
    // mkdir.
    QVERIFY(QFile::remove(file));
    if (folderIsFile) {
        QVERIFY(QDir().rmdir(folder));
        fixture.writeFile(u"CFiles"_s, "not a folder");
    } else {
        QVERIFY(QDir().mkdir(file));
    }

    QVERIFY(!fixture.close());

    // The expected message uses the same helpers as the program: systemErrorText for the errno,
    // wrapped by errorReportText.
    const QString expected = u"Cannot create file \"%1\". %2"_s.arg(nativeAbsolute(file), systemErrorText(systemError));
    QCOMPARE(fixture.errors, QStringList{errorReportText(expected)});
    QVERIFY(form->isVisible());
    // The steps after the history did not run.
    QVERIFY(fixture.form()->viewedSet().words);
    QVERIFY(fixture.form()->viewedSet().articles.isOpen());

    // Closing again tries again, and fails the same way while the cause lasts.
    QVERIFY(!fixture.close());
    // The second attempt reports the same error again, once per attempt.
    QCOMPARE(fixture.errors.size(), 2);
    QCOMPARE(fixture.errors.last(), fixture.errors.first());

    if (folderIsFile) {
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkdir(folder));
    } else {
        QVERIFY(QDir().rmdir(file));
    }
    // With the cause removed, closing succeeds without adding a report, the window hides and the
    // set is closed.
    QVERIFY(fixture.close());
    QCOMPARE(fixture.errors.size(), 2);
    QVERIFY(!form->isVisible());
    QCOMPARE(readBytes(file), QByteArray("\xe1\xe0\xeb\xea\xee\xed\r\n")); // балкон
    QVERIFY(!fixture.form()->viewedSet().words);
}

// A start-up failure before the history is read must leave the file untouched. A failure after it
// lets closing rewrite the file in Windows-1251 with CR LF.
void tst_History::failedStartup_historyWrittenOnlyIfRead_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("short letter index, before the history")
        << u"letter index"_s << u"Read beyond end of file."_s << false;
    QTest::newRow("one entry in full mode, after the history")
        << u"one entry"_s << u"Grid index out of range."_s << true;
}

void tst_History::failedStartup_historyWrittenOnlyIfRead()
{
    QFETCH(QString, failure);
    QFETCH(QString, error);
    QFETCH(bool, rewritten);
    MainWindowFixture fixture;
    if (failure == u"letter index"_s) {
        fixture.writeSet(MainWindowFixture::entries(ThreeWords));
        // Every range is set to -1, and the encoded index is cut to 471 bytes, so reading it runs
        // past the end of the file.
        LetterIndex index;
        for (LetterRange &range : index)
            range = {-1, -1};
        fixture.writeFile(u"glossa/glossa.dvc"_s, encodeLetterIndex(index).left(471));
    } else {
        // A set of one entry makes start-up fail after the history was read, with the error named
        // in the row.
        fixture.writeSet(MainWindowFixture::entries({u"АБАЖУР"_s}));
    }
    // UTF-8 with its mark: a save would turn it into Windows-1251.
    const QByteArray original = QByteArray("\xEF\xBB\xBF") + u"дом\r\nветер\r\n"_s.toUtf8();
    fixture.writeFile(HistoryPath, original);

    fixture.start();
    QCOMPARE(fixture.errors, QStringList{error});
    QVERIFY(!fixture.form()->startupDone());

    // Closing still succeeds after a failed start-up and adds no further error.
    QVERIFY(fixture.close());

    QCOMPARE(fixture.errors.size(), 1);
    QCOMPARE(readBytes(fixture.path(HistoryPath)),
             rewritten ? QByteArray("\xe4\xee\xec\r\n\xe2\xe5\xf2\xe5\xf0\r\n") : original);
}

GLOSSA_GUI_TEST_MAIN(tst_History)
#include "tst_history.moc"
