// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup/search.h"

#include "platform/errors.h"
#include "store/headword_spelling.h"
#include "store/word_index.h"

#include <algorithm>

namespace {

// Throws the word index's own index error for an entry it does not hold.
[[noreturn]] void raiseOutOfBounds(const WordIndex &index, int32_t i)
{
    (void)index.line(i);
    // line() raises for every i outside the index; this is never reached.
    throw ListIndexError(QStringLiteral("List index out of bounds (%1)").arg(i));
}

// Does the line, read as a headword, begin with the query? The query holds no
// separator, so a unit-for-unit match of its length never runs across one;
// a line without any separator has the empty headword and matches nothing.
bool lineStartsWith(const char16_t *line, uint32_t lineLength, const char16_t *query, uint32_t queryLength)
{
    if (lineLength < queryLength)
        return false;
    for (uint32_t k = 0; k < queryLength; ++k) {
        if (line[k] != query[k])
            return false;
    }
    for (uint32_t k = queryLength; k < lineLength; ++k) {
        if (line[k] == WordIndex::Separator)
            return true;
    }
    return false;
}

// Is the line's headword the text, compared unit for unit after `fold`? The
// text holds no separator.
template<typename Fold>
bool lineIsHeadword(const char16_t *line, uint32_t lineLength, QStringView headword, Fold fold)
{
    const auto length = uint32_t(headword.size());
    return lineLength > length && line[length] == WordIndex::Separator
        && std::equal(headword.begin(), headword.end(), line,
                      [fold](QChar a, char16_t b) { return a.unicode() == fold(b); });
}

char16_t asStored(char16_t c)
{
    return c;
}

char16_t yoAsIe(char16_t c)
{
    return c == u'\u0401' ? u'\u0415' : c;
}

} // namespace

QStringView trimControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin);
}

QString normalizeQuery(QStringView boxText)
{
    const QStringView trimmed = trimControls(boxText);
    if (trimmed.isEmpty())
        return {};
    return replaceYo(upperCaseUnits(trimmed));
}

std::optional<SearchRange> searchRange(const WordIndex &index, bool windowedMode, const LetterIndex &letters,
                                       QStringView query)
{
    if (!windowedMode)
        return SearchRange{0, index.count() - 1};
    const LetterRange range = letterRangeFor(letters, keyCharacter(query));
    if (range.first == -1)
        return std::nullopt;
    return SearchRange{range.first, range.last};
}

int32_t findFirstWithPrefix(const WordIndex &index, QStringView query, int32_t first, int32_t last)
{
    if (last < first)
        return -1;

    const int32_t count = index.count();
    // Entries below 0 come first in the scan, entries from count on last;
    // either raises the index error when the scan gets there.
    if (first < 0)
        raiseOutOfBounds(index, first);
    const int32_t lastHeld = std::min(last, count - 1);

    // A headword never holds the separator, so such a query matches nothing:
    // the scan would only end at the end of the range.
    if (!query.contains(QChar(WordIndex::Separator))) {
        const char16_t *text = reinterpret_cast<const char16_t *>(index.text().constData());
        const std::span<const LineSpan> lines = index.lines();
        const char16_t *q = reinterpret_cast<const char16_t *>(query.data());
        const auto queryLength = uint32_t(query.size());

        if (queryLength == 0) {
            if (first <= lastHeld)
                return first;
        } else {
            const char16_t q0 = q[0];
            for (int32_t i = first; i <= lastHeld; ++i) {
                const LineSpan span = lines[size_t(i)];
                if (span.length == 0 || text[span.start] != q0)
                    continue;
                if (lineStartsWith(text + span.start, span.length, q, queryLength))
                    return i;
            }
        }
    }

    if (last >= count)
        raiseOutOfBounds(index, std::max(first, count));
    return -1;
}

std::vector<int32_t> findHeadwords(const WordIndex &index, const std::vector<QString> &headwords, int32_t first,
                                   int32_t last)
{
    std::vector<int32_t> found(headwords.size(), -1);
    first = std::max(first, 0);
    last = std::min(last, index.count() - 1);
    // Headwords never hold the separator and are never empty; such texts match nothing.
    std::vector<size_t> wanted;
    std::vector<QString> folded(headwords.size());
    for (size_t k = 0; k < headwords.size(); ++k) {
        if (!headwords[k].isEmpty() && !headwords[k].contains(QChar(WordIndex::Separator))) {
            wanted.push_back(k);
            folded[k] = replaceYo(headwords[k]);
        }
    }
    // Most lines differ in their first unit from every headword wanted.
    std::vector<char16_t> firstUnits;
    for (size_t k : wanted)
        firstUnits.push_back(folded[k].front().unicode());
    const char16_t *text = reinterpret_cast<const char16_t *>(index.text().constData());
    const std::span<const LineSpan> lines = index.lines();
    for (int32_t i = first; i <= last && !wanted.empty(); ++i) {
        const LineSpan span = lines[size_t(i)];
        if (span.length == 0)
            continue;
        const char16_t *line = text + span.start;
        const char16_t lineFirst = yoAsIe(line[0]);
        for (size_t w = 0; w < wanted.size(); ++w) {
            const size_t k = wanted[w];
            if (firstUnits[w] != lineFirst || !lineIsHeadword(line, span.length, folded[k], yoAsIe))
                continue;
            const bool exact = lineIsHeadword(line, span.length, headwords[k], asStored);
            if (found[k] < 0 || exact)
                found[k] = i;
            // Only headwords before this one can still change the choice;
            // this one too while it may yet be found spelt exactly.
            wanted.resize(exact ? w : w + 1);
            firstUnits.resize(wanted.size());
            break;
        }
    }
    return found;
}
