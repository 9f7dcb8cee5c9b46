// SPDX-License-Identifier: GPL-3.0-or-later
// Word forms with the real Russian and English Hunspell dictionaries
// (hunspell-ru, hunspell-en-us) over a small word list, in full and windowed mode.

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "lookup/headword_search.h"
#include "lookup/search.h"
#include "lookup/word_form_analyser.h"
#include "lookup/word_form_search.h"
#include "store/letter_index.h"
#include "store/word_index.h"
#include "word_index_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// In key-letter order, as a written set stands; ДОМАШНИЙ before ДОМ, so a
// prefix hit and an exact form differ for "дома".
const QStringList Headwords = {
    u"HOUSE"_s, u"БЕЖАТЬ"_s,          u"ДОМАШНИЙ"_s, u"ДОМ"_s,   u"ЕЛКА"_s,  u"ДОРОГА"_s, u"КРАСИВЫЙ"_s,
    u"МЫТЬ"_s,  u"СЕВЕРО-ЗАПАДНЫЙ"_s, u"СИЛЬНЫЙ"_s,  u"СТАЛЬ"_s, u"СТАТЬ"_s, u"СТОЛ"_s,   u"ШЕЛКОВЫЙ"_s,
};

// Ё kept, as sets made elsewhere keep it; where both spellings stand, the Е
// one comes first.
const QStringList HeadwordsWithYo = {
    u"ВОЗБУЖДЁННЫЙ"_s,   u"ЕЛКА"_s,       u"ЁЛКА"_s,     u"ЖЁСТКОСТЬ"_s, u"ЛЕГКИЙ"_s,        u"ЛЁГКИЙ"_s,
    u"МИМОЛЕТНЫЙ"_s,     u"МИМОЛЁТНЫЙ"_s, u"НАДЕЖНЫЙ"_s, u"НАДЁЖНЫЙ"_s,  u"НЕВООРУЖЁННЫЙ"_s, u"РАСПРОСТРАНЁННЫЙ"_s,
    u"РАСПРОСТРАНИТЬ"_s, u"РОЖДЁННЫЙ"_s,  u"РОДИТЬ"_s,
};

// Test mode is off in this test, so this looks in the machine's real generic data locations, and
// only the .dic file is checked.
bool russianDictionaryInstalled()
{
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"hunspell/ru_RU.dic"_s).isEmpty();
}

} // namespace

class tst_WordFormSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void isSingleWord_data();
    void isSingleWord();
    void inflectedForm_selectsItsHeadword_data();
    void inflectedForm_selectsItsHeadword();
    void formWithYo_selectsHeadwordSpeltWithYo_data();
    void formWithYo_selectsHeadwordSpeltWithYo();
    void prefixMatch_isNeverMovedByTheAnalyser();
    void off_isThePrefixSearchAlone();
    void missingDictionary_findsNothing_andSaysWhyOnce_data();
    void missingDictionary_findsNothing_andSaysWhyOnce();
    void findHeadwords_wholeTextOnly_firstInOrderWins();

private:
    // Members are initialised in declaration order, so each index has to be declared before the
    // LetterIndex built from it.
    WordIndex m_index = makeIndex(Headwords);
    LetterIndex m_letters = lettersOf(m_index);
    WordIndex m_yoIndex = makeIndex(HeadwordsWithYo);
    LetterIndex m_yoLetters = lettersOf(m_yoIndex);
    // One for the whole run: each dictionary is read once, on first need.
    WordFormAnalyser m_analyser;
    // An existing folder with no "hunspell" subfolder in it, for the missing-dictionary rows.
    QTemporaryDir m_emptyFolder;
};

void tst_WordFormSearch::initTestCase()
{
    // A missing dictionary fails the run instead of skipping it, because without it every form row
    // would find nothing.
    QVERIFY2(russianDictionaryInstalled(), "hunspell-ru is not installed: run scripts/install-deps");
}

void tst_WordFormSearch::isSingleWord_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("single");

    QTest::newRow("letters") << u"ДОМАМИ"_s << true;
    QTest::newRow("inner hyphen") << u"КОЕ-КОГО"_s << true;
    QTest::newRow("inner apostrophe") << u"D'ACCORD"_s << true;
    QTest::newRow("Latin") << u"HOUSES"_s << true;
    QTest::newRow("empty") << u""_s << false;
    QTest::newRow("leading hyphen") << u"-ТО"_s << false;
    QTest::newRow("trailing hyphen") << u"ДОМ-"_s << false;
    QTest::newRow("two hyphens") << u"А--Б"_s << false;
    QTest::newRow("blank inside") << u"ПО ХОДУ"_s << false;
    QTest::newRow("digit") << u"ДОМ1"_s << false;
    // isSingleWord is given the raw text, so a combining stress mark rejects it; yet the stressed
    // rows below still find forms, so the search drops such marks before it asks.
    QTest::newRow("combining mark") << u"ДОРО\u0301ГА"_s << false;
}

