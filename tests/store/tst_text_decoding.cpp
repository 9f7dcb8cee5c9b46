// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "platform/errors.h"
#include "store/text_decoding.h"

using namespace Qt::StringLiterals;

// QTest runs each private slot as a test. A slot ending in _data fills the table that its namesake
// then reads row by row through QFETCH.
class TestTextDecoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodeText_data();
    void decodeText();
    // readTextFile reuses the decodeText table, so reading a file in pieces must give exactly the
    // text that decoding all its bytes at once gives.
    void readTextFile_data() { decodeText_data(); }
    void readTextFile();
    void readTextFile_leastUnits_data();
    void readTextFile_leastUnits();
    void readTextFile_errors();
    void encodeAnsi_data();
    void encodeAnsi();
    void ansiRoundTrip_keepsEveryByte();
    void cutLines_data();
    void cutLines();
    void cutLinesToList_matchesSpans();
};

void TestTextDecoding::decodeText_data()
{
    // Each row pairs raw file bytes with the text decodeText must return. An empty QString is
    // expected wherever decoding yields nothing, including every rejected UTF-8 input.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    // Both UTF-16 rows carry the same three units after their mark, with the byte order of each
    // unit swapped, so they must decode alike.
    QTest::newRow("utf16le") << QByteArray("\xFF\xFE\x10\x04\x30\x20\x31\x00", 8) << u"А‰1"_s;
    QTest::newRow("utf16be") << QByteArray("\xFE\xFF\x04\x10\x20\x30\x00\x31", 8) << u"А‰1"_s;
    // After the two-byte mark three bytes remain: one whole unit and a lone byte, which is dropped
    // rather than failing the decode.
    QTest::newRow("utf16le odd last byte ignored") << QByteArray("\xFF\xFE\x41\x00\x42", 5) << u"A"_s;
    QTest::newRow("utf16be odd last byte ignored") << QByteArray("\xFE\xFF\x00\x41\x00", 5) << u"A"_s;
    QTest::newRow("utf16le mark only") << QByteArray("\xFF\xFE", 2) << QString();
    // Only the first mark is consumed. A repeated mark stays in the text as U+FEFF, in UTF-16 here
    // and in UTF-8 below.
    QTest::newRow("utf16le keeps a second mark") << QByteArray("\xFF\xFE\xFF\xFE\x41\x00", 6) << u"\uFEFFA"_s;
    // U+0000 is decoded like any other unit; cutting the text at U+0000 is left to cutLines.
    QTest::newRow("utf16le keeps U+0000") << QByteArray("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8) << u"A\0B"_s;
    QTest::newRow("utf8 with mark") << QByteArray("\xEF\xBB\xBF\xD0\x90\xE2\x80\xB0\x31") << u"А‰1"_s;
    QTest::newRow("utf8 mark only") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("utf8 keeps a second mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\x41") << u"\uFEFFA"_s;
    QTest::newRow("utf8 astral") << QByteArray("\xEF\xBB\xBF\xF0\x9F\x98\x80") << u"\U0001F600"_s;
    // One bad sequence anywhere after the UTF-8 mark makes the whole result empty, not a text with
    // replacement characters. The next four rows check truncated, overlong, surrogate and
    // out-of-range sequences the same way.
    QTest::newRow("utf8 invalid byte gives empty") << QByteArray("\xEF\xBB\xBF\x41\xFF\x42") << QString();
    QTest::newRow("utf8 truncated sequence gives empty") << QByteArray("\xEF\xBB\xBF\x41\xD0") << QString();
    QTest::newRow("utf8 overlong gives empty") << QByteArray("\xEF\xBB\xBF\xC0\x80") << QString();
    QTest::newRow("utf8 surrogate gives empty") << QByteArray("\xEF\xBB\xBF\xED\xA0\x80") << QString();
    QTest::newRow("utf8 beyond U+10FFFF gives empty") << QByteArray("\xEF\xBB\xBF\xF4\x90\x80\x80") << QString();
    // Without its mark UTF-8 is read as Windows-1251: D0 90 is "Рђ".
    QTest::newRow("utf8 without mark is ansi") << QByteArray("\xD0\x90") << u"\u0420\u0452"_s;
    QTest::newRow("ansi cyrillic") << QByteArray("\xC0\xC1\xDF\xE0\xFF") << u"АБЯая"_s;
    QTest::newRow("ansi yo") << QByteArray("\xA8\xB8") << u"Ёё"_s;
    QTest::newRow("ansi per mille") << QByteArray("\xC0\x89\x31\x32") << u"А‰12"_s;
    QTest::newRow("ansi ascii") << QByteArray("AZ az 09") << u"AZ az 09"_s;
    QTest::newRow("ansi keeps U+0000") << QByteArray("A\0B", 3) << u"A\0B"_s;
    // A mark cut short is not taken as a mark, so its bytes are decoded as ANSI characters.
    QTest::newRow("partial utf16 mark is ansi") << QByteArray("\xFF") << u"я"_s;
    QTest::newRow("partial utf8 mark is ansi") << QByteArray("\xEF\xBB") << u"п»"_s;

    // Texts over several large pages, their last unit past the last whole one.
    constexpr qsizetype largeUnits = 3 * 1024 * 1024 + 7;
    // largeUnits is 3 × 1048576 + 7 = 3145735 units. The final letter differs from the rest, so a
    // last unit lost or repeated where a page ends changes the result.
    const QString large = QString(largeUnits - 1, QChar(u'А')) + u'Z';
    QTest::newRow("ansi over large pages") << QByteArray(largeUnits - 1, '\xC0') + 'Z' << large;
    // The buffer is 2 + 2 × 3145735 = 6291472 bytes: the two-byte mark, then each unit low byte
    // first, as little-endian UTF-16 stores it. Qt::Uninitialized is fine because the loop writes
    // every byte.
    QByteArray utf16(2 + 2 * largeUnits, Qt::Uninitialized);
    utf16[0] = '\xFF';
    utf16[1] = '\xFE';
    for (qsizetype i = 0; i < largeUnits; ++i) {
        utf16[2 + 2 * i] = char(large[i].unicode() & 0xFF);
        utf16[3 + 2 * i] = char(large[i].unicode() >> 8);
    }
    QTest::newRow("utf16le over large pages") << utf16 << large;
}

void TestTextDecoding::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The :: prefix calls the free function rather than this slot of the same name.
    QCOMPARE(::decodeText(bytes), text);
}

