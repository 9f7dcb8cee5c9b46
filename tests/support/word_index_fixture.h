// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>

#include "store/headword_spelling.h"
#include "store/letter_index.h"
#include "store/word_index.h"

// Word indexes made in memory for the search suites.

// The headwords ordered as a compiled set orders them (each key letter one
// run, the given order kept within it), with end offsets 10, 20, ...
inline WordIndex makeIndex(QStringList headwords)
{
    std::stable_sort(headwords.begin(), headwords.end(),
                     [](const QString &a, const QString &b) { return keyEntryOfHeadword(a) < keyEntryOfHeadword(b); });
    QString text;
    for (qsizetype i = 0; i < headwords.size(); ++i)
        text += headwords[i] + QChar(WordIndex::Separator) + QString::number(10 * (i + 1)) + QStringLiteral("\r\n");
    WordIndex index;
    index.loadFromText(text);
    return index;
}

// The letter index of such a word index: each key letter's first and last entry.
inline LetterIndex lettersOf(const WordIndex &index)
{
    LetterIndex letters;
    letters.fill(LetterRange{-1, -1});
    for (int32_t i = 0; i < index.count(); ++i) {
        LetterRange &r = letters[size_t(keyEntryOfHeadword(index.names(i)))];
        if (r.first == -1)
            r.first = i;
        r.last = i;
    }
    return letters;
}

// The headword of an entry, or nothing for -1.
inline QString headwordOf(const WordIndex &index, int32_t entry)
{
    return entry < 0 ? QString() : index.names(entry);
}
