// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include <QRandomGenerator>

#include "lookup/headword_search.h"
#include "lookup/search.h"
#include "platform/errors.h"
#include "store/letter_index.h"
#include "store/word_index.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a WordIndex from one entry per given line; the tests compare count() with the line count
// to make sure of that.
WordIndex makeIndex(const QStringList &lines)
{
    // Every line ends with a break, so an empty last line stays an entry.
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    WordIndex index;
    index.loadFromText(text);
    return index;
}

// Every range gets first = -1, which the windowed rows show ends the search with no hit, so no
// letter leads anywhere unless a test sets its range.
LetterIndex noLetters()
{
    LetterIndex letters;
    letters.fill(LetterRange{-1, -1});
    return letters;
}

// The scan as the word list's owner would write it: every headword cut to the
// query's length and compared whole.
int32_t referenceScan(const WordIndex &index, const QString &query, int32_t first, int32_t last)
{
    // Scans first through last inclusive and returns the lowest hit; with last below first the
    // loop never runs and -1 comes back. QString::left returns the whole text when it is shorter
    // than the query, so a shorter text never equals it.
    for (int32_t i = first; i <= last; ++i) {
        if (index.names(i).left(query.size()) == query)
            return i;
    }
    return -1;
}

} // namespace

// Covers query normalization, the full and windowed headword searches, stored letter ranges,
// out-of-range errors and the direct prefix scan.
class tst_Search : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizeQuery_data();
    void normalizeQuery();
    void lookupQuery_readsEveryFormOnce_data();
    void lookupQuery_readsEveryFormOnce();
    void fullModeSearch_data();
    void fullModeSearch();
    void letterRangeFor_givesStoredRange();
    void windowedSearch_data();
    void windowedSearch();
    void rangeOutsideIndex_data();
    void rangeOutsideIndex();
    void scan_matchesCutAndCompare();
};

// The rows expect the ends trimmed of blanks and control characters such as U+0001 and U+001F, but
// not of U+00A0. The rest is upper-cased, with Ё and ё both becoming Е, ß and accented letters
// kept as they are, and inner blanks, hyphens and apostrophes left in place.
void tst_Search::normalizeQuery_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("query");

    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("blanks, tabs and breaks only") << u" \t\r\n \u0001"_s << u""_s;
    QTest::newRow("blank on both sides") << u" дом "_s << u"ДОМ"_s;
    QTest::newRow("controls on both sides") << u"\u0001\tдом\r\n\u001F"_s << u"ДОМ"_s;
    QTest::newRow("blank inside stays") << u"по ходу"_s << u"ПО ХОДУ"_s;
    QTest::newRow("no-break space is no blank") << u"\u00A0дом"_s << u"\u00A0ДОМ"_s;
    QTest::newRow("small yo") << u"ёлка"_s << u"ЕЛКА"_s;
    QTest::newRow("capital yo") << u"Ёлка"_s << u"ЕЛКА"_s;
    QTest::newRow("a grave") << u"àla"_s << u"ÀLA"_s;
    QTest::newRow("sharp s stays") << u"straße"_s << u"STRAßE"_s;
    QTest::newRow("hyphen and apostrophe stay") << u"-то'"_s << u"-ТО'"_s;
}

void tst_Search::normalizeQuery()
{
    QFETCH(QString, boxText);
    QFETCH(QString, query);
    QCOMPARE(::normalizeQuery(boxText), query);
}

// LookupQuery::read yields three forms at once. key is the normalized query with stress marks
// kept; plainText is the trimmed text in its own case with stress marks dropped and ё kept;
// plainKey is the normalized plain text. A lone stress mark leaves a key but both plain forms
// empty.
void tst_Search::lookupQuery_readsEveryFormOnce_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<QString>("plainKey");

    QTest::newRow("blanks only") << u" \r\n"_s << u""_s << u""_s << u""_s;
    QTest::newRow("yo kept in the plain text") << u" ёлка "_s << u"ЕЛКА"_s << u"ёлка"_s << u"ЕЛКА"_s;
    // The prefix search reads the text as typed; word forms and close words without the stress.
    QTest::newRow("acute stress") << u"доро\u0301га"_s << u"ДОРО\u0301ГА"_s << u"дорога"_s << u"ДОРОГА"_s;
    QTest::newRow("grave stress") << u"что\u0300"_s << u"ЧТО\u0300"_s << u"что"_s << u"ЧТО"_s;
    QTest::newRow("a stress alone") << u" \u0301 "_s << u"\u0301"_s << u""_s << u""_s;
    QTest::newRow("phrase") << u"по ходу"_s << u"ПО ХОДУ"_s << u"по ходу"_s << u"ПО ХОДУ"_s;
}

