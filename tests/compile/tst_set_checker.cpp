// SPDX-License-Identifier: GPL-3.0-or-later
// The set checker over files already in memory: damaged offsets are reported
// with their entry numbers and never make it read outside the article file.

#include <QTest>

#include "compile/set_checker.h"
#include "store/word_index.h"

using namespace Qt::StringLiterals;

class TestSetChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badOffsets_areReportedNotFollowed_data()
    {
        QTest::addColumn<QByteArray>("words"); // Windows-1251, 0x89 is the separator
        QTest::addColumn<QByteArray>("articles");
        QTest::addColumn<QStringList>("expected");
        // A 4-byte article file; only its size matters to the checks below.
        const QByteArray fourZeros(4, '\0');
        // Each line is headword, separator and end offset. "\x89" and "2" are split so the hex
        // escape cannot swallow the digit. Entry 0 breaks three rules and each is reported in
        // turn: it is odd, below 2, and a negative offset counts as past the file. Entry 1's
        // offset 2 raises nothing.
        QTest::newRow("negative, then valid")
            << QByteArray("H\x89-5\n\xCC\x89"
                          "2")
            << fourZeros
            << QStringList{u"entry 0 (H): end offset -5 is odd"_s, u"entry 0 (H): end offset -5 is below 2"_s,
                           u"entry 0 (H): end offset -5 lies past the article file (4 bytes)"_s};
        // The most negative 32-bit value is even, so only "below 2" and "past the file" are
        // reported.
        QTest::newRow("most negative, then valid")
            << QByteArray("H\x89-2147483648\n\xCC\x89"
                          "2")
            << fourZeros
            << QStringList{u"entry 0 (H): end offset -2147483648 is below 2"_s,
                           u"entry 0 (H): end offset -2147483648 lies past the article file (4 bytes)"_s};
        // 1000 is even and at least 2, so only the size rule fails.
        QTest::newRow("past the end, then valid")
            << QByteArray("H\x89"
                          "1000\n\xCC\x89"
                          "2")
            << fourZeros << QStringList{u"entry 0 (H): end offset 1000 lies past the article file (4 bytes)"_s};
    }
    void badOffsets_areReportedNotFollowed()
    {
        QFETCH(QByteArray, words);
        QFETCH(QByteArray, articles);
        QFETCH(QStringList, expected);
        CheckReport report;
        WordIndex index;
        checkWordIndex(words, index, report);
        // Both entries are kept even though entry 0's offset is bad.
        QCOMPARE(index.count(), 2);
        checkArticles(index, reinterpret_cast<const unsigned char *>(articles.constData()), articles.size(), report);
        // An exact match: the bad offset produces these lines and nothing else.
        QCOMPARE(report.problems, expected);
    }

    void letterIndex_shortAndLong()
    {
        CheckReport report;
        WordIndex index;
        // A single entry with offset 2 and a CR LF line end.
        checkWordIndex("\xC0\x89"
                       "2\r\n",
                       index, report);
        // 472 bytes is 59 slots of 8 bytes; 100 bytes is one problem.
        checkLetterIndex(index, QByteArray(100, '\0'), report);
        QCOMPARE(report.problems.size(), 1);
        QVERIFY(report.problems[0].startsWith(u"letter index: 100 bytes, fewer than 472"_s));

        // Cleared so the second half's lists hold only its own results.
        report = CheckReport();
        QByteArray bytes;
        // Slot 27 holds [0, 0], where entry 0 sits. Every other slot is all 0xFF bytes.
        for (int e = 0; e < 59; ++e)
            bytes += e == 27 ? QByteArray(8, '\0') : QByteArray(8, '\xFF'); // А: [0, 0]
        // 473 bytes: the extra byte gives a note, not a problem.
        checkLetterIndex(index, bytes + 'x', report);
        QCOMPARE(report.problems, QStringList());
        QCOMPARE(report.notes, QStringList{u"letter index: longer than 472 bytes; the rest is ignored"_s});
    }
};

QTEST_GUILESS_MAIN(TestSetChecker)
#include "tst_set_checker.moc"
