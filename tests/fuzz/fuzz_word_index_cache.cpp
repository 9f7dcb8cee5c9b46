// SPDX-License-Identifier: GPL-3.0-or-later
// The word index's cache file as read back: whatever its text and lines
// say, a file that is taken serves every line from inside the mapping.
//
// The input is the file from its text's length on; what comes before it
// (the mark, the byte order, the span size and the index file's identity) is
// taken from a genuine cache file of a small index, so that the reader gets
// past the identity check and reads the rest.

#include <QFile>
#include <QTemporaryDir>

#include "fuzz_support.h"
#include "store/word_index.h"
#include "store/word_index_cache.h"

namespace {

// Where the text's length begins in a cache file.
constexpr qsizetype IdentityEnd = 56;

struct CacheFolder
{
    QTemporaryDir dir;
    QString index = dir.filePath(QStringLiteral("glossa.ogl"));
    QString folder = dir.filePath(QStringLiteral("cache"));
    QByteArray identity;

    CacheFolder()
    {
        QFile file(index);
        fuzz::check(file.open(QIODevice::WriteOnly) && file.write("\xEF\xBB\xBF\xD0\x90\xE2\x80\xB0\x31\r\n") > 0,
                    "index written");
        file.close();
        WordIndex words;
        const auto write = word_index_cache::loadWordIndex(words, index, folder);
        fuzz::check(bool(write), "a cache file asked for");
        write->run();
        QFile cache(word_index_cache::cachePath(folder, index));
        fuzz::check(cache.open(QIODevice::ReadOnly), "cache file written");
        identity = cache.read(IdentityEnd);
        fuzz::check(identity.size() == IdentityEnd, "cache file's head");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CacheFolder cache;
    return fuzz::run([&] {
        QFile file(word_index_cache::cachePath(cache.folder, cache.index));
        fuzz::check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cache file opened");
        file.write(cache.identity);
        file.write(reinterpret_cast<const char *>(data), qint64(size));
        file.close();

        WordIndex words;
        if (!word_index_cache::loadFromCache(words, cache.index, cache.folder))
            return;
        fuzz::check(size_t(words.count()) == words.lines().size(), "a count for every line");
        // Every unit of the text read once: a text longer than the mapping faults.
        static volatile char16_t sum = 0;
        for (const QChar c : words.text())
            sum = char16_t(sum + c.unicode());
        uint64_t end = 0;
        for (const LineSpan &span : words.lines()) {
            fuzz::check(span.start >= end, "each line after the one before it");
            end = uint64_t(span.start) + span.length;
            fuzz::check(end <= uint64_t(words.text().size()), "each line inside the text");
        }
        for (int32_t i = 0; i < words.count(); ++i) {
            const QStringView line = words.line(i);
            fuzz::check(line.size() == qsizetype(words.lines()[size_t(i)].length), "a line as long as its span");
            fuzz::check(line.startsWith(words.nameView(i)), "headword begins its line");
            words.valueFromIndex(i);
        }
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // 200,000 one-letter lines, back to back.
    constexpr quint64 units = 200000;
    QByteArray bytes;
    bytes.append(reinterpret_cast<const char *>(&units), sizeof units);
    bytes.append(reinterpret_cast<const char *>(&units), sizeof units);
    bytes.append(QByteArray(units * 2, 'a'));
    for (quint32 i = 0; i < units; ++i) {
        const quint32 span[2] = {i, 1};
        bytes.append(reinterpret_cast<const char *>(span), sizeof span);
    }
    return {bytes};
}
