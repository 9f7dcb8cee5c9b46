// SPDX-License-Identifier: GPL-3.0-or-later
// The search with word forms over a million headwords: the worst keystroke
// is a word that no headword begins with and whose several dictionary forms
// are no headword either, so the whole index is scanned for the prefix and
// once more for the forms. Needs hunspell-ru.

#include <benchmark/benchmark.h>

#include <QString>

#include "lookup/headword_search.h"
#include "lookup/word_form_analyser.h"
#include "lookup/word_form_search.h"
#include "million_entries.h"
#include "store/letter_index.h"

using namespace Qt::StringLiterals;

namespace {

void runWordFormSearch(benchmark::State &state, const QString &boxText, int minimumForms)
{
    const WordIndex &index = millionEntries();
    const LetterIndex letters{};
    WordFormAnalyser analyser;
    // The dictionary is read on first need; that is timed on its own below.
    if (wordFormsToTry(analyser, boxText.toLower()).size() < minimumForms) {
        state.SkipWithError("hunspell-ru missing or the word has fewer forms than expected");
        return;
    }
    for (auto _ : state) {
        const SearchHit hit = HeadwordSearch(index, false, letters, {&analyser}).find(boxText);
        benchmark::DoNotOptimize(hit);
        if (hit.entry != -1) {
            state.SkipWithError("unexpected hit");
            return;
        }
    }
}

// больший and большой: two forms, neither a headword.
void BM_WordForms_Full_NoHit_TwoStems(benchmark::State &state)
{
    runWordFormSearch(state, u"большими"_s, 2);
}

// The whole word has no forms, so each part is analysed and the forms joined.
void BM_WordForms_Full_NoHit_Hyphenated(benchmark::State &state)
{
    runWordFormSearch(state, u"северо-западного"_s, 1);
}

// The analyser's share of a keystroke.
void BM_WordForms_StemsOnly(benchmark::State &state)
{
    WordFormAnalyser analyser;
    for (auto _ : state)
        benchmark::DoNotOptimize(analyser.stems(u"большими"_s));
}

// The first search that needs the Russian dictionary reads it.
void BM_WordForms_FirstUse_ReadsDictionary(benchmark::State &state)
{
    for (auto _ : state) {
        WordFormAnalyser analyser;
        benchmark::DoNotOptimize(analyser.stems(u"столами"_s));
    }
}

} // namespace

BENCHMARK(BM_WordForms_Full_NoHit_TwoStems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordForms_Full_NoHit_Hyphenated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordForms_StemsOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WordForms_FirstUse_ReadsDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
