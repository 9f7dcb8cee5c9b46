// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

#include "platform/errors.h"
#include "store/history_file.h"

using namespace Qt::StringLiterals;

namespace {

// Writes a byte-order mark, then each unit in that order: FF FE and the low byte first for
// little-endian, FE FF and the high byte first for big-endian, so 0x0434 gives 34 04 in
// little-endian.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

// A failed QVERIFY or QCOMPARE here returns from this helper only, and marks the current test as
// failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Absolute path with native separators, the form the error messages are expected to name.
QString fullNativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Every entry below `root`, hidden ones too, folders marked with a slash.
QStringList treeOf(const QString &root)
{
    // Paths are made relative to root and sorted, so two snapshots of the same tree compare equal.
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries.append(QDir(root).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? u"/"_s : QString()));
    }
    entries.sort();
    return entries;
}

// "один", "два", "дом" in Windows-1251.
const QByteArray odin("\xEE\xE4\xE8\xED");
const QByteArray dva("\xE4\xE2\xE0");
const QByteArray dom("\xE4\xEE\xEC");

} // namespace

// Tests reading history from its line breaks and encodings, writing it in Windows-1251 with CR LF,
// and the errors thrown when a file cannot be opened or created.
class tst_HistoryFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_data();
    void load();
    void load_manyLines();
    void save_data();
    void save();
    void save_replacesEarlierContent();
    void save_roundTrip_data();
    void save_roundTrip();
    void save_failure_keepsOldFile();
    void fileErrors_data();
    void fileErrors();
};

// CR LF, lone LF and lone CR each end a line, but LF then CR counts as two breaks; a final break
// adds no empty item, while a file of one break gives one empty item.
void tst_HistoryFile::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");

    const QStringList odinDva{u"один"_s, u"два"_s};
    QTest::newRow("CR LF") << odin + "\r\n" + dva + "\r\n" << odinDva;
    QTest::newRow("LF") << odin + "\n" + dva + "\n" << odinDva;
    QTest::newRow("CR") << odin + "\r" + dva + "\r" << odinDva;
    QTest::newRow("no final break") << odin + "\r\n" + dva << odinDva;
    QTest::newRow("LF CR ends two lines") << odin + "\n\r" + dva << QStringList{u"один"_s, u""_s, u"два"_s};
    QTest::newRow("empty lines kept") << "\r\n" + odin + "\r\n\r\n" + dva + "\r\n\r\n"
                                      << QStringList{u""_s, u"один"_s, u""_s, u"два"_s, u""_s};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("one break only") << QByteArray("\r\n") << QStringList{u""_s};
    // Text is read as UTF-8 only after the EF BB BF mark; without it, the same bytes are read as
    // Windows-1251.
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + u"ёлка\r\nдом"_s.toUtf8()
                                     << QStringList{u"ёлка"_s, u"дом"_s};
    // With the mark, one invalid sequence empties the whole result, not just its own line.
    QTest::newRow("UTF-8 mark, invalid sequence: empty") << QByteArray("\xEF\xBB\xBF") + u"ёлка\r\n"_s.toUtf8()
            + "\xC3(\r\n" << QStringList{};
    QTest::newRow("UTF-8 without mark read as 1251") << u"дом"_s.toUtf8() << QStringList{u"РґРѕРј"_s};
    QTest::newRow("UTF-16 LE with mark") << utf16(u"ёлка\r\nдом\r\n"_s, true) << QStringList{u"ёлка"_s, u"дом"_s};
    QTest::newRow("UTF-16 BE with mark") << utf16(u"ёлка\nдом"_s, false) << QStringList{u"ёлка"_s, u"дом"_s};
    QTest::newRow("1251 without mark") << QByteArray("\xB8\xEB\xEA\xE0\r\n") + dom << QStringList{u"ёлка"_s, u"дом"_s};
    // A NUL ends the text, and every line after it is dropped; in UTF-16 the NUL is a zero unit,
    // two zero bytes.
    QTest::newRow("U+0000 ends the text") << odin + "\r\n" + dva + QByteArray("\0", 1) + "\r\n" + dom << odinDva;
    QTest::newRow("U+0000 in UTF-16") << utf16(u"дом\r\nдва"_s, true) + QByteArray("\0\0", 2)
            + utf16(u"x"_s, true).mid(2)
                                      << QStringList{u"дом"_s, u"два"_s};
}

void tst_HistoryFile::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"history.trv"_s);
    writeFile(path, bytes);
    QCOMPARE(loadHistoryFile(path), items);
}

