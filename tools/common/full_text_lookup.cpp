// SPDX-License-Identifier: GPL-3.0-or-later
#include "full_text_lookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "compile/progress_bar.h"
#include "fulltext/full_text_index.h"
#include "fulltext/index_location.h"
#include "index_building.h"
#include "platform/command_line.h"
#include "platform/errors.h"
#include "store/open_set.h"

using namespace Qt::StringLiterals;

namespace {

QString usableIndex(QTextStream &err, const QString &program, const SetLocation &set)
{
    if (!requiredFilesPresent(set))
        throw MissingSetError(set.folder);
    const IndexAvailability found = findFullTextIndex(set);
    if (found.state == IndexState::Usable)
        return found.path;
    if (!found.message.isEmpty())
        printError(err, program, found.message);
    const QString path = indexPathInCache(set);
    printError(err, program, u"building the full-text index into %1"_s.arg(displayPath(path)));
    err.flush();
    buildIndexWithProgress(set, path, ProgressBar::stderrIsTerminal());
    return path;
}

} // namespace

int printFullTextResults(QTextStream &out, QTextStream &err, const QString &program, const SetLocation &set,
                         const QString &query, int limit, bool json)
{
    const FullTextIndex index(usableIndex(err, program, set));
    const QList<FullTextHit> hits = index.search(parseFullTextQuery(query), limit);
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
    out.flush();
    if (hits.isEmpty()) {
        printError(err, program, u"no article holds \"%1\""_s.arg(query));
        return 1;
    }
    return 0;
}
