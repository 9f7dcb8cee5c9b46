// SPDX-License-Identifier: GPL-3.0-or-later
// Close words: the edit distance, the choice of the closest headword over a
// small list of real words (Ё kept, as sets made elsewhere keep it), in full
// and windowed mode, and the search with the choice on and off.

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <optional>
#include <tuple>

#include "lookup/close_words.h"
#include "lookup/headword_search.h"
#include "lookup/search.h"
#include "lookup/word_form_analyser.h"
#include "store/headword_spelling.h"
#include "store/letter_index.h"
#include "store/word_index.h"
#include "word_index_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// In key-letter order, as a written set stands; ДОМАШНИЙ before ДОМ, so
// that a beginning of an earlier headword competes with a whole one.
const QStringList Headwords = {
    u"HOUSE"_s,    u"АБАКА"_s,  u"АБАЖУР"_s, u"АГЕНТСТВО"_s, u"ДОМАШНИЙ"_s, u"ДОМ"_s,    u"ЁЛКА"_s, u"ЖЁСТКОСТЬ"_s,
    u"ИНЦИДЕНТ"_s, u"КОРОВА"_s, u"КОРОНА"_s, u"КОШКА"_s,     u"МОЛОКО"_s,   u"СОБАКА"_s, u"СТОЛ"_s, u"ЧАЙ"_s,
};

// The rules as plainly as they read: a full table per headword, every
// headword compared. The table's last row holds the distance of the query to
// each beginning of the headword.
std::vector<int> referenceLastRow(const QString &a, const QString &b)
{
    // Ё folds to Е; d[i][j] is the distance between a's first i letters and b's first j, each
    // insert, delete, change or swap of two neighbours costing one, and a swapped pair never
    // edited again. Worked: a = CA, b = ABC gives the last row 2 1 2 3: whole 3, best beginning A
    // at 1, as the "no edit inside a swap" row expects.
    const auto fold = [](QChar c) { return c == u'Ё' ? QChar(u'Е') : c; };
    std::vector<std::vector<int>> d(size_t(a.size()) + 1, std::vector<int>(size_t(b.size()) + 1));
    for (qsizetype i = 0; i <= a.size(); ++i)
        d[size_t(i)][0] = int(i);
    for (qsizetype j = 0; j <= b.size(); ++j)
        d[0][size_t(j)] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const bool same = fold(a[i - 1]) == fold(b[j - 1]);
            int v = std::min({d[size_t(i - 1)][size_t(j)] + 1, d[size_t(i)][size_t(j - 1)] + 1,
                              d[size_t(i - 1)][size_t(j - 1)] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) && fold(a[i - 2]) == fold(b[j - 1]))
                v = std::min(v, d[size_t(i - 2)][size_t(j - 2)] + 1);
            d[size_t(i)][size_t(j)] = v;
        }
    }
    // row[j] is the distance to b's first j letters; row[0], the empty beginning, is always a's
    // length.
    return d[size_t(a.size())];
}

// The slow reference: every nonempty headword is compared in full, the best whole match within the
// limit is kept apart from the best beginning within it, and any whole match wins over every
// beginning.
CloseWord referenceCloseWord(const WordIndex &index, const QString &query)
{
    const int limit = closeWordLimit(query.size());
    const auto fold = [](QChar c) { return c == u'Ё' ? QChar(u'Е') : c; };
    // (distance, other first letter, entry): the smallest wins.
    using Rank = std::tuple<int, bool, int32_t>;
    std::optional<Rank> whole;
    std::optional<Rank> prefix;
    for (int32_t i = 0; i < index.count(); ++i) {
        const QString h = index.names(i);
        if (h.isEmpty())
            continue;
        const bool other = fold(h[0]) != fold(query[0]);
        const std::vector<int> row = referenceLastRow(query, h);
        const int w = row.back();
        if (w <= limit && (!whole || Rank{w, other, i} < *whole))
            whole = Rank{w, other, i};
        // The smallest value of the row is the closest beginning; the whole word, row.back(), is
        // one of them.
        const int p = *std::min_element(row.begin(), row.end());
        if (p <= limit && (!prefix || Rank{p, other, i} < *prefix))
            prefix = Rank{p, other, i};
    }
    if (whole)
        return {std::get<2>(*whole), std::get<0>(*whole), true};
    if (prefix)
        return {std::get<2>(*prefix), std::get<0>(*prefix), false};
    // No headword within the limit: a default CloseWord.
    return {};
}

} // namespace

class tst_CloseWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limit_data();
    void limit();
    void distances_data();
    void distances();
    void misspeltQuery_selectsClosestHeadword_data();
    void misspeltQuery_selectsClosestHeadword();
    void wordFormsComeFirst();
    void randomWords_agreeWithThePlainRules();
    void indexOfAnotherWordIndex_isNoHarm();

