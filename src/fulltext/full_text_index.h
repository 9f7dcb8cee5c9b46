// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

#include "full_text_query.h"
#include "index_manifest.h"

class SqliteDatabase;

// A part of a text: [start, start + length).
struct TextRange
{
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const TextRange &) const = default;
};

// One article found.
struct FullTextHit
{
    int32_t entry = -1; // the word index's entry number
    QString headword;
    QString snippet; // one line of the article's text around the matches
    QList<TextRange> marks; // the matched words inside the snippet
    bool headwordMatches = false; // the headword itself matches the query
};

// The snippet as HTML, every mark in <b>..</b>.
QString snippetHtml(const FullTextHit &hit);

// An index opened for searching, read-only; one per thread.
class FullTextIndex
{
public:
    static constexpr int MaxTerms = 64;

    // Opens the file and checks that it is an index of ours. Raises
    // IndexDamagedError for a damaged or foreign file.
    explicit FullTextIndex(const QString &path);
    ~FullTextIndex();
    FullTextIndex(const FullTextIndex &) = delete;
    FullTextIndex &operator=(const FullTextIndex &) = delete;

    const IndexManifest &manifest() const { return m_manifest; }
    // Built from exactly this state of the set, by this version.
    bool isBuiltFrom(const SetFingerprint &set) const;

    // The best `limit` articles (0: all), best first: those whose headword
    // matches the query, then the rest, each group by bm25 (the headword
    // weighs more than the body). A query that can't match finds nothing.
    // Raises IndexDamagedError when the file turns out damaged, Exception for a
    // query of more than MaxTerms terms.
    QList<FullTextHit> search(const FullTextQuery &query, int limit) const;
    // A first answer while search() ranks, in a few milliseconds where a
    // ranking takes hundreds: up to `limit` articles whose headword matches
    // (none for a query with exclusions), or, where none does, the first
    // articles that match; in entry order, with their snippets.
    QList<FullTextHit> firstMatches(const FullTextQuery &query, int limit) const;
    // How many articles match.
    int64_t count(const FullTextQuery &query) const;

    // While *cancelled is true (set from any thread), a query on this
    // connection stops within a few thousand steps and raises Exception.
    // Null: queries run to their end.
    void cancelWhen(const std::atomic<bool> *cancelled);

private:
    void addSnippets(const FullTextQuery &query, QList<FullTextHit> &hits) const;

    std::unique_ptr<SqliteDatabase> m_db;
    IndexManifest m_manifest;
    const std::atomic<bool> *m_cancelled = nullptr;
};
