// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/viewer_options.h"

#include "platform/command_line.h"

using namespace Qt::StringLiterals;

ViewerOptions parseViewerOptions(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    CommandLine line(u"glossa"_s,
                     u"Explanatory dictionary of Russian. The dictionary set is the folder \"glossa\" "
                     u"of the working directory; the history is kept in its folder \"CFiles\"."_s,
                     QString());
    const QCommandLineOption wordForms(
        u"word-forms"_s, u"Where no headword begins with a one-word query, find its dictionary form (Hunspell)."_s);
    line.parser().addOption(wordForms);
    const QCommandLineOption dark(u"dark"_s, u"Show the article page and the window dark."_s);
    line.parser().addOption(dark);

    const QCommandLineOption closeWords(u"close-words"_s,
                                        u"Where no headword begins with a one-word query (nor a dictionary form of it "
                                        u"is one), find the headword closest in spelling."_s);
    line.parser().addOption(closeWords);

    ViewerOptions options;
    options.exitStatus = line.parse(arguments, out, err, 0, 0);
    if (!options.exitStatus) {
        options.wordForms = line.parser().isSet(wordForms);
        options.closeWords = line.parser().isSet(closeWords);
        options.dark = line.parser().isSet(dark);
    }
    return options;
}