namespace {

// Writes the bytes under a fixed name inside dir and returns that path. A failed open or short
// write aborts the whole run through qFatal, so no check runs against a wrong file.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(u"text"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

// Read in pieces, a file gives the text its bytes give at once, wherever the
// pieces cut a mark, a UTF-8 sequence or a UTF-16 unit.
void TestTextDecoding::readTextFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = writeFile(dir, bytes);
    // Large texts in odd pieces too, so that piece ends cut UTF-16 units.
    const std::vector<qsizetype> pieceSizes = bytes.size() < 4096 ? std::vector<qsizetype>{1, 2, 3, 5, 256 * 1024}
                                                                  : std::vector<qsizetype>{4093, 256 * 1024};
    // Inputs under 4096 bytes are read in pieces of 1, 2, 3 and 5 bytes, which cut every mark and
    // sequence. Larger ones use 4093, an odd size, so in the 6291472-byte UTF-16 row piece ends
    // fall inside units. Pieces of 256 KiB are tried in both cases.
    for (const qsizetype pieceSize : pieceSizes) {
        // The empty third argument passes no length callback; the last argument sets the piece
        // size.
        const QString read = ::readTextFile(path, ReadOnlyFile::Sharing::DenyWrite, {}, pieceSize);
        // On a mismatch only sizes are reported, since the large rows are millions of units long.
        if (read != text)
            QFAIL(qPrintable(
                u"pieces of %1 bytes: %2 units read, %3 expected"_s.arg(pieceSize).arg(read.size()).arg(text.size())));
    }
}

