#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "fulltext_ui/loaded_set.h"
#include "lookup/close_words.h"
#include "lookup/word_form_analyser.h"
#include "store/article_file.h"
#include "store/letter_index.h"
#include "store/word_index.h"

// Program-wide state of the main window's module: one of each for the whole
// run, outside the window object, with these values when the program starts.
struct ProgramState
{
    QString DictName;
    bool WindowedMode = false;
    LetterIndex Letters{};
    ArticleFile Articles;
    QString PageHeader;
    QString PageFooter;
    std::unique_ptr<WordIndex> Words;
    QString CurrentHeadword;
    int32_t WindowTarget = 0;
    int32_t WindowBefore = 0;
    bool ClearQueryOnSelect = true;
    bool StartupDone = false;
    // The analyser of word forms when the user chose them; none otherwise.
    std::unique_ptr<WordFormAnalyser> WordForms;
    // The close-word index when the user chose close words, built from Words
    // once they are loaded; none otherwise.
    std::unique_ptr<CloseWordIndex> CloseWords;
    // The set's files as loaded: a full-text index of other files is never used.
    SetStamp LoadedSet;
};

ProgramState &programState();

// Back to the values at program start (the module's finalisation; tests
// call it between windows).
void resetProgramState();
