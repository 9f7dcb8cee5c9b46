// SPDX-License-Identifier: GPL-3.0-or-later
// The article file with its word index: every entry read, through views of
// several granularities, from a file that lies between inaccessible pages.
// Input: word index bytes, FileMarker, article file bytes.

#include <QtEndian>

#include <algorithm>

#include "fuzz_support.h"
#include "platform/errors.h"
#include "store/article_file.h"
#include "store/word_index.h"

namespace {

// The text of an article whose terminator lies at or before its end offset:
// the same whatever the view.
bool terminatedText(const fuzz::GuardedBytes &file, int64_t start, int64_t end, QString &text)
{
    for (int64_t at = start; at + 1 < file.size() && at <= end; at += 2) {
        if (file.data()[at] == 0 && file.data()[at + 1] == 0) {
            text = QString(qsizetype((at - start) / 2), Qt::Uninitialized);
            qFromLittleEndian<char16_t>(file.data() + start, text.size(), text.data());
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::run([&] {
        const QByteArrayList files = fuzz::splitFiles(data, size, 2);
        WordIndex index;
        index.loadFromText(decodeText(files[0]));
        const fuzz::GuardedBytes articles(files[1]);
        // Every entry at the system's granularity; a spread of entries at the others.
        const int32_t count = index.count();
        for (const int64_t granularity : {int64_t(65536), int64_t(4096), int64_t(64), int64_t(2)}) {
            ArticleFile file;
            file.setGranularity(granularity);
            file.openMemory(articles.data(), articles.size());
            const int32_t step = granularity == 65536 ? 1 : std::max<int32_t>(1, count / 256);
            for (int32_t i = 0; i < count; i += step) {
                QString text;
                try {
                    text = file.getArticle(index, i);
                } catch (const Exception &) {
                    continue; // a damaged offset, refused
                }
                const int64_t start = i == 0 ? 2 : int64_t(index.endOffset(i - 1)) + 2;
                const int64_t end = index.endOffset(i);
                QString expected;
                if (terminatedText(articles, start, end, expected))
                    fuzz::check(text == expected, "article text up to its terminator");
                fuzz::check(!text.contains(QChar(0)), "no U+0000 inside an article");
            }
        }
    });
}

std::vector<QByteArray> fuzzLargeInputs()
{
    // Many entries over one long article file with no terminator at all.
    QByteArray words;
    for (int k = 1; k <= 2000; ++k)
        words += "W\x89" + QByteArray::number(2 * k) + "\r\n";
    return {words + fuzz::FileMarker + QByteArray(1 << 15, 'a')};
}
