// SPDX-License-Identifier: GPL-3.0-or-later
#include "full_text_query.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool hasWordCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// An FTS5 string: inside double quotes nothing is an operator; a quote is doubled.
QString quoted(const FullTextTerm &term)
{
    // Example: the term say "hi" becomes "say ""hi""", and with prefix set, "say ""hi""" *.
    QString text = term.text;
    text.replace(u'"', u"\"\""_s);
    return u'"' + text + u'"' + (term.prefix ? u" *"_s : QString());
}

// Takes only the terms whose excluded flag equals the argument, each quoted, in their query order.
QString joined(const QList<FullTextTerm> &terms, bool excluded, const QString &glue)
{
    QStringList parts;
    for (const FullTextTerm &term : terms) {
        if (term.excluded == excluded)
            parts.append(quoted(term));
    }
    return parts.join(glue);
}

} // namespace

FullTextQuery parseFullTextQuery(QStringView text)
{
    FullTextQuery query;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        FullTextTerm term;
        // A '-' followed by a space, or as the last character, is not an exclusion: it is read as
        // a word "-", which has no letter or digit and is dropped.
        if (text[i] == u'-' && i + 1 < n && !text[i + 1].isSpace()) {
            term.excluded = true;
            ++i;
        }
        // Example: -"big house"* ab** gives an excluded prefix phrase "big house" and a prefix
        // word "ab"; any run of stars after a phrase sets prefix once.
        if (text[i] == u'"') {
            // A phrase runs to the next quote, or to the end when there is none.
            const qsizetype close = text.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            term.text = text.sliced(i + 1, end - i - 1).toString();
            term.phrase = true;
            i = close < 0 ? n : close + 1;
            if (i < n && text[i] == u'*') {
                term.prefix = true;
                while (i < n && text[i] == u'*')
                    ++i;
            }
        } else {
            const qsizetype start = i;
            // A word stops at a quote, so ab"cd" gives the word ab and then the phrase cd.
            while (i < n && !text[i].isSpace() && text[i] != u'"')
                ++i;
            QStringView word = text.sliced(start, i - start);
            while (word.endsWith(u'*')) {
                term.prefix = true;
                word.chop(1);
            }
            term.text = word.toString();
        }
        // A term without letters or digits would make an empty phrase.
        if (hasWordCharacter(term.text))
            query.terms.append(term);
    }
    return query;
}

bool FullTextQuery::canMatch() const
{
    return std::any_of(terms.begin(), terms.end(), [](const FullTextTerm &t) { return !t.excluded; });
}

QString FullTextQuery::matchExpression() const
{
    if (!canMatch())
        return {};
    // Example: terms a, -b, -c give ("a") NOT ("b" OR "c"). With no exclusions, only the
    // parenthesised AND of the required terms is returned.
    const QString required = u'(' + joined(terms, false, u" AND "_s) + u')';
    const QString excluded = joined(terms, true, u" OR "_s);
    return excluded.isEmpty() ? required : required + u" NOT (" + excluded + u')';
}

QString FullTextQuery::headwordExpression(const QString &column) const
{
    if (!canMatch())
        return {};
    // Uses FTS5's column filter, e.g. {headword} : ("a" AND "b"). Excluded terms are left out
    // entirely.
    return u'{' + column + u"} : (" + joined(terms, false, u" AND "_s) + u')';
}

QList<FullTextTerm> FullTextQuery::highlightTerms() const
{
    QList<FullTextTerm> out;
    for (const FullTextTerm &term : terms) {
        if (!term.excluded)
            out.append(term);
    }
    return out;
}
