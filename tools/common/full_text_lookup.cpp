// SPDX-License-Identifier: GPL-3.0-or-later
#include "full_text_lookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "compile/progress_bar.h"
#include "fulltext/full_text_index.h"
#include "fulltext/index_location.h"
#include "fulltext/sqlite_database.h"
#include "index_building.h"
#include "platform/command_line.h"
#include "platform/errors.h"
#include "store/open_set.h"

using namespace Qt::StringLiterals;

namespace {

// Opens the index at path for each search and passes limit through unchanged. An IndexDamagedError
// from opening or searching propagates, and the caller treats it as the cue to fall back.
QList<FullTextHit> searchIndex(const QString &path, const QString &query, int limit)
{
    return FullTextIndex(path).search(parseFullTextQuery(query), limit);
}

// Searches the usable index; when there is none, or it fails, the one in the
// user's cache, built first where needed. What was wrong is said in one line.
QList<FullTextHit> searchSomeIndex(QTextStream &err, const QString &program, const SetLocation &set,
                                   const QString &query, int limit)
{
    // A set with missing files raises before any index is examined, so no cache index is ever
    // built for a set that is absent.
    if (!requiredFilesPresent(set))
        throw MissingSetError(set.folder);
    const IndexAvailability found = findFullTextIndex(set);
    const QString cache = indexPathInCache(set);
    QString why = found.message;
    // A usable index may still carry a message; it is printed together with the path actually
    // searched.
    if (found.state == IndexState::Usable) {
        try {
            QList<FullTextHit> hits = searchIndex(found.path, query, limit);
            if (!why.isEmpty())
                printError(err, program, u"%1; the index in %2 is used"_s.arg(why, displayPath(found.path)));
            return hits;
        } catch (const IndexDamagedError &e) {
            // The damage replaces why, so the message printed later names the failure that caused
            // the fallback.
            why = e.message();
        }
        // The cache is tried only when it is a different file that checks as usable. If found.path
        // already is the cache, retrying would search the same damaged file. A second failure
        // falls through to a rebuild and keeps the first reason.
        if (found.path != cache && checkFullTextIndex(cache, set).state == IndexState::Usable) {
            try {
                QList<FullTextHit> hits = searchIndex(cache, query, limit);
                printError(err, program, u"%1; the index in %2 is used"_s.arg(why, displayPath(cache)));
                return hits;
            } catch (const IndexDamagedError &) {
            }
        }
    }
    // Reached when no index was usable or every usable one failed. The cache index is then built
    // at the cache path.
    printError(err, program,
               (why.isEmpty() ? QString() : why + u"; "_s)
                   + u"building the full-text index into %1"_s.arg(displayPath(cache)));
    try {
        buildIndexWithProgress(set, cache, ProgressBar::stderrIsTerminal());
    } catch (const Exception &e) {
        // With no earlier reason, the build's own error propagates as it is. Otherwise it is
        // wrapped as "<why>; and none can be built in its place: <build error>".
        if (why.isEmpty())
            throw;
        throw Exception(why + u"; and none can be built in its place: "_s + e.message());
    }
    // No further fallback: an error searching the freshly built index goes to the caller.
    return searchIndex(cache, query, limit);
}

} // namespace

int printFullTextResults(QTextStream &out, QTextStream &err, const QString &program, const SetLocation &set,
                         const QString &query, int limit, bool json)
{
    const QList<FullTextHit> hits = searchSomeIndex(err, program, set, query, limit);
    if (json) {
        QJsonArray array;
        for (const FullTextHit &hit : hits) {
            QJsonArray marked;
            for (const TextRange &mark : hit.marks)
                marked.append(hit.snippet.sliced(mark.start, mark.length));
            array.append(QJsonObject{{u"entry"_s, hit.entry},
                                     {u"headword"_s, hit.headword},
                                     {u"snippet"_s, hit.snippet},
                                     {u"marked"_s, marked}});
        }
        out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)) << u'\n';
    } else {
        for (const FullTextHit &hit : hits)
            out << hit.headword << u'\t' << hit.snippet << u'\n';
    }
    // Output is flushed before anything is written to err, so the results come first, including
    // the "[]" that an empty JSON result prints before the "no article" line.
    out.flush();
    if (hits.isEmpty()) {
        printError(err, program, u"no article holds \"%1\""_s.arg(query));
        return 1;
    }
    return 0;
}
