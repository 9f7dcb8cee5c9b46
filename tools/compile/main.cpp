// SPDX-License-Identifier: GPL-3.0-or-later
// glossa-compile: builds a dictionary set from a DSL, StarDict, DICT, MyThes
// or tab-separated source.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

#include "compile/progress_bar.h"
#include "compile/set_compiler.h"
#include "compile/source_reader.h"
#include "index_building.h"
#include "store/open_set.h"
#include "tool_command_line.h"

using namespace Qt::StringLiterals;

namespace {

// The set is written, its full-text index is not.
constexpr int IndexFailedStatus = 3;

// Names the word index encoding for the summary line. The empty string is reached only for a value
// outside the three listed enumerators.
const char *encodingName(WordIndexEncoding e)
{
    switch (e) {
    case WordIndexEncoding::Windows1251:
        return "Windows-1251";
    case WordIndexEncoding::Utf16:
        return "UTF-16";
    case WordIndexEncoding::Utf8:
        return "UTF-8";
    }
    return "";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ToolCommandLine tool(u"glossa-compile"_s,
                         u"Builds a dictionary set from a DSL, StarDict, DICT, MyThes or tab-separated source. "
                         u"The format is guessed from the input's extension when not given; a failed build "
                         u"never replaces an existing set. Then it builds the set's full-text index beside it. "
                         u"Exit status: 0 built, 1 the set's build failed (the old set is kept), 2 bad usage, "
                         u"3 the set was written but its full-text index was not (no index of an older set is "
                         u"left beside it; glossa-index builds it)."_s,
                         u"<input> <set-folder>"_s);
    const QCommandLineOption formatOption(u"format"_s, u"The input's format: dsl, stardict, dict, mythes or tsv."_s,
                                          u"format"_s);
    const QCommandLineOption baseOption = setBaseNameOption();
    const QCommandLineOption keepOption(u"keep-duplicates"_s, u"Keep entries of the same headword apart."_s);
    const QCommandLineOption quietOption(u"quiet"_s, u"No progress and no summary."_s);
    tool.parser().addOptions({formatOption, baseOption, keepOption, quietOption});
    const QCommandLineOption noFullTextOption(u"no-full-text"_s,
                                              u"Build no full-text index beside the set; remove an old one."_s);
    tool.parser().addOption(noFullTextOption);
    tool.parser().addPositionalArgument(u"input"_s, u"The source dictionary."_s);
    tool.parser().addPositionalArgument(u"set-folder"_s, u"The folder the set is written to."_s);
    // Exactly two positional arguments: the input, then the set folder.
    if (const std::optional<int> done = tool.parse(app.arguments().mid(1), 2, 2))
        return *done;

    const QCommandLineParser &parser = tool.parser();
    CompileOptions options;
    // The bar needs both a terminal on standard error and no --quiet. Redirecting standard error
    // to a file drops the bar but keeps the summary.
    options.progress = ProgressBar::stderrIsTerminal() && !parser.isSet(quietOption);
    // Merging is the default; --keep-duplicates turns it off.
    options.mergeDuplicates = !parser.isSet(keepOption);
    options.baseName = parser.value(baseOption);
    const bool quiet = parser.isSet(quietOption);
    const QString input = parser.positionalArguments().at(0);
    const QString folder = parser.positionalArguments().at(1);

    // An explicit --format wins over the extension. An unknown name or an unguessable extension is
    // a usage error, returned before anything is read or written.
    std::optional<SourceFormat> format;
    if (parser.isSet(formatOption)) {
        format = sourceFormatFromName(parser.value(formatOption));
        if (!format)
            return tool.usageError(u"unknown format \"%1\""_s.arg(parser.value(formatOption)));
    } else {
        format = guessSourceFormat(input);
        if (!format)
            return tool.usageError(u"can't tell the format of %1; give --format"_s.arg(input));
    }

    // Status 1 comes from an exception out of compileSet. The index step catches its own failures,
    // so they never reach this handler.
    return tool.run(1, [&] {
        QElapsedTimer timer;
        timer.start();
        // Each warning is flushed as soon as it is raised, so it shows up while compiling goes on
        // rather than at exit.
        const CompileResult r = compileSet(*format, input, folder, options, [&](const QString &warning) {
            tool.console.err << u"warning: "_s << warning << u'\n';
            tool.console.err.flush();
        });
        int status = 0;
        try {
            // This runs only after compileSet has returned, and uses the same folder and base name
            // the set was written to. With --no-full-text the old index is removed instead, and a
            // failure there also gives status 3.
            updateIndexBesideSet(SetLocation{folder, options.baseName}, !parser.isSet(noFullTextOption),
                                 options.progress);
        } catch (const Exception &e) {
            // An index that fails is no reason to lose the set just written.
            tool.console.err << u"glossa-compile: the set is written, but not its full-text index: "_s << e.message()
                             << u'\n';
            tool.console.err.flush();
            // The status is kept rather than rethrown, so the summary still prints and the exit
            // status separates a lost index (3) from a failed set (1).
            status = IndexFailedStatus;
        }
        // Only --quiet suppresses the summary, whether or not standard error is a terminal. The
        // time covers both the compile and the index build.
        if (!quiet) {
            tool.console.err
                << u"%1 entries read, %2 written (%3 duplicates merged, %4 skipped); word index in %5; %6 s\n"_s
                       .arg(r.entriesRead)
                       .arg(r.entriesWritten)
                       .arg(r.duplicatesMerged)
                       .arg(r.entriesSkipped)
                       .arg(QLatin1StringView(encodingName(r.encoding)))
                       .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1);
            tool.console.err.flush();
        }
        return status;
    });
}