private:
    // Declared in this order, so m_letters and m_close are built after m_index, from it.
    WordIndex m_index = makeIndex(Headwords);
    LetterIndex m_letters = lettersOf(m_index);
    CloseWordIndex m_close{m_index};
};

void tst_CloseWords::limit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("limit");
    // By these rows closeWordLimit gives 0 for a length of 0 or 1, 1 for 2 to 4, and 2 from 5 on.
    QTest::newRow("empty") << 0 << 0;
    // With limit 0 a one-letter query can match only through the Ё and Е folding.
    QTest::newRow("one letter: only the Ё twin") << 1 << 0;
    QTest::newRow("two") << 2 << 1;
    QTest::newRow("four") << 4 << 1;
    QTest::newRow("five") << 5 << 2;
    QTest::newRow("long") << 40 << 2;
}

void tst_CloseWords::limit()
{
    QFETCH(int, length);
    QFETCH(int, limit);
    QCOMPARE(closeWordLimit(length), limit);
}

void tst_CloseWords::distances_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("prefix");

    // Distances over the limit come back as limit + 1: ЧАЙ against КОРОВА at limit 2 gives 3 and
    // 3, and СТУЛ against СТОЛ at limit 0 gives 1 and 1.
    QTest::newRow("equal") << u"СТОЛ"_s << u"СТОЛ"_s << 2 << 0 << 0;
    QTest::newRow("replace") << u"КАРОВА"_s << u"КОРОВА"_s << 2 << 1 << 1;
    QTest::newRow("insert") << u"АГЕНСТВО"_s << u"АГЕНТСТВО"_s << 2 << 1 << 1;
    QTest::newRow("delete") << u"ИНЦИНДЕНТ"_s << u"ИНЦИДЕНТ"_s << 2 << 1 << 1;
    QTest::newRow("swap") << u"СОТЛ"_s << u"СТОЛ"_s << 2 << 1 << 1;
    QTest::newRow("swap at the start") << u"ТСОЛ"_s << u"СТОЛ"_s << 2 << 1 << 1;
    QTest::newRow("Ё on either side") << u"ЕЛКА"_s << u"ЁЛКА"_s << 0 << 0 << 0;
    QTest::newRow("Ё in the query too") << u"ЁЛКА"_s << u"ЕЛКА"_s << 0 << 0 << 0;
    // ИНЦИН is one change from the beginning ИНЦИД, while the whole ИНЦИДЕНТ is farther than 2, so
    // whole reads 3.
    QTest::newRow("a beginning") << u"ИНЦИН"_s << u"ИНЦИДЕНТ"_s << 2 << 3 << 1;
    QTest::newRow("beginning longer by the limit") << u"ИНЦ"_s << u"ИНЦИДЕНТ"_s << 2 << 3 << 0;
    QTest::newRow("above the limit: limit + 1") << u"ЧАЙ"_s << u"КОРОВА"_s << 2 << 3 << 3;
    QTest::newRow("limit 0") << u"СТУЛ"_s << u"СТОЛ"_s << 0 << 1 << 1;
    // A swapped pair is not edited again: three, where a free order of edits gives two.
    QTest::newRow("no edit inside a swap") << u"CA"_s << u"ABC"_s << 3 << 3 << 1;
    // The empty beginning of any headword matches an empty query at 0; the whole ДОМ is three
    // inserts away.
    QTest::newRow("empty query") << u""_s << u"ДОМ"_s << 2 << 3 << 0;
    // Only deleting all three letters reaches an empty headword, so both read 3 at limit 3.
    QTest::newRow("empty headword") << u"ДОМ"_s << u""_s << 3 << 3 << 3;
    QTest::newRow("Latin") << u"HAUSE"_s << u"HOUSE"_s << 2 << 1 << 1;
}

void tst_CloseWords::distances()
{
    QFETCH(QString, query);
    QFETCH(QString, headword);
    QFETCH(int, limit);
    QFETCH(int, whole);
    QFETCH(int, prefix);

    const CloseWordDistances d = closeWordDistances(query, headword, limit);
    QCOMPARE(d.whole, whole);
    QCOMPARE(d.prefix, prefix);
}

