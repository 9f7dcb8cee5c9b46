// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/first_entry.h"

#include "platform/read_only_file.h"
#include "store/article_file.h"
#include "store/open_set.h"
#include "store/text_decoding.h"
#include "store/word_index.h"

namespace {

bool isUtf16(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// Whether the decoded start of the index holds all of its first line: a line
// break ends it there, or the start is the whole file. A NUL ends the lines
// as it ends them in the whole text.
bool firstLineWhole(QStringView text, bool wholeFile)
{
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return true;
    }
    return wholeFile;
}

} // namespace

std::optional<FirstEntry> readFirstEntry(const SetLocation &set, int64_t granularity, int64_t prefixBytes)
{
    try {
        ReadOnlyFile file(set.wordIndexPath(), ReadOnlyFile::Sharing::DenyWrite);
        const int64_t size = file.isOpen() ? file.size() : -1;
        if (size <= 0)
            return std::nullopt;
        QByteArray bytes(qsizetype(std::min(size, prefixBytes)), Qt::Uninitialized);
        if (file.read(bytes.data(), bytes.size()) != bytes.size())
            return std::nullopt;
        const bool wholeFile = bytes.size() == size;
        if (!wholeFile) {
            // A cut inside a character would decode differently from the
            // whole file: UTF-16 is cut at a unit, the byte encodings after
            // their last line feed.
            if (isUtf16(bytes)) {
                bytes.truncate(bytes.size() & ~qsizetype(1));
            } else {
                const qsizetype lastFeed = bytes.lastIndexOf('\n');
                if (lastFeed < 0)
                    return std::nullopt;
                bytes.truncate(lastFeed + 1);
            }
        }
        QString text = decodeText(bytes);
        if (!firstLineWhole(text, wholeFile))
            return std::nullopt;
        WordIndex start;
        start.loadFromText(std::move(text));
        if (start.count() == 0)
            return std::nullopt;
        ArticleFile articles;
        articles.setGranularity(granularity);
        articles.open(set.articleFilePath());
        FirstEntry entry{start.names(0), articles.getArticle(start, 0)};
        articles.close();
        return entry;
    } catch (...) {
        return std::nullopt;
    }
}