void TestTextDecoding::readTextFile_leastUnits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // leastUnits is the count the callback must receive: one unit per ANSI byte, half the bytes
    // after a UTF-16 mark, and a third of the bytes after the UTF-8 mark, each rounded down.
    QTest::addColumn<qsizetype>("leastUnits");

    QTest::newRow("empty") << QByteArray() << qsizetype(0);
    QTest::newRow("ansi: a unit per byte") << QByteArray("\xC0\xC1\x89"
                                                         "12")
                                           << qsizetype(5);
    // 5 bytes minus the 2-byte mark leaves 3, and 3 / 2 rounds down to 1.
    QTest::newRow("utf16le: a unit per two bytes") << QByteArray("\xFF\xFE\x41\x00\x42", 5) << qsizetype(1);
    QTest::newRow("utf16be") << QByteArray("\xFE\xFF\x00\x41\x00\x42", 6) << qsizetype(2);
    // 8 bytes minus the 3-byte mark leaves 5, and 5 / 3 rounds down to 1, though the text has
    // three units. The count is a lower bound, not the final length.
    QTest::newRow("utf8: a unit per three bytes at least")
        << QByteArray("\xEF\xBB\xBF\xD0\x90\xD0\x91\x31") << qsizetype(1);
}

// The length is told before the text is made, and a refusal ends the read.
void TestTextDecoding::readTextFile_leastUnits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, leastUnits);
    QTemporaryDir dir;
    const QString path = writeFile(dir, bytes);
    // Starting at -1 makes a callback that is never called fail the comparison, even in the empty
    // row where 0 is expected.
    qsizetype told = -1;
    ::readTextFile(
        path, ReadOnlyFile::Sharing::DenyWrite, [&](qsizetype units) { told = units; }, 2);
    QCOMPARE(told, leastUnits);

    // The refusing callback throws from inside readTextFile, and that exception must leave the
    // call with no text returned.
    const auto refuse = [](qsizetype) { throw Exception(u"too long"_s); };
    QVERIFY_THROWS_EXCEPTION(Exception, ::readTextFile(path, ReadOnlyFile::Sharing::DenyWrite, refuse));
}

void TestTextDecoding::readTextFile_errors()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"missing"_s);
    // A missing file raises FileOpenError with a fixed opening phrase. Returning normally fails
    // the test.
    try {
        ::readTextFile(missing, ReadOnlyFile::Sharing::DenyWrite);
        QFAIL("a missing file was read");
    } catch (const FileOpenError &error) {
        QVERIFY2(error.message().startsWith(u"Cannot open file"_s), qPrintable(error.message()));
    }
    // A directory cannot be read as a file either, and it gives the same error type.
    QVERIFY_THROWS_EXCEPTION(FileOpenError, ::readTextFile(dir.path(), ReadOnlyFile::Sharing::DenyWrite));
}

void TestTextDecoding::encodeAnsi_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    // Each Cyrillic letter and the ‰ separator become one byte, while ASCII digits pass through
    // unchanged.
    QTest::newRow("headword and offset") << u"АБАЖУР‰1234"_s
                                         << QByteArray("\xC0\xC1\xC0\xC6\xD3\xD0\x89"
                                                       "1234");
    QTest::newRow("yo") << u"Ёё"_s << QByteArray("\xA8\xB8");
    // Characters outside the code page become '?', one per character.
    QTest::newRow("cjk becomes ?") << u"a\u4E00b"_s << QByteArray("a?b");
    QTest::newRow("latin accent 1251 lacks") << u"\u00C0"_s << QByteArray("?");
    QTest::newRow("surrogate pair is one ?") << u"a\U0001F600b"_s << QByteArray("a?b");
    QTest::newRow("lone surrogate is ?") << QString(QChar(0xD800)) << QByteArray("?");
    QTest::newRow("U+0000 kept") << u"a\0b"_s << QByteArray("a\0b", 3);
}

void TestTextDecoding::encodeAnsi()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(::encodeAnsi(text), bytes);
}

void TestTextDecoding::ansiRoundTrip_keepsEveryByte()
{
    // The bytes run from 0 to 255 in order. The first byte is 0, so no UTF-8 or UTF-16 mark is
    // present and decodeText takes the ANSI path.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = ::decodeText(all);
    // One unit per byte, and encoding back must give every byte, so each byte maps to a character
    // that encodeAnsi maps back to that same byte.
    QCOMPARE(text.size(), 256);
    QCOMPARE(::encodeAnsi(text), all);
}