void tst_WordFormSearch::isSingleWord()
{
    QFETCH(QString, query);
    QFETCH(bool, single);
    // The leading :: selects the free function, not this slot of the same name.
    QCOMPARE(::isSingleWord(query), single);
}

void tst_WordFormSearch::inflectedForm_selectsItsHeadword_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("form");

    QTest::newRow("noun, instrumental plural") << u"столами"_s << u"СТОЛ"_s << u"стол"_s;
    // The form is reported as the analyser gives it, in lower case, whatever case was typed.
    QTest::newRow("noun as typed with a capital") << u"Домами"_s << u"ДОМ"_s << u"дом"_s;
    // Surrounding blanks are trimmed before the word is tested.
    QTest::newRow("blanks around") << u"  домами "_s << u"ДОМ"_s << u"дом"_s;
    QTest::newRow("verb, past") << u"бежал"_s << u"БЕЖАТЬ"_s << u"бежать"_s;
    QTest::newRow("verb, present") << u"бежит"_s << u"БЕЖАТЬ"_s << u"бежать"_s;
    QTest::newRow("adjective, genitive") << u"красивого"_s << u"КРАСИВЫЙ"_s << u"красивый"_s;
    QTest::newRow("comparative") << u"красивее"_s << u"КРАСИВЫЙ"_s << u"красивый"_s;
    QTest::newRow("comparative of сильный") << u"сильнее"_s << u"СИЛЬНЫЙ"_s << u"сильный"_s;
    // The form keeps its Ё while the headword is spelt with Е, so Ё and Е have to be treated as
    // the same letter when a form is compared with a headword.
    QTest::newRow("form with Ё, headword with Е") << u"ёлками"_s << u"ЕЛКА"_s << u"ёлка"_s;
    QTest::newRow("adjective with Ё") << u"шёлковых"_s << u"ШЕЛКОВЫЙ"_s << u"шёлковый"_s;
    QTest::newRow("form without its Ё") << u"елками"_s << u"ЕЛКА"_s << u"елка"_s;
    QTest::newRow("hyphenated word") << u"северо-западного"_s << u"СЕВЕРО-ЗАПАДНЫЙ"_s << u"северо-западный"_s;
    // СТАЛЬ and СТАТЬ both stand in the list; the row expects the stem the analyser gives first.
    QTest::newRow("several stems: the analyser's first") << u"стали"_s << u"СТАЛЬ"_s << u"сталь"_s;
    QTest::newRow("several stems: the first that is a headword") << u"мыла"_s << u"МЫТЬ"_s << u"мыть"_s;
    QTest::newRow("stressed form") << u"доро\u0301гами"_s << u"ДОРОГА"_s << u"дорога"_s;
    // Once the stress mark is dropped the text is itself a prefix of ДОРОГА, so the plain search
    // finds it and no form is reported.
    QTest::newRow("stressed headword itself: a prefix hit") << u"доро\u0301га"_s << u"ДОРОГА"_s << QString();
    QTest::newRow("grave accent") << u"доро\u0300га"_s << u"ДОРОГА"_s << QString();
    QTest::newRow("Latin word, English dictionary") << u"houses"_s << u"HOUSE"_s << u"house"_s;
    // No hit: the expected headword is empty, and so is the form.
    QTest::newRow("no form is a headword") << u"кошками"_s << QString() << QString();
    QTest::newRow("two words") << u"по домам"_s << QString() << QString();
    QTest::newRow("word and digit") << u"домами1"_s << QString() << QString();
    QTest::newRow("blanks only") << u"   "_s << QString() << QString();
}

void tst_WordFormSearch::inflectedForm_selectsItsHeadword()
{
    QFETCH(QString, boxText);
    QFETCH(QString, headword);
    QFETCH(QString, form);

    for (const bool windowed : {false, true}) {
        // The same expectation must hold in full mode and in windowed mode.
        const SearchHit hit = HeadwordSearch(m_index, windowed, m_letters, {&m_analyser}).find(boxText);
        QCOMPARE(headwordOf(m_index, hit.entry), headword);
        QCOMPARE(hit.wordForm, form);
    }
}

