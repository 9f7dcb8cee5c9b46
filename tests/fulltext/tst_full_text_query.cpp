// SPDX-License-Identifier: GPL-3.0-or-later
// The query language over a small set: every form of a word, Ё, stress
// marks, phrases, hyphenated words, prefixes, exclusions, Latin words; markup
// and entity names never match; headword matches come first; hostile queries
// find nothing or something, never an error.

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include "full_text_fixture.h"
#include "fulltext/full_text_search.h"

using namespace Qt::StringLiterals;

class TestFullTextQuery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The index is opened once in initTestCase and shared by every test after it; tests only query
    // it and never change it.
    std::unique_ptr<FullTextIndex> m_index;

    // Keeps only the entry numbers, in the order search returns them, so element 0 is the best
    // hit. The limit is passed straight through; limit_keepsTheBest shows that 0 returns all three
    // "лошадь" matches, so there 0 means no cap.
    QList<int> entriesFound(const QString &text, int limit = 0) const
    {
        QList<int> entries;
        for (const FullTextHit &hit : m_index->search(parseFullTextQuery(text), limit))
            entries.append(hit.entry);
        return entries;
    }

private Q_SLOTS:
    // Order matters: the fixture is written into the temporary directory, the index is built
    // beside it and must report Built, and only then is the index opened from the same path. If
    // initTestCase fails, Qt Test runs none of the other tests, so none of them ever sees a null
    // m_index.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const SetLocation set = writeFullTextFixture(m_dir.filePath(u"glossa"_s));
        QCOMPARE(buildFullTextIndex(set, indexPathBesideSet(set)), IndexBuildResult::Built);
        m_index = std::make_unique<FullTextIndex>(indexPathBesideSet(set));
    }

    // "found" is compared as a set, and "first" only when it is 0 or more. For example, "лошадь"
    // finds entries 1, 2 and 6, and 2 comes first because its headword is ЛОШАДЬ (see
    // hit_hasHeadwordAndMarkedSnippet). Every row with an empty "found" has -1, so the check on
    // the first hit is never made on an empty result.
    void queryLanguage_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("found"); // in any order
        QTest::addColumn<int>("first"); // the best hit, or -1

        QTest::newRow("every form of a word") << u"лошадь"_s << QList<int>{1, 2, 6} << 2;
        QTest::newRow("another form finds the same") << u"лошадями"_s << QList<int>{1, 2, 6} << 2;
        QTest::newRow("case makes no difference") << u"ИЗБА"_s << QList<int>{0, 9} << 0;
        QTest::newRow("headword first, then the rest") << u"изба"_s << QList<int>{0, 9} << 0;
        QTest::newRow("all words required") << u"крестьянский дом"_s << QList<int>{0, 9} << -1;
        QTest::newRow("Ё in the query") << u"ёлки"_s << QList<int>{3} << 3;
        QTest::newRow("Е finds Ё") << u"елка"_s << QList<int>{3} << 3;
        QTest::newRow("stress mark in the text") << u"дорогу"_s << QList<int>{4} << 4;
        QTest::newRow("stress mark in the query") << u"доро\u0301гой"_s << QList<int>{4} << 4;
        QTest::newRow("grave stress mark") << u"доро\u0300га"_s << QList<int>{4} << 4;
        QTest::newRow("phrase in order") << u"\"дом отдыха\""_s << QList<int>{8} << 8;
        QTest::newRow("phrase out of order") << u"\"отдыха дом\""_s << QList<int>{} << -1;
        QTest::newRow("hyphenated word is a phrase") << u"северо-западный"_s << QList<int>{4} << 4;
        // Without the hyphen these are two separate words, both required. Entry 5 holds both words
        // but not as the adjacent pair, since the hyphenated row above finds only entry 4.
        QTest::newRow("its parts apart are no phrase") << u"северо западный"_s << QList<int>{4, 5} << -1;
        QTest::newRow("prefix") << u"лошад*"_s << QList<int>{1, 2, 6} << -1;
        // The longer prefix is matched literally against word starts. Entry 6, which "лошадь"
        // reaches through its stem, drops out once the prefix is "лошади".
        QTest::newRow("prefix is not stemmed") << u"лошади*"_s << QList<int>{1, 2} << -1;
        QTest::newRow("prefix with Ё") << u"ёл*"_s << QList<int>{3} << 3;
        QTest::newRow("exclusion") << u"лошадь -конь"_s << QList<int>{2, 6} << 2;
        QTest::newRow("excluded phrase") << u"дом -\"дом отдыха\""_s << QList<int>{0, 9} << -1;
        // With no positive word the parsed expression is empty (see the "only exclusions" row in
        // parse_data), so nothing is searched.
        QTest::newRow("exclusions only find nothing") << u"-лошадь -дом"_s << QList<int>{} << -1;
        QTest::newRow("Latin stemmed as English") << u"horse"_s << QList<int>{6} << 6;
        QTest::newRow("Latin form") << u"run"_s << QList<int>{6} << 6;
        QTest::newRow("tag name") << u"span"_s << QList<int>{} << -1;
        QTest::newRow("attribute value alone") << u"title"_s << QList<int>{} << -1;
        QTest::newRow("entity name") << u"nbsp"_s << QList<int>{} << -1;
        QTest::newRow("entity name mdash") << u"mdash laquo"_s << QList<int>{} << -1;
        QTest::newRow("decoded entity joins words") << u"гербовая"_s << QList<int>{7} << 7;
        QTest::newRow("text between decoded quotes") << u"цитата"_s << QList<int>{7} << 7;
        QTest::newRow("comment is no text") << u"тракт"_s << QList<int>{4} << 4;
        QTest::newRow("script is no text") << u"ветер"_s << QList<int>{5} << 5;
        QTest::newRow("nothing") << u"самолёт"_s << QList<int>{} << -1;
        QTest::newRow("empty") << u"   "_s << QList<int>{} << -1;
    }
    // Both lists are sorted copies, so the set comparison ignores order, while "entries" keeps the
    // ranked order for the first-hit check. The final comparison requires count() to agree with
    // the number of hits search() returns for the same parsed query.
    void queryLanguage()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, found);
        QFETCH(int, first);
        const QList<int> entries = entriesFound(query);
        QList<int> sorted = entries;
        std::sort(sorted.begin(), sorted.end());
        std::sort(found.begin(), found.end());
        QCOMPARE(sorted, found);
        if (first >= 0)
            QCOMPARE(entries.first(), first);
        QCOMPARE(m_index->count(parseFullTextQuery(query)), int64_t(found.size()));
    }

    // Both words do match other entries (queryLanguage finds them), so this checks entry 7 in
    // particular rather than an empty result.
    void attributeValueNeverMatches()
    {
        // "лошадь" is the class of МАРКА's span, "изба" its title.
        QVERIFY(!entriesFound(u"лошадь"_s).contains(7));
        QVERIFY(!entriesFound(u"изба"_s).contains(7));
    }

    // Three entries match "лошадь"; a limit of 1 must keep the best-ranked one, entry 2, not
    // whichever comes first in storage.
    void limit_keepsTheBest()
    {
        QCOMPARE(entriesFound(u"лошадь"_s, 1), QList<int>{2});
        QCOMPARE(entriesFound(u"лошадь"_s, 0).size(), 3);
    }

    // The best hit is the headword match, and the last hit is not, so at least one text-only hit
    // ranks after it. Marks are index ranges into the snippet: the first covers the headword
    // ЛОШАДЬ itself, the second the form "лошадью".
    void hit_hasHeadwordAndMarkedSnippet()
    {
        const QList<FullTextHit> hits = m_index->search(parseFullTextQuery(u"лошадь"_s), 50);
        QVERIFY(!hits.isEmpty());
        const FullTextHit &best = hits.first();
        QCOMPARE(best.entry, 2);
        QCOMPARE(best.headword, u"ЛОШАДЬ"_s);
        QVERIFY(best.headwordMatches);
        QVERIFY(!hits.last().headwordMatches);
        QVERIFY(best.snippet.contains(u"правил лошадью"_s));
        QStringList marked;
        // Each mark's start and length are sliced from the snippet, giving the marked words in
        // mark order.
        for (const TextRange &mark : best.marks)
            marked.append(best.snippet.sliced(mark.start, mark.length));
        QCOMPARE(marked, (QStringList{u"ЛОШАДЬ"_s, u"лошадью"_s}));
        QVERIFY(snippetHtml(best).contains(u"<b>лошадью</b>"_s));
    }

    // The first answer: the articles whose headword matches, in entry order,
    // their snippets marked, or where none does (or the query excludes
    // words), the first articles that match.
    void firstMatches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("entries");
        QTest::newRow("a word") << u"изба"_s << QList<int>{0};
        QTest::newRow("another form") << u"ёлки"_s << QList<int>{3};
        QTest::newRow("a prefix") << u"ло*"_s << QList<int>{2};
        QTest::newRow("another prefix") << u"ко*"_s << QList<int>{1};
        QTest::newRow("no headword matches: the text") << u"крестьянский"_s << QList<int>{0, 9};
        QTest::newRow("with an exclusion") << u"дом -изба"_s << QList<int>{8};
        QTest::newRow("nothing") << u"жираф"_s << QList<int>{};
    }
    // The limit of 10 is passed to firstMatches. Each hit must also appear in the ranked search
    // and carry a non-empty headword and snippet. The order is compared exactly, because the first
    // answer lists entries in entry order, not by rank.
    void firstMatches()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, entries);
        QList<int> found;
        const FullTextQuery parsed = parseFullTextQuery(query);
        const QList<int> ranked = entriesFound(query);
        for (const FullTextHit &hit : m_index->firstMatches(parsed, 10)) {
            found.append(hit.entry);
            QVERIFY(ranked.contains(hit.entry));
            QVERIFY(!hit.headword.isEmpty());
            QVERIFY(!hit.snippet.isEmpty());
        }
        QCOMPARE(found, entries);
    }

    // In "a<b & лошадь", the word "лошадь" spans 6..11, so {6, 6} marks it. {3, 1} starts before
    // the previous mark ends, and {10, 9} would reach index 19 in a 12-character string. Only the
    // first mark becomes <b>, and "<" and "&" in the text are escaped.
    void snippetHtml_escapesText()
    {
        FullTextHit hit;
        hit.snippet = u"a<b & лошадь"_s;
        hit.marks = {{6, 6}, {3, 1}, {10, 9}}; // the last two out of order, out of range: ignored
        QCOMPARE(snippetHtml(hit), u"a&lt;b &amp; <b>лошадь</b>"_s);
    }

    void hostileQueries_neverFail_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("unbalanced quote") << u"\"дом отдыха"_s;
        QTest::newRow("lone quote") << u"\""_s;
        QTest::newRow("two quotes") << u"\"\""_s;
        QTest::newRow("NEAR") << u"NEAR(лошадь изба, 2)"_s;
        QTest::newRow("AND OR NOT") << u"лошадь AND OR NOT изба"_s;
        QTest::newRow("operators alone") << u"AND"_s;
        QTest::newRow("column filter") << u"headword:изба"_s;
        QTest::newRow("braces") << u"{headword body}: изба"_s;
        QTest::newRow("caret") << u"^изба"_s;
        QTest::newRow("plus") << u"изба + дом"_s;
        QTest::newRow("parentheses") << u"(изба OR (дом"_s;
        QTest::newRow("stars") << u"*** * -* лош**"_s;
        QTest::newRow("dashes") << u"- -- --- -\"\""_s;
        QTest::newRow("SQL") << u"'; DROP TABLE articles; --"_s;
        QTest::newRow("control characters") << u"\x01\x02\x03изба\x7f"_s;
        QTest::newRow("stress marks only") << u"\u0301\u0300"_s;
        QTest::newRow("long word") << QString(10000, u'я');
    }
    // Each row mixes syntax a full-text engine might read as operators (NEAR, column filters,
    // braces, caret, stray quotes and stars) with junk. Parsing, searching and counting must all
    // complete; any Exception fails the row and reports its message.
    void hostileQueries_neverFail()
    {
        QFETCH(QString, query);
        try {
            const FullTextQuery parsed = parseFullTextQuery(query);
            m_index->search(parsed, 50);
            m_index->count(parsed);
        } catch (const Exception &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // The loop runs from 0 through MaxTerms inclusive, giving MaxTerms + 1 distinct words
    // ("слово0", "слово1", …), one more than allowed. search must then throw Exception.
    void tooManyWords_isAClearError()
    {
        QStringList words;
        for (int i = 0; i <= FullTextIndex::MaxTerms; ++i)
            words.append(u"слово%1"_s.arg(i));
        QVERIFY_THROWS_EXCEPTION(Exception, m_index->search(parseFullTextQuery(words.join(u' ')), 50));
    }

    // The expected strings fix the expression format. Each word is quoted and the words are joined
    // with AND in parentheses. A prefix adds " *" after its quoted text. Exclusions are grouped as
    // NOT (… OR …). A query with no positive word yields an empty QString.
    void parse_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expression");
        QTest::newRow("words") << u"лошадь  дом"_s << u"(\"лошадь\" AND \"дом\")"_s;
        QTest::newRow("phrase and prefix") << u"\"белая лошадь\" лош*"_s << u"(\"белая лошадь\" AND \"лош\" *)"_s;
        QTest::newRow("exclusions") << u"а -б -\"в г\""_s << u"(\"а\") NOT (\"б\" OR \"в г\")"_s;
        QTest::newRow("operators are text") << u"a OR b"_s << u"(\"a\" AND \"OR\" AND \"b\")"_s;
        QTest::newRow("only exclusions") << u"-а"_s << QString();
        // Here no token leaves a word behind, so the result is the same empty expression as a
        // query made only of exclusions.
        QTest::newRow("no words") << u"* - \"\" ()"_s << QString();
    }
    void parse()
    {
        QFETCH(QString, query);
        QFETCH(QString, expression);
        QCOMPARE(parseFullTextQuery(query).matchExpression(), expression);
    }

    void highlighter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("forms") << u"лошадь"_s << u"Две лошади и лошадью, не лошадка."_s
                               << QStringList{u"лошади"_s, u"лошадью"_s};
        QTest::newRow("Ё and stress") << u"елка дорога"_s << u"Ёлка у доро\u0301ги."_s
                                      << QStringList{u"Ёлка"_s, u"доро\u0301ги"_s};
        QTest::newRow("phrase") << u"\"дом отдыха\""_s << u"дом и дом отдыха"_s << QStringList{u"дом отдыха"_s};
        QTest::newRow("hyphenated") << u"северо-западный"_s << u"северо-западный ветер"_s
                                    << QStringList{u"северо-западный"_s};
        QTest::newRow("prefix") << u"лош*"_s << u"лошадка, слон"_s << QStringList{u"лошадка"_s};
        QTest::newRow("excluded not marked") << u"дом -слон"_s << u"слон и дом"_s << QStringList{u"дом"_s};
        // A prefix phrase: its words before the last are whole words, as in the index.
        QTest::newRow("prefix phrase, other forms before the last")
            << u"\"белая лош\"*"_s << u"белой лошади, белая лошадка, белые лошади"_s << QStringList{u"белая лошадка"_s};
        QTest::newRow("prefix phrase, case and Ё")
            << u"\"ЁЛКА зел\"*"_s << u"Елка зелёная, ёлки зелёные"_s << QStringList{u"Елка зелёная"_s};
        QTest::newRow("prefix phrase of one word") << u"\"лош\"*"_s << u"лошадь, слон"_s << QStringList{u"лошадь"_s};
        QTest::newRow("phrase without a prefix: every form")
            << u"\"белая лошадь\""_s << u"белой лошади, белая лошадка"_s << QStringList{u"белой лошади"_s};
        QTest::newRow("prefix begins the stem or the word")
            << u"лошад*"_s << u"лошадью, лошак"_s << QStringList{u"лошадью"_s};
    }
    // find returns ranges in text order; each is sliced out of the text, and the list is compared
    // in order.
    void highlighter()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(QStringList, marked);
        QStringList found;
        for (const TextRange &r : QueryHighlighter(parseFullTextQuery(query)).find(text))
            found.append(text.sliced(r.start, r.length));
        QCOMPARE(found, marked);
    }

    // Over the fixture's articles: the highlighter marks a word in an
    // article exactly when the index finds the article.
    void highlighter_marksWhatTheIndexFinds_data()
    {
        QTest::addColumn<QString>("query");
        for (const QString &query : {u"лошадь"_s, u"лошадью"_s, u"лошад*"_s, u"лош*"_s, u"\"то же\""_s,
                                     u"\"верхом на лош\"*"_s, u"\"верхом на лошадь\""_s, u"\"верхом на лошадь\"*"_s,
                                     u"\"крестьянская изб\"*"_s, u"\"крестьянский изб\"*"_s, u"северо-западный"_s,
                                     u"\"северо-зап\"*"_s, u"ёлка"_s, u"\"новогодняя ёл\"*"_s, u"horse"_s,
                                     u"\"horses run\"*"_s, u"\"horse run\"*"_s, u"дорога"_s, u"\"большая доро\"*"_s})
            QTest::newRow(qPrintable(query)) << query;
    }
    // This relies on position i in fullTextFixtureEntries being entry i in the index. For each
    // article's search text, "marked by the highlighter" must equal "found by the index"; the
    // failure message says which side disagreed and shows the text.
    void highlighter_marksWhatTheIndexFinds()
    {
        QFETCH(QString, query);
        const QList<int> found = entriesFound(query);
        const QueryHighlighter highlighter(parseFullTextQuery(query));
        const std::vector<SetEntry> entries = fullTextFixtureEntries();
        for (int entry = 0; entry < int(entries.size()); ++entry) {
            const QString text = articleSearchText(entries[size_t(entry)].article);
            QVERIFY2(highlighter.find(text).isEmpty() != found.contains(entry),
                     qPrintable(u"%1 in \"%2\""_s.arg(
                         found.contains(entry) ? u"found, not marked"_s : u"marked, not found"_s, text)));
        }
    }
};

QTEST_GUILESS_MAIN(TestFullTextQuery)
#include "tst_full_text_query.moc"
