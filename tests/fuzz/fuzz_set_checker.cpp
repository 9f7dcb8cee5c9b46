// SPDX-License-Identifier: GPL-3.0-or-later
// The set checker over a set in memory, the article file between inaccessible pages.
// Input: word index, FileMarker, article file, FileMarker, letter index (none when empty).

#include "compile/set_checker.h"
#include "fuzz_support.h"
#include "store/word_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::run([&] {
        const QByteArrayList files = fuzz::splitFiles(data, size, 3);
        CheckReport report;
        WordIndex index;
        checkWordIndex(files[0], index, report);
        const fuzz::GuardedBytes articles(files[1]);
        checkArticles(index, articles.size() > 0 ? articles.data() : nullptr, articles.size(), report);
        if (!files[2].isEmpty())
            checkLetterIndex(index, files[2].left(473), report);
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // Many entries, each past the file or cut short, over a large article file.
    QByteArray words;
    for (int k = 0; k < 30000; ++k)
        words += "H\x89" + QByteArray(k % 2 ? "-5" : "131070") + "\r\n";
    return {words + fuzz::FileMarker + QByteArray(1 << 17, '\0')};
}
