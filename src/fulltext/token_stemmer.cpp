// SPDX-License-Identifier: GPL-3.0-or-later
#include "token_stemmer.h"

#include <libstemmer.h>

#include <utility>

#include "platform/errors.h"

namespace {

// The cache holds the distinct words met; past this many bytes (some 150,000
// Russian words) it starts afresh, so that neither a dictionary of millions
// of distinct words nor a hostile text grows it with the data.
constexpr size_t CacheBudget = size_t(24) << 20;
// What a cached word costs besides its letters: the map's node and bucket,
// and the heap blocks of two strings too long to be kept in place.
constexpr size_t EntryOverhead = 128;

// Snowball's stemmers take words of a sane length; longer ones stay as they are.
constexpr size_t LongestStemmed = 64;

enum class Script { Cyrillic, Latin, Other };

Script scriptOf(const std::string &word)
{
    bool latin = true;
    for (size_t i = 0; i < word.size(); ++i) {
        const auto b = static_cast<unsigned char>(word[i]);
        if (b >= 0xD0 && b <= 0xD3)
            return Script::Cyrillic; // U+0400..U+04FF
        if (!(b >= 'a' && b <= 'z'))
            latin = false;
    }
    return latin ? Script::Latin : Script::Other;
}

} // namespace

TokenStemmer::TokenStemmer()
    : m_russian(sb_stemmer_new("russian", "UTF_8"))
    , m_english(sb_stemmer_new("english", "UTF_8"))
{
    if (!m_russian || !m_english) {
        sb_stemmer_delete(m_russian);
        sb_stemmer_delete(m_english);
        throw Exception(QStringLiteral("Snowball's Russian or English stemmer is missing"));
    }
}

TokenStemmer::~TokenStemmer()
{
    sb_stemmer_delete(m_russian);
    sb_stemmer_delete(m_english);
}

std::string TokenStemmer::fold(std::string_view token)
{
    std::string out;
    out.reserve(token.size());
    for (size_t i = 0; i < token.size(); ++i) {
        const auto b = static_cast<unsigned char>(token[i]);
        const auto next = i + 1 < token.size() ? static_cast<unsigned char>(token[i + 1]) : 0;
        if (b == 0xD1 && next == 0x91) { // ё
            out += "\xD0\xB5";
            ++i;
        } else if (b == 0xD0 && next == 0x81) { // Ё
            out += "\xD0\x95";
            ++i;
        } else if (b == 0xCC && (next == 0x81 || next == 0x80)) { // stress marks
            ++i;
        } else {
            out += char(b);
        }
    }
    return out;
}

const std::string &TokenStemmer::stem(const std::string &folded)
{
    const auto found = m_cache.find(folded);
    if (found != m_cache.end())
        return found->second;
    std::string stemmed = computeStem(folded);
    const size_t cost = EntryOverhead + folded.size() + stemmed.size();
    if (m_cacheBytes + cost > CacheBudget) {
        m_cache.clear();
        m_cacheBytes = 0;
    }
    m_cacheBytes += cost;
    return m_cache.emplace(folded, std::move(stemmed)).first->second;
}

std::string TokenStemmer::computeStem(const std::string &folded)
{
    if (folded.size() > LongestStemmed)
        return folded;
    sb_stemmer *stemmer = nullptr;
    switch (scriptOf(folded)) {
    case Script::Cyrillic:
        stemmer = m_russian;
        break;
    case Script::Latin:
        stemmer = m_english;
        break;
    case Script::Other:
        return folded;
    }
    const sb_symbol *stemmed = sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol *>(folded.data()),
                                               int(folded.size()));
    if (!stemmed)
        return folded; // out of memory: the word itself still finds itself
    const int length = sb_stemmer_length(stemmer);
    return length > 0 ? std::string(reinterpret_cast<const char *>(stemmed), size_t(length)) : folded;
}
