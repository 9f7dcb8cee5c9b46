// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/errors.h"
#include "platform/mapped_file.h"
#include "store/article_file.h"
#include "store/word_index.h"

#include <cstring>
#include <functional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The code unit that fixture files hold at an even byte offset: it tells
// where a read really started, А..Я over and over, no byte of it zero.
QChar unitAt(qint64 byteOffset)
{
    // Each 2-byte unit gets its own code unit, 'А' plus (byteOffset / 2) % 32, so the pattern
    // repeats every 64 bytes; offset 2 gives 'А' + 1 and offset 64 gives 'А' again, so a wrong
    // start shows up as a shifted letter.
    return QChar(char16_t(u'А' + (byteOffset / 2) % 32));
}

// The text that lies in a layout file between a lead at s and the end e.
QString layoutText(qint64 s, qint64 e)
{
    QString text;
    // The text starts at s + 2 to step over the terminator of the previous article (or the FF FE
    // mark when s is 0) and stops before e; for s = 0, e = 1000 that is 499 units, the textLength
    // the view rows expect.
    for (qint64 p = s + 2; p < e; p += 2)
        text += unitAt(p);
    return text;
}

// An article file of `size` bytes: FF FE, U+0000 at every offset in `ends`,
// the units of unitAt() everywhere else; a last odd byte is 'z'.
QByteArray layoutBytes(const QList<qint64> &ends, qint64 size)
{
    // The 'z' fill stays only in a trailing odd byte, which the loop below never reaches; files
    // under two bytes get no mark.
    QByteArray bytes(size, 'z');
    if (size >= 2) {
        bytes[0] = char(0xFF);
        bytes[1] = char(0xFE);
    }
    // p + 1 < size keeps every unit whole; each unit is written low byte first, as FF FE
    // announces.
    for (qint64 p = 2; p + 1 < size; p += 2) {
        const char16_t unit = ends.contains(p) ? u'\0' : unitAt(p).unicode();
        bytes[p] = char(unit & 0xFF);
        bytes[p + 1] = char(unit >> 8);
    }
    return bytes;
}

// An article file of the given texts; `ends` receives their end offsets.
QByteArray articleBytes(const QStringList &texts, QList<qint64> *ends)
{
    // The FF FE mark takes bytes 0 and 1, so the first article's text begins at byte 2.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString &text : texts) {
        for (QChar c : text) {
            bytes += char(c.unicode() & 0xFF);
            bytes += char(c.unicode() >> 8);
        }
        // The end offset points at the terminator, not past it, so the next article starts at end
        // + 2; an article with an inner U+0000 still keeps all its units in the file.
        ends->append(bytes.size());
        bytes.append("\0\0", 2);
    }
    return bytes;
}

// Word index text, one line per end offset as written.
QString indexText(const QStringList &endOffsets)
{
    QString text;
    // Line i gives entry i's end offset, copied verbatim, so damaged or non-numeric offsets reach
    // the reader unchanged.
    for (qsizetype i = 0; i < endOffsets.size(); ++i)
        text += u"СЛОВО"_s + QString::number(i) + WordIndex::Separator + endOffsets[i] + u"\r\n"_s;
    return text;
}

QStringList asStrings(const QList<qint64> &ends)
{
    QStringList list;
    for (qint64 e : ends)
        list.append(QString::number(e));
    return list;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // qFatal stops the whole run, since no row can go on without its fixture file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture file");
    return path;
}

// The class and message of what `fn` raises; empty when it raises nothing.
struct Raised
{
    QString kind;
    QString message;
};

// The handlers are tried in the order written, so an exception that fits an earlier one is
// reported under that class; exceptions of other types leave this function and fail the test.
Raised raisedBy(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const ArticleFileError &e) {
        return {u"ArticleFileError"_s, e.message()};
    } catch (const NumberFormatError &e) {
        return {u"NumberFormatError"_s, e.message()};
    } catch (const ListIndexError &e) {
        return {u"ListIndexError"_s, e.message()};
    } catch (const Exception &e) {
        return {u"Exception"_s, e.message()};
    }
    // Nothing was raised: both strings are null and compare equal to QString() in the checks.
    return {};
}