// Thirty CR LF lines, each "дом" plus its index, must all come back in order.
void tst_HistoryFile::load_manyLines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"history.trv"_s);
    QByteArray bytes;
    QStringList expected;
    for (int i = 0; i < 30; ++i) {
        bytes += dom + QByteArray::number(i) + "\r\n";
        expected += u"дом"_s + QString::number(i);
    }
    writeFile(path, bytes);
    QCOMPARE(loadHistoryFile(path), expected);
}

// Each item is written with CR LF after it, the last one included, and with no byte-order mark; an
// empty list gives a 0-byte file.
void tst_HistoryFile::save_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty history: 0 bytes") << QStringList{} << QByteArray();
    QTest::newRow("CR LF after every item") << QStringList{u"один"_s, u"два"_s} << odin + "\r\n" + dva + "\r\n";
    QTest::newRow("ё and blanks") << QStringList{u"ёлка"_s, u"по ходу"_s}
                                  << QByteArray("\xB8\xEB\xEA\xE0\r\n\xEF\xEE \xF5\xEE\xE4\xF3\r\n");
    QTest::newRow("empty item") << QStringList{u""_s, u"дом"_s} << "\r\n" + dom + "\r\n";
    // Each character with no fit becomes one "?", while € is in Windows-1251 and is written as its
    // own byte.
    QTest::newRow("outside 1251 and no fit becomes ?")
        << QStringList{u"日本"_s, u"дом€"_s} << QByteArray("??\r\n") + dom + "\x88\r\n";
    // Characters outside Windows-1251 that have a fit are written as that fit: é as e, ñ as n, the
    // figure dash as a hyphen.
    QTest::newRow("outside 1251 with a fit: best fit")
        << QStringList{u"café"_s, u"niño‒señor"_s} << QByteArray("cafe\r\nnino-senor\r\n");
}

void tst_HistoryFile::save()
{
    QFETCH(QStringList, items);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"history.trv"_s);
    saveHistoryFile(path, items);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(readFile(path), bytes);
}

// The UTF-8 file with a mark is replaced by plain Windows-1251 content, then by an empty file, and
// no other file is left beside it.
void tst_HistoryFile::save_replacesEarlierContent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"history.trv"_s);
    writeFile(path, QByteArray("\xEF\xBB\xBF") + u"старое\r\nещё одно\r\n"_s.toUtf8());

    saveHistoryFile(path, {u"дом"_s});
    QCOMPARE(readFile(path), dom + "\r\n");
    saveHistoryFile(path, {});
    QCOMPARE(readFile(path), QByteArray());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"history.trv"_s});
}

void tst_HistoryFile::save_roundTrip_data()
{
    QTest::addColumn<QStringList>("items");

    QTest::newRow("Windows-1251") << QStringList{u"ёлка"_s, u""_s, u"по ходу"_s, u"-то"_s, u"ala"_s};
    // In Windows-1251 these first items begin with the bytes of a mark.
    QTest::newRow("first item yu-ya: FF FE") << QStringList{u"яюшка"_s, u"дом"_s};
    QTest::newRow("first item yu-ya: FE FF") << QStringList{u"юя"_s};
    QTest::newRow("first item p-raquo-yi: EF BB BF") << QStringList{u"п»їкафе"_s, u"café"_s};
}

// Loading what was saved must give back every item unchanged, even where the first item's bytes
// begin like a mark and, in the last row, a letter that Windows-1251 lacks.
void tst_HistoryFile::save_roundTrip()
{
    QFETCH(QStringList, items);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"history.trv"_s);
    saveHistoryFile(path, items);
    QCOMPARE(loadHistoryFile(path), items);
}

// A file size limit of 16 bytes holds the old 6 bytes (4 letters plus CR LF), but 24 lines of 9
// bytes each, 216 in all, cannot be written.
void tst_HistoryFile::save_failure_keepsOldFile()
{
#ifdef _WIN32
    QSKIP("the file size limit used here is POSIX");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"history.trv"_s);
    const QByteArray old = odin + "\r\n";
    writeFile(path, old);

    // A file size limit makes the write fail part way, for the superuser too.
    rlimit previousLimit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit smallLimit = previousLimit;
    smallLimit.rlim_cur = 16;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &smallLimit), 0);
    // The guard puts back the limit and the signal handler however the test ends, so later tests
    // can write files normally.
    const auto restore = qScopeGuard([&] {
        setrlimit(RLIMIT_FSIZE, &previousLimit);
        std::signal(SIGXFSZ, previousHandler);
    });

    QStringList items;
    for (int i = 0; i < 24; ++i)
        items += u"по ходу"_s;
    try {
        saveHistoryFile(path, items);
        QFAIL("a write beyond the size limit was reported as done");
    } catch (const FileCreateError &e) {
        // Only the start is compared: after the full native path comes the system's text for the
        // error.
        QVERIFY2(e.message().startsWith(u"Cannot create file \""_s + fullNativePath(path) + u"\". "_s),
                 qPrintable(e.message()));
    }
    // A failed save must leave the old content, and no other file, hidden ones included, beside
    // it.
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"history.trv"_s});
#endif
}

