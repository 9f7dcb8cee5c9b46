/*
 * Reads a tab-separated source one line at a time, splitting each non-empty line into a headword
 * and an HTML article that is sanitized and wrapped in a div, and hands each pair to context.entry
 * with its line number as its position.
 */
#include "tsv_reader.h"

#include "html_markup.h"
#include "line_reader.h"
#include "source_error.h"

using namespace Qt::StringLiterals;

void readTsv(const QString &path, const SourceContext &context)
{
    LineReader reader(path);
    QString line;
    while (reader.next(line)) {
        // Progress is reported every 4096 lines, with a final call after the loop that reports the
        // full size.
        if (context.progress && reader.lineNumber() % 4096 == 0)
            context.progress(reader.position(), reader.size());
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0)
            raiseAtLine(path, reader.lineNumber(), u"no tab between headword and article"_s);
        // Only the first tab splits the line; any later tabs stay in the article. A line without a
        // tab raises and ends the whole read.
        context.entry({line.left(tab),
                       u"<div>"_s + sanitizeHtml(QStringView(line).sliced(tab + 1)) + u"</div>"_s,
                       path,
                       {SourcePosition::Kind::Line, reader.lineNumber()}});
    }
    if (context.progress)
        context.progress(reader.size(), reader.size());
}