// The message every read is expected to raise when the file has no usable view: after a failed
// open or after close.
const QString ViewFailed = u"ошибка отображения данных"_s;

QString badOffset(int entry)
{
    return u"Повреждён словарь: неверное смещение статьи %1"_s.arg(entry);
}

} // namespace

// A Qt Test class: each slot ending in _data builds named rows, and the slot of the same name
// without it runs once per row, taking the columns with QFETCH.
class tst_ArticleFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewPlanAndRead_data();
    void viewPlanAndRead();
    void reads_data();
    void reads();
    void openFailure_data();
    void openFailure();
    void openNamedPipe_failsWithoutWaiting();
    void readAfterClose_failsWithViewError();
    void nonIntegerEndOffset_passesConversionError_data();
    void nonIntegerEndOffset_passesConversionError();
    void damagedSets_data();
    void damagedSets();
    void sequenceReader_readsAsGetArticle_data();
    void sequenceReader_readsAsGetArticle();
    void copyUpToNul_data();
    void copyUpToNul();
};

// Each row: the view arithmetic for one article, then the read of that
// article from a file laid out so, with the same granularity.
void tst_ArticleFile::viewPlanAndRead_data()
{
    QTest::addColumn<qint64>("granularity");
    QTest::addColumn<qint64>("previousEnd"); // -1: entry 0
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<qint64>("viewOffset");
    QTest::addColumn<qint64>("viewLength");
    QTest::addColumn<qint64>("lead");
    QTest::addColumn<int>("textLength");

    // G = 65,536: the worked example, then the edges.
    QTest::newRow("64K entry 0") << 65536ll << -1ll << 1000ll << 500000ll << 0ll << 131072ll << 0ll << 499;
    // S = 140000 lies in granule 2, so offset 131072 and lead 8928; L = 160000 holds two whole
    // granules, so M is four, 262144; the text is (160000 - 2) / 2 = 79999 units.
    QTest::newRow("64K long article") << 65536ll << 140000ll << 300000ll << 1000000ll //
                                      << 131072ll << 262144ll << 8928ll << 79999;
    // The length stays M only while S + M + 1000 fits in the file; here 950000 + 131072 + 1000
    // exceeds 1000000, so length 0 stands for a view up to the end of the file.
    QTest::newRow("64K near the end: view to the end") << 65536ll << 950000ll << 951000ll << 1000000ll //
                                                       << 917504ll << 0ll << 32496ll << 499;
    QTest::newRow("64K S exactly G") << 65536ll << 65536ll << 66536ll << 500000ll //
                                     << 65536ll << 131072ll << 0ll << 499;
    // L = 65536 is one whole granule, so M is three granules even though the lead is only 1000.
    QTest::newRow("64K L = G: three granules") << 65536ll << 1000ll << 66536ll << 500000ll //
                                               << 0ll << 196608ll << 1000ll << 32767;
    // 2000 + 131072 + 1000 = 134072 equals the file size, the largest file for which M is kept.
    QTest::newRow("64K S+M+1000 = size keeps M") << 65536ll << 2000ll << 3000ll << 134072ll //
                                                 << 0ll << 131072ll << 2000ll << 499;
    QTest::newRow("64K one byte shorter: view to the end") << 65536ll << 2000ll << 3000ll << 134071ll //
                                                           << 0ll << 0ll << 2000ll << 499;
    QTest::newRow("64K file under 2G+1000") << 65536ll << 100ll << 200ll << 1000ll //
                                            << 0ll << 0ll << 100ll << 49;
    QTest::newRow("64K last entry of a small file") << 65536ll << 200ll << 998ll << 1000ll //
                                                    << 0ll << 0ll << 200ll << 398;

    // G = 4,096, the page size.
    QTest::newRow("4K entry 0") << 4096ll << -1ll << 1000ll << 500000ll << 0ll << 8192ll << 0ll << 499;
    QTest::newRow("4K long article") << 4096ll << 140000ll << 300000ll << 1000000ll //
                                     << 139264ll << 167936ll << 736ll << 79999;
    // With G = 4096, M is 8192 and 950000 + 8192 + 1000 still fits in 1000000, unlike the 64K row
    // for the same article.
    QTest::newRow("4K near the end keeps M") << 4096ll << 950000ll << 951000ll << 1000000ll //
                                             << 946176ll << 8192ll << 3824ll << 499;
    QTest::newRow("4K closer to the end: view to the end") << 4096ll << 995000ll << 996000ll << 1000000ll //
                                                           << 991232ll << 0ll << 3768ll << 499;
    QTest::newRow("4K S exactly G") << 4096ll << 4096ll << 5096ll << 500000ll //
                                    << 4096ll << 8192ll << 0ll << 499;
    QTest::newRow("4K L = G: three granules") << 4096ll << 1000ll << 5096ll << 500000ll //
                                              << 0ll << 12288ll << 1000ll << 2047;
    QTest::newRow("4K S+M+1000 = size keeps M") << 4096ll << 2000ll << 3000ll << 11192ll //
                                                << 0ll << 8192ll << 2000ll << 499;
    QTest::newRow("4K one byte shorter: view to the end") << 4096ll << 2000ll << 3000ll << 11191ll //
                                                          << 0ll << 0ll << 2000ll << 499;
    // 100 + 8192 + 1000 = 9292 exceeds 9000, so the view runs to the end even though S + M + L
    // would fit.
    QTest::newRow("4K file under 2G+1000") << 4096ll << 100ll << 200ll << 9000ll //
                                           << 0ll << 0ll << 100ll << 49;
}

