// SPDX-License-Identifier: GPL-3.0-or-later
#include "tsv_reader.h"

#include "line_reader.h"
#include "source_reader.h"
#include "store/html_markup.h"

using namespace Qt::StringLiterals;

void readTsv(const QString &path, const SourceContext &context)
{
    LineReader reader(*context.files, path);
    forEachLine(reader, context, [&](const QString &line) {
        if (line.isEmpty())
            return;
        // Only the first tab splits the line, so "a\tb\tc" gives headword "a" and article "b\tc";
        // the article is sanitised and wrapped in a div, and the headword is taken as it stands.
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0)
            raiseAtLine(path, reader.lineNumber(), u"no tab between headword and article"_s);
        // Each entry records the path and the reader's current line number as its source position.
        context.entry({line.left(tab),
                       u"<div>"_s + sanitizeHtml(QStringView(line).sliced(tab + 1)) + u"</div>"_s,
                       path,
                       {SourcePosition::Kind::Line, reader.lineNumber()}});
    });
}
