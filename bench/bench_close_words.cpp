// SPDX-License-Identifier: GPL-3.0-or-later
// Close words over a million headwords: the keystrokes that reach them are
// the ones the prefix search finds nothing for, so each pays a whole prefix
// scan first, then the close-word scan. Also the index's build and memory.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <vector>

#include "lookup/close_words.h"
#include "lookup/headword_search.h"
#include "lookup/word_form_analyser.h"
#include "million_entries.h"
#include "store/letter_index.h"

using namespace Qt::StringLiterals;

namespace {

const CloseWordIndex &millionCloseWords()
{
    static const CloseWordIndex index(millionEntries());
    return index;
}

void runSearch(benchmark::State &state, const QString &boxText, WordFormAnalyser *analyser)
{
    const WordIndex &words = millionEntries();
    const CloseWordIndex &close = millionCloseWords();
    const LetterIndex letters{};
    const SearchChoices choices{analyser, &close};
    for (auto _ : state) {
        const SearchHit hit = HeadwordSearch(words, false, letters, choices).find(boxText);
        benchmark::DoNotOptimize(hit);
    }
    const SearchHit hit = HeadwordSearch(words, false, letters, choices).find(boxText);
    state.SetLabel(
        (hit.entry < 0 ? u"none"_s : words.names(hit.entry) + (hit.closeWord ? u" (close)"_s : u" (prefix)"_s))
            .toStdString());
}

// No headword begins with it (Ъ stands in none); many beginnings are near.
void BM_CloseWords_Full_NoPrefix_ManyNear(benchmark::State &state)
{
    runSearch(state, u"проъект"_s, nullptr);
}

// Nothing within the limit at all: the whole index is scanned to the end.
void BM_CloseWords_Full_NothingClose(benchmark::State &state)
{
    runSearch(state, u"абвгдеж"_s, nullptr);
}

// A letter repeated: its one bit is in a quarter of all headwords, so the
// letter filter lets most through to the distance table.
void BM_CloseWords_Full_RepeatedLetter(benchmark::State &state)
{
    runSearch(state, u"ааааааа"_s, nullptr);
}

// With word forms on too: a word with no stem, then the close words.
void BM_CloseWords_WithWordForms_NoStem(benchmark::State &state)
{
    if (!QFileInfo(u"/usr/share/hunspell/ru_RU.dic"_s).isFile()) {
        state.SkipWithError("hunspell-ru missing");
        return;
    }
    WordFormAnalyser analyser;
    analyser.stems(u"стол"_s); // the dictionary is read once, before the timing
    runSearch(state, u"проъект"_s, &analyser);
}

// A word typed letter by letter: one keystroke per run, the longest prefix
// given by the argument. The first letters are prefix hits.
void BM_CloseWords_Typed(benchmark::State &state)
{
    const QString word = u"проъектирование"_s;
    runSearch(state, word.left(state.range(0)), nullptr);
}

void BM_CloseWords_BuildIndex(benchmark::State &state)
{
    const WordIndex &words = millionEntries();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const CloseWordIndex index(words);
        bytes = index.memoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["index_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["bytes_per_entry"] = double(bytes) / double(words.count());
}

// The 95th percentile of the repetitions.
double p95(const std::vector<double> &values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.95))];
}

} // namespace

BENCHMARK(BM_CloseWords_Full_NoPrefix_ManyNear)->Unit(benchmark::kMillisecond)->ComputeStatistics("p95", p95);
BENCHMARK(BM_CloseWords_Full_NothingClose)->Unit(benchmark::kMillisecond)->ComputeStatistics("p95", p95);
BENCHMARK(BM_CloseWords_Full_RepeatedLetter)->Unit(benchmark::kMillisecond)->ComputeStatistics("p95", p95);
BENCHMARK(BM_CloseWords_WithWordForms_NoStem)->Unit(benchmark::kMillisecond)->ComputeStatistics("p95", p95);
BENCHMARK(BM_CloseWords_Typed)->DenseRange(1, 15)->Unit(benchmark::kMillisecond)->ComputeStatistics("p95", p95);
BENCHMARK(BM_CloseWords_BuildIndex)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