void tst_ArticleFile::viewPlanAndRead()
{
    QFETCH(qint64, granularity);
    QFETCH(qint64, previousEnd);
    QFETCH(qint64, end);
    QFETCH(qint64, fileSize);
    QFETCH(qint64, viewOffset);
    QFETCH(qint64, viewLength);
    QFETCH(qint64, lead);
    QFETCH(int, textLength);

    // A negative previousEnd marks entry 0, whose text starts right after the mark; that start is
    // passed as 0, like the layout helpers use.
    const bool first = previousEnd < 0;
    const qint64 s = first ? 0 : previousEnd;
    // The article length passed is the byte span from the start to the end offset, terminator and
    // lead unit included.
    const ArticleViewPlan plan = planArticleView(first, s, end - s, granularity, fileSize);
    QCOMPARE(plan.offset, viewOffset);
    QCOMPARE(plan.length, viewLength);
    QCOMPARE(plan.lead, lead);

    // A granularity that is not a multiple of the system's cannot be mapped, so only the
    // arithmetic is checked, e.g. the 4K rows where the system uses 64K.
    if (granularity % systemAllocationGranularity() != 0)
        QSKIP("views of this granularity can't be mapped here");

    // Entry 0 (when the row is not about it) ends at previousEnd; a last
    // entry fills the file up to its end.
    QList<qint64> ends;
    if (!first)
        ends.append(previousEnd);
    ends.append(end);
    // The last even offset that still leaves room for a 2-byte terminator: a 1000-byte file gives
    // 998, and a 1001-byte file also 998.
    const qint64 lastEnd = (fileSize - 2) & ~qint64(1);
    // The extra entry is added only when it can hold at least the terminator after `end`; in the
    // small-file row end is already 998, so entry 1 stays the last.
    if (lastEnd >= end + 2)
        ends.append(lastEnd);
    const int32_t entry = first ? 0 : 1;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ArticleFile file;
    file.setGranularity(granularity);
    // The file uses the same granularity as the plan above, so the read goes through that view
    // layout.
    file.open(writeFile(dir, u"glossa.uvs"_s, layoutBytes(ends, fileSize)));
    QCOMPARE(file.fileSize(), fileSize);
    WordIndex index;
    index.loadFromText(indexText(asStrings(ends)));

    const QString text = file.getArticle(index, entry);
    QCOMPARE(text.size(), textLength);
    // The text comes back cut at the end offset and unit-aligned, checked against what the layout
    // holds between s and end.
    QCOMPARE(text, layoutText(s, end));
}

