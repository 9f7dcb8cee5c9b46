// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

struct sb_stemmer;

// Folds and stems the words of the full-text index (UTF-8, as the tokenizer
// hands them over, already in lower case).
//   fold: "ёлка" -> "елка", "доро́га" -> "дорога" (U+0301 and U+0300 dropped)
//   stem: Cyrillic words by Snowball's Russian stemmer, words of Latin
//         letters only by its English one, anything else as it is:
//         "лошадью" -> "лошад", "horses" -> "hors", "x2" -> "x2"
// One per thread: the stemmers keep state between calls.
class TokenStemmer
{
public:
    TokenStemmer();
    ~TokenStemmer();
    TokenStemmer(const TokenStemmer &) = delete;
    TokenStemmer &operator=(const TokenStemmer &) = delete;

    // Upper-case Ё is folded too, for callers that did not lower-case.
    static std::string fold(std::string_view token);

    // The stem of a folded word, computed once per distinct word while the
    // cache's budget lasts. The reference holds until the next call.
    const std::string &stem(const std::string &folded);

private:
    std::string computeStem(const std::string &folded);

    sb_stemmer *m_russian = nullptr;
    sb_stemmer *m_english = nullptr;
    std::unordered_map<std::string, std::string> m_cache;
    size_t m_cacheBytes = 0;
};
