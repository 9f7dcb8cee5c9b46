// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

#include "fulltext_ui/loaded_set.h"
#include "store/article_file.h"
#include "store/letter_index.h"
#include "store/open_set.h"
#include "store/word_index.h"

// The dictionary set the main window has opened, with what start-up read of
// it: the letter index and its mode, the word index, the article file, and
// the page header and footer every article is shown with.
struct ViewedSet
{
    // The set's folder and its files' base name.
    QString name;
    // A letter index is there: the list shows a window of rows around an entry.
    bool windowedMode = false;
    LetterIndex letters{};
    // Null until start-up has loaded it, and again after the close.
    std::unique_ptr<WordIndex> words;
    ArticleFile articles;
    QString pageHeader;
    QString pageFooter;
    // The set's files as loaded: a full-text index of other files is never used.
    SetStamp stamp;

    SetLocation location() const { return {name, name}; }
};