void tst_CloseWords::misspeltQuery_selectsClosestHeadword_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("headword"); // empty: nothing moves
    QTest::addColumn<bool>("closeWord"); // false: the prefix search found it

    QTest::newRow("substitution") << u"карова"_s << u"КОРОВА"_s << true;
    QTest::newRow("insertion") << u"инциндент"_s << u"ИНЦИДЕНТ"_s << true;
    QTest::newRow("deletion") << u"агенство"_s << u"АГЕНТСТВО"_s << true;
    QTest::newRow("swap") << u"сотл"_s << u"СТОЛ"_s << true;
    // No headword begins with В, so the close word must come from another letter's headwords.
    QTest::newRow("first-letter typo, its letter has no range") << u"волоко"_s << u"МОЛОКО"_s << true;
    // Ч has ЧАЙ, yet ЧОРОВА is one change from КОРОВА and beyond the limit from ЧАЙ.
    QTest::newRow("first-letter typo, its letter has a range") << u"чорова"_s << u"КОРОВА"_s << true;
    QTest::newRow("Е for a headword's Ё") << u"елка"_s << u"ЁЛКА"_s << true;
    QTest::newRow("Ё typed, one letter off") << u"ёлки"_s << u"ЁЛКА"_s << true;
    QTest::newRow("Ё inside") << u"жестокость"_s << u"ЖЁСТКОСТЬ"_s << true;
    // Length 1 gives limit 0, so only a headword beginning with the folded twin can be hit, as a
    // beginning at distance 0.
    QTest::newRow("one letter: its Ё twin") << u"ё"_s << u"ЁЛКА"_s << true;
    QTest::newRow("one letter: nothing else") << u"ы"_s << QString() << false;
    QTest::newRow("Latin word") << u"hause"_s << u"HOUSE"_s << true;
    QTest::newRow("stress mark dropped") << u"каро\u0301ва"_s << u"КОРОВА"_s << true;
    QTest::newRow("blanks around") << u" карова  "_s << u"КОРОВА"_s << true;
    QTest::newRow("four letters, one off") << u"стул"_s << u"СТОЛ"_s << true;
    // Two edits from СТОЛ, one more than a four-letter query's limit.
    QTest::newRow("four letters, two off: too far") << u"сутл"_s << QString() << false;
    QTest::newRow("six letters, two off") << u"кировы"_s << u"КОРОВА"_s << true;
    QTest::newRow("six letters, three off: too far") << u"кириви"_s << QString() << false;
    // САБАКА is one edit from both АБАКА and СОБАКА; СОБАКА shares its first letter and wins.
    QTest::newRow("tie: the query's first letter") << u"сабака"_s << u"СОБАКА"_s << true;
    // КОРОНЫ is one change from КОРОНА and two from КОРОВА.
    QTest::newRow("tie: the smaller distance") << u"короны"_s << u"КОРОНА"_s << true;
    // КОРОЛА is one change from both КОРОВА and КОРОНА, both beginning with К; КОРОВА stands first
    // in Headwords.
    QTest::newRow("tie: the lowest entry") << u"корола"_s << u"КОРОВА"_s << true;
    // ДОМЯ is one edit from the whole ДОМ and one from ДОМА, a beginning of the earlier ДОМАШНИЙ;
    // the whole word wins.
    QTest::newRow("whole word before an earlier beginning") << u"домя"_s << u"ДОМ"_s << true;
    QTest::newRow("word being typed") << u"инцин"_s << u"ИНЦИДЕНТ"_s << true;
    QTest::newRow("word being typed, Ё") << u"жостк"_s << u"ЖЁСТКОСТЬ"_s << true;
    QTest::newRow("word being typed, a letter left out") << u"агенс"_s << u"АГЕНТСТВО"_s << true;
    QTest::newRow("no close headword") << u"щупальце"_s << QString() << false;
    QTest::newRow("two words") << u"карова молоко"_s << QString() << false;
    QTest::newRow("word and digit") << u"карова1"_s << QString() << false;
    QTest::newRow("blanks only") << u"  "_s << QString() << false;
    // ДОМАШНИЙ is found by the prefix search itself, so closeWord stays false.
    QTest::newRow("prefix hit never moved") << u"дома"_s << u"ДОМАШНИЙ"_s << false;
}

void tst_CloseWords::misspeltQuery_selectsClosestHeadword()
{
    QFETCH(QString, boxText);
    QFETCH(QString, headword);
    QFETCH(bool, closeWord);

    // Full and windowed mode must give the same answer for every row.
    for (const bool windowed : {false, true}) {
        const SearchHit hit = HeadwordSearch(m_index, windowed, m_letters, {nullptr, &m_close}).find(boxText);
        QCOMPARE(headwordOf(m_index, hit.entry), headword);
        QCOMPARE(hit.closeWord, closeWord);
        QVERIFY(hit.wordForm.isEmpty());

        // Off, the search is the prefix search alone.
        const SearchHit off = HeadwordSearch(m_index, windowed, m_letters, {}).find(boxText);
        // Empty choices must give the same entry as a search built without them.
        QCOMPARE(off.entry, HeadwordSearch(m_index, windowed, m_letters).find(boxText).entry);
        QVERIFY(!off.closeWord);
        // When no close word was chosen, the choice changes nothing.
        if (!closeWord)
            QCOMPARE(hit.entry, off.entry);
    }
}

