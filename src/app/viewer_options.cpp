// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/viewer_options.h"

#include <QFileInfo>

#include "lookup/lookup_text.h"
#include "platform/command_line.h"

using namespace Qt::StringLiterals;

ViewerOptions parseViewerOptions(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // The program's name, the description printed by --help, and the synopsis of the positional
    // word.
    CommandLine line(u"glossa"_s,
                     u"Explanatory dictionary of Russian. The dictionary set is the folder \"glossa\" "
                     u"of the working directory; the history is kept in its folder \"CFiles\". "
                     u"Where a window already runs on that folder, it takes WORD (or is raised) and "
                     u"this start ends."_s,
                     u"[WORD]"_s);
    const QCommandLineOption wordForms(
        u"word-forms"_s, u"Where no headword begins with a one-word query, find its dictionary form (Hunspell)."_s);
    line.parser().addOption(wordForms);
    const QCommandLineOption dark(u"dark"_s, u"Show the article page and the window dark."_s);
    line.parser().addOption(dark);

    const QCommandLineOption closeWords(u"close-words"_s,
                                        u"Where no headword begins with a one-word query (nor a dictionary form of it "
                                        u"is one), find the headword closest in spelling."_s);
    line.parser().addOption(closeWords);
    const QCommandLineOption folder(u"folder"_s, u"Run in DIR: the set is DIR/glossa, the history DIR/CFiles."_s,
                                    u"DIR"_s);
    line.parser().addOption(folder);
    const QCommandLineOption lookup(u"lookup"_s, u"Look WORD up (also: WORD alone, or after --)."_s);
    line.parser().addOption(lookup);
    const QCommandLineOption selection(u"selection"_s, u"Look up the selected text (the primary selection)."_s);
    line.parser().addOption(selection);
    const QCommandLineOption clipboard(u"clipboard"_s, u"Look up the text on the clipboard."_s);
    line.parser().addOption(clipboard);
    const QCommandLineOption popup(u"popup"_s, u"Show the article in a small window at the pointer."_s);
    line.parser().addOption(popup);
    const QCommandLineOption fullText(u"full-text"_s, u"Search WORD in the articles' text (the search window)."_s);
    line.parser().addOption(fullText);
    line.parser().addPositionalArgument(u"WORD"_s, u"The word or phrase to look up."_s);

    ViewerOptions options;
    // Help, version and parse errors all leave a status here, and nothing below runs for them.
    options.exitStatus = line.parse(arguments, out, err, 0, 1);
    if (options.exitStatus)
        return options;
    const QCommandLineParser &parser = line.parser();
    options.wordForms = parser.isSet(wordForms);
    options.closeWords = parser.isSet(closeWords);
    options.dark = parser.isSet(dark);
    options.selection = parser.isSet(selection);
    options.clipboard = parser.isSet(clipboard);
    options.popup = parser.isSet(popup);
    options.fullText = parser.isSet(fullText);

    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        // The text is never echoed: it may hold a terminal's control sequences.
        options.word = cleanLookupText(positional.constFirst());
        // The word checks come before the option checks, so "--lookup ''" reports that there is no
        // word to look up, not that --lookup needs one.
        if (options.word.isEmpty()) {
            options.exitStatus = line.usageError(err,
                                                 u"no word to look up: a word has 1 to %1 characters, "
                                                 u"no control characters, and is UTF-8"_s.arg(MaxLookupLength));
            return options;
        }
    }
    // --lookup is only a flag and is not stored: the word itself is the positional argument, so
    // --lookup given alone names nothing.
    if (parser.isSet(lookup) && positional.isEmpty()) {
        options.exitStatus = line.usageError(err, u"--lookup needs a word"_s);
        return options;
    }
    // The search window opens holding the word, so --full-text without a word has nothing to
    // search for.
    if (options.fullText && positional.isEmpty()) {
        options.exitStatus = line.usageError(err, u"--full-text needs a word"_s);
        return options;
    }
    // The checks run in order and the first failure wins: "--selection --clipboard WORD" reports
    // the clash between the two options, not the one with the word.
    if (options.selection && options.clipboard) {
        options.exitStatus = line.usageError(err, u"--selection and --clipboard exclude each other"_s);
        return options;
    }
    // The text to look up must have exactly one source: the word or one of the two options.
    if ((options.selection || options.clipboard) && !positional.isEmpty()) {
        options.exitStatus = line.usageError(err, u"a word and --selection or --clipboard exclude each other"_s);
        return options;
    }
    if (parser.isSet(folder)) {
        options.folder = parser.value(folder);
        // "--folder ''" and a path that is not a directory are rejected here. Entering the folder
        // comes later, in readStartRequest, where it can still fail.
        if (options.folder.isEmpty() || !QFileInfo(options.folder).isDir()) {
            options.exitStatus = line.usageError(err, u"--folder names no folder"_s);
            return options;
        }
    }
    return options;
}
