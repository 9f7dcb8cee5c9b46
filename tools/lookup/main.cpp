// SPDX-License-Identifier: GPL-3.0-or-later
// glossa-lookup: prints the entry the viewer would select for a query.
// Exit status: 0 found, 1 nothing matches, 2 errors and bad usage.

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <memory>

#include "full_text_lookup.h"
#include "lookup/close_words.h"
#include "lookup/headword_search.h"
#include "lookup/search.h"
#include "lookup/word_form_analyser.h"
#include "page/article_page.h"
#include "store/dictionary_set.h"
#include "store/html_markup.h"
#include "store/open_set.h"
#include "tool_command_line.h"

using namespace Qt::StringLiterals;

namespace {

// Headwords may begin with a hyphen ("-ТО"): a query such as "-то" is text,
// not a cluster of one-letter options. Only "-" plus an ASCII letter, and
// "--...", are taken as options.
QStringList queriesAfterDoubleDash(const QStringList &arguments)
{
    QStringList options;
    QStringList texts;
    for (const QString &a : arguments) {
        // An argument is query text only if it has a hyphen plus something other than a second
        // hyphen or an ASCII letter: "-то" and "-1" are text, while "-v", "--format" and a lone
        // "-" stay where they are.
        const bool text = a.size() > 1 && a[0] == u'-' && a[1] != u'-' && !(a[1].isLetter() && a[1].unicode() < 128);
        (text ? texts : options).append(a);
    }
    if (texts.isEmpty())
        return arguments;
    // Texts go after a single "--" so the parser reads them as positional. For example, ["-то",
    // "--format", "json"] becomes ["--format", "json", "--", "-то"], and an existing "--" is not
    // doubled.
    if (!options.contains(u"--"_s))
        options.append(u"--"_s);
    return options + texts;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ToolCommandLine tool(u"glossa-lookup"_s,
                         u"Prints the entry the viewer would select for a query. Exit status: 0 found, "
                         u"1 nothing matches, 2 errors and bad usage."_s,
                         u"<query>"_s);
    const QCommandLineOption setOption = setFolderOption();
    const QCommandLineOption baseOption = setBaseNameOption();
    const QCommandLineOption formatOption(
        u"format"_s, u"html (the page's article, headword in bold), text or json; html unless given."_s, u"format"_s,
        u"html"_s);
    const QCommandLineOption wordFormsOption(
        u"word-forms"_s, u"Where no headword begins with the query, try its dictionary forms (Hunspell)."_s);
    const QCommandLineOption closeWordsOption(
        u"close-words"_s,
        u"Where nothing else finds a headword for a one-word query, take the headword closest in "
        u"spelling."_s);
    tool.parser().addOptions({setOption, baseOption, formatOption, wordFormsOption, closeWordsOption});
    const QCommandLineOption fullTextOption(
        u"full-text"_s, u"The articles that hold the query's words, best first (text unless --format json)."_s);
    const QCommandLineOption limitOption(
        u"limit"_s, u"With --full-text: at most N results, 0 for all; 50 unless given."_s, u"N"_s, u"50"_s);
    tool.parser().addOptions({fullTextOption, limitOption});
    tool.parser().addPositionalArgument(u"query"_s, u"The text typed into the query box."_s);
    // When parse yields a value, main returns it at once as the exit status instead of going on to
    // the lookup.
    if (const std::optional<int> done = tool.parse(queriesAfterDoubleDash(app.arguments().mid(1)), 1, 1))
        return *done;
    const QCommandLineParser &parser = tool.parser();
    const QString format = parser.value(formatOption);
    if (format != u"html"_s && format != u"text"_s && format != u"json"_s)
        return tool.usageError(u"unknown format \"%1\""_s.arg(format));
    const QString query = parser.positionalArguments().at(0);
    const bool wordForms = parser.isSet(wordFormsOption);
    const bool closeWords = parser.isSet(closeWordsOption);
    if (parser.isSet(fullTextOption)) {
        // The format's default is "html", so isSet is what tells an explicit --format html apart
        // from none. Without --format, full-text prints text, because the json flag passed below
        // is false.
        if (wordForms || closeWords || (parser.isSet(formatOption) && format == u"html"_s))
            return tool.usageError(u"--full-text prints text or json, without --word-forms or --close-words"_s);
        bool limitOk = false;
        // toInt leaves limitOk false for a non-number such as "ten". The help text gives 0 as the
        // value for all results.
        const int limit = parser.value(limitOption).toInt(&limitOk);
        if (!limitOk || limit < 0)
            return tool.usageError(u"--limit takes a number, 0 or more"_s);
        // 2 is the error status named in the header comment. The lambda's own result is the status
        // on success.
        return tool.run(2, [&] {
            return printFullTextResults(tool.console.out, tool.console.err, u"glossa-lookup"_s,
                                        SetLocation{parser.value(setOption), parser.value(baseOption)}, query, limit,
                                        format == u"json"_s);
        });
    }
    // --limit has no meaning for a headword lookup, so it is refused rather than ignored.
    if (parser.isSet(limitOption))
        return tool.usageError(u"--limit goes with --full-text"_s);

    return tool.run(2, [&] {
        OpenedSet set;
        openDictionarySet(SetLocation{parser.value(setOption), parser.value(baseOption)}, set);

        // The analyser and the close-word index are built only when their option is set. Otherwise
        // null pointers go to HeadwordSearch.
        const std::unique_ptr<WordFormAnalyser> analyser = wordForms ? std::make_unique<WordFormAnalyser>() : nullptr;
        const std::unique_ptr<CloseWordIndex> closeIndex = closeWords ? std::make_unique<CloseWordIndex>(set.words)
                                                                      : nullptr;
        const SearchHit hit = HeadwordSearch(set.words, set.windowed, set.letters, {analyser.get(), closeIndex.get()})
                                  .find(query);
        // A negative entry means no step found a headword, which gives exit status 1, separate
        // from errors.
        const int32_t entry = hit.entry;
        if (entry < 0) {
            // The message shows the query after normalizeQuery, not as typed.
            tool.error(u"no headword begins with \"%1\""_s.arg(normalizeQuery(query)));
            return 1;
        }
        const QString headword = set.words.names(entry);
        QString article = set.articles.getArticle(set.words, entry);

        QTextStream &out = tool.console.out;
        if (format == u"json"_s) {
            QJsonObject object{{u"entry"_s, entry}, {u"headword"_s, headword}, {u"article"_s, article}};
            // At most one of "close" and "form" is added. A close-word hit gets "close" even under
            // --word-forms, and "form" appears only with --word-forms, holding null when
            // hit.wordForm is empty.
            if (hit.closeWord) // the headword closest to a misspelt query; no form found it
                object.insert(u"close"_s, headword);
            else if (wordForms) // the analyser's form that found the headword; null for a prefix match
                object.insert(u"form"_s, hit.wordForm.isEmpty() ? QJsonValue() : QJsonValue(hit.wordForm));
            // Compact output keeps the whole object on one line, ended by a newline.
            out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << u'\n';
        } else if (format == u"text"_s) {
            // In text format the article's markup goes through htmlToPlainText, and the headword
            // is not bolded.
            out << htmlToPlainText(article) << u'\n';
        } else {
            // As the viewer shows it: the article's first characters, as many as
            // the headword has, in bold.
            boldHeadword(article, headword.size());
            out << article << u'\n';
        }
        // The stream is flushed before the status is returned, so the output is written out by
        // then.
        out.flush();
        return 0;
    });
}
