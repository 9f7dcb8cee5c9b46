/*
 * Runs the prefix search with word forms first; only where it finds no entry and close words are
 * chosen does it look for the closest headword, which replaces the hit's entry, clears its word
 * form and marks it a close word.
 */
#include "lookup/chosen_search.h"

#include "lookup/close_words.h"
#include "lookup/search.h"
#include "store/headword_spelling.h"

SearchHit searchWithChoices(const WordIndex &index, bool windowedMode, const LetterIndex &letters, QStringView boxText,
                            const SearchChoices &choices)
{
    SearchHit hit = searchWithWordForms(index, windowedMode, letters, boxText, choices.wordForms);
    if (hit.entry >= 0 || !choices.closeWords)
        return hit;
    const QString query = normalizeQuery(dropStressMarks(boxText));
    // A query that isSingleWord rejects keeps the prefix search's hit unchanged.
    if (!isSingleWord(query))
        return hit;
    const CloseWord close = findCloseWord(index, *choices.closeWords, query);
    if (close.entry < 0)
        return hit;
    hit.entry = close.entry;
    hit.wordForm.clear();
    hit.closeWord = true;
    return hit;
}
