// SPDX-License-Identifier: GPL-3.0-or-later
#include "query_highlights.h"

#include "token_stemmer.h"

namespace {

bool isWordCharacter(QChar c)
{
    // Nonspacing marks count as word characters, so a combining stress mark stays inside its word
    // instead of splitting it in two.
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

struct Span
{
    qsizetype start;
    qsizetype end;
};

// Spans are half-open: "Две лошади" gives {0,3} and {4,10}.
std::vector<Span> wordsOf(QStringView text)
{
    std::vector<Span> spans;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isWordCharacter(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && isWordCharacter(text[i]))
            ++i;
        spans.push_back({start, i});
    }
    return spans;
}

} // namespace

QueryHighlighter::QueryHighlighter(const FullTextQuery &query)
    : m_stemmer(std::make_unique<TokenStemmer>())
{
    // Each term is split into words the same way as the text. A word whose folded form is empty is
    // dropped, and a term left with no words is dropped entirely, so it can never match.
    for (const FullTextTerm &term : query.highlightTerms()) {
        Term t;
        t.prefix = term.prefix;
        for (const Span &span : wordsOf(term.text)) {
            Word word = wordOf(QStringView(term.text).sliced(span.start, span.end - span.start));
            if (!word.folded.empty())
                t.words.push_back(std::move(word));
        }
        if (!t.words.empty())
            m_terms.push_back(std::move(t));
    }
}

QueryHighlighter::~QueryHighlighter() = default;

QueryHighlighter::Word QueryHighlighter::wordOf(QStringView text) const
{
    // Qt lowercases before folding, and the stem is taken from the folded form, not from the raw
    // text.
    const QByteArray lower = text.toString().toLower().toUtf8();
    Word word;
    word.folded = TokenStemmer::fold(std::string_view(lower.constData(), size_t(lower.size())));
    word.stem = m_stemmer->stem(word.folded);
    return word;
}

// A text word is in the index as its stem and its folded form; a query word
// is looked up as its stem, or, in a prefix term, as its folded form.
bool QueryHighlighter::matches(const Word &pattern, const Word &word, Match how)
{
    switch (how) {
    case Match::Stemmed:
        return word.stem == pattern.stem || word.folded == pattern.stem;
    case Match::Whole:
        return word.folded == pattern.folded || word.stem == pattern.folded;
    case Match::Beginning:
        return word.folded.starts_with(pattern.folded) || word.stem.starts_with(pattern.folded);
    }
    return false;
}

QList<TextRange> QueryHighlighter::find(QStringView text) const
{
    QList<TextRange> found;
    // With no terms, the text is not even split.
    if (m_terms.empty())
        return found;
    const std::vector<Span> spans = wordsOf(text);
    std::vector<Word> words;
    words.reserve(spans.size());
    // Each text word is folded and stemmed once, not once per term.
    for (const Span &span : spans)
        words.push_back(wordOf(text.sliced(span.start, span.end - span.start)));
    size_t i = 0;
    while (i < words.size()) {
        size_t matched = 0;
        // Every term is tried at position i, and the longest one matching all its words wins. Its
        // words are then skipped, so ranges never overlap.
        for (const Term &term : m_terms) {
            const size_t n = term.words.size();
            if (i + n > words.size())
                continue;
            bool all = true;
            for (size_t k = 0; k < n && all; ++k) {
                // A plain term matches every word by stem. In a prefix term the last word must
                // begin with the pattern, and the words before it must match whole.
                const Match how = !term.prefix ? Match::Stemmed : k + 1 == n ? Match::Beginning : Match::Whole;
                all = matches(term.words[k], words[i + k], how);
            }
            if (all)
                matched = std::max(matched, n);
        }
        if (matched == 0) {
            ++i;
            continue;
        }
        // The range runs from the start of the first matched word to the end of the last,
        // including the spaces and punctuation between: "белая лошадка" at 0 gives start 0, length
        // 13.
        found.append({spans[i].start, spans[i + matched - 1].end - spans[i].start});
        i += matched;
    }
    return found;
}