void tst_Search::lookupQuery_readsEveryFormOnce()
{
    QFETCH(QString, boxText);
    QFETCH(QString, key);
    QFETCH(QString, plainText);
    QFETCH(QString, plainKey);
    const LookupQuery query = LookupQuery::read(boxText);
    QCOMPARE(query.key, key);
    QCOMPARE(query.plainText, plainText);
    QCOMPARE(query.plainKey, plainKey);
}

// Headwords are the text before the ‰ separator. The rows expect the lowest entry whose headword
// starts with the normalized key, compared exactly: no folding of Ё or accents, no case folding of
// the headword, and no match across the separator. So a line without a separator, or a query
// holding one, finds nothing.
void tst_Search::fullModeSearch_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<int>("entry");

    const QStringList dom{u"ДОЛГ‰10"_s, u"ДОМ‰20"_s};
    QTest::newRow("blanks only: nothing") << dom << u" \t\r\n"_s << -1;
    QTest::newRow("trimmed") << dom << u" дом "_s << 1;
    QTest::newRow("blank inside compared")
        << QStringList{u"ПО‰1"_s, u"ПОХОДУ‰2"_s, u"ПО ХОДУ‰3"_s} << u"по ходу"_s << 2;
    QTest::newRow("ёлка misses ЁЛКА") << QStringList{u"ЁЛКА‰1"_s} << u"ёлка"_s << -1;
    QTest::newRow("Ёлка misses ЁЛКА") << QStringList{u"ЁЛКА‰1"_s} << u"Ёлка"_s << -1;
    QTest::newRow("ёлка finds ЕЛКА") << QStringList{u"ЁЛКА‰1"_s, u"ЕЛКА‰2"_s} << u"ёлка"_s << 1;
    // ДОМАШНИ is seven units and the query eight, so no headword can start with it.
    QTest::newRow("query longer than every headword")
        << QStringList{u"ДОМ‰1"_s, u"ДО‰2"_s, u"ДОМАШНИ‰3"_s} << u"домашний"_s << -1;
    QTest::newRow("lowest hit before a later exact match") << QStringList{u"ДОМАШНИЙ‰1"_s, u"ДОМ‰2"_s} << u"дом"_s << 0;
    QTest::newRow("headword equal to the query") << QStringList{u"ДОМ‰1"_s} << u"дом"_s << 0;
    QTest::newRow("lower-case headword is never found") << QStringList{u"дом‰1"_s} << u"дом"_s << -1;
    QTest::newRow("line without separator has no headword")
        << QStringList{u"ДОМ"_s, u"ДОМА"_s, u"ДОМ‰2"_s} << u"дом"_s << 2;
    QTest::newRow("line starting with separator") << QStringList{u"‰ДОМ"_s, u"ДОМ‰2"_s} << u"дом"_s << 1;
    // Cut to three units, the first line gives ДО‰, not ДОМ, so entry 0 is passed over.
    QTest::newRow("separator inside the query's length") << QStringList{u"ДО‰М‰1"_s, u"ДОМ‰2"_s} << u"дом"_s << 1;
    QTest::newRow("empty lines are entries") << QStringList{u""_s, u""_s, u"ДОМ‰3"_s} << u"дом"_s << 2;
    QTest::newRow("query holding the separator") << QStringList{u"ДОМ‰12"_s, u"ДОМ‰1‰2"_s} << u"дом‰1"_s << -1;
    QTest::newRow("query ending in the separator") << QStringList{u"ДОМ‰12"_s} << u"дом‰"_s << -1;
    QTest::newRow("no accent folding in the compare") << QStringList{u"ALA‰1"_s, u"ÀLA‰2"_s} << u"àla"_s << 1;
    QTest::newRow("empty index") << QStringList{} << u"дом"_s << -1;
}

