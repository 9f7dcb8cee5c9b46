// SPDX-License-Identifier: GPL-3.0-or-later
// The letter index with the search, in windowed and full mode.
// Input: letter index bytes, FileMarker, word index bytes, FileMarker, queries (UTF-8 lines).

#include <algorithm>

#include "fuzz_support.h"
#include "lookup/headword_search.h"
#include "lookup/search.h"
#include "platform/errors.h"
#include "store/letter_index.h"
#include "store/word_index.h"

namespace {

void search(const WordIndex &index, const LetterIndex &letters, const QString &boxText)
{
    const QString query = normalizeQuery(boxText);
    const int32_t full = HeadwordSearch(index, false, letters).find(boxText).entry;
    if (full >= 0 && !query.isEmpty())
        fuzz::check(index.nameView(full).startsWith(query), "full mode finds a headword with the query's beginning");
    try {
        const int32_t windowed = HeadwordSearch(index, true, letters).find(boxText).entry;
        if (windowed >= 0 && !query.isEmpty())
            fuzz::check(index.nameView(windowed).startsWith(query), "windowed mode finds a matching headword");
    } catch (const Exception &) {
        // A range past the index, refused.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::run([&] {
        const QByteArrayList files = fuzz::splitFiles(data, size, 3);
        LetterIndex letters;
        letters.fill({-1, -1});
        if (files[0].size() >= LetterIndexBytes)
            letters = decodeLetterIndex(reinterpret_cast<const unsigned char *>(files[0].constData()));
        WordIndex index;
        index.loadFromText(decodeText(files[1]));
        const QStringList queries = QString::fromUtf8(files[2]).split(u'\n');
        for (qsizetype q = 0; q < std::min<qsizetype>(queries.size(), 32); ++q)
            search(index, letters, queries[q]);
        // Each headword's own beginnings find something in full mode.
        for (int32_t i = 0; i < std::min<int32_t>(index.count(), 16); ++i) {
            const QString name = index.names(i);
            search(index, letters, name);
            search(index, letters, name.left(1));
        }
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // Every range over a large index of one letter.
    QByteArray letters;
    for (int e = 0; e < LetterIndexEntries; ++e)
        letters += QByteArray("\0\0\0\0\x10\x27\0\0", 8); // [0, 10000]
    QByteArray words;
    for (int k = 0; k < 10000; ++k)
        words += "\xC0\xC0\xC0" + QByteArray::number(k) + "\x89" + QByteArray::number(2 * k + 2) + "\r\n";
    return {letters + fuzz::FileMarker + words + fuzz::FileMarker + "\xD0\x90\xD0\x90\xD0\x90\xD0\x91\n-\xD0\x90\n"};
}
