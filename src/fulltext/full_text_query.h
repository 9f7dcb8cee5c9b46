// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The query language of full-text search:
//   лошадь дом          every word must occur, in any form
//   "белая лошадь"      the words in this order
//   северо-западный     a hyphenated word: the phrase of its parts
//   лошад*              words that begin with it, unstemmed
//   -дом  -"дом отдыха" articles that hold it are left out
// A query of exclusions only, or of no words at all, finds nothing. Any other
// character is text: FTS5's own operators (AND OR NOT NEAR ( ) : ^ { } + *)
// typed by a user never act as operators.
struct FullTextTerm
{
    QString text; // as typed, without the quotes, the '-' and the '*'
    bool phrase = false; // in double quotes
    bool prefix = false; // "word*"
    bool excluded = false; // "-word"

    bool operator==(const FullTextTerm &) const = default;
};

struct FullTextQuery
{
    QList<FullTextTerm> terms;

    // Whether the query can find anything: it has a word that is not excluded.
    bool canMatch() const;
    // The FTS5 MATCH expression; empty when canMatch() is false.
    //   лошадь -"дом отдыха" лош*  ->  ("лошадь" AND "лош" *) NOT ("дом отдыха")
    QString matchExpression() const;
    // The same words required in the headword column alone.
    QString headwordExpression(const QString &column) const;
    // The words to highlight in an article: every term that is not excluded.
    QList<FullTextTerm> highlightTerms() const;
};

FullTextQuery parseFullTextQuery(QStringView text);