void tst_CloseWords::wordFormsComeFirst()
{
    if (!QFileInfo(u"/usr/share/hunspell/ru_RU.dic"_s).isFile())
        QSKIP("hunspell-ru is not installed");
    WordFormAnalyser analyser;
    const SearchChoices both{&analyser, &m_close};
    // "столами": a form of СТОЛ; its close words would find nothing.
    const SearchHit form = HeadwordSearch(m_index, false, m_letters, both).find(u"столами"_s);
    QCOMPARE(headwordOf(m_index, form.entry), u"СТОЛ"_s);
    QCOMPARE(form.wordForm, u"стол"_s);
    QVERIFY(!form.closeWord);
    // "коровами": a form of КОРОВА, found as that form, not as a close word.
    const SearchHit cow = HeadwordSearch(m_index, false, m_letters, both).find(u"коровами"_s);
    QCOMPARE(headwordOf(m_index, cow.entry), u"КОРОВА"_s);
    QVERIFY(!cow.closeWord);
    // "карова": no form is a headword, so the close word.
    const SearchHit close = HeadwordSearch(m_index, false, m_letters, both).find(u"карова"_s);
    QCOMPARE(headwordOf(m_index, close.entry), u"КОРОВА"_s);
    QVERIFY(close.wordForm.isEmpty());
    QVERIFY(close.closeWord);
}

void tst_CloseWords::randomWords_agreeWithThePlainRules()
{
    // Few letters, so that many headwords are near every query and the
    // filters in front of the table are tried hard.
    const QString alphabet = u"АБВЕЁ"_s;
    // A fixed seed, so a failing query comes back on every run.
    QRandomGenerator random(20261212);
    const auto word = [&](int shortest, int longest) {
        QString w;
        const int length = random.bounded(shortest, longest + 1);
        for (int k = 0; k < length; ++k)
            w += alphabet[random.bounded(int(alphabet.size()))];
        return w;
    };
    // Some longer than the twelve letters the index keeps of each.
    QStringList headwords;
    // Every third headword may run to 16 letters, the others to 9.
    for (int i = 0; i < 300; ++i)
        headwords.append(word(1, i % 3 == 0 ? 16 : 9));
    const WordIndex index = makeIndex(headwords);
    const CloseWordIndex close(index);
    for (int k = 0; k < 1500; ++k) {
        // Every fourth query may run to 15 letters, the others to 10; replaceYo is applied before
        // both searches see it.
        const QString query = replaceYo(word(1, k % 4 == 0 ? 15 : 10));
        const CloseWord got = findCloseWord(index, close, query);
        const CloseWord want = referenceCloseWord(index, query);
        // Entry, distance and whole-word flag must all match the reference; a failure prints the
        // query and both results.
        QVERIFY2(got.entry == want.entry && got.distance == want.distance && got.wholeWord == want.wholeWord,
                 qPrintable(u"%1: %2 %3 %4, want %5 %6 %7"_s.arg(query, headwordOf(index, got.entry))
                                .arg(got.distance)
                                .arg(got.wholeWord)
                                .arg(headwordOf(index, want.entry))
                                .arg(want.distance)
                                .arg(want.wholeWord)));
    }
}

void tst_CloseWords::indexOfAnotherWordIndex_isNoHarm()
{
    // small has two entries, while m_index has 16.
    const WordIndex small = makeIndex({u"КОТ"_s, u"ЛИСА"_s});
    CloseWordIndex close(m_index);
    // isBuiltFrom is true for the word index the close index was built from and false for another;
    // a default-constructed one is not built from small.
    QVERIFY(close.isBuiltFrom(m_index));
    QVERIFY(!close.isBuiltFrom(small));
    QVERIFY(!CloseWordIndex().isBuiltFrom(small));
    // Built for more entries than the word index holds: only the entries
    // both hold are read.
    const CloseWord hit = findCloseWord(small, close, u"КАТ"_s);
    QVERIFY(hit.entry < small.count());
    // Rebuilt from small, the search finds КОТ, one change from КАТ.
    close.build(small);
    QVERIFY(close.isBuiltFrom(small));
    QCOMPARE(headwordOf(small, findCloseWord(small, close, u"КАТ"_s).entry), u"КОТ"_s);
    // Memory: thirteen bytes per entry.
    QCOMPARE(close.count(), 2);
    // Two entries at thirteen bytes each: at least 26.
    QVERIFY(close.memoryBytes() >= 26);
}

QTEST_GUILESS_MAIN(tst_CloseWords)
#include "tst_close_words.moc"
