// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a 1,000,000-entry set without a window, as glossa-lookup does before
// its search: letter index, word index load, article file mapping.
//   bench_open_set
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "store/open_set.h"
#include "store/set_writer.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int EntryCount = 1000000;

// Two sets written once: with and without a letter index.
struct BenchSets
{
    // Both sets are written under this folder and go with it when the static is destroyed.
    QTemporaryDir dir;

    BenchSets()
    {
        if (!dir.isValid()) {
            std::fputs("no temporary folder\n", stderr);
            std::abort();
        }
        // Writing both sets in the constructor of the shared static keeps the writing out of every
        // timed loop.
        write(u"windowed"_s, true);
        write(u"full"_s, false);
    }

    void write(const QString &name, bool letterIndex)
    {
        SetWriterOptions options;
        options.letterIndex = letterIndex;
        SetWriter writer(dir.filePath(name), u"glossa"_s, options);
        const QString article = u" — имя существительное; пример статьи средней длины."_s;
        for (int i = 0; i < EntryCount; ++i) {
            // Headwords are zero-padded to seven digits, so entry 42 becomes СЛОВО0000042 and the
            // text order of headwords follows i.
            const QString headword = u"СЛОВО%1"_s.arg(i, 7, 10, QLatin1Char('0'));
            writer.add(headword, QString(headword + article));
        }
        writer.finish();
    }
};

BenchSets &benchSets()
{
    static BenchSets sets;
    return sets;
}

void openSet(benchmark::State &state, const QString &name)
{
    const SetLocation location{benchSets().dir.filePath(name), u"glossa"_s};
    for (auto _ : state) {
        // A fresh OpenedSet is made in each iteration, so its teardown at the end of the loop body
        // is timed along with the open.
        OpenedSet set;
        openDictionarySet(location, set);
        // Reading the word count after the open keeps the open from being optimised away.
        benchmark::DoNotOptimize(set.words.count());
    }
}

void BM_OpenSet_Windowed(benchmark::State &state)
{
    openSet(state, u"windowed"_s);
}
void BM_OpenSet_Full(benchmark::State &state)
{
    openSet(state, u"full"_s);
}

} // namespace

BENCHMARK(BM_OpenSet_Windowed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSet_Full)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