void tst_WordFormSearch::formWithYo_selectsHeadwordSpeltWithYo_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("form");

    // Only a headword with Ё has the form.
    QTest::newRow("жёсткостью") << u"жёсткостью"_s << u"ЖЁСТКОСТЬ"_s << u"жёсткость"_s;
    QTest::newRow("невооружённым") << u"невооружённым"_s << u"НЕВООРУЖЁННЫЙ"_s << u"невооружённый"_s;
    QTest::newRow("рождённых") << u"рождённых"_s << u"РОЖДЁННЫЙ"_s << u"рождённый"_s;
    QTest::newRow("возбуждённого") << u"возбуждённого"_s << u"ВОЗБУЖДЁННЫЙ"_s << u"возбуждённый"_s;
    QTest::newRow("распространёны") << u"распространёны"_s << u"РАСПРОСТРАНЁННЫЙ"_s << u"распространённый"_s;
    // Typed with Е, it still finds ЖЁСТКОСТЬ, and the reported form is spelt as typed, with Е.
    QTest::newRow("typed without its Ё") << u"жесткостью"_s << u"ЖЁСТКОСТЬ"_s << u"жесткость"_s;
    // Both spellings stand: the one spelt as the form, though the other comes first.
    QTest::newRow("мимолётно") << u"мимолётно"_s << u"МИМОЛЁТНЫЙ"_s << u"мимолётный"_s;
    QTest::newRow("лёгкое") << u"лёгкое"_s << u"ЛЁГКИЙ"_s << u"лёгкий"_s;
    QTest::newRow("надёжною") << u"надёжною"_s << u"НАДЁЖНЫЙ"_s << u"надёжный"_s;
    QTest::newRow("ёлками") << u"ёлками"_s << u"ЁЛКА"_s << u"ёлка"_s;
    // ЕЛКА stands before ЁЛКА, and the form without Ё selects ЕЛКА.
    QTest::newRow("елками: the form without Ё") << u"елками"_s << u"ЕЛКА"_s << u"елка"_s;
}

void tst_WordFormSearch::formWithYo_selectsHeadwordSpeltWithYo()
{
    QFETCH(QString, boxText);
    QFETCH(QString, headword);
    QFETCH(QString, form);

    for (const bool windowed : {false, true}) {
        // As above, in both modes, but against the index whose headwords keep Ё.
        const SearchHit hit = HeadwordSearch(m_yoIndex, windowed, m_yoLetters, {&m_analyser}).find(boxText);
        QCOMPARE(headwordOf(m_yoIndex, hit.entry), headword);
        QCOMPARE(hit.wordForm, form);
    }
}

void tst_WordFormSearch::prefixMatch_isNeverMovedByTheAnalyser()
{
    // "дома" is a form of ДОМ, but ДОМАШНИЙ begins with it and stands first.
    const SearchHit hit = HeadwordSearch(m_index, false, m_letters, {&m_analyser}).find(u"дома"_s);
    QCOMPARE(headwordOf(m_index, hit.entry), u"ДОМАШНИЙ"_s);
    QVERIFY(hit.wordForm.isEmpty());
    // The entry equals the one found with no analyser at all.
    QCOMPARE(hit.entry, HeadwordSearch(m_index, false, m_letters).find(u"дома"_s).entry);
}

void tst_WordFormSearch::off_isThePrefixSearchAlone()
{
    for (const QString &text : {u"столами"_s, u"доро\u0301га"_s, u"ёлками"_s}) {
        // With an empty analyser list, even a stressed spelling of a headword finds nothing,
        // whereas an analyser without dictionaries still drops the marks (see the
        // missing-dictionary test).
        const SearchHit hit = HeadwordSearch(m_index, false, m_letters, {}).find(text);
        QCOMPARE(hit.entry, -1);
        QVERIFY(hit.wordForm.isEmpty());
    }
    // For a plain prefix, an empty list and the three-argument constructor select the same entry.
    QCOMPARE(HeadwordSearch(m_index, true, m_letters, {}).find(u"стол"_s).entry,
             HeadwordSearch(m_index, true, m_letters).find(u"стол"_s).entry);
}

void tst_WordFormSearch::missingDictionary_findsNothing_andSaysWhyOnce_data()
{
    QTest::addColumn<QString>("dataFolder");

    // A machine without the dictionaries: its data folders hold no "hunspell".
    QTest::newRow("no dictionaries") << m_emptyFolder.path();
    // The folder does not exist at all, which must behave the same as an empty one.
    QTest::newRow("no such folder") << u"/nonexistent"_s;
}

