// SPDX-License-Identifier: GPL-3.0-or-later
// The provider's texts: result ids there and back, the article's
// description, the desktop's terms as a query, the search window's text.

#include <QTest>

#include "search_provider/provider_search.h"
#include "search_provider/result_id.h"
#include "search_provider/viewer_launch.h"

using namespace Qt::StringLiterals;

class tst_ProviderText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultId_roundTrip_data();
    void resultId_roundTrip();
    void resultId_malformed_refused_data();
    void resultId_malformed_refused();
    void description_data();
    void description();
    void queryOfTerms_data();
    void queryOfTerms();
    void fullTextQueryText_data();
    void fullTextQueryText();
    void startupId_carriesTheTimestamp();
};

void tst_ProviderText::resultId_roundTrip_data()
{
    QTest::addColumn<QString>("fingerprint");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("headword");

    QTest::newRow("plain") << u"s0123456789ab"_s << 42 << u"ДОМ"_s;
    QTest::newRow("entry 0") << u"s1"_s << 0 << u"А"_s;
    // Colons inside the headword must survive the round trip.
    QTest::newRow("colons in the headword") << u"s1"_s << 7 << u"А:Б:"_s;
    // 2147483647, the largest int, round-trips; one more is refused in the malformed rows.
    QTest::newRow("phrase") << u"s1"_s << 2147483647 << u"ПО ХОДУ"_s;
}

void tst_ProviderText::resultId_roundTrip()
{
    QFETCH(QString, fingerprint);
    QFETCH(int, entry);
    QFETCH(QString, headword);
    // Builds an id and parses it back; each field must come out unchanged.
    const std::optional<ParsedResultId> parsed = parseResultId(resultId(fingerprint, entry, headword));
    QVERIFY(parsed);
    QCOMPARE(parsed->fingerprint, fingerprint);
    QCOMPARE(parsed->entry, entry);
    QCOMPARE(parsed->headword, headword);
}

void tst_ProviderText::resultId_malformed_refused_data()
{
    QTest::addColumn<QString>("id");

    QTest::newRow("empty") << QString();
    QTest::newRow("no parts") << u"ДОМ"_s;
    QTest::newRow("two parts") << u"s1:7"_s;
    QTest::newRow("no fingerprint") << u":7:ДОМ"_s;
    QTest::newRow("no entry") << u"s1::ДОМ"_s;
    QTest::newRow("negative entry") << u"s1:-7:ДОМ"_s;
    QTest::newRow("signed entry") << u"s1:+7:ДОМ"_s;
    QTest::newRow("letters in the entry") << u"s1:7x:ДОМ"_s;
    // Only ASCII digits make an entry: U+0667 is a digit in another script and is refused.
    QTest::newRow("Arabic-Indic digits") << u"s1:\u0667:ДОМ"_s;
    QTest::newRow("entry past 32 bits") << u"s1:2147483648:ДОМ"_s;
    // The value is 1, but eleven digits are refused by their length alone.
    QTest::newRow("eleven digits") << u"s1:00000000001:ДОМ"_s;
    // An id of 100,004 characters is refused.
    QTest::newRow("100,000 characters") << u"s1:1:"_s + QString(100000, u'Д');
}

void tst_ProviderText::resultId_malformed_refused()
{
    QFETCH(QString, id);
    QVERIFY(!parseResultId(id));
}

