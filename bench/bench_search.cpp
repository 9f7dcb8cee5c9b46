// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QString>

#include "lookup/headword_search.h"
#include "lookup/search.h"
#include "million_entries.h"
#include "store/word_index.h"

using namespace Qt::StringLiterals;

namespace {

// Each iteration calls findFirstWithPrefix over the whole range 0 to count()-1 and checks its
// result against `expected`. The benchmark is skipped if the index does not hold exactly
// EntryCount entries, or on the first wrong result. Items processed are iterations times
// EntryCount, so the reported rate is in entries per second.
void runScan(benchmark::State &state, const QString &query, int32_t expected)
{
    const WordIndex &index = millionEntries();
    if (index.count() != EntryCount) {
        state.SkipWithError("index not built");
        return;
    }
    for (auto _ : state) {
        const int32_t found = findFirstWithPrefix(index, query, 0, index.count() - 1);
        benchmark::DoNotOptimize(found);
        if (found != expected) {
            state.SkipWithError("unexpected result");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * EntryCount);
}

void BM_FullScan_MatchesLast(benchmark::State &state)
{
    // The expected result is the last entry, EntryCount - 1.
    runScan(state, u"ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ"_s, EntryCount - 1);
}

void BM_FullScan_NoMatch_LongSharedPrefix(benchmark::State &state)
{
    // ПРО shared with a fifth of the entries; ЙЙЙ occurs in no headword.
    runScan(state, u"ПРОЙЙЙ"_s, -1);
}

void BM_FullScan_NoMatch_NoSharedInitial(benchmark::State &state)
{
    // The expected result is -1, meaning no entry matches.
    runScan(state, u"ЙОД"_s, -1);
}

void BM_FindEntryForText_Full_NoMatch(benchmark::State &state)
{
    const WordIndex &index = millionEntries();
    // Unlike runScan, no index-size check guards this loop and the result is not compared. A new
    // HeadwordSearch is built in each iteration, so its construction is timed along with find.
    const LetterIndex letters{};
    for (auto _ : state) {
        const int32_t found = HeadwordSearch(index, false, letters).find(u"  проййй "_s).entry;
        benchmark::DoNotOptimize(found);
    }
}

} // namespace

BENCHMARK(BM_FullScan_MatchesLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScan_NoMatch_LongSharedPrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScan_NoMatch_NoSharedInitial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEntryForText_Full_NoMatch)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
