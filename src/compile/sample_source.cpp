// SPDX-License-Identifier: GPL-3.0-or-later
#include "compile/sample_source.h"

#include "platform/command_line.h"
#include "platform/errors.h"
#include "store/set_writer.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// Builds "file:line: what" with the platform's path separators, the form the header promises for
// every parse error.
Exception sourceError(const QString &fileName, int line, const QString &what)
{
    return Exception(u"%1:%2: %3"_s.arg(QDir::toNativeSeparators(fileName)).arg(line).arg(what));
}

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// Must only be called with at least one entry, since it fills entries.back(); trailing blank lines
// go, but blank lines inside the article stay.
void closeEntry(std::vector<SampleEntry> &entries, QStringList &articleLines)
{
    while (!articleLines.isEmpty() && isBlank(articleLines.constLast()))
        articleLines.removeLast();
    entries.back().article = articleLines.join(u'\n');
    articleLines.clear();
}

const QString Description = QStringLiteral(
    "Writes the dictionary set <set-folder>/<base-name>.ogl (word index), .uvs (articles)\n"
    "and, with --letter-index, .dvc (letter index). The base name is \"glossa\" unless given.\n"
    "An existing set of that name is replaced only when the new one is complete.\n"
    "\n"
    "Source format (UTF-8 text):\n"
    "  # comment             lines starting with \"#\" before the first entry are comments\n"
    "  @ HEADWORD            starts an entry; the rest of the line is the headword\n"
    "  <html article lines>  the lines up to the next \"@ \" line are its HTML article,\n"
    "                        joined with line feeds, trailing blank lines dropped\n"
    "Each article should begin with its headword as stored: the viewer sets that many\n"
    "leading characters in bold.");

} // namespace

std::vector<SampleEntry> parseSampleSource(const QByteArray &utf8, const QString &fileName)
{
    // A UTF-8 byte-order mark at the very start is dropped before lines are split, so it never
    // reaches the first line's text.
    QByteArrayView bytes(utf8);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    std::vector<SampleEntry> entries;
    QStringList articleLines;
    int lineNumber = 0;
    qsizetype pos = 0;
    // A file ending in a line feed yields no extra empty line: pos then equals the size and the
    // loop stops. A last line without one ends at the array's end.
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArrayView raw = bytes.sliced(pos, end - pos);
        // Steps past the line feed; when no feed was found pos lands one past the end, which also
        // ends the loop.
        pos = end + 1;
        ++lineNumber;
        // A CR before the LF is dropped, so CR LF and LF files give the same lines.
        if (raw.endsWith('\r'))
            raw.chop(1);

        // Each line on its own, so that an error names its line.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString line = decoder.decode(raw);
        if (decoder.hasError())
            throw sourceError(fileName, lineNumber, u"the line is not valid UTF-8"_s);

        // Only "@ " or a lone "@" (with blanks around it) starts an entry; "@word" without the
        // space is article text, or an error before the first entry.
        if (line.startsWith(u"@ "_s) || line.trimmed() == u"@"_s) {
            // Dropping the "@" and trimming turns "@  ДОМ " into "ДОМ"; a lone "@" leaves an empty
            // headword, which is reported below.
            const QString headword = line.mid(1).trimmed();
            if (headword.isEmpty())
                throw sourceError(fileName, lineNumber, u"the entry has no headword"_s);
            // Headwords are checked against UTF-16, the widest index encoding, so a headword is
            // rejected only when no set could store it.
            const QString fault = headwordFault(headword, WordIndexEncoding::Utf16);
            if (!fault.isEmpty())
                throw sourceError(fileName, lineNumber, fault);
            // The previous entry's collected lines are closed into its article before the new
            // entry is appended.
            if (!entries.empty())
                closeEntry(entries, articleLines);
            entries.push_back(SampleEntry{headword, {}, lineNumber});
            continue;
        }
        // Comments and blank lines are skipped only before the first entry; afterwards a line
        // starting with "#" is ordinary article text.
        if (entries.empty()) {
            if (line.startsWith(u'#') || isBlank(line))
                continue;
            throw sourceError(fileName, lineNumber,
                              u"text before the first entry; an entry starts with a line \"@ HEADWORD\""_s);
        }
        // Each article line is checked on its own, so an error names its exact line.
        const QString fault = articleFault(line);
        if (!fault.isEmpty())
            throw sourceError(fileName, lineNumber, fault);
        articleLines.append(line);
    }
    // The last entry has no following "@ " line to close it, so it is closed here; a file with no
    // entries returns an empty vector.
    if (!entries.empty())
        closeEntry(entries, articleLines);
    return entries;
}

