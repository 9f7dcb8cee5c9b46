// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

#include "store/letter_index.h"

class WordIndex;

// From the query box's text to the entry the list moves to.

// Drops every leading and trailing character up to U+0020.
//   " дом " -> "дом", "\r\n" -> "", "по ходу" -> "по ходу"
QStringView trimControls(QStringView text);

// The query for a box text: trimmed, upper-cased, Ё -> Е.
//   " ёлка " -> "ЕЛКА"; empty when only blanks remain
QString normalizeQuery(QStringView boxText);

struct SearchRange
{
    int32_t first = 0;
    int32_t last = -1;
};

// The entries to scan for a query: the whole index in full mode, the key
// letter's range in windowed mode; nothing when that range's first is -1.
std::optional<SearchRange> searchRange(const WordIndex &index, bool windowedMode, const LetterIndex &letters,
                                       QStringView query);

// The lowest entry in [first, last] whose headword begins with the query,
// compared code unit for code unit; -1 when none. Raises the word index's
// ListIndexError when the scan reaches an entry the index does not hold.
int32_t findFirstWithPrefix(const WordIndex &index, QStringView query, int32_t first, int32_t last);

// For each headword, the lowest entry in [first, last] whose headword is
// that text with Ё counted as Е on both sides, the lowest spelt exactly as
// the text where there is one; or -1. One pass over the range, which ends
// early once the first headword is found spelt exactly (only the first found
// in this order counts). The range is cut to the entries the index holds.
//   {"МИМОЛЁТНЫЙ"} over МИМОЛЕТНЫЙ, МИМОЛЁТНЫЙ -> {1}; {"ЖЕСТКОСТЬ"} over ЖЁСТКОСТЬ -> {0}
std::vector<int32_t> findHeadwords(const WordIndex &index, const std::vector<QString> &headwords, int32_t first,
                                   int32_t last);
