// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup/close_words.h"

#include "store/word_index.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr char16_t CapitalYo = u'\u0401';
constexpr char16_t CapitalIe = u'\u0415';
constexpr uint8_t LongHeadword = 255;

// The headword's first letters kept in the index, 5 bits each.
constexpr int CodedLetters = 12;

char16_t foldYo(char16_t c)
{
    return c == CapitalYo ? CapitalIe : c;
}

// Letter codes are folded already.
uint8_t foldYo(uint8_t c)
{
    return c;
}

// Cyrillic capitals А..Я take the 32 bits, Latin A..Z share the first 26 of
// them, anything else its code modulo 32: two letters on one bit only make
// the filter pass more headwords, never fewer.
uint8_t letterCode(char16_t c)
{
    c = foldYo(c);
    if (c >= u'\u0410' && c <= u'\u042F')
        return uint8_t(c - u'\u0410');
    if (c >= u'A' && c <= u'Z')
        return uint8_t(c - u'A');
    return uint8_t(c % 32u);
}

uint32_t letterMask(const char16_t *text, qsizetype length)
{
    uint32_t mask = 0;
    for (qsizetype k = 0; k < length; ++k)
        mask |= 1u << letterCode(text[k]);
    return mask;
}

uint64_t firstLetterCodes(const char16_t *text, qsizetype length)
{
    uint64_t codes = 0;
    for (qsizetype k = 0; k < std::min<qsizetype>(length, CodedLetters); ++k)
        codes |= uint64_t(letterCode(text[k])) << (5 * k);
    return codes;
}

// Whether x has at most n bits set, for the small n of a distance limit.
bool atMostBits(uint32_t x, int n)
{
    if (n < 0)
        return false;
    for (int k = 0; k < n && x != 0; ++k)
        x &= x - 1;
    return x == 0;
}

// The first entry from i on that lacks at most `most` (0 to 2) of the
// query's letters, or count: each letter of the query that a headword lacks
// costs an edit. This loop sees every entry, so each bound has its own.
int32_t nextCandidate(const uint32_t *letters, int32_t i, int32_t count, uint32_t queryLetters, int most)
{
    switch (most) {
    case 0:
        for (; i < count; ++i) {
            if ((queryLetters & ~letters[i]) == 0)
                return i;
        }
        return count;
    case 1:
        for (; i < count; ++i) {
            const uint32_t x = queryLetters & ~letters[i];
            if ((x & (x - 1)) == 0)
                return i;
        }
        return count;
    default:
        for (; i < count; ++i) {
            uint32_t x = queryLetters & ~letters[i];
            x &= x - 1;
            if ((x & (x - 1)) == 0)
                return i;
        }
        return count;
    }
}

int bitCount(uint32_t x)
{
    int n = 0;
    for (; x != 0; x &= x - 1)
        ++n;
    return n;
}

// How many of the first letters' codes (as many as the headword has, at most
// twelve) equal `code`: a field is zero after the XOR exactly where it did.
int codeCount(uint64_t codes, int length, uint8_t code)
{
    constexpr uint64_t Ones = 0x0842108421084210ull >> 4; // 1 in each of the twelve fields
    constexpr uint64_t Low = Ones * 0x0F;
    constexpr uint64_t High = Ones * 0x10;
    const int fields = std::min(length, CodedLetters);
    const uint64_t valid = fields == CodedLetters ? High : High & ((uint64_t(1) << (5 * fields)) - 1);
    const uint64_t x = codes ^ (Ones * code);
    const uint64_t nonzero = ((x & Low) + Low) | x;
    int n = 0;
    for (uint64_t z = ~nonzero & valid; z != 0; z &= z - 1)
        ++n;
    return n;
}

// Whether a headword of the stored length can be within d of a query of
// length m as a whole.
bool lengthFits(int storedLength, int m, int d)
{
    if (storedLength == LongHeadword)
        return m + d >= LongHeadword;
    return std::abs(storedLength - m) <= d;
}