void tst_ProviderText::description_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("markup dropped, entities decoded, lines joined")
        << u"<b>ДОМ</b>, -а,<br>жилище &amp; кров"_s << u"ДОМ, -а, жилище & кров"_s;
    QTest::newRow("script and style dropped")
        << u"<style>b{}</style>свет<script>alert(1)</script> и тень"_s << u"свет и тень"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("exactly 100") << QString(100, u'а') << QString(100, u'а');
    const QString words = u"слово "_s.repeated(30);
    // "слово " is 6 characters; 16 words trimmed make 95, plus the ellipsis 96; a 17th word would
    // give 101, over the limit.
    QTest::newRow("cut after a whole word") << words << u"слово "_s.repeated(16).trimmed() + u'…';
    // No word boundary: 99 letters plus the ellipsis make exactly 100.
    QTest::newRow("one long word cut inside") << QString(300, u'б') << QString(99, u'б') + u'…';
    // Sixteen words fit as 95 characters ending in a comma; the comma is dropped before the
    // ellipsis, giving 94 plus one.
    QTest::newRow("punctuation before the cut dropped")
        << u"<i>один,</i> "_s.repeated(40) << u"один, "_s.repeated(15) + u"один…"_s;
    // Markup far longer than the text: the head is read further.
    QTest::newRow("much markup first") << u"<span class=\"x\"></span>"_s.repeated(500) + u"начало статьи"_s
                                       << u"начало статьи"_s;
    // Paragraph boundaries become single blanks; only the head of the 1.2-million-character input
    // shapes the result.
    QTest::newRow("a long article's head")
        << u"<p>слово</p>"_s.repeated(100000) << u"слово "_s.repeated(16).trimmed() + u'…';
}

void tst_ProviderText::description()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    const QString text = articleDescription(html);
    QCOMPARE(text, expected);
    // Each row is also checked against the upper bound.
    QVERIFY(text.size() <= MaxDescriptionLength);
}

void tst_ProviderText::queryOfTerms_data()
{
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QString>("expected"); // "<none>": no query

    // Terms are lower-cased.
    QTest::newRow("one") << QStringList{u"Дом"_s} << u"дом"_s;
    QTest::newRow("joined by one blank") << QStringList{u"ПО"_s, u"ходу"_s} << u"по ходу"_s;
    QTest::newRow("none") << QStringList{} << QString();
    // A single term of 511 characters is kept; one of 513 is refused.
    QTest::newRow("512 in all") << QStringList{QString(511, u'а')} << QString(511, u'а');
    QTest::newRow("longer than 512") << QStringList{QString(513, u'а')} << u"<none>"_s;
    // 10,000 one-letter terms joined by blanks make 19,999 characters and are refused.
    QTest::newRow("10,000 terms") << QStringList(10000, u"а"_s) << u"<none>"_s;
}

void tst_ProviderText::queryOfTerms()
{
    QFETCH(QStringList, terms);
    QFETCH(QString, expected);
    const std::optional<QString> query = ::queryOfTerms(terms);
    QCOMPARE(query.value_or(u"<none>"_s), expected);
}

void tst_ProviderText::fullTextQueryText_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");

    QTest::newRow("as typed") << u"белая лошадь"_s << u"белая лошадь"_s;
    QTest::newRow("quotes and star kept") << u"\"белая лош\"*"_s << u"\"белая лош\"*"_s;
    // ESC, BEL, tab and the zero-width space become blanks, runs of blanks collapse to one, and
    // the ends are trimmed.
    QTest::newRow("control characters become blanks") << u"\x1B[31mсвет\x07 и\tтень\u200B"_s << u"[31mсвет и тень"_s;
    QTest::newRow("blanks only") << u" \t "_s << QString();
    // 21 words make 125 characters; a 22nd would make 131, past 130.
    QTest::newRow("cut at a whole word") << u"слово "_s.repeated(40) << u"слово "_s.repeated(21).trimmed();
    // With no blank to cut at, the word is cut at 130 characters.
    QTest::newRow("one long word") << QString(1000, u'я') << QString(130, u'я');
}

void tst_ProviderText::fullTextQueryText()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    QCOMPARE(::fullTextQueryText(query), expected);
}

void tst_ProviderText::startupId_carriesTheTimestamp()
{
    QCOMPARE(startupIdFor(1234, 42), u"glossa-search-provider-1234-42_TIME42"_s);
    // A zero timestamp gives no startup id.
    QCOMPARE(startupIdFor(1234, 0), QString());
}

// No QApplication: everything tested here is text work.
QTEST_APPLESS_MAIN(tst_ProviderText)
#include "tst_provider_text.moc"
