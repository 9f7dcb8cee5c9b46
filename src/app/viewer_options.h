// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// What the viewer's command line asks for:
//   glossa [options] [--folder DIR] [--lookup] [WORD]
//   glossa [options] -- WORD          (a word that begins with "-")
// The dictionary set is the folder "glossa" of the working directory, which
// --folder sets.
struct ViewerOptions
{
    // Set when the program ends without a window (help, version, bad usage).
    std::optional<int> exitStatus;
    // --word-forms: a one-word query that no headword begins with finds its
    // dictionary form.
    bool wordForms = false;
    // --close-words: a one-word query that no headword begins with (nor a
    // dictionary form of it) finds the headword closest in spelling.
    bool closeWords = false;
    // --dark: the article page and the window dark.
    bool dark = false;
    // --folder DIR: the working folder; empty: the current one.
    QString folder;
    // WORD (also after --lookup or --): the text to look up, cleaned as a
    // look-up from the article is; empty: none.
    QString word;
    // --selection, --clipboard: the text to look up is the primary selection
    // or the clipboard's.
    bool selection = false;
    bool clipboard = false;
    // --popup: the article in a small window at the pointer.
    bool popup = false;
    // --full-text: WORD is searched in the articles' text: the search window
    // "Поиск по статьям" opens holding it.
    bool fullText = false;
};

// --help and --version answer on `out`; anything else is a usage error on
// `err` with status 2: an unknown option, more than one word, a word with
// nothing to look up in it (empty, only blanks or punctuation, longer than
// 130 characters, with control characters or text that is not UTF-8), a word
// together with --selection or --clipboard, both of those, --lookup without
// a word, --full-text without a word, a --folder that is not a folder. `arguments` excludes the
// program's name.
ViewerOptions parseViewerOptions(const QStringList &arguments, QTextStream &out, QTextStream &err);
