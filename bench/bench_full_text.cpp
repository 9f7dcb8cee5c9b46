// SPDX-License-Identifier: GPL-3.0-or-later
// Full-text search: building the index of a 1,000,000-entry set (time, peak
// memory, size against the article file), of the mythes-ru set when there is
// one, and queries -> the top 50 results with snippets on the 1M set for a
// word in 10, 1,000 and about 30,000 articles, a phrase, a prefix and a word
// in none (median and p95 of each).
//   bench_full_text                       (the mythes-ru set: GLOSSA_MYTHES_SET,
//                                          run/glossa unless given; made by
//                                          scripts/prepare-workdir run;
//                                          GLOSSA_BENCH_SET_DIR keeps the 1M set)
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "fulltext/full_text_search.h"
#include "store/open_set.h"
#include "store/set_writer.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int EntryCount = 1000000;
constexpr int VocabularySize = 50000;

// Words of two to four syllables with Russian endings: a vocabulary whose
// use follows Zipf's law, as a real dictionary's does.
class TextMaker
{
public:
    TextMaker()
    {
        const QStringList syllables{u"ка"_s, u"ро"_s, u"ми"_s,  u"ту"_s,  u"зе"_s,  u"ла"_s,  u"но"_s, u"ве"_s, u"ри"_s,
                                    u"со"_s, u"пе"_s, u"да"_s,  u"гу"_s,  u"бы"_s,  u"ше"_s,  u"жо"_s, u"фа"_s, u"цы"_s,
                                    u"чу"_s, u"хе"_s, u"вор"_s, u"тан"_s, u"мес"_s, u"пол"_s, u"стр"_s};
        const QStringList endings{u""_s,    u"ый"_s,  u"ая"_s,  u"ое"_s, u"ость"_s, u"ение"_s,
                                  u"ать"_s, u"ить"_s, u"ами"_s, u"ов"_s, u"ой"_s,   u"ю"_s};
        for (int i = 0; i < VocabularySize; ++i) {
            QString word;
            const int n = 2 + int(next() % 3);
            for (int k = 0; k < n; ++k)
                word += syllables[qsizetype(next() % uint32_t(syllables.size()))];
            word += endings[qsizetype(next() % uint32_t(endings.size()))];
            m_words.append(word);
        }
    }
    uint32_t next()
    {
        m_seed = m_seed * 1664525u + 1013904223u;
        return m_seed >> 8;
    }
    // P(rank r) ~ 1/r: a log-uniform rank.
    const QString &zipfWord()
    {
        const double u = double(next() % 1000000) / 1000000.0;
        const int rank = std::min(VocabularySize - 1, int(std::exp(u * std::log(double(VocabularySize)))) - 1);
        return m_words[std::max(rank, 0)];
    }
    const QString &word(int i) const { return m_words[i % VocabularySize]; }

private:
    uint32_t m_seed = 2024;
    QStringList m_words;
};

// The planted words: МЕЗОНИН in 10 articles, ИЗБА in 1,000, ЛОШАДЬ (in its
// forms) in 30,304, the phrase "дом отдыха" in 1,000.
QString article(TextMaker &maker, int i, const QString &headword)
{
    QString text = u"<b>"_s + headword + u"</b> <i>сущ.</i> "_s;
    const int words = 15 + int(maker.next() % 16);
    for (int k = 0; k < words; ++k) {
        text += maker.zipfWord();
        text += k % 7 == 6 ? u". "_s : (k % 5 == 4 ? u", "_s : u" "_s);
    }
    static const QStringList horse{u"лошадь"_s, u"лошади"_s, u"лошадью"_s, u"лошадей"_s};
    if (i % 100000 == 7)
        text += u" Мезонин на крыше."_s;
    if (i % 1000 == 11)
        text += u" <i>Ср.</i> изба."_s;
    if (i % 33 == 5)
        text += u" Как у "_s + horse[i % 4] + u'.';
    if (i % 1000 == 13)
        text += u"<br>Пример: дом отдыха."_s;
    return text;
}

struct MillionSet
{
    QTemporaryDir dir;
    SetLocation location;
    QString indexPath;

