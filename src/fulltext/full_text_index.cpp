#include "full_text_index.h"

#include <sqlite3.h>

#include "sqlite_database.h"
#include "stemming_tokenizer.h"
#include "store/html_markup.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t MarkOpen = u'\x02';
constexpr char16_t MarkClose = u'\x03';

void checkSize(const FullTextQuery &query)
{
    if (query.terms.size() > FullTextIndex::MaxTerms)
        throw Exception(u"A full-text query may have at most %1 words"_s.arg(FullTextIndex::MaxTerms));
}

// Takes the marks out of snippet() text; line breaks become spaces.
void readSnippet(const QString &marked, FullTextHit &hit)
{
    hit.snippet.reserve(marked.size());
    qsizetype open = -1;
    for (const QChar c : marked) {
        if (c == MarkOpen) {
            open = hit.snippet.size();
        } else if (c == MarkClose) {
            if (open >= 0 && hit.snippet.size() > open)
                hit.marks.append({open, hit.snippet.size() - open});
            open = -1;
        } else {
            hit.snippet += c.unicode() < 0x20 ? QChar(u' ') : c;
        }
    }
}

// SQLite's progress handler: a true answer interrupts the statement.
int stopWhenCancelled(void *flag)
{
    return static_cast<const std::atomic<bool> *>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

QString snippetHtml(const FullTextHit &hit)
{
    QString html;
    qsizetype at = 0;
    for (const TextRange &mark : hit.marks) {
        if (mark.start < at || mark.length <= 0 || mark.start + mark.length > hit.snippet.size())
            continue;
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
    return m_manifest.format == IndexFormatVersion && m_manifest.tokenizer == StemmingTokenizerVersion
        && m_manifest.source == set;
}

QList<FullTextHit> FullTextIndex::search(const FullTextQuery &query, int limit) const
{
    checkSize(query);
    QList<FullTextHit> hits;
    if (!query.canMatch())
        return hits;
    const QString expression = query.matchExpression();
    // The order first, over row numbers only: snippets are made for the
    // rows shown, not for every match.
    SqliteStatement ranked(*m_db,
                           "SELECT rowid, rowid IN (SELECT rowid FROM articles WHERE articles MATCH ?2) AS inHeadword "
                           "FROM articles WHERE articles MATCH ?1 "
                           "ORDER BY inHeadword DESC, bm25(articles, 4.0, 1.0), rowid LIMIT ?3");
    ranked.bind(1, expression);
    ranked.bind(2, query.headwordExpression(u"headword"_s));
    ranked.bind(3, int64_t(limit > 0 ? limit : -1));
    while (ranked.step()) {
        FullTextHit hit;
        hit.entry = int32_t(ranked.integer(0));
        hit.headwordMatches = ranked.integer(1) != 0;
        hits.append(hit);
    }
    SqliteStatement shown(*m_db,
                          "SELECT headword, snippet(articles, 1, char(2), char(3), '…', 12) "
                          "FROM articles WHERE articles MATCH ?1 AND rowid = ?2");
    for (FullTextHit &hit : hits) {
        if (m_cancelled && m_cancelled->load(std::memory_order_relaxed))
            throw Exception(u"The full-text query was cancelled"_s);
        shown.bind(1, expression);
        shown.bind(2, int64_t(hit.entry));
        if (shown.step()) {
            hit.headword = shown.text(0);
            readSnippet(shown.text(1), hit);
        }
        shown.reset();
    }
    return hits;
}

int64_t FullTextIndex::count(const FullTextQuery &query) const
{
    checkSize(query);
    if (!query.canMatch())
        return 0;
    SqliteStatement counted(*m_db, "SELECT count(*) FROM articles WHERE articles MATCH ?1");
    counted.bind(1, query.matchExpression());
    return counted.step() ? counted.integer(0) : 0;
}

void FullTextIndex::cancelWhen(const std::atomic<bool> *cancelled)
{
    m_cancelled = cancelled;
    sqlite3_progress_handler(m_db->handle(), cancelled ? 1000 : 0, cancelled ? stopWhenCancelled : nullptr,
                             const_cast<std::atomic<bool> *>(cancelled));
}
