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

// Finds the words of a query in a text as the index matches them (every
// form, case, Ё and stress marks alike; a prefix by its beginning; a phrase
// as its words in a row), for highlighting them in an article's text.
//   query "лошадь", text "Две лошади и лошадью." -> "лошади", "лошадью"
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
    bool matches(const Word &pattern, const Word &word, bool prefix) const;

    std::unique_ptr<TokenStemmer> m_stemmer;
    std::vector<Term> m_terms;
};
