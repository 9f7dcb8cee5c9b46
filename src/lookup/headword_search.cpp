// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup/headword_search.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "lookup/close_words.h"
#include "lookup/search.h"
#include "store/headword_spelling.h"
#include "store/word_index.h"

HeadwordSearch::HeadwordSearch(const WordIndex &words, bool windowedMode, const LetterIndex &letters,
                               SearchChoices choices)
    : m_words(words)
    , m_windowedMode(windowedMode)
    , m_letters(letters)
    , m_choices(choices)
{
}

SearchHit HeadwordSearch::find(const LookupQuery &query) const
{
    // With word forms on, a stressed word copied from a text finds its
    // headword too; without them the prefix search reads the text as typed.
    const int32_t entry = findPrefix(m_choices.wordForms ? query.plainKey : query.key);
    if (entry >= 0)
        return {entry, {}};
    SearchHit hit;
    if (m_choices.wordForms)
        hit = findByWordForm(query, *m_choices.wordForms);
    if (hit.entry >= 0 || !m_choices.closeWords || !isSingleWord(query.plainKey))
        return hit;
    const CloseWord close = findCloseWord(m_words, *m_choices.closeWords, query.plainKey);
    if (close.entry < 0)
        return hit;
    return {close.entry, {}, true};
}

int32_t HeadwordSearch::findPrefix(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    const std::optional<SearchRange> range = searchRange(m_words, m_windowedMode, m_letters, key);
    if (!range)
        return -1;
    return findFirstWithPrefix(m_words, key, range->first, range->last);
}

SearchHit HeadwordSearch::findByWordForm(const LookupQuery &query, WordFormAnalyser &analyser) const
{
    if (!isSingleWord(query.plainKey))
        return {};
    // The analyser reads the word as written, Ё included, in lower case.
    const QStringList forms = wordFormsToTry(analyser, query.plainText.toLower());
    // The forms in capitals, Ё kept, grouped by the range each is looked for
    // in: a headword with Ё stands in the range of Е.
    std::vector<QString> headwords;
    std::vector<QString> formOf;
    std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> byRange;
    for (const QString &form : forms) {
        const QString key = normalizeQuery(form);
        const std::optional<SearchRange> range = searchRange(m_words, m_windowedMode, m_letters, key);
        if (key.isEmpty() || !range)
            continue;
        byRange[{range->first, range->last}].push_back(headwords.size());
        headwords.push_back(upperCaseUnits(trimControls(form)));
        formOf.push_back(form);
    }
    std::vector<int32_t> found(headwords.size(), -1);
    for (const auto &[range, members] : byRange) {
        std::vector<QString> group;
        for (size_t k : members)
            group.push_back(headwords[k]);
        const std::vector<int32_t> entries = findHeadwords(m_words, group, range.first, range.second);
        for (size_t m = 0; m < members.size(); ++m)
            found[members[m]] = entries[m];
    }
    for (size_t k = 0; k < headwords.size(); ++k) {
        if (found[k] >= 0)
            return {found[k], formOf[k]};
    }
    return {};
}
