// SPDX-License-Identifier: GPL-3.0-or-later
#include "full_text_index.h"

#include <sqlite3.h>

#include <algorithm>

#include "compressed_texts.h"
#include "query_highlights.h"
#include "sqlite_database.h"
#include "stemming_tokenizer.h"
#include "store/html_markup.h"

using namespace Qt::StringLiterals;

namespace {

void checkSize(const FullTextQuery &query)
{
    // The limit counts every term, the excluded ones included.
    if (query.terms.size() > FullTextIndex::MaxTerms)
        throw Exception(u"A full-text query may have at most %1 words"_s.arg(FullTextIndex::MaxTerms));
}

// The snippet: the text around its first match, up to SnippetBefore
// characters before it and SnippetLength in all, cut between words, «…»
// where cut; control characters become spaces.
constexpr qsizetype SnippetBefore = 80;
constexpr qsizetype SnippetLength = 320;

// Traced for a first match at 200 of length 5 in a 1000-character text: start is 120, then moves
// to just past the first space at or after it (say 126). End is 446, cut back to the last space at
// or before it (say 440). The snippet is "…" plus text[126, 440) plus "…", and the mark shifts to
// 200 + (1 - 126) = 75.
void makeSnippet(const QString &text, const QueryHighlighter &highlighter, FullTextHit &hit)
{
    const QList<TextRange> found = highlighter.find(text);
    qsizetype start = found.isEmpty() ? 0 : std::max<qsizetype>(0, found.first().start - SnippetBefore);
    if (start > 0) {
        // At the beginning of a word.
        const qsizetype space = text.indexOf(u' ', start);
        // Moving to a word's start is skipped when that would pass the match's start, and so also
        // when no space follows; the cut then falls inside a word.
        start = space < 0 || space + 1 > found.first().start ? start : space + 1;
    }
    qsizetype end = std::min(text.size(), start + SnippetLength);
    if (!found.isEmpty())
        end = std::max(end, std::min(text.size(), found.first().start + found.first().length));
    if (end < text.size()) {
        const qsizetype space = text.lastIndexOf(u' ', end);
        // Only a space at or after the first match's end is a cut, so the match is never
        // shortened; otherwise the cut stays where the length put it.
        if (space > start && (found.isEmpty() || space >= found.first().start + found.first().length))
            end = space;
    }
    const QString ellipsis = u"…"_s;
    hit.snippet.clear();
    if (start > 0)
        hit.snippet += ellipsis;
    // Adding this to a position in text gives its position in the snippet, the leading ellipsis
    // counted.
    const qsizetype shift = hit.snippet.size() - start;
    for (const QChar c : QStringView(text).sliced(start, end - start))
        hit.snippet += c.unicode() < 0x20 ? QChar(u' ') : c;
    if (end < text.size())
        hit.snippet += ellipsis;
    // Only matches wholly inside the kept part are marked; those cut off by either end get no
    // mark.
    for (const TextRange &range : found) {
        if (range.start >= start && range.start + range.length <= end)
            hit.marks.append({range.start + shift, range.length});
    }
}

// SQLite's progress handler: a true answer interrupts the statement.
int stopWhenCancelled(void *flag)
{
    // Runs inside SQLite's stepping, possibly while another thread sets the flag, so it only loads
    // the value.
    return static_cast<const std::atomic<bool> *>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

QString snippetHtml(const FullTextHit &hit)
{
    QString html;
    qsizetype at = 0;
    for (const TextRange &mark : hit.marks) {
        // Marks are taken in ascending order. One that starts before the previous mark's end, is
        // empty, or runs past the snippet is skipped, and its text stays unmarked.
        if (mark.start < at || mark.length <= 0 || mark.start + mark.length > hit.snippet.size())
            continue;
        // The text between marks is escaped like the marked words, so the only markup in the
        // result is the <b> tags.
        appendEscaped(html, QStringView(hit.snippet).sliced(at, mark.start - at));
        html += u"<b>";
        appendEscaped(html, QStringView(hit.snippet).sliced(mark.start, mark.length));
        html += u"</b>";
        at = mark.start + mark.length;
    }
    appendEscaped(html, QStringView(hit.snippet).sliced(at));
    return html;
}

FullTextIndex::FullTextIndex(const QString &path)
    : m_db(std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadOnly))
    , m_manifest(readManifest(*m_db))
{
    // SQLite's default 2 MB page cache can't hold a common word's doclist and
    // the column sizes that ranking reads: each query would read them anew.
    m_db->execute("PRAGMA cache_size = -16384");
}

FullTextIndex::~FullTextIndex() = default;

bool FullTextIndex::isBuiltFrom(const SetFingerprint &set) const
{
    // Any change of index format, tokenizer version or set fingerprint makes this false.
    return m_manifest.format == IndexFormatVersion && m_manifest.tokenizer == StemmingTokenizerVersion
        && m_manifest.source == set;
}

QList<FullTextHit> FullTextIndex::search(const FullTextQuery &query, int limit) const
{
    checkSize(query);
    QList<FullTextHit> hits;
    if (!query.canMatch())
        return hits;
    // Parameter ?2 selects the articles whose headword column alone holds the required words.
    // Sorting on inHeadword DESC puts them first. bm25 gives lower scores to better matches, so
    // the ascending order is best first, with the headword column weighted 4 to the body's 1, and
    // rowid breaking ties.
    const QString expression = query.matchExpression();
    // The order first, over row numbers only: snippets are made for the
    // rows shown, not for every match.
    SqliteStatement ranked(*m_db,
                           "SELECT rowid, rowid IN (SELECT rowid FROM articles WHERE articles MATCH ?2) AS inHeadword "
                           "FROM articles WHERE articles MATCH ?1 "
                           "ORDER BY inHeadword DESC, bm25(articles, 4.0, 1.0), rowid LIMIT ?3");
    ranked.bind(1, expression);
    ranked.bind(2, query.headwordExpression(u"headword"_s));
    // SQLite reads a negative LIMIT as no limit, so a limit of 0 or less returns every match.
    ranked.bind(3, int64_t(limit > 0 ? limit : -1));
    while (ranked.step()) {
        FullTextHit hit;
        hit.entry = int32_t(ranked.integer(0));
        hit.headwordMatches = ranked.integer(1) != 0;
        hits.append(hit);
    }
    addSnippets(query, hits);
    return hits;
}

QList<FullTextHit> FullTextIndex::firstMatches(const FullTextQuery &query, int limit) const
{
    checkSize(query);
    QList<FullTextHit> hits;
    if (!query.canMatch())
        return hits;
    const bool excludes = std::any_of(query.terms.begin(), query.terms.end(),
                                      [](const FullTextTerm &t) { return t.excluded; });
    SqliteStatement found(*m_db, "SELECT rowid FROM articles WHERE articles MATCH ?1 LIMIT ?2");
    // The headword pass comes first and is skipped for exclusions because headwordExpression
    // leaves them out and could return excluded articles. The full match runs only when the
    // headword pass found nothing.
    for (const bool inHeadword : {true, false}) {
        if (inHeadword && excludes)
            continue;
        found.bind(1, inHeadword ? query.headwordExpression(u"headword"_s) : query.matchExpression());
        found.bind(2, int64_t(limit > 0 ? limit : -1));
        while (found.step()) {
            FullTextHit hit;
            hit.entry = int32_t(found.integer(0));
            hit.headwordMatches = inHeadword;
            hits.append(hit);
        }
        // Resetting lets the same statement be bound and stepped again for the second pass.
        found.reset();
        if (!hits.isEmpty())
            break;
    }
    addSnippets(query, hits);
    return hits;
}

// The snippets from the stored text, marked as the index matches: FTS5's
// snippet() would evaluate the whole query again for each row, which for a
// short prefix over a large set is most of a second each.
void FullTextIndex::addSnippets(const FullTextQuery &query, QList<FullTextHit> &hits) const
{
    const QueryHighlighter highlighter(query);
    SqliteStatement shown(*m_db, "SELECT headword, body FROM texts WHERE rowid = ?1");
    for (FullTextHit &hit : hits) {
        // Cancellation is checked per hit because decompressing and making snippets run outside
        // SQLite, where the progress handler can't stop them.
        if (m_cancelled && m_cancelled->load(std::memory_order_relaxed))
            throw Exception(u"The full-text query was cancelled"_s);
        shown.bind(1, int64_t(hit.entry));
        // A rowid missing from texts leaves the hit with an empty headword and snippet.
        if (shown.step()) {
            hit.headword = shown.text(0);
            QByteArray body;
            if (!uncompressBody(shown.blob(1), body))
                throw IndexDamagedError(
                    u"The full-text index \"%1\" can't be used: the stored text of entry %2 is damaged"_s.arg(
                        displayPath(m_db->path()), QString::number(hit.entry)));
            makeSnippet(QString::fromUtf8(body), highlighter, hit);
        }
        shown.reset();
    }
}

int64_t FullTextIndex::count(const FullTextQuery &query) const
{
    checkSize(query);
    if (!query.canMatch())
        return 0;
    SqliteStatement counted(*m_db, "SELECT count(*) FROM articles WHERE articles MATCH ?1");
    counted.bind(1, query.matchExpression());
    // count(*) always yields one row; the 0 is only for a step that returns none.
    return counted.step() ? counted.integer(0) : 0;
}

void FullTextIndex::cancelWhen(const std::atomic<bool> *cancelled)
{
    m_cancelled = cancelled;
    // The handler runs every 1000 virtual-machine steps. A null flag passes 0 and no callback,
    // which removes the handler. The const_cast only fits SQLite's void* argument, since the
    // handler never writes through it.
    sqlite3_progress_handler(m_db->handle(), cancelled ? 1000 : 0, cancelled ? stopWhenCancelled : nullptr,
                             const_cast<std::atomic<bool> *>(cancelled));
}
