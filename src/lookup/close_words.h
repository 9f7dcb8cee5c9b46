// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

class WordIndex;

// Close words, the user's choice: a misspelt query finds the headword nearest
// to it by edit distance (insert, delete, replace, swap of two neighbours; a
// swapped pair is not edited again), Ё counted as Е on both sides.

// How far a query of this many letters may stray: 1 up to four letters, 2
// above; always below the length, so that one letter of the query stays.
//   1 -> 0, 2..4 -> 1, 5 and more -> 2
int closeWordLimit(qsizetype queryLength);

// The distance between a query and a headword, and the smallest distance
// between the query and a beginning of the headword (empty included); each
// value above `limit` is given as limit + 1.
//   ("САБАКА", "СОБАКА") -> {1, 1}, ("ИНЦИН", "ИНЦИДЕНТ") -> {3, 1},
//   ("АБ", "БА") -> {1, 1}, ("ЕЛКА", "ЁЛКА") -> {0, 0}
struct CloseWordDistances
{
    int whole = 0;
    int prefix = 0;
};
CloseWordDistances closeWordDistances(QStringView query, QStringView headword, int limit);

// What the search reads of every headword before it reads its text: the
// letters it holds (one bit per letter, Ё as Е, Latin letters sharing the
// Cyrillic bits), its first twelve letters as 5-bit codes and its length,
// 13 bytes per entry. Built from a word index only when the user chose close
// words.
class CloseWordIndex
{
public:
    CloseWordIndex() = default;
    explicit CloseWordIndex(const WordIndex &words) { build(words); }

    // Replaces the content with that of the word index's headwords.
    void build(const WordIndex &words);
    // Whether build() last read this word index, as it is now.
    bool isBuiltFrom(const WordIndex &words) const;

    int32_t count() const { return int32_t(m_lengths.size()); }
    // The bytes the index holds.
    std::size_t memoryBytes() const;

    const std::vector<uint32_t> &letters() const { return m_letters; }
    const std::vector<uint64_t> &heads() const { return m_heads; }
    const std::vector<uint8_t> &lengths() const { return m_lengths; }

private:
    std::vector<uint32_t> m_letters;
    std::vector<uint64_t> m_heads;
    // The headword's length, 255 for any length from 255 on.
    std::vector<uint8_t> m_lengths;
    const void *m_builtFromText = nullptr;
    int32_t m_builtFromCount = -1;
};

struct CloseWord
{
    int32_t entry = -1; // -1: no headword is close enough
    int distance = 0;
    bool wholeWord = true; // false: a beginning of the headword is close to the query
};

// The headword closest to a query (a normalised query: capitals, Е for Ё),
// over the whole word index:
//   1. the headword nearest to the whole query within closeWordLimit();
//   2. otherwise, the headword with the nearest beginning within that limit,
//      for a word still being typed ("ИНЦИН" -> ИНЦИДЕНТ);
//   3. otherwise none.
// Among equals: the smaller distance, then a headword with the query's first
// letter, then the lowest entry ("САБАКА" -> СОБАКА, not АБАКА). Entries the
// close-word index or the word index lacks are passed over.
CloseWord findCloseWord(const WordIndex &words, const CloseWordIndex &index, QStringView query);