    MillionSet()
    {
        if (!dir.isValid()) {
            std::fputs("no temporary folder\n", stderr);
            std::abort();
        }
        // GLOSSA_BENCH_SET_DIR keeps the set between runs (it takes a while to write).
        const QString kept = qEnvironmentVariable("GLOSSA_BENCH_SET_DIR");
        location = SetLocation{kept.isEmpty() ? dir.filePath(u"glossa"_s) : kept, u"glossa"_s};
        indexPath = indexPathBesideSet(location);
        if (!kept.isEmpty() && requiredFilesPresent(location))
            return;
        TextMaker maker;
        SetWriter writer(location.folder, location.base, SetWriterOptions{WordIndexEncoding::Utf16, false});
        for (int i = 0; i < EntryCount; ++i) {
            const QString headword = maker.word(int(maker.next())).toUpper();
            writer.add(headword, article(maker, i, headword));
        }
        writer.finish();
    }
};

MillionSet &millionSet()
{
    static MillionSet set;
    return set;
}

// The peak resident memory since resetPeak(), in MiB (Linux).
void resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
double peakMiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// This thread's processor time, for figures on a machine shared with others.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void buildAndReport(benchmark::State &state, const SetLocation &set, const QString &indexPath)
{
    for (auto _ : state) {
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpu = std::clock();
        buildFullTextIndex(set, indexPath);
        state.counters["seconds"] = double(timer.elapsed()) / 1000.0;
        // On a shared machine the processor time tells more than the clock.
        state.counters["cpu_seconds"] = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        state.counters["peak_MiB"] = peakMiB();
    }
    const double articles = double(QFileInfo(set.articleFilePath()).size());
    const double index = double(QFileInfo(indexPath).size());
    state.counters["article_MiB"] = articles / 1048576.0;
    state.counters["index_MiB"] = index / 1048576.0;
    state.counters["index_per_article_file"] = index / articles;
}

void BM_BuildIndex_Million(benchmark::State &state)
{
    buildAndReport(state, millionSet().location, millionSet().indexPath);
}

void BM_BuildIndex_Mythes(benchmark::State &state)
{
    const QString folder = qEnvironmentVariableIsSet("GLOSSA_MYTHES_SET") ? qEnvironmentVariable("GLOSSA_MYTHES_SET")
                                                                          : u"run/glossa"_s;
    const SetLocation set{folder, u"glossa"_s};
    if (!requiredFilesPresent(set)) {
        state.SkipWithError("no mythes-ru set: run scripts/prepare-workdir run, or set GLOSSA_MYTHES_SET");
        return;
    }
    QTemporaryDir dir;
    buildAndReport(state, set, dir.filePath(u"glossa.fts"_s));
}

void query(benchmark::State &state, const QString &text)
{
    MillionSet &set = millionSet();
    if (!QFileInfo::exists(set.indexPath))
        buildFullTextIndex(set.location, set.indexPath);
    const FullTextIndex index(set.indexPath);
    const FullTextQuery parsed = parseFullTextQuery(text);
    std::vector<double> ms;
    std::vector<double> cpuMs;
    qsizetype found = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        found = index.search(parsed, 50).size();
        cpuMs.push_back(threadCpuMs() - cpu);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    auto percentile = [](std::vector<double> v, size_t percent) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * percent / 100)];
    };
    state.counters["median_ms"] = percentile(ms, 50);
    state.counters["p95_ms"] = percentile(ms, 95);
    state.counters["cpu_median_ms"] = percentile(cpuMs, 50);
    state.counters["cpu_p95_ms"] = percentile(cpuMs, 95);
    state.counters["shown"] = double(found);
    state.counters["matching"] = double(index.count(parsed));
}

} // namespace

BENCHMARK(BM_BuildIndex_Million)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_BuildIndex_Mythes)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(query, word_in_10, u"мезонин"_s)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(query, word_in_1000, u"изба"_s)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(query, word_in_30000, u"лошадь"_s)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(query, phrase, u"\"дом отдыха\""_s)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(query, prefix, u"мезо*"_s)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(query, two_words, u"лошадь изба"_s)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(query, no_match, u"ъъъ"_s)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_MAIN();
