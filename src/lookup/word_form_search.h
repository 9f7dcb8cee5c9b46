// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

#include "store/letter_index.h"

class WordFormAnalyser;
class WordIndex;

// Word forms, the user's choice: where no headword begins with the query,
// its dictionary forms are tried as whole headwords (HeadwordSearch).

// One word: letters, with hyphens or apostrophes only between two letters.
//   "ДОМАМИ", "КОЕ-КОГО", "D'ACCORD" yes; "-ТО", "ДОМ-", "ПО ХОДУ", "ДОМ1" no
bool isSingleWord(QStringView query);

// The forms of a lower-case word to try, in order: the analyser's stems of
// the word; for a hyphenated word it knows none of, the parts' stems joined
// (a part it knows none of stays as typed).
//   "столами" -> {"стол"}, "северо-западного" -> {"северо-западный"}
QStringList wordFormsToTry(WordFormAnalyser &analyser, const QString &word);

struct SearchHit
{
    int32_t entry = -1; // -1: nothing found
    QString wordForm; // the analyser's form that found it, as it gave it; empty for a prefix match
    bool closeWord = false; // found as the headword closest to a misspelt query
};