void tst_ArticleFile::reads_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("expected");

    QTest::newRow("entry 0 from byte 2, without the mark") << 0 << u"<b>КОТ</b> домашнее животное"_s;
    QTest::newRow("empty article") << 1 << QString();
    QTest::newRow("early U+0000 ends the article") << 2 << u"ДО"_s;
    QTest::newRow("after an early U+0000") << 3 << u"ДАЛЕЕ"_s;
    QTest::newRow("last entry: view to the end") << 4 << u"<b>ЯК</b> последняя статья"_s;
}

void tst_ArticleFile::reads()
{
    QFETCH(int, entry);
    QFETCH(QString, expected);

    QList<qint64> ends;
    // Entry 1 is empty, so its end is entry 0's end plus 2; entry 2 holds an inner U+0000 that its
    // read stops at, while entry 3 still starts after entry 2's real end.
    const QByteArray bytes = articleBytes({u"<b>КОТ</b> домашнее животное"_s, QString(),
                                           u"ДО"_s + QChar(u'\0') + u"ПОСЛЕ"_s, u"ДАЛЕЕ"_s,
                                           u"<b>ЯК</b> последняя статья"_s},
                                          &ends);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ArticleFile file;
    // The system's own granularity, so every view can be mapped on this platform.
    file.setGranularity(systemAllocationGranularity());
    file.open(writeFile(dir, u"glossa.uvs"_s, bytes));
    QVERIFY(file.isOpen());
    WordIndex index;
    index.loadFromText(indexText(asStrings(ends)));

    QCOMPARE(file.getArticle(index, entry), expected);
    // Reads change nothing: the same article again.
    QCOMPARE(file.getArticle(index, entry), expected);
}

void tst_ArticleFile::openFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written when not null
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // A null QByteArray means no file is written; the empty but non-null one below writes a
    // zero-byte file.
    QTest::newRow("missing file") << u"missing.uvs"_s << QByteArray() << u"ArticleFileError"_s
                                  << u"Ошибка открытия файла"_s;
    // "." names the temporary folder itself, which exists but cannot be opened as an article file.
    QTest::newRow("a folder") << u"."_s << QByteArray() << u"ArticleFileError"_s << u"Ошибка открытия файла"_s;
    QTest::newRow("empty file") << u"glossa.uvs"_s << QByteArray("") << u"Exception"_s
                                << u"Объект отображения не создан"_s;
}

void tst_ArticleFile::openFailure()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // For the missing and folder rows the path is built but nothing is written.
    const QString path = content.isNull() ? dir.filePath(name) : writeFile(dir, name, content);
    ArticleFile file;
    const Raised raised = raisedBy([&] { file.open(path); });
    QCOMPARE(raised.kind, kind);
    QCOMPARE(raised.message, message);
    // A failed open leaves the object closed, whichever class of error it raised.
    QVERIFY(!file.isOpen());

    // Every later read fails the same way.
    WordIndex index;
    // Offsets that would be valid in a written file, so the errors come from the closed file, not
    // from the index.
    index.loadFromText(indexText({u"10"_s, u"20"_s}));
    for (int entry : {0, 1}) {
        const Raised read = raisedBy([&] { file.getArticle(index, entry); });
        QCOMPARE(read.kind, u"Exception"_s);
        QCOMPARE(read.message, ViewFailed);
    }
}

void tst_ArticleFile::openNamedPipe_failsWithoutWaiting()
{
#ifdef Q_OS_WIN
    QSKIP("no named pipes in the file system");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"glossa.uvs"_s);
    // A FIFO with no writer: an ordinary blocking open for reading would wait for a writer
    // forever, so the test hangs unless open refuses this kind of file.
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ArticleFile file;
    const Raised raised = raisedBy([&] { file.open(path); });
    QCOMPARE(raised.kind, u"ArticleFileError"_s);
    QCOMPARE(raised.message, u"Ошибка открытия файла"_s);
#endif
}

void tst_ArticleFile::readAfterClose_failsWithViewError()
{
    QList<qint64> ends;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ArticleFile file;
    file.open(writeFile(dir, u"glossa.uvs"_s, articleBytes({u"А"_s}, &ends)));
    WordIndex index;
    index.loadFromText(indexText(asStrings(ends)));
    QCOMPARE(file.getArticle(index, 0), u"А"_s);

    // After close the same object and index no longer give the article that was read a moment
    // before.
    file.close();
    QVERIFY(!file.isOpen());
    QCOMPARE(raisedBy([&] { file.getArticle(index, 0); }).message, ViewFailed);
}