void tst_HistoryFile::fileErrors_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("folder"); // made first, below the working folder
    QTest::addColumn<QString>("given"); // relative to the working folder; "<dir>" stands for it
    QTest::addColumn<QString>("shown"); // the path in the message, below the working folder
    QTest::addColumn<int>("nativeError");
#ifdef _WIN32
    const int fileNotFound = 2, pathNotFound = 3, isFolder = 5; // ERROR_ACCESS_DENIED for a folder
#else
    // On POSIX a missing file and a missing folder give the same ENOENT.
    const int fileNotFound = ENOENT, pathNotFound = ENOENT, isFolder = EISDIR;
#endif
    const QString history = u"CFiles/history.trv"_s;

    QTest::newRow("load: a folder") << false << history << history << history << isFolder;
    QTest::newRow("load: missing file") << false << QString() << u"history.trv"_s << u"history.trv"_s << fileNotFound;
    // "<dir>" is replaced by the temporary directory, so this row passes an absolute path yet
    // expects the same path in the message.
    QTest::newRow("load: missing file, full path")
        << false << QString() << u"<dir>/history.trv"_s << u"history.trv"_s << fileNotFound;
    // The message names the path with ".." resolved, in the working folder, even though CFiles
    // does not exist.
    QTest::newRow("load: \"..\" in the path")
        << false << QString() << u"CFiles/../history.trv"_s << u"history.trv"_s << fileNotFound;
    // "." and doubled slashes are dropped from the path in the message; here it is the missing
    // CFiles folder that fails.
    QTest::newRow("load: \".\" and doubled slashes")
        << false << QString() << u"./CFiles//history.trv"_s << history << pathNotFound;
    QTest::newRow("save: missing folder") << true << QString() << history << history << pathNotFound;
    QTest::newRow("save: onto a folder") << true << history << history << history << isFolder;
    QTest::newRow("save: \"..\" in the path")
        << true << QString() << u"CFiles/../CFiles/history.trv"_s << history << pathNotFound;
}

// The message names the file by its full, clean path with the system's text
// for the error, and nothing on disk changes.
void tst_HistoryFile::fileErrors()
{
    QFETCH(bool, save);
    QFETCH(QString, folder);
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QFETCH(int, nativeError);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // The guard puts back the working directory even when QVERIFY or QFAIL returns early.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    if (!folder.isEmpty())
        QVERIFY(QDir().mkpath(folder));
    given.replace(u"<dir>"_s, dir.path());
    // A snapshot of everything in the working folder, compared at the end, so a failed load or
    // save may create or remove nothing.
    const QStringList before = treeOf(dir.path());

    try {
        if (save)
            saveHistoryFile(given, {u"дом"_s});
        else
            loadHistoryFile(given);
        QFAIL("the failure went unnoticed");
    } catch (const Exception &e) {
        // The expected message is "Cannot create" for a save or "Cannot open" for a load, then the
        // shown path made absolute against the temporary directory with native separators, then
        // systemErrorText for the row's code.
        const QString expected = u"Cannot %1 file \"%2\". %3"_s.arg(
            save ? u"create"_s : u"open"_s, QDir::toNativeSeparators(QDir(dir.path()).absoluteFilePath(shown)),
            systemErrorText(nativeError));
        QCOMPARE(e.message(), expected);
        // Both errors are caught through the Exception base, so the exact type is checked on its
        // own: FileCreateError for a save, FileOpenError for a load.
        if (save)
            QVERIFY(dynamic_cast<const FileCreateError *>(&e));
        else
            QVERIFY(dynamic_cast<const FileOpenError *>(&e));
    }
    QCOMPARE(treeOf(dir.path()), before);
}

QTEST_GUILESS_MAIN(tst_HistoryFile)
#include "tst_history_file.moc"
