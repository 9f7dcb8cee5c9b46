// SPDX-License-Identifier: GPL-3.0-or-later
// The cleaning of a text looked up from outside the query box.

#include <QTest>

#include "lookup/lookup_text.h"

using namespace Qt::StringLiterals;

class tst_LookupText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanLookupText_data();
    void cleanLookupText();
};

// The rows fix the rule. Blanks, no-break spaces, punctuation, quotes, direction marks and control
// characters are stripped only at the ends. Stress marks, soft hyphens and zero-width spaces are
// removed anywhere, and inner runs of blanks become one space. A control character, U+FFFD or a
// lone surrogate left inside rejects the whole text.
void tst_LookupText::cleanLookupText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned"); // empty: nothing is looked up

    // 130 units is the longest text the rows let through, and 131 is rejected. The limit is
    // measured after cleaning: a130 wrapped in quotes and blanks, or followed by a stress mark,
    // still comes back as a130, while 10,000 units give nothing.
    const QString a130(130, u'а');
    QTest::newRow("word") << u"свет"_s << u"свет"_s;
    QTest::newRow("case kept") << u"Свет"_s << u"Свет"_s;
    QTest::newRow("blanks around") << u" \t\r\nсвет\n "_s << u"свет"_s;
    QTest::newRow("no-break spaces around") << u"\u00A0свет\u2009"_s << u"свет"_s;
    QTest::newRow("punctuation around") << u"«свет»,"_s << u"свет"_s;
    QTest::newRow("sentence end and brackets") << u"(свет)."_s << u"свет"_s;
    QTest::newRow("ellipsis and dash") << u"…свет —"_s << u"свет"_s;
    QTest::newRow("quotes in quotes") << u"\"„свет“\""_s << u"свет"_s;
    QTest::newRow("punctuation inside stays") << u"как-нибудь"_s << u"как-нибудь"_s;
    // Only the ends are trimmed, so the stop and space inside "т. е." stay while the final stop
    // goes.
    QTest::newRow("abbreviation: the last stop goes") << u"т. е."_s << u"т. е"_s;
    QTest::newRow("stress mark") << u"мо\u0301лодец"_s << u"молодец"_s;
    QTest::newRow("grave stress mark") << u"мо\u0300лодец"_s << u"молодец"_s;
    QTest::newRow("stress mark only") << u"\u0301"_s << QString();
    QTest::newRow("soft hyphen and zero-width space") << u"мо\u00ADло\u200Bдец"_s << u"молодец"_s;
    QTest::newRow("direction marks around") << u"\u200Fсвет\u202C"_s << u"свет"_s;
    QTest::newRow("phrase stays whole") << u"по ходу дела"_s << u"по ходу дела"_s;
    QTest::newRow("inner blanks collapse") << u"по \t\n ходу"_s << u"по ходу"_s;
    QTest::newRow("inner no-break space") << u"по\u00A0ходу"_s << u"по ходу"_s;
    // A hyphen at the start stays only when a letter follows it directly; followed by a blank it
    // is stripped like other punctuation, and at the end it always goes.
    QTest::newRow("leading hyphen before a letter stays") << u"-то"_s << u"-то"_s;
    QTest::newRow("leading hyphen after a blank stays") << u" -то,"_s << u"-то"_s;
    QTest::newRow("hyphen before a blank goes") << u"- то"_s << u"то"_s;
    QTest::newRow("trailing hyphen goes") << u"по-"_s << u"по"_s;
    // The apostrophe follows the hyphen's rule: kept before a letter, stripped when it stands at
    // both ends as quotes.
    QTest::newRow("leading apostrophe before a letter stays") << u"'em"_s << u"'em"_s;
    QTest::newRow("apostrophes quoting a word go") << u"'свет'"_s << u"свет"_s;
    QTest::newRow("Latin word") << u"à la"_s << u"à la"_s;
    // U+1D49C is stored as a surrogate pair; a paired surrogate is kept whole, unlike the lone
    // ones further down.
    QTest::newRow("letter outside the basic plane") << u"a\U0001D49C"_s << u"a\U0001D49C"_s;
    QTest::newRow("control characters around") << u"\x01\x1Fсвет\x7F"_s << u"свет"_s;
    QTest::newRow("C1 control character around") << u"\u0085свет\u009B"_s << u"свет"_s;
    // Control characters are stripped only at the ends; one left between letters rejects the text
    // instead of being removed, and so does an escape sequence inside.
    QTest::newRow("control character inside") << u"св\x07ет"_s << QString();
    QTest::newRow("escape sequence inside") << u"свет\x1B[31mлампы"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks only") << u" \n\t "_s << QString();
    QTest::newRow("punctuation only") << u"«…»"_s << QString();
    QTest::newRow("control characters only") << u"\x01\x02\x03"_s << QString();
    QTest::newRow("undecodable text") << u"св\uFFFDет"_s << QString();
    QTest::newRow("lone high surrogate") << (u"свет"_s + QChar(0xD800)) << QString();
    QTest::newRow("lone low surrogate") << (QChar(0xDC00) + u"свет"_s) << QString();
    QTest::newRow("130 units") << a130 << a130;
    QTest::newRow("131 units") << QString(131, u'а') << QString();
    QTest::newRow("130 units between blanks and quotes") << (u" «"_s + a130 + u"»\n"_s) << a130;
    QTest::newRow("130 units once stress marks go") << (a130 + u"\u0301"_s) << a130;
    QTest::newRow("10,000 units") << QString(10000, u'а') << QString();
}

void tst_LookupText::cleanLookupText()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    // The leading :: reaches the global function; unqualified, the name would find this slot
    // first.
    QCOMPARE(::cleanLookupText(text), cleaned);
}

QTEST_GUILESS_MAIN(tst_LookupText)
#include "tst_lookup_text.moc"
