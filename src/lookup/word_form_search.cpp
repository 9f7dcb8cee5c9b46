// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup/word_form_search.h"

#include "lookup/search.h"
#include "lookup/word_form_analyser.h"
#include "store/headword_spelling.h"
#include "store/word_index.h"

namespace {

// A hyphenated word can join at most this many combinations of its parts' forms.
constexpr qsizetype MaxJoinedForms = 16;

bool isJoiner(QChar c)
{
    // Only these two count as joiners; isSingleWord() also requires a letter on each side.
    return c == u'-' || c == u'\'';
}

// Every combination of the parts' forms, the first part's forms varying slowest.
QStringList joinedForms(WordFormAnalyser &analyser, const QStringList &parts)
{
    // One empty head to start with, so the first part's forms go in bare (p == 0) and later ones
    // get "-" before them.
    QStringList joined{QString()};
    for (qsizetype p = 0; p < parts.size(); ++p) {
        QStringList forms = analyser.stems(parts[p]);
        if (forms.isEmpty())
            forms.append(parts[p]);
        QStringList next;
        for (const QString &head : joined) {
            for (const QString &form : forms) {
                // Once next holds MaxJoinedForms entries the rest are dropped: three parts with
                // three forms each give 27 combinations, cut to the first 16.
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
        // "КОЕ-КОГО": the hyphen at index 3 has letters on both sides; "-ТО" fails at index 0,
        // "ДОМ-" at its last index.
        const bool inner = i > 0 && i + 1 < query.size() && query[i - 1].isLetter() && query[i + 1].isLetter();
        if (!isJoiner(c) || !inner)
            return false;
    }
    return true;
}

QStringList wordFormsToTry(WordFormAnalyser &analyser, const QString &word)
{
    QStringList forms = analyser.stems(word);
    // Joining is tried only when the whole word gives nothing, and splits on hyphens only: an
    // apostrophe stays inside its part.
    if (forms.isEmpty() && word.contains(u'-'))
        forms = joinedForms(analyser, word.split(u'-'));
    // Different combinations can spell the same form; the first one is kept.
    forms.removeDuplicates();
    return forms;
}
