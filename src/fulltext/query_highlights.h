// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringView>

#include <memory>
#include <string>
#include <vector>

#include "full_text_index.h"
#include "full_text_query.h"

class TokenStemmer;

// Finds the words of a query in a text exactly as the index matches them, for
// highlighting them in an article's text. The index holds each word's stem
// and its folded form (case, Ё and stress marks alike); a query word matches
// either by its stem, a prefix term (лош*, "белая лош"*) by its folded form:
// its last word as a beginning, the words before it whole.
//   query "лошадь", text "Две лошади и лошадью." -> "лошади", "лошадью"
//   query "белая лош"*, text "белой лошади, белая лошадка" -> "белая лошадка"
class QueryHighlighter
{
public:
    explicit QueryHighlighter(const FullTextQuery &query);
    ~QueryHighlighter();
    QueryHighlighter(const QueryHighlighter &) = delete;
    QueryHighlighter &operator=(const QueryHighlighter &) = delete;

    // The matches in text order, none overlapping.
    QList<TextRange> find(QStringView text) const;

private:
    struct Word
    {
        std::string folded;
        std::string stem;
    };
    struct Term
    {
        std::vector<Word> words;
        bool prefix = false;
    };
    Word wordOf(QStringView text) const;
    enum class Match { Stemmed, Whole, Beginning };
    static bool matches(const Word &pattern, const Word &word, Match how);

    std::unique_ptr<TokenStemmer> m_stemmer;
    std::vector<Term> m_terms;
};