void tst_Search::fullModeSearch()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, boxText);
    QFETCH(int, entry);

    const WordIndex index = makeIndex(lines);
    // count() matching the line count, empty lines included, shows the text was split into exactly
    // one entry per line.
    QCOMPARE(index.count(), lines.size());
    // false picks the mode in which the letter ranges play no part, as windowedSearch's full
    // column shows, so noLetters() has no effect here.
    QCOMPARE(HeadwordSearch(index, false, noLetters()).find(boxText).entry, entry);
}

// Each entry e gets the distinct pair {10e, 10e − 5}, so the check proves that letterRangeFor
// returns exactly the entry letterEntryFor picks, unchanged and not reordered. The probes sit at
// the edges of A–Z and of the Cyrillic capitals, plus small а and Ё.
void tst_Search::letterRangeFor_givesStoredRange()
{
    LetterIndex letters;
    for (int e = 0; e < LetterIndexEntries; ++e)
        letters[size_t(e)] = LetterRange{e * 10, e * 10 - 5}; // stored as is, even when last < first
    for (char16_t c : {u'@', u'A', u'Z', u'[', u'\u040F', u'\u0410', u'\u042F', u'\u0430', u'\u0401'}) {
        const LetterRange range = letterRangeFor(letters, c);
        const int e = letterEntryFor(c);
        QCOMPARE(range.first, e * 10);
        QCOMPARE(range.last, e * 10 - 5);
    }
}

// The windowed search reads only one letter's range. The rows expect -то and том to use Т's range,
// and àla and ala to use A's. Digits, a lone hyphen or apostrophe, ü and -à fall to entry 0. The
// full column gives the unrestricted answer beside each.
void tst_Search::windowedSearch_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<int>("windowedEntry");
    QTest::addColumn<int>("fullEntry");

    QTest::newRow("-то: range of Т") << u"-то"_s << 8 << 8;
    QTest::newRow("lone hyphen: entry 0") << u"-"_s << 1 << 1;
    QTest::newRow("lone apostrophe: entry 0") << u"'"_s << 2 << 2;
    QTest::newRow("digit: entry 0") << u"1"_s << 0 << 0;
    QTest::newRow("hyphen and à: entry 0") << u"-à"_s << 3 << 3;
    QTest::newRow("àla: range of A, compared as ÀLA") << u"àla"_s << 6 << 6;
    QTest::newRow("ala: range of A") << u"ala"_s << 5 << 5;
    QTest::newRow("ü: entry 0") << u"ü"_s << 4 << 4;
    QTest::newRow("том: range of Т") << u"том"_s << 7 << 7;
    // Я's range starts at -1, so the windowed search gives nothing even though its last reaches
    // ЯК; the full search finds it at 9.
    QTest::newRow("first -1 ends the search") << u"як"_s << -1 << 9;
    QTest::newRow("headword outside its letter's range") << u"мак"_s << -1 << 10;
    QTest::newRow("blanks only") << u"  "_s << -1 << -1;
}

void tst_Search::windowedSearch()
{
    QFETCH(QString, boxText);
    QFETCH(int, windowedEntry);
    QFETCH(int, fullEntry);

    const WordIndex index = makeIndex({
        u"1 МАЯ‰1"_s, // 0..4: entry 0
        u"-‰2"_s, u"'‰3"_s, u"-ÀLA‰4"_s, u"ÜBER‰5"_s,
        u"ALA‰6"_s, // 5..6: A
        u"ÀLA‰7"_s,
        u"ТОМ‰8"_s, // 7..8: Т
        u"-ТО‰9"_s,
        u"ЯК‰10"_s, // Я has no range
        u"МАК‰11"_s, // М's range misses it
    });
    LetterIndex letters = noLetters();
    // Entry 0 covers 0 to 4, the lines the rows expect entry 0 to reach.
    letters[0] = {0, 4};
    letters[size_t(letterEntryFor(u'A'))] = {5, 6};
    letters[size_t(letterEntryFor(u'Т'))] = {7, 8};
    letters[size_t(letterEntryFor(u'Я'))] = {-1, 10};
    // М's range stops at 9, one short of МАК at 10, so only the full search finds it.
    letters[size_t(letterEntryFor(u'М'))] = {0, 9};

    QCOMPARE(HeadwordSearch(index, true, letters).find(boxText).entry, windowedEntry);
    QCOMPARE(HeadwordSearch(index, false, letters).find(boxText).entry, fullEntry);
}