void TestTextDecoding::cutLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // Each row gives a text and the lines cutLinesToList returns. CR LF, a lone LF and a lone CR
    // each end a line, while LF followed by CR is two breaks.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("one line") << u"a"_s << QStringList{u"a"_s};
    QTest::newRow("CR LF") << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("LF") << u"a\nb"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("CR") << u"a\rb"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("CR CR") << u"a\r\rb"_s << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("LF LF") << u"a\n\nb"_s << QStringList{u"a"_s, QString(), u"b"_s};
    // A break at the very end closes the last line and starts none, so only a second final break
    // adds an empty line.
    QTest::newRow("final CR LF adds no line") << u"a\r\n"_s << QStringList{u"a"_s};
    QTest::newRow("final LF adds no line") << u"a\n"_s << QStringList{u"a"_s};
    QTest::newRow("final CR adds no line") << u"a\r"_s << QStringList{u"a"_s};
    QTest::newRow("two final CR LF add one empty line") << u"a\r\n\r\n"_s << QStringList{u"a"_s, QString()};
    QTest::newRow("final LF CR adds one empty line") << u"a\n\r"_s << QStringList{u"a"_s, QString()};
    QTest::newRow("break only") << u"\r\n"_s << QStringList{QString()};
    QTest::newRow("leading break") << u"\nb"_s << QStringList{QString(), u"b"_s};
    // The first U+0000 ends the text. Everything after it is ignored, breaks included, and a
    // U+0000 at position 0 leaves no lines.
    QTest::newRow("U+0000 ends the text") << u"a\0b"_s << QStringList{u"a"_s};
    QTest::newRow("U+0000 at the start") << u"\0a"_s << QStringList();
    QTest::newRow("U+0000 after a break") << u"a\r\n\0b\r\n"_s << QStringList{u"a"_s};
    // A U+0000 right after a CR stops cutting before the LF could pair with it, so only the first
    // line remains.
    QTest::newRow("U+0000 between CR and LF") << u"a\r\0\nb"_s << QStringList{u"a"_s};
    QTest::newRow("other controls stay") << u"a\tb\x0B\x0C"_s << QStringList{u"a\tb\x0B\x0C"_s};
    // Only CR and LF break lines; U+2028 and U+0085 stay inside the line.
    QTest::newRow("U+2028 is no break") << u"a\u2028b\u0085c"_s << QStringList{u"a\u2028b\u0085c"_s};
    QTest::newRow("entries") << u"АБАЖУР‰1234\r\nА‰Б‰12\r\n"_s << QStringList{u"АБАЖУР‰1234"_s, u"А‰Б‰12"_s};
}

void TestTextDecoding::cutLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(cutLinesToList(text), lines);
}

void TestTextDecoding::cutLinesToList_matchesSpans()
{
    // The text is 15 units: "one" at 0, CR LF at 3 and 4, "two" at 5, LF at 8, CR at 9 and "three"
    // at 10.
    const QString text = u"one\r\ntwo\n\rthree"_s;
    const std::vector<LineSpan> spans = ::cutLines(text);
    QCOMPARE(spans.size(), size_t(4));
    QCOMPARE(spans[0].start, 0u);
    QCOMPARE(spans[0].length, 3u);
    QCOMPARE(spans[1].start, 5u);
    QCOMPARE(spans[1].length, 3u);
    QCOMPARE(spans[2].start, 9u);
    // LF then CR is two breaks, so the empty line between them starts at 9, the index of the CR,
    // and has length 0.
    QCOMPARE(spans[2].length, 0u);
    QCOMPARE(spans[3].start, 10u);
    QCOMPARE(spans[3].length, 5u);
}

// QTEST_GUILESS_MAIN supplies main without a GUI application. The moc include builds the slot
// metadata of the class declared in this file.
QTEST_GUILESS_MAIN(TestTextDecoding)
#include "tst_text_decoding.moc"
