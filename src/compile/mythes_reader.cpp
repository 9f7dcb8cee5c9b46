// SPDX-License-Identifier: GPL-3.0-or-later
#include "mythes_reader.h"

#include "line_reader.h"
#include "source_reader.h"
#include "store/html_markup.h"

using namespace Qt::StringLiterals;

void readMyThes(const QString &path, const SourceContext &context)
{
    // A path naming the .idx file is turned into its .dat twin by swapping the last four
    // characters, so "th_en.IDX" becomes "th_en.dat"; any other path is read as given.
    QString datPath = path;
    if (datPath.endsWith(u".idx"_s, Qt::CaseInsensitive))
        datPath = datPath.left(datPath.size() - 4) + u".dat";
    LineReader reader(*context.files, datPath);
    QString line;
    // The first line must exist and be non-blank, because it holds the encoding name and every
    // later line is decoded with it.
    if (!reader.next(line) || line.trimmed().isEmpty())
        raiseAtLine(datPath, 1, u"the first line must name the encoding (UTF-8, KOI8-R, ...)"_s);
    // Before the name is known, the line is read as UTF-8; encoding names are ASCII.
    reader.setEncoding(line.trimmed());

    // Each call receives one head line "word|count"; the lambda itself pulls that word's meaning
    // lines from the same reader, so forEachLine resumes after them.
    forEachLine(reader, context, [&](const QString &headLineText) {
        if (headLineText.trimmed().isEmpty())
            return;
        // Kept before the inner loop, because reading meaning lines advances lineNumber, and the
        // entry's position must name the head line.
        const int64_t headLine = reader.lineNumber();
        // The last bar splits word from count, so a headword that holds a bar keeps it: "a|b|2"
        // gives headword "a|b" and count 2.
        const qsizetype bar = headLineText.lastIndexOf(u'|');
        bool ok = false;
        const int count = bar < 0 ? -1 : headLineText.sliced(bar + 1).trimmed().toInt(&ok);
        // A missing bar, a non-number, a negative count or one above 100000 is rejected before any
        // meaning line is read.
        if (!ok || count < 0 || count > 100000)
            raiseAtLine(datPath, headLine, u"expected \"word|number of meanings\""_s);
        const QString headword = headLineText.left(bar);
        QString body;
        for (int k = 0; k < count; ++k) {
            // The error names the line that should have followed, one past the last line read.
            if (!reader.next(line))
                raiseAtLine(
                    datPath, reader.lineNumber() + 1,
                    u"file ends after %1 of the %2 meanings of \"%3\" (line %4)"_s.arg(k).arg(count).arg(headword).arg(
                        headLine));
            const QStringList fields = line.split(u'|');
            if (fields.size() < 2)
                raiseAtLine(datPath, reader.lineNumber(),
                            u"expected \"(part of speech)|synonym|...\" for \"%1\""_s.arg(headword));
            // A meaning line "noun|home|dwelling" becomes "<div><i>noun</i> home, dwelling</div>";
            // a part of speech that is empty or "-" is left out, as are empty synonym fields.
            body += u"<div>"_s;
            const QString pos = fields[0].trimmed();
            if (!pos.isEmpty() && pos != u"-"_s)
                body += u"<i>" + escapeHtml(pos) + u"</i> ";
            QStringList synonyms;
            for (qsizetype f = 1; f < fields.size(); ++f) {
                const QString s = fields[f].trimmed();
                if (!s.isEmpty())
                    synonyms.append(escapeHtml(s));
            }
            body += synonyms.join(u", "_s) + u"</div>"_s;
        }
        context.entry({headword, body, datPath, {SourcePosition::Kind::Line, headLine}});
    });
}