std::vector<SampleEntry> readSampleSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(u"Cannot open file \"%1\". %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    // A read that stops early is caught through error(), since readAll alone returns what it got.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileOpenError(u"Cannot read file \"%1\". %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    return parseSampleSource(bytes, path);
}

int runMkset(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const QString program = u"glossa-mkset"_s;
    CommandLine line(program, Description, u"<source.txt> <set-folder> [base-name]"_s);
    const QCommandLineOption encodingOption(
        u"encoding"_s,
        u"Word index encoding: cp1251 (default; falls back to utf16 when a headword does not fit), "
        u"utf16 or utf8 (both with a byte-order mark)."_s,
        u"E"_s);
    const QCommandLineOption letterIndexOption(u"letter-index"_s,
                                               u"Also write the letter index; entries are ordered by key letter."_s);
    line.parser().addOption(encodingOption);
    line.parser().addOption(letterIndexOption);
    line.parser().addPositionalArgument(u"source.txt"_s, u"The source text."_s);
    line.parser().addPositionalArgument(u"set-folder"_s, u"The folder the set is written to."_s);
    line.parser().addPositionalArgument(u"base-name"_s, u"The files' name, \"glossa\" unless given."_s,
                                        u"[base-name]"_s);
    // parse returns an exit code when the run should stop here (help, version or bad usage) and
    // accepts two or three positional arguments.
    if (const std::optional<int> done = line.parse(arguments, out, err, 2, 3))
        return *done;

    SetWriterOptions options;
    options.letterIndex = line.parser().isSet(letterIndexOption);
    // Without --encoding, options keeps SetWriterOptions' default encoding.
    if (line.parser().isSet(encodingOption)) {
        const QString value = line.parser().value(encodingOption);
        if (value == u"cp1251"_s)
            options.encoding = WordIndexEncoding::Windows1251;
        else if (value == u"utf16"_s)
            options.encoding = WordIndexEncoding::Utf16;
        else if (value == u"utf8"_s)
            options.encoding = WordIndexEncoding::Utf8;
        else
            return line.usageError(err, u"unknown encoding \"%1\": use cp1251, utf16 or utf8"_s.arg(value));
    }
    const QStringList positional = line.parser().positionalArguments();

    // Errors raised inside are printed by runReportingErrors and turned into exit code 1.
    return runReportingErrors(err, program, 1, [&] {
        const QString &sourcePath = positional[0];
        const QString &folder = positional[1];
        // A third positional argument names the files; otherwise they are called "glossa".
        const QString baseName = positional.size() == 3 ? positional[2] : u"glossa"_s;

        const std::vector<SampleEntry> source = readSampleSource(sourcePath);
        if (source.empty())
            throw Exception(u"%1: no entries; an entry starts with a line \"@ HEADWORD\""_s.arg(
                QDir::toNativeSeparators(sourcePath)));

        std::vector<SetEntry> entries;
        entries.reserve(source.size());
        for (const SampleEntry &e : source)
            entries.push_back(SetEntry{e.headword, e.article});
        // With a letter index, entries must be grouped by key letter, so they are reordered here;
        // without one, source order is kept.
        if (options.letterIndex)
            orderByKeyLetter(entries);

        // Only Windows-1251 can fail to hold a headword; such a set is still written, with a
        // warning and a UTF-16 word index.
        if (options.encoding == WordIndexEncoding::Windows1251) {
            const QString fault = encodingFault(entries, WordIndexEncoding::Windows1251);
            if (!fault.isEmpty()) {
                printError(err, program, fault + u"; writing the word index in UTF-16 instead"_s);
                options.encoding = WordIndexEncoding::Utf16;
            }
        }

        // Counted before the vector is moved into the writer, since it can't be read afterwards.
        const qsizetype count = qsizetype(entries.size());
        writeDictionarySet(folder, baseName, std::move(entries), options);

        const QDir dir(folder);
        out << u"Wrote %1 entries: %2.ogl, .uvs%3\n"_s.arg(count).arg(QDir::toNativeSeparators(dir.filePath(baseName)),
                                                                      options.letterIndex ? u", .dvc"_s : QString());
        out.flush();
        return 0;
    });
}