// The distance table over the query's rows and the headword's columns, of
// letters or of letter codes (where it gives a bound from below). Only
// cells within `limit` of the diagonal can hold a value within it; the rest
// stand at limit + 1. Rows never fall below the row before, so the table
// ends as soon as a whole row is beyond the limit.
template<typename Letter>
CloseWordDistances distancesWithin(const Letter *q, int m, const Letter *h, int n, int limit, std::vector<int> &scratch)
{
    const int over = limit + 1;
    if (m == 0)
        return {std::min(n, over), 0};
    if (n == 0)
        return {std::min(m, over), std::min(m, over)};
    // Beginnings longer than the query by more than the limit are too far.
    const int columns = std::min(n, m + limit);
    const size_t width = size_t(columns) + 2;
    // Every cell read is written first, in its row's band or at its edges.
    if (scratch.size() < 3 * width)
        scratch.resize(3 * width);
    int *rows[3] = {scratch.data(), scratch.data() + width, scratch.data() + 2 * width};
    for (int j = 0; j <= columns; ++j)
        rows[0][j] = std::min(j, over);

    int rowMin = 0;
    int lo = 1;
    int hi = 0;
    for (int i = 1; i <= m; ++i) {
        int *cur = rows[i % 3];
        const int *prev = rows[(i - 1) % 3];
        const int *prev2 = rows[(i + 1) % 3];
        lo = std::max(1, i - limit);
        hi = std::min(columns, i + limit);
        if (lo > hi)
            return {over, over};
        cur[lo - 1] = lo == 1 ? std::min(i, over) : over;
        rowMin = cur[lo - 1];
        const Letter qi = q[i - 1];
        for (int j = lo; j <= hi; ++j) {
            const Letter hj = foldYo(h[j - 1]);
            int v = std::min({prev[j - 1] + (qi != hj ? 1 : 0), prev[j] + 1, cur[j - 1] + 1});
            if (i > 1 && j > 1 && qi == foldYo(h[j - 2]) && q[i - 2] == hj)
                v = std::min(v, prev2[j - 2] + 1);
            cur[j] = std::min(v, over);
            rowMin = std::min(rowMin, cur[j]);
        }
        if (hi + 1 <= columns)
            cur[hi + 1] = over;
        if (rowMin > limit)
            return {over, over};
    }
    const int *last = rows[m % 3];
    const int whole = n <= columns && n >= lo - 1 ? last[n] : over;
    return {whole, rowMin};
}

// The best headword so far for one of the two rules.
struct Choice
{
    int32_t entry = -1;
    int distance = 0;
    bool firstLetter = false;
};

// The largest distance at which a later entry still wins over the choice.
int allowedOver(const Choice &best, int limit, bool firstLetter)
{
    if (best.entry < 0)
        return limit;
    return firstLetter && !best.firstLetter ? best.distance : best.distance - 1;
}

} // namespace

int closeWordLimit(qsizetype queryLength)
{
    const int limit = queryLength <= 4 ? 1 : 2;
    return int(std::clamp<qsizetype>(queryLength - 1, 0, limit));
}

CloseWordDistances closeWordDistances(QStringView query, QStringView headword, int limit)
{
    std::u16string folded(reinterpret_cast<const char16_t *>(query.utf16()), size_t(query.size()));
    std::replace(folded.begin(), folded.end(), CapitalYo, CapitalIe);
    std::vector<int> scratch;
    return distancesWithin(folded.data(), int(folded.size()), reinterpret_cast<const char16_t *>(headword.utf16()),
                           int(headword.size()), std::max(limit, 0), scratch);
}

void CloseWordIndex::build(const WordIndex &words)
{
    const auto *text = reinterpret_cast<const char16_t *>(words.text().constData());
    const std::span<const LineSpan> lines = words.lines();
    std::vector<uint32_t> letters(lines.size());
    std::vector<uint8_t> lengths(lines.size());
    std::vector<uint64_t> heads(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const char16_t *line = text + lines[i].start;
        const uint32_t lineLength = lines[i].length;
        uint32_t k = 0;
        while (k < lineLength && line[k] != WordIndex::Separator)
            ++k;
        // A line without a separator has the empty headword.
        if (k == lineLength)
            k = 0;
        letters[i] = letterMask(line, k);
        heads[i] = firstLetterCodes(line, k);
        lengths[i] = uint8_t(std::min<uint32_t>(k, LongHeadword));
    }
    m_letters = std::move(letters);
    m_heads = std::move(heads);
    m_lengths = std::move(lengths);
    m_builtFromText = words.text().constData();
    m_builtFromCount = words.count();
}

bool CloseWordIndex::isBuiltFrom(const WordIndex &words) const
{
    return m_builtFromCount == words.count() && m_builtFromText == words.text().constData();
}

std::size_t CloseWordIndex::memoryBytes() const
{
    return m_letters.capacity() * sizeof(uint32_t) + m_heads.capacity() * sizeof(uint64_t)
        + m_lengths.capacity() * sizeof(uint8_t);
}

