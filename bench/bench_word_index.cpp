// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a word index of a million entries: time, memory per byte of the
// index's UTF-16 text, and the page faults of one load.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "store/text_decoding.h"
#include "store/word_index.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#ifdef __linux__
#include <fstream>
#include <string>

#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Both benchmarks expect exactly this many entries; the load benchmark reports an error when the
// loaded count differs.
constexpr int EntryCount = 1'000'000;

// Headwords built from Russian syllables, 1 to 5 of them, in capitals;
// offsets grow by the size of a plausible article.
QString makeIndexText()
{
    static const char16_t *const syllables[] = {
        u"А",  u"БА", u"ВО", u"ГРА", u"ДЕ",  u"ЖИ",   u"ЗА", u"КО",   u"ЛЕ",  u"МА",  u"НО", u"ПРИ",
        u"РО", u"СТ", u"ТЕ", u"У",   u"ФИ",  u"ХО",   u"ЦЕ", u"ЧА",   u"ШИ",  u"ЩЕ",  u"ЫЙ", u"ЬЕ",
        u"Э",  u"ЮЛ", u"ЯР", u"ЁЛ",  u"НИЕ", u"ОСТЬ", u"ТЬ", u"СКИЙ", u"-ТО", u"ЕНЬ", u"ИК", u"ОВ",
    };
    constexpr int syllableCount = int(sizeof(syllables) / sizeof(syllables[0]));
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> pick(0, syllableCount - 1);
    std::uniform_int_distribution<int> length(1, 5);
    std::uniform_int_distribution<int> articleSize(200, 2400);

    QString text;
    // Roughly 24 UTF-16 units per entry is an estimate that covers most headwords plus the
    // separator, offset and line break, so the string seldom regrows; the cast to qsizetype comes
    // before the multiply.
    text.reserve(qsizetype(EntryCount) * 24);
    int64_t offset = 2;
    for (int i = 0; i < EntryCount; ++i) {
        const int n = length(random);
        for (int s = 0; s < n; ++s)
            text += QStringView(syllables[pick(random)]);
        // Clearing the low bit makes every step even, so offsets starting at 2 stay even: a drawn
        // size of 1201 adds 1200.
        offset += articleSize(random) & ~1;
        text += WordIndex::Separator;
        text += QString::number(offset);
        text += u"\r\n"_s;
    }
    return text;
}

struct IndexFile
{
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
};

const IndexFile &indexFile()
{
    // The lambda runs once, on the first call from either benchmark, so the file is written once
    // per program and shared; the temporary directory, and the file in it, lives until the static
    // is destroyed at exit.
    static const std::unique_ptr<IndexFile> file = [] {
        auto result = std::make_unique<IndexFile>();
        result->path = result->dir.filePath(u"glossa.ogl"_s);
        QFile out(result->path);
        // A failed open or write is only printed; the load benchmark then reports the wrong entry
        // count.
        if (!out.open(QIODevice::WriteOnly) || out.write(encodeAnsi(makeIndexText())) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(result->path));
        out.close();
        result->bytes = QFileInfo(result->path).size();
        return result;
    }();
    return *file;
}

#ifdef __linux__
// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1.
double statusBytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t fieldLength = std::strlen(field);
    while (std::getline(status, line)) {
        // Requiring the colon right after the name keeps a field from matching a longer one that
        // starts with the same letters; stod skips the leading spaces and stops before " kB", and
        // the kB value is turned into bytes.
        if (line.compare(0, fieldLength, field) == 0 && line.size() > fieldLength && line[fieldLength] == ':')
            return std::stod(line.substr(fieldLength + 1)) * 1024.0;
    }
    return -1;
}

// Starts the peak anew at the present size (Linux 4.0 and later).
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    // On a kernel without this control the write fails, the stream goes bad, and the memory
    // counters below are not set.
    clear << "5";
    clear.flush();
    return bool(clear);
}
#endif

void BM_WordIndexLoadFromFile(benchmark::State &state)
{
    const IndexFile &file = indexFile();
    std::unique_ptr<WordIndex> index;
    for (auto _ : state) {
        state.PauseTiming();
        // The old index is freed while timing is paused, so its destruction is never counted and
        // it is gone before the new one is allocated.
        index.reset();
        index = std::make_unique<WordIndex>();
        state.ResumeTiming();
        index->loadFromFile(file.path);
        benchmark::DoNotOptimize(index->count());
    }
    if (index->count() != EntryCount)
        state.SkipWithError("wrong entry count");

    // Each QString code unit is two bytes, so this is the decoded text's size in bytes, the base
    // of every per-byte ratio.
    const double textBytes = double(index->text().size()) * 2;
    // Capacity rather than size counts any slack the text buffer keeps, together with one LineSpan
    // per line.
    const double held = double(index->text().capacity()) * 2 + double(index->lines().size()) * sizeof(LineSpan);
    state.counters["entries"] = index->count();
    state.counters["file_MB"] = double(file.bytes) / 1e6;
    state.counters["utf16_MB"] = textBytes / 1e6;
    state.counters["held_per_utf16_byte"] = held / textBytes;
    state.SetBytesProcessed(int64_t(state.iterations()) * file.bytes);

#ifdef __linux__
    // One more load, outside the timing, to see what it costs the process.
    index.reset();
    if (resetPeak()) {
        // Read after the timed index is freed, so the difference below is this one load's resident
        // growth.
        const double before = statusBytes("VmRSS");
        rusage usageBefore{};
        getrusage(RUSAGE_SELF, &usageBefore);
        auto measured = std::make_unique<WordIndex>();
        measured->loadFromFile(file.path);
        rusage usageAfter{};
        getrusage(RUSAGE_SELF, &usageAfter);
        // The peak can exceed the final size when the load needs temporary buffers that are freed
        // before it returns.
        const double peak = statusBytes("VmHWM");
        const double after = statusBytes("VmRSS");
        // Each fault of a fresh page costs the kernel's time, more so in a virtual machine.
        state.counters["page_faults"] = double(usageAfter.ru_minflt - usageBefore.ru_minflt);
        state.counters["rss_per_utf16_byte"] = (after - before) / textBytes;
        state.counters["peak_rss_per_utf16_byte"] = (peak - before) / textBytes;
    }
#endif
}

void BM_WordIndexEndOffsets(benchmark::State &state)
{
    const IndexFile &file = indexFile();
    WordIndex index;
    index.loadFromFile(file.path);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 0; i < index.count(); ++i)
            sum += index.endOffset(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * index.count());
}

} // namespace

BENCHMARK(BM_WordIndexLoadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordIndexEndOffsets)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