void tst_ArticleFile::nonIntegerEndOffset_passesConversionError_data()
{
    QTest::addColumn<QStringList>("offsets");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("message");

    // The doubled quotes are part of the expected message text as raised.
    QTest::newRow("own end offset") << QStringList{u"10"_s, u"20x"_s} << 1 << u"''20x'' is not a valid integer value"_s;
    // Entry 1 also converts entry 0's offset as its start, so a bad previous offset fails the read
    // as well.
    QTest::newRow("previous end offset") << QStringList{u"zehn"_s, u"20"_s} << 1
                                         << u"''zehn'' is not a valid integer value"_s;
    QTest::newRow("entry 0, empty") << QStringList{QString()} << 0 << u"'''' is not a valid integer value"_s;
}

void tst_ArticleFile::nonIntegerEndOffset_passesConversionError()
{
    QFETCH(QStringList, offsets);
    QFETCH(int, entry);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ArticleFile file;
    // A valid 22-byte file with ends at 10 and 20, so only the index text is wrong.
    file.open(writeFile(dir, u"glossa.uvs"_s, layoutBytes({10, 20}, 22)));
    WordIndex index;
    index.loadFromText(indexText(offsets));

    const Raised raised = raisedBy([&] { file.getArticle(index, entry); });
    QCOMPARE(raised.kind, u"NumberFormatError"_s);
    QCOMPARE(raised.message, message);
}

// Whatever the word index says, a read stays inside the file and the view:
// it gives a clear error or a text cut at the end of the view.
void tst_ArticleFile::damagedSets_data()
{
    QTest::addColumn<QList<qint64>>("fileEnds"); // the file's real layout
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QStringList>("offsets"); // what the word index says
    QTest::addColumn<int>("entry");
    QTest::addColumn<qint64>("truncateTo"); // -1: the file stays as opened
    QTest::addColumn<QString>("error"); // empty: the read succeeds
    QTest::addColumn<qint64>("textEnd"); // where the text read ends

    // Two articles with ends 20 and 40 in a 42-byte file, the last terminator filling bytes 40 and
    // 41.
    const QList<qint64> small{20, 40};
    const QString changed = u"Файл статей изменился после открытия словаря"_s;

    QTest::newRow("end offset past the file")
        << small << 42ll << QStringList{u"20"_s, u"1000000"_s} << 1 << -1ll << badOffset(1) << 0ll;
    // An end of 42 would put the terminator at bytes 42 and 43, past a 42-byte file.
    QTest::newRow("terminator past the end")
        << small << 42ll << QStringList{u"20"_s, u"42"_s} << 1 << -1ll << badOffset(1) << 0ll;
    QTest::newRow("odd end offset") << small << 42ll << QStringList{u"21"_s} << 0 << -1ll << badOffset(0) << 0ll;
    QTest::newRow("odd start offset") << small << 42ll << QStringList{u"21"_s, u"40"_s} << 1 << -1ll << badOffset(1)
                                      << 0ll;
    QTest::newRow("decreasing offsets") << small << 42ll << QStringList{u"40"_s, u"20"_s} << 1 << -1ll << badOffset(1)
                                        << 0ll;
    QTest::newRow("equal offsets") << small << 42ll << QStringList{u"20"_s, u"20"_s} << 1 << -1ll << badOffset(1)
                                   << 0ll;
    // Entry 0's text starts at byte 2, already past an end of 0.
    QTest::newRow("end offset 0: text would start past it")
        << small << 42ll << QStringList{u"0"_s} << 0 << -1ll << badOffset(0) << 0ll;
    QTest::newRow("negative end offset") << small << 42ll << QStringList{u"-4"_s} << 0 << -1ll << badOffset(0) << 0ll;
    QTest::newRow("negative start offset")
        << small << 42ll << QStringList{u"-2"_s, u"20"_s} << 1 << -1ll << badOffset(1) << 0ll;
    // 2147483647 and, below, -2147483648 are the limits of a 32-bit signed integer, so bounds
    // arithmetic on them must not wrap into a valid range.
    QTest::newRow("huge end offset") << small << 42ll << QStringList{u"2147483647"_s} << 0 << -1ll << badOffset(0)
                                     << 0ll;
    QTest::newRow("huge even end offset")
        << small << 42ll << QStringList{u"2147483646"_s} << 0 << -1ll << badOffset(0) << 0ll;
    QTest::newRow("huge start, lowest end")
        << small << 42ll << QStringList{u"2147483646"_s, u"-2147483648"_s} << 1 << -1ll << badOffset(1) << 0ll;
    // With no U+0000 in the file the read stops at the file's end: 20 units from byte 2 to 42.
    QTest::newRow("no terminator: text to the end of the file")
        << QList<qint64>{} << 42ll << QStringList{u"40"_s} << 0 << -1ll << QString() << 42ll;
    QTest::newRow("no terminator, odd file size: whole units only")
        << QList<qint64>{} << 43ll << QStringList{u"40"_s} << 0 << -1ll << QString() << 42ll;
    // The view for S = 0, L = 1000 at G = 65536 is 131072 bytes and fits (0 + 131072 + 1000 ≤
    // 400000), so the text stops at 131072 with no terminator seen.
    QTest::newRow("no terminator: text to the end of the view")
        << QList<qint64>{} << 400000ll << QStringList{u"1000"_s} << 0 << -1ll << QString() << 131072ll;
    QTest::newRow("file truncated after open")
        << QList<qint64>{100000, 150000, 151000, 199998} << 200000ll
        << QStringList{u"100000"_s, u"150000"_s, u"151000"_s, u"199998"_s} << 2 << 10000ll << changed << 0ll;
    // Entry 0 ends at 1000, inside the 10000 bytes left, yet its planned view of 131072 bytes,
    // taken from the 200000-byte size seen at open, would reach past the new end; the row expects
    // the same error.
    QTest::newRow("file truncated after open, article still inside")
        << QList<qint64>{1000, 150000, 151000, 199998} << 200000ll
        << QStringList{u"1000"_s, u"150000"_s, u"151000"_s, u"199998"_s} << 0 << 10000ll << changed << 0ll;
}