CloseWord findCloseWord(const WordIndex &words, const CloseWordIndex &index, QStringView query)
{
    const int m = int(std::min<qsizetype>(query.size(), 0x10000));
    if (m == 0 || m != query.size())
        return {};
    const int limit = closeWordLimit(m);
    std::u16string folded(reinterpret_cast<const char16_t *>(query.utf16()), size_t(m));
    std::replace(folded.begin(), folded.end(), CapitalYo, CapitalIe);
    const char16_t *q = folded.data();
    const uint32_t queryLetters = letterMask(q, m);
    std::vector<uint8_t> queryCodes(size_t(m), 0);
    std::transform(folded.begin(), folded.end(), queryCodes.begin(), letterCode);
    uint8_t headCodes[CodedLetters];
    const char16_t firstLetter = q[0];
    // Letters the query holds more than once, and how often: a headword short
    // of them needs an edit for each one missing.
    int queryCounts[32] = {};
    for (const uint8_t code : queryCodes)
        ++queryCounts[code];
    std::vector<std::pair<uint8_t, int>> repeated;
    uint32_t singleLetters = 0;
    for (uint8_t code = 0; code < 32; ++code) {
        if (queryCounts[code] > 1)
            repeated.emplace_back(code, queryCounts[code]);
        else if (queryCounts[code] == 1)
            singleLetters |= 1u << code;
    }

    const auto *text = reinterpret_cast<const char16_t *>(words.text().constData());
    const std::span<const LineSpan> lines = words.lines();
    const uint32_t *letters = index.letters().data();
    const uint8_t *lengths = index.lengths().data();
    const uint64_t *heads = index.heads().data();
    const int32_t count = std::min(index.count(), words.count());

    Choice whole;
    Choice prefix;
    // For a headword with the query's first letter, the most each rule still
    // takes; -1 where nothing can win any more. Beginnings count only while
    // no whole headword is close enough.
    int wholeMax = limit;
    int prefixMax = limit;
    int scanMax = limit;
    std::vector<int> scratch;
    for (int32_t i = 0; scanMax >= 0; ++i) {
        i = nextCandidate(letters, i, count, queryLetters, scanMax);
        if (i >= count)
            break;
        const uint32_t mask = letters[i];
        const uint32_t missing = queryLetters & ~mask;
        const int storedLength = lengths[i];
        // And each letter of the headword that the query lacks, for the whole word.
        bool tryWhole = atMostBits(missing, wholeMax) && lengthFits(storedLength, m, wholeMax)
            && atMostBits(mask & ~queryLetters, wholeMax);
        bool tryPrefix = atMostBits(missing, prefixMax) && storedLength >= m - prefixMax;
        if (!tryWhole && !tryPrefix)
            continue;
        // The table over the first letters' codes, where they hold all the
        // table reads, bounds the distances from below without the text.
        const int boundLimit = std::max(tryWhole ? wholeMax : -1, tryPrefix ? prefixMax : -1);
        if (storedLength <= CodedLetters || m + boundLimit <= CodedLetters) {
            const uint64_t codes = heads[i];
            if (!repeated.empty()) {
                int lacking = bitCount(missing & singleLetters);
                for (const auto &[code, times] : repeated)
                    lacking += std::max(0, times - codeCount(codes, storedLength, code));
                if (lacking > boundLimit)
                    continue;
            }
            for (int k = 0; k < CodedLetters; ++k)
                headCodes[k] = uint8_t((codes >> (5 * k)) & 31u);
            const CloseWordDistances bound = distancesWithin(queryCodes.data(), m, headCodes, storedLength, boundLimit,
                                                             scratch);
            if (!(tryWhole && bound.whole <= wholeMax) && !(tryPrefix && bound.prefix <= prefixMax))
                continue;
        }

        const char16_t *line = text + lines[size_t(i)].start;
        const uint32_t lineLength = lines[size_t(i)].length;
        int n = storedLength;
        // The stored length is only trusted where the line bears it out.
        if (storedLength == LongHeadword || uint32_t(n) >= lineLength || line[n] != WordIndex::Separator) {
            const char16_t *separator = std::find(line, line + lineLength, WordIndex::Separator);
            n = int(std::min<std::ptrdiff_t>(separator == line + lineLength ? 0 : separator - line, 0x10000));
        }
        if (n == 0)
            continue;
        const bool sameFirst = foldYo(line[0]) == firstLetter;
        const int wholeAllowed = tryWhole ? allowedOver(whole, limit, sameFirst) : -1;
        const int prefixAllowed = tryPrefix && whole.entry < 0 ? allowedOver(prefix, limit, sameFirst) : -1;
        if (wholeAllowed < 0 && prefixAllowed < 0)
            continue;
        const CloseWordDistances d = distancesWithin(q, m, line, n, std::max(wholeAllowed, prefixAllowed), scratch);
        if (d.whole <= wholeAllowed) {
            whole = {i, d.whole, sameFirst};
            prefixMax = -1;
        } else if (d.prefix <= prefixAllowed) {
            prefix = {i, d.prefix, sameFirst};
        } else {
            continue;
        }
        if (whole.entry >= 0)
            wholeMax = allowedOver(whole, limit, true);
        if (prefixMax >= 0)
            prefixMax = allowedOver(prefix, limit, true);
        scanMax = std::max(wholeMax, prefixMax);
    }
    if (whole.entry >= 0)
        return {whole.entry, whole.distance, true};
    if (prefix.entry >= 0)
        return {prefix.entry, prefix.distance, false};
    return {};
}
