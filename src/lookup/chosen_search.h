#pragma once

#include <QStringView>

#include "lookup/word_form_search.h"
#include "store/letter_index.h"

class CloseWordIndex;
class WordFormAnalyser;
class WordIndex;

// What the user chose to widen the search with; each is off (null) unless
// chosen. The close-word index must be built from the word index searched.
struct SearchChoices
{
    WordFormAnalyser *wordForms = nullptr;
    const CloseWordIndex *closeWords = nullptr;
};

// The search from a box text with the user's choices: the prefix search (and
// with word forms on, their forms where it finds nothing, as
// searchWithWordForms); where that finds nothing either and close words are
// on, the headword closest to a one-word query, stress marks dropped, over
// the whole word index. With nothing chosen, exactly the prefix search.
SearchHit searchWithChoices(const WordIndex &index, bool windowedMode, const LetterIndex &letters, QStringView boxText,
                            const SearchChoices &choices);