// These ranges point past the three-entry index. The rows expect a ListIndexError naming the first
// index read outside 0..2, unless a hit comes first; a range with last below first reads nothing
// and raises nothing. A query holding ‰ matches no headword, so its scan runs on until it fails at
// 3.
void tst_Search::rangeOutsideIndex_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("error");

    // The index holds entries 0..2.
    QTest::newRow("hit before the bad entry") << 1 << 5 << u"аг"_s << 2 << u""_s;
    QTest::newRow("no hit: fails at the count") << 1 << 5 << u"ад"_s << -1 << u"List index out of bounds (3)"_s;
    QTest::newRow("last just past the end") << 0 << 3 << u"ад"_s << -1 << u"List index out of bounds (3)"_s;
    QTest::newRow("negative first fails first") << -2 << 1 << u"аб"_s << -1 << u"List index out of bounds (-2)"_s;
    QTest::newRow("range wholly past the end") << 5 << 7 << u"аб"_s << -1 << u"List index out of bounds (5)"_s;
    QTest::newRow("query with separator scans to the end")
        << 0 << 4 << u"аб‰"_s << -1 << u"List index out of bounds (3)"_s;
    QTest::newRow("last below first: nothing, no error") << 10 << 5 << u"аб"_s << -1 << u""_s;
    QTest::newRow("last below first, negative") << -1 << -3 << u"аб"_s << -1 << u""_s;
    QTest::newRow("widest range") << int(INT32_MIN) << int(INT32_MAX) << u"аб"_s << -1
                                  << u"List index out of bounds (-2147483648)"_s;
    // The scan fails at index 3, long before it could near INT32_MAX.
    QTest::newRow("range up to INT32_MAX") << 0 << int(INT32_MAX) << u"ад"_s << -1 << u"List index out of bounds (3)"_s;
}

void tst_Search::rangeOutsideIndex()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, boxText);
    QFETCH(int, entry);
    QFETCH(QString, error);

    const WordIndex index = makeIndex({u"АБ‰1"_s, u"АВ‰2"_s, u"АГ‰3"_s});
    LetterIndex letters = noLetters();
    letters[size_t(letterEntryFor(u'А'))] = {first, last};

    // If nothing is thrown, the row must expect no error. If an error is thrown, its message must
    // match, so an unexpected throw fails against the empty expected text.
    try {
        const int32_t found = HeadwordSearch(index, true, letters).find(boxText).entry;
        QVERIFY2(error.isEmpty(), "expected an index error");
        QCOMPARE(found, entry);
    } catch (const ListIndexError &e) {
        QCOMPARE(e.message(), error);
    }
}

// The direct scan over the stored lines must agree with cutting each headword
// to the query's length, on lines with and without separators.
void tst_Search::scan_matchesCutAndCompare()
{
    // A fixed seed makes every run draw the same 200 rounds, so a failure can be repeated.
    QRandomGenerator random(20240611);
    // Two letters, the separator and a hyphen, so random lines hold separators anywhere and
    // queries can hold one too. A drawn length of 0 gives empty lines and empty queries.
    const QString alphabet = u"АБ‰-"_s;
    auto randomText = [&](int maxLength) {
        QString text;
        const int length = int(random.bounded(maxLength + 1));
        for (int k = 0; k < length; ++k)
            text += alphabet.at(int(random.bounded(alphabet.size())));
        return text;
    };

    for (int round = 0; round < 200; ++round) {
        QStringList lines;
        // 1 to 39 lines, never none, so bounded(count) below always has a range to draw from.
        const int count = int(random.bounded(1, 40));
        for (int i = 0; i < count; ++i)
            lines += randomText(6);
        const WordIndex index = makeIndex(lines);
        QCOMPARE(index.count(), count);

        for (int q = 0; q < 30; ++q) {
            const QString query = randomText(4);
            // first and last are drawn apart, so many pairs have last below first, where both
            // scans must give -1.
            const int32_t first = int32_t(random.bounded(count));
            const int32_t last = int32_t(random.bounded(count));
            QCOMPARE(findFirstWithPrefix(index, query, first, last), referenceScan(index, query, first, last));
        }
    }
}

QTEST_GUILESS_MAIN(tst_Search)
#include "tst_search.moc"
