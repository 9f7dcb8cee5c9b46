#include "lookup/word_form_search.h"

#include "lookup/search.h"
#include "lookup/word_form_analyser.h"
#include "store/headword_spelling.h"
#include "store/word_index.h"

#include <map>
#include <utility>
#include <vector>

namespace {

// A hyphenated word can join at most this many combinations of its parts' forms.
constexpr qsizetype MaxJoinedForms = 16;

bool isJoiner(QChar c)
{
    return c == u'-' || c == u'\'';
}

// Every combination of the parts' forms, the first part's forms varying slowest.
QStringList joinedForms(WordFormAnalyser &analyser, const QStringList &parts)
{
    QStringList joined{QString()};
    for (qsizetype p = 0; p < parts.size(); ++p) {
        QStringList forms = analyser.stems(parts[p]);
        if (forms.isEmpty())
            forms.append(parts[p]);
        QStringList next;
        for (const QString &head : joined) {
            for (const QString &form : forms) {
                if (next.size() < MaxJoinedForms)
                    next.append(p == 0 ? form : head + u'-' + form);
            }
        }
        joined = next;
    }
    return joined;
}

} // namespace

bool isSingleWord(QStringView query)
{
    if (query.isEmpty())
        return false;
    for (qsizetype i = 0; i < query.size(); ++i) {
        const QChar c = query[i];
        if (c.isLetter())
            continue;
        const bool inner = i > 0 && i + 1 < query.size() && query[i - 1].isLetter() && query[i + 1].isLetter();
        if (!isJoiner(c) || !inner)
            return false;
    }
    return true;
}

QStringList wordFormsToTry(WordFormAnalyser &analyser, const QString &word)
{
    QStringList forms = analyser.stems(word);
    if (forms.isEmpty() && word.contains(u'-'))
        forms = joinedForms(analyser, word.split(u'-'));
    forms.removeDuplicates();
    return forms;
}

SearchHit findEntryByWordForm(const WordIndex &index, bool windowedMode, const LetterIndex &letters,
                              QStringView boxText, WordFormAnalyser &analyser)
{
    const QString query = normalizeQuery(boxText);
    if (!isSingleWord(query))
        return {};
    // The analyser reads the word as written, Ё included, in lower case.
    const QStringList forms = wordFormsToTry(analyser, trimControls(boxText).toString().toLower());

    // The forms in capitals, Ё kept, grouped by the range each is looked for
    // in: a headword with Ё stands in the range of Е.
    std::vector<QString> headwords;
    std::vector<QString> formOf;
    std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> byRange;
    for (const QString &form : forms) {
        const QString query = normalizeQuery(form);
        const std::optional<SearchRange> range = searchRange(index, windowedMode, letters, query);
        if (query.isEmpty() || !range)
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
        const std::vector<int32_t> entries = findHeadwords(index, group, range.first, range.second);
        for (size_t m = 0; m < members.size(); ++m)
            found[members[m]] = entries[m];
    }
    for (size_t k = 0; k < headwords.size(); ++k) {
        if (found[k] >= 0)
            return {found[k], formOf[k]};
    }
    return {};
}

SearchHit searchWithWordForms(const WordIndex &index, bool windowedMode, const LetterIndex &letters,
                              QStringView boxText, WordFormAnalyser *analyser)
{
    if (!analyser)
        return {findEntryForText(index, windowedMode, letters, boxText), {}};
    const QString text = dropStressMarks(boxText);
    const int32_t entry = findEntryForText(index, windowedMode, letters, text);
    if (entry >= 0)
        return {entry, {}};
    return findEntryByWordForm(index, windowedMode, letters, text, *analyser);
}
