#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

#include "store/letter_index.h"

class WordFormAnalyser;
class WordIndex;

// The search with word forms, the user's choice: where no headword begins
// with the query, the query's dictionary forms are tried as whole headwords.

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

// The entry of the first form of the box text's word whose whole text is a
// headword (Ё as Е on both sides, a headword spelt exactly as the form
// first; in windowed mode within that form's letter range).
SearchHit findEntryByWordForm(const WordIndex &index, bool windowedMode, const LetterIndex &letters,
                              QStringView boxText, WordFormAnalyser &analyser);

// The search from a box text. Without an analyser, exactly the prefix
// search. With one, stress marks are dropped from the text first, and the
// word forms are tried where the prefix search finds nothing.
SearchHit searchWithWordForms(const WordIndex &index, bool windowedMode, const LetterIndex &letters,
                              QStringView boxText, WordFormAnalyser *analyser);