void tst_WordFormSearch::missingDictionary_findsNothing_andSaysWhyOnce()
{
    QFETCH(QString, dataFolder);

    // Only the data folders are set; every other field keeps its default.
    WordFormSources sources;
    sources.dataFolders = {dataFolder};
    QStringList lines;
    WordFormAnalyser analyser(sources, [&lines](const QString &line) { lines.append(line); });
    QVERIFY(lines.isEmpty()); // nothing is looked for before a search needs it

    // Three searches for the same form; the report afterwards must still be a single line.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(HeadwordSearch(m_index, false, m_letters, {&analyser}).find(u"столами"_s).entry, -1);
    // The search itself still works, stress marks dropped.
    QCOMPARE(headwordOf(m_index, HeadwordSearch(m_index, false, m_letters, {&analyser}).find(u"сто\u0301л"_s).entry),
             u"СТОЛ"_s);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(u"no Hunspell dictionary"_s), qPrintable(lines[0]));
    // The report is one line with no line break inside it.
    QVERIFY(!lines[0].contains(u'\n'));
}

void tst_WordFormSearch::findHeadwords_wholeTextOnly_firstInOrderWins()
{
    // ДОМ stands twice, at entries 1 and 2.
    const WordIndex index = makeIndex({u"ДОМАШНИЙ"_s, u"ДОМ"_s, u"ДОМ"_s, u"СТАТЬ"_s, u"СТАЛЬ"_s});
    // ДОМ is no prefix match here: the whole headword must be equal.
    QCOMPARE(findHeadwords(index, {u"ДОМ"_s}, 0, index.count() - 1), (std::vector<int32_t>{1}));
    // A longer text, an empty one, and one with a U+2030 inside: none is equal to any headword, so
    // each gives -1.
    QCOMPARE(findHeadwords(index, {u"ДОМА"_s, u""_s, u"ДО\u2030М"_s}, 0, 4), (std::vector<int32_t>{-1, -1, -1}));
    // СТАТЬ stands before СТАЛЬ in the list, but СТАЛЬ comes first among the
    // forms: the scan goes on until it has found it.
    QCOMPARE(findHeadwords(index, {u"СТАЛЬ"_s, u"СТАТЬ"_s}, 0, 4), (std::vector<int32_t>{4, 3}));
    // The last bound is inclusive: СТАТЬ at 3 is found, while СТАЛЬ at 4 lies outside the range.
    QCOMPARE(findHeadwords(index, {u"СТАЛЬ"_s, u"СТАТЬ"_s}, 0, 3), (std::vector<int32_t>{-1, 3}));
    // A range beyond the index is cut to it.
    QCOMPARE(findHeadwords(index, {u"СТАЛЬ"_s}, -5, 99), (std::vector<int32_t>{4}));

    // Ё counts as Е on both sides; the spelling of the text itself wins.
    const WordIndex yo = makeIndex({u"ЕЖ"_s, u"ЁЖ"_s, u"ЁЛКА"_s, u"ЖЁСТКИЙ"_s, u"ЖЕСТКИЙ"_s});
    // Entries are ЕЖ 0, ЁЖ 1, ЁЛКА 2, ЖЁСТКИЙ 3, ЖЕСТКИЙ 4; ЁЖ takes 1, the entry spelt like it,
    // and ЕЖ after it gets -1 here, though alone it finds 0 (next line).
    QCOMPARE(findHeadwords(yo, {u"ЁЖ"_s, u"ЕЖ"_s}, 0, 4), (std::vector<int32_t>{1, -1}));
    QCOMPARE(findHeadwords(yo, {u"ЕЖ"_s}, 0, 4), (std::vector<int32_t>{0}));
    // ЕЛКА finds ЁЛКА at 2 with Ё counted as Е; ЖЕСТКИЙ, asked after it, gets -1.
    QCOMPARE(findHeadwords(yo, {u"ЕЛКА"_s, u"ЖЕСТКИЙ"_s}, 0, 4), (std::vector<int32_t>{2, -1}));
    // Over the whole range, the entry spelt exactly like the text, ЖЕСТКИЙ at 4, wins over ЖЁСТКИЙ
    // at 3.
    QCOMPARE(findHeadwords(yo, {u"ЖЕСТКИЙ"_s}, 0, 4), (std::vector<int32_t>{4}));
    // With 4 cut off, ЖЕСТКИЙ falls back to ЖЁСТКИЙ at 3.
    QCOMPARE(findHeadwords(yo, {u"ЖЕСТКИЙ"_s}, 0, 3), (std::vector<int32_t>{3}));
}

QTEST_GUILESS_MAIN(tst_WordFormSearch)
#include "tst_word_form_search.moc"
