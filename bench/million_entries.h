// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

#include "store/word_index.h"

// The word index of the search benchmarks, built once per program.
inline constexpr int32_t EntryCount = 1'000'000;

// A million headwords of six to ten capitals; every fifth begins with ПРО,
// as a real word list would, and the last is a word no other entry holds.
inline const WordIndex &millionEntries()
{
    static const WordIndex index = [] {
        const QString alphabet = QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЮЯ");
        QString text;
        text.reserve(qsizetype(EntryCount) * 20);
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        int32_t offset = 0;
        for (int32_t i = 0; i < EntryCount - 1; ++i) {
            if (i % 5 == 0)
                text += QStringLiteral("ПРО");
            const int length = 6 + int(next() % 5);
            for (int k = 0; k < length; ++k)
                text += alphabet.at(qsizetype(next() % uint32_t(alphabet.size())));
            offset += 100;
            text += QChar(WordIndex::Separator) + QString::number(offset) + QStringLiteral("\r\n");
        }
        text += QStringLiteral("ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ") + QChar(WordIndex::Separator) + QString::number(offset + 100)
            + QStringLiteral("\r\n");
        WordIndex words;
        words.loadFromText(text);
        return words;
    }();
    return index;
}
