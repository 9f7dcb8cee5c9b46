// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <optional>

class QTextStream;

// What the viewer's command line asks for. It takes options only: the
// dictionary set is always the folder "glossa" of the working directory.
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
};

// --help and --version answer on `out`; anything else is a usage error on
// `err` with status 2. `arguments` excludes the program's name.
ViewerOptions parseViewerOptions(const QStringList &arguments, QTextStream &out, QTextStream &err);