void tst_ArticleFile::damagedSets()
{
    QFETCH(QList<qint64>, fileEnds);
    QFETCH(qint64, fileSize);
    QFETCH(QStringList, offsets);
    QFETCH(int, entry);
    QFETCH(qint64, truncateTo);
    QFETCH(QString, error);
    QFETCH(qint64, textEnd);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeFile(dir, u"glossa.uvs"_s, layoutBytes(fileEnds, fileSize));
    ArticleFile file;
    // 65536 fixes the view sizes that the textEnd values above were worked out with.
    file.setGranularity(65536);
    file.open(path);
    WordIndex index;
    index.loadFromText(indexText(offsets));
    // The index is loaded before the cut, so open and the index both still describe the
    // 200000-byte file.
    if (truncateTo >= 0)
        QVERIFY(QFile::resize(path, truncateTo));

    // The sequence reader (small windows or the default) checks as getArticle does.
    for (const int64_t window : {int64_t(1), int64_t(64) << 20}) {
        for (const bool sequential : {false, true}) {
            QString text;
            const Raised raised = raisedBy([&] {
                if (sequential)
                    text = ArticleSequenceReader(file, window).article(index, entry);
                else
                    text = file.getArticle(index, entry);
            });
            // An empty error means a read that must succeed with text ending at textEnd; otherwise
            // both readers must raise the same message under the base Exception handler.
            if (error.isEmpty()) {
                QCOMPARE(raised.message, QString());
                QCOMPARE(text, layoutText(0, textEnd));
            } else {
                QCOMPARE(raised.kind, u"Exception"_s);
                QCOMPARE(raised.message, error);
            }
        }
    }
}

// Read through large views, every article is the one getArticle gives: at
// window boundaries, with articles longer than a window, with an early
// U+0000, whichever way the reader goes.
void tst_ArticleFile::sequenceReader_readsAsGetArticle_data()
{
    QTest::addColumn<qint64>("windowBytes");
    QTest::addColumn<bool>("backwards");

    // Per the row name, a window of 1 byte still makes one-granule windows.
    QTest::newRow("one-granule windows") << 1ll << false;
    QTest::newRow("one-granule windows, backwards") << 1ll << true;
    QTest::newRow("windows of three granules") << 3 * 65536ll << false;
    QTest::newRow("one window for the file") << (qint64(64) << 20) << false;
}

