// SPDX-License-Identifier: GPL-3.0-or-later
// The first entry read from the start of the word index: the same headword
// and article as the whole index gives, whatever the index's encoding and
// wherever its start is cut; nothing where the start can't tell, or where
// anything can't be read.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/mapped_file.h"
#include "store/article_file.h"
#include "store/first_entry.h"
#include "store/open_set.h"
#include "store/set_writer.h"
#include "store/word_index.h"

using namespace Qt::StringLiterals;

namespace {

// The first entry written to every set; its article holds punctuation and markup, and it must come
// back exactly.
const QString FirstHeadword = u"ЁЛКА"_s;
const QString FirstArticle = u"ЁЛКА, -и, ж. Хвойное дерево; <b>разг.</b> праздник."_s;

// Writes a set named glossa into folder: FirstHeadword first, then entries - 1 filler entries
// whose headwords carry a zero-padded six-digit number, so i = 7 gives "ЯЩИК000007".
void writeSet(const QString &folder, WordIndexEncoding encoding, int entries)
{
    SetWriterOptions options;
    options.encoding = encoding;
    std::vector<SetEntry> list{{FirstHeadword, FirstArticle}};
    for (int i = 1; i < entries; ++i)
        list.push_back({u"ЯЩИК%1"_s.arg(i, 6, 10, QLatin1Char('0')), u"статья %1"_s.arg(i)});
    writeDictionarySet(folder, u"glossa"_s, std::move(list), options);
}

// True only when the file opened and every byte was written; empty bytes leave an empty file.
bool overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Compares readFirstEntry, which reads only the start of the word index, with a lookup through the
// whole WordIndex and the ArticleFile.
class TestFirstEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsWholeIndex_data();
    void sameAsWholeIndex();
    void nothingWhereItCantTell_data();
    void nothingWhereItCantTell();
};

// For each of the three encodings: a one-entry set, a 20,000-entry set read through a 64 KB start,
// and three-entry sets cut at each byte from 20 to 48.
void TestFirstEntry::sameAsWholeIndex_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("entries");
    QTest::addColumn<qint64>("prefixBytes");

    for (const auto &[name, encoding] :
         {std::pair{"Windows-1251", WordIndexEncoding::Windows1251}, std::pair{"UTF-16", WordIndexEncoding::Utf16},
          std::pair{"UTF-8", WordIndexEncoding::Utf8}}) {
        // With one entry the whole index fits inside the 64 KB start.
        QTest::addRow("%s, one entry, the whole file read", name) << int(encoding) << 1 << qint64(64 * 1024);
        QTest::addRow("%s, many entries, a 64 KB start", name) << int(encoding) << 20'000 << qint64(64 * 1024);
        // Cuts at every byte of the second line: inside a character of the
        // byte encodings, an odd byte of UTF-16, a line's end.
        for (qint64 cut = 20; cut <= 48; cut += 1)
            QTest::addRow("%s, start cut at byte %lld", name, cut) << int(encoding) << 3 << cut;
    }
}

// The reference is article 0, read through the whole index; readFirstEntry must agree with it or
// give nothing.
void TestFirstEntry::sameAsWholeIndex()
{
    QFETCH(int, encoding);
    QFETCH(int, entries);
    QFETCH(qint64, prefixBytes);
    QTemporaryDir dir;
    const SetLocation set{dir.filePath(u"glossa"_s), u"glossa"_s};
    // The encoding goes through the data table as an int and is cast back here.
    writeSet(set.folder, WordIndexEncoding(encoding), entries);

    // Besides the set, readFirstEntry takes the mapping granularity and the number of start bytes
    // it may read.
    const std::optional<FirstEntry> first = readFirstEntry(set, systemAllocationGranularity(), prefixBytes);

    WordIndex whole;
    whole.loadFromFile(set.wordIndexPath());
    ArticleFile articles;
    // The granularity is set before open, and matches what readFirstEntry was given.
    articles.setGranularity(systemAllocationGranularity());
    articles.open(set.articleFilePath());
    const QString article = articles.getArticle(whole, 0);
    QCOMPARE(article, FirstArticle);
    // A start too short for the first line gives nothing; one that holds it
    // gives what the whole index gives.
    if (first) {
        QCOMPARE(first->headword, whole.names(0));
        QCOMPARE(first->article, article);
    } else {
        // A start under 30 bytes may give nothing in any encoding; from 30 bytes up, giving
        // nothing fails the test.
        QVERIFY2(prefixBytes < 30, "a start that holds the first line gave nothing");
    }
}

// Each row names one way of damaging the set; readFirstEntry must then give nothing.
void TestFirstEntry::nothingWhereItCantTell_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("no word index") << u"no word index"_s;
    QTest::newRow("empty word index") << u"empty word index"_s;
    QTest::newRow("no article file") << u"no article file"_s;
    QTest::newRow("empty article file") << u"empty article file"_s;
    QTest::newRow("first offset not a number") << u"first offset not a number"_s;
    QTest::newRow("first offset past the article file") << u"first offset past the article file"_s;
    QTest::newRow("first line longer than the start") << u"first line longer than the start"_s;
    QTest::newRow("UTF-8 that does not decode") << u"UTF-8 that does not decode"_s;
}

void TestFirstEntry::nothingWhereItCantTell()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const SetLocation set{dir.filePath(u"glossa"_s), u"glossa"_s};
    // Each row starts from a valid three-entry Windows-1251 set, then damages one file.
    writeSet(set.folder, WordIndexEncoding::Windows1251, 3);
    // Follows each damaged first line, so that the failure comes from the first line and not from
    // an index that ends too early.
    const QByteArray second = "\xDF\xD9\xC8\xCA"
                              "000001\x89"
                              "200\r\n"; // a plausible second line
    // Each rewritten index breaks one part of the first line: an offset with a letter in it, an
    // offset beyond the article file, a headword too long for the start, or bytes after a UTF-8
    // mark that do not decode.
    if (damage == u"no word index")
        QVERIFY(QFile::remove(set.wordIndexPath()));
    else if (damage == u"empty word index")
        QVERIFY(overwrite(set.wordIndexPath(), {}));
    else if (damage == u"no article file")
        QVERIFY(QFile::remove(set.articleFilePath()));
    else if (damage == u"empty article file")
        QVERIFY(overwrite(set.articleFilePath(), {}));
    else if (damage == u"first offset not a number")
        QVERIFY(overwrite(set.wordIndexPath(),
                          "\xC0\xC1\x89"
                          "1z2\r\n"
                              + second));
    else if (damage == u"first offset past the article file")
        QVERIFY(overwrite(set.wordIndexPath(),
                          "\xC0\xC1\x89"
                          "99999998\r\n"
                              + second));
    else if (damage == u"first line longer than the start")
        QVERIFY(overwrite(set.wordIndexPath(),
                          QByteArray(100, '\xC0')
                              + "\x89"
                                "20\r\n"
                              + second));
    else if (damage == u"UTF-8 that does not decode")
        QVERIFY(overwrite(set.wordIndexPath(),
                          "\xEF\xBB\xBF\xC0\xC1\xE2\x80\xB0"
                          "20\r\n"
                              + second));

    // Only 64 start bytes may be read, so the row with the 100-byte headword cannot hold its first
    // line.
    QVERIFY(!readFirstEntry(set, systemAllocationGranularity(), 64));
}

QTEST_GUILESS_MAIN(TestFirstEntry)
#include "tst_first_entry.moc"
