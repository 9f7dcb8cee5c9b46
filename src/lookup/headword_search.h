// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <cstdint>

#include "lookup/lookup_query.h"
#include "lookup/word_form_search.h"

class CloseWordIndex;
#include "store/letter_index.h"
class WordFormAnalyser;
class WordIndex;

// What the user chose to widen the search with; each is off (null) unless
// chosen. The close-word index must be built from the word index searched.
struct SearchChoices
{
    WordFormAnalyser *wordForms = nullptr;
    const CloseWordIndex *closeWords = nullptr;
};

// The search from a query to the entry the list moves to, over one word
// index: the prefix search, then, where it finds nothing and as chosen, the
// query's word forms as whole headwords, then the headword closest to a
// misspelt one-word query. With nothing chosen, exactly the prefix search.
//   "сто" -> the first headword that begins with СТО
//   "столами" (word forms) -> СТОЛ; "карова" (close words) -> КОРОВА
class HeadwordSearch
{
public:
    // In windowed mode the prefix search and word forms look only in the
    // key letter's range of the letter index.
    HeadwordSearch(const WordIndex &words, bool windowedMode, const LetterIndex &letters, SearchChoices choices = {});

    SearchHit find(const LookupQuery &query) const;
    SearchHit find(QStringView boxText) const { return find(LookupQuery::read(boxText)); }

    // The prefix search alone: the lowest entry whose headword begins with
    // the key, or -1. Raises the word index's ListIndexError when the letter
    // index points past the entries it holds.
    int32_t findPrefix(const QString &key) const;
    // The word forms alone: the entry of the first form of a one-word query
    // whose whole text is a headword (Ё as Е on both sides, a headword spelt
    // exactly as the form first).
    SearchHit findByWordForm(const LookupQuery &query, WordFormAnalyser &analyser) const;

private:
    const WordIndex &m_words;
    bool m_windowedMode;
    const LetterIndex &m_letters;
    SearchChoices m_choices;
};