void tst_ArticleFile::sequenceReader_readsAsGetArticle()
{
    QFETCH(qint64, windowBytes);
    QFETCH(bool, backwards);

    QStringList texts;
    for (int i = 0; i < 3000; ++i) {
        // Every 97th text, from i = 5, is 70000 units (140000 bytes), longer than a one-granule
        // window; the rest are (i * 37) % 400 units, so i = 0 is empty.
        QString text(i % 97 == 5 ? 70000 : (i * 37) % 400, QChar(u'А' + i % 32));
        // For i % 11 == 3, a U+0000 goes mid-text, e.g. unit 55 of the 111 units at i = 3; empty
        // texts are skipped because they have no unit to replace.
        if (i % 11 == 3 && !text.isEmpty())
            text[text.size() / 2] = QChar(u'\0');
        texts.append(text);
    }
    QList<qint64> ends;
    const QByteArray bytes = articleBytes(texts, &ends);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ArticleFile file;
    file.setGranularity(65536);
    file.open(writeFile(dir, u"glossa.uvs"_s, bytes));
    QVERIFY(file.isOpen());
    WordIndex index;
    index.loadFromText(indexText(asStrings(ends)));

    // One reader serves every read in turn, so its windows carry over from one article to the
    // next.
    ArticleSequenceReader reader(file, windowBytes);
    for (int n = 0; n < int(texts.size()); ++n) {
        // Backwards order makes each read fall before the reader's current window instead of after
        // it.
        const int entry = backwards ? int(texts.size()) - 1 - n : n;
        // getArticle serves as the reference for each entry, the inner U+0000 stops included.
        QCOMPARE(reader.article(index, entry), file.getArticle(index, entry));
    }
}

// The copy from even and odd addresses gives the same text and never takes
// a byte past the count.
void tst_ArticleFile::copyUpToNul_data()
{
    QTest::addColumn<int>("shift");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // The terminated bytes hold two units, a zero unit, then a unit after it that must not show in
    // the result.
    const QByteArray terminated("\x1A\x04\x10\x04\x00\x00\x11\x04", 8);
    const QByteArray open("\x1A\x04\x10\x04\x11\x04", 6);
    // A shift of 1 puts the data at an odd address in the 8-aligned buffer, so the copy cannot
    // rely on 2-byte alignment.
    for (int shift : {0, 1}) {
        const char *where = shift ? "odd address" : "even address";
        QTest::addRow("%s, terminated", where) << shift << terminated << u"КА"_s;
        QTest::addRow("%s, no terminator", where) << shift << open << u"КАБ"_s;
        // Five bytes give two whole units; the lone last byte is dropped.
        QTest::addRow("%s, odd byte count", where) << shift << open.left(5) << u"КА"_s;
        QTest::addRow("%s, nothing", where) << shift << QByteArray() << QString();
        QTest::addRow("%s, terminator first", where) << shift << QByteArray("\0\0\x10\x04", 4) << QString();
    }
}

void tst_ArticleFile::copyUpToNul()
{
    QFETCH(int, shift);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);

    // A buffer of exactly the bytes, shifted; the byte after them is never read
    // as part of the text (0x41 0x00 would add "A").
    alignas(8) unsigned char buffer[32] = {};
    // At most 8 data bytes plus the shift and the sentinel byte, well inside the 32-byte buffer.
    std::memcpy(buffer + shift, bytes.constData(), size_t(bytes.size()));
    // The buffer is zeroed, so the sentinel is followed by 0x00; for the empty row it is the very
    // first byte and must still give an empty text.
    buffer[shift + bytes.size()] = 0x41;
    QCOMPARE(utf16TextUpToNul(buffer + shift, bytes.size()), expected);
}

// Runs the tests with a QCoreApplication, as they need no GUI; the .moc include below compiles the
// Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(tst_ArticleFile)
#include "tst_article_file.moc"
