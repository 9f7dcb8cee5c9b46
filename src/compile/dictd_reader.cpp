// SPDX-License-Identifier: GPL-3.0-or-later
#include "dictd_reader.h"

#include "gzip_file.h"
#include "line_reader.h"
#include "source_reader.h"
#include "store/html_markup.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Strips the first of these suffixes the path ends with, in any letter case. A path with none of
// them comes back whole, so the caller then looks for "<path>.index" and "<path>.dict".
QString baseOf(const QString &path)
{
    for (const QString &suffix : {u".dict.dz"_s, u".index"_s, u".dict"_s}) {
        if (path.endsWith(suffix, Qt::CaseInsensitive))
            return path.left(path.size() - suffix.size());
    }
    return path;
}

// The article as text: the headword line that dictd articles repeat at their
// top is dropped, since the viewer puts the headword there itself.
QString articleBody(QString text, const QString &headword)
{
    // CR LF becomes LF first, so the leading-break scan and the first-line cut below only need to
    // look for '\n'.
    text.replace(u"\r\n"_s, u"\n"_s);
    qsizetype leading = 0; // removed at once: one by one is quadratic in a run of breaks
    while (leading < text.size() && text[leading] == u'\n')
        ++leading;
    text.remove(0, leading);
    // With no break left, the whole text is the first line. If that line is the headword, the body
    // ends up empty. Example: "\n\napple\n  a fruit\n" with headword "Apple" drops the two breaks,
    // then the matching line (case is ignored), and leaves "  a fruit".
    const qsizetype firstBreak = text.indexOf(u'\n');
    const QString firstLine = firstBreak < 0 ? text : text.left(firstBreak);
    if (firstLine.trimmed().compare(headword.trimmed(), Qt::CaseInsensitive) == 0)
        text.remove(0, firstBreak < 0 ? text.size() : firstBreak + 1);
    // Trailing breaks and spaces are chopped one character at a time, but leading indentation of
    // the body is kept.
    while (text.endsWith(u'\n') || text.endsWith(u' '))
        text.chop(1);
    return plainTextToHtml(text);
}

} // namespace

bool decodeDictdNumber(QStringView text, int64_t &value)
{
    if (text.isEmpty())
        return false;
    int64_t v = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'A' && u <= u'Z')
            digit = u - u'A';
        else if (u >= u'a' && u <= u'z')
            digit = u - u'a' + 26;
        else if (u >= u'0' && u <= u'9')
            digit = u - u'0' + 52;
        else if (u == u'+')
            digit = 62;
        else if (u == u'/')
            digit = 63;
        // Checking v against 2^47 before v * 64 + digit keeps the result at most 2^53 + 63, so
        // int64 never overflows. Example: "BA" gives 1, then 1 * 64 + 0 = 64. On failure `value`
        // is left as it was, since it is only written after the loop.
        if (digit < 0 || v > (int64_t(1) << 47))
            return false;
        v = v * 64 + digit;
    }
    value = v;
    return true;
}

void readDictd(const QString &path, const SourceContext &context)
{
    const QString base = baseOf(path);
    const QString indexPath = base + u".index";
    SourceFiles &files = *context.files;
    QString dictPath = base + u".dict";
    QString dictShown = dictPath;
    // The plain .dict is preferred. The .dict.dz is used only when no .dict exists. dictShown is
    // the name used in every error message.
    if (!files.exists(dictPath) && files.exists(base + u".dict.dz"))
        dictShown = base + u".dict.dz";
    // Compression is detected by the gzip magic bytes, not by the name, so a gzipped file named
    // .dict is unpacked too. It goes into the temp directory, and reading then continues from that
    // copy.
    if (isGzipFile(files, dictShown)) {
        dictPath = QDir(context.tempDir).filePath(u"source.dict"_s);
        gunzipFile(files, dictShown, dictPath);
    }
    const std::unique_ptr<QIODevice> dictFile = files.openRead(dictPath);
    QIODevice &dict = *dictFile;
    const int64_t dictSize = dict.size();

    LineReader reader(files, indexPath);
    QStringDecoder utf8(QStringDecoder::Utf8);
    forEachLine(reader, context, [&](const QString &line) {
        if (line.isEmpty())
            return;
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 3)
            raiseAtLine(indexPath, reader.lineNumber(), u"expected headword, offset and length separated by tabs"_s);
        const QString &headword = fields[0];
        if (headword.startsWith(u"00-database-"_s) || headword.startsWith(u"00database"_s))
            return;
        int64_t offset = 0;
        int64_t length = 0;
        if (!decodeDictdNumber(fields[1], offset))
            raiseAtLine(indexPath, reader.lineNumber(), u"bad base-64 offset \"%1\""_s.arg(fields[1]));
        if (!decodeDictdNumber(fields[2], length))
            raiseAtLine(indexPath, reader.lineNumber(), u"bad base-64 length \"%1\""_s.arg(fields[2]));
        // Writing the check as length > dictSize - offset avoids overflowing offset + length.
        // Testing offset first keeps the subtraction non-negative. Example: dictSize 100, offset
        // 90, length 20 gives 20 > 10, which raises.
        if (offset > dictSize || length > dictSize - offset)
            raiseAtLine(indexPath, reader.lineNumber(),
                        u"entry \"%1\" points to bytes %2..%3, past the end of %4 (%5 bytes)"_s.arg(headword)
                            .arg(offset)
                            .arg(offset + length)
                            .arg(QDir::toNativeSeparators(dictShown))
                            .arg(dictSize));
        if (!dict.seek(offset))
            raiseAtOffset(dictShown, offset, u"cannot seek: "_s + dict.errorString());
        const QByteArray data = dict.read(length);
        if (data.size() != length)
            raiseAtOffset(dictShown, offset, u"cannot read %1 bytes"_s.arg(length));
        // The decoder is reset for each article, so an incomplete sequence at the end of one
        // article is not carried into the next.
        utf8.resetState();
        const QString text = utf8.decode(data);
        if (utf8.hasError())
            raiseAtOffset(
                dictShown, offset,
                u"article of \"%1\" (%2) is not valid UTF-8"_s.arg(
                    headword, describePosition(indexPath, {SourcePosition::Kind::Line, reader.lineNumber()})));
        context.entry({headword,
                       u"<div>"_s + articleBody(text, headword) + u"</div>"_s,
                       indexPath,
                       {SourcePosition::Kind::Line, reader.lineNumber()}});
    });
}
