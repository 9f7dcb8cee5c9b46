// SPDX-License-Identifier: GPL-3.0-or-later
// glossa-index: builds the full-text index of a set, beside it or in the
// user's cache. Exit status: 0 built, 2 errors and bad usage.

#include <QCoreApplication>
#include <QElapsedTimer>

#include "compile/progress_bar.h"
#include "fulltext/full_text_index.h"
#include "fulltext/index_location.h"
#include "index_building.h"
#include "platform/errors.h"
#include "store/dictionary_set.h"
#include "store/open_set.h"
#include "tool_command_line.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString program = u"glossa-index"_s;
    ToolCommandLine tool(program,
                         u"Builds the full-text index of a set: beside the set, or in the user's cache with --cache "
                         u"and whenever the set's folder is read-only. Exit status: 0 built, 2 errors and bad usage."_s,
                         QString());
    const QCommandLineOption setOption = setFolderOption();
    const QCommandLineOption baseOption = setBaseNameOption();
    const QCommandLineOption cacheOption(u"cache"_s, u"Build into the user's cache, not beside the set."_s);
    const QCommandLineOption quietOption(u"quiet"_s, u"No progress and no summary."_s);
    tool.parser().addOptions({setOption, baseOption, cacheOption, quietOption});
    // No positional arguments are accepted; the set comes only from --set and --base.
    if (const std::optional<int> done = tool.parse(app.arguments().mid(1), 0, 0))
        return *done;
    const QCommandLineParser &parser = tool.parser();
    const SetLocation set{parser.value(setOption), parser.value(baseOption)};
    const bool quiet = parser.isSet(quietOption);

    // Any failure, including a failed build, yields status 2, matching the documented exit status.
    return tool.run(2, [&] {
        // The set's files are checked before a path is chosen, so nothing is built, not even into
        // the cache, for a set that is missing.
        if (!requiredFilesPresent(set))
            throw MissingSetError(set.folder);
        const bool cacheWanted = parser.isSet(cacheOption);
        // The cache can be chosen even without --cache. Comparing the result with the path beside
        // the set is how that case is detected and reported.
        const QString path = indexBuildPath(set, cacheWanted);
        if (!cacheWanted && path != indexPathBesideSet(set) && !quiet) {
            tool.console.err << program << u": the set's folder is read-only; the index goes into the cache\n"_s;
            tool.console.err.flush();
        }
        QElapsedTimer timer;
        timer.start();
        // The bar shows only when not quiet and standard error is a terminal.
        buildIndexWithProgress(set, path, !quiet && ProgressBar::stderrIsTerminal());
        if (!quiet) {
            // The index just built is reopened to read its entry count from the manifest, and only
            // when the summary is wanted.
            tool.console.err << u"%1 entries indexed into %2; %3 s\n"_s.arg(FullTextIndex(path).manifest().entries)
                                    .arg(displayPath(path))
                                    .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1);
            tool.console.err.flush();
        }
        return 0;
    });
}
