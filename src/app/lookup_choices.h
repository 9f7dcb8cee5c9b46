// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

#include "app/settings_file.h"
#include "lookup/headword_search.h"

struct ViewerOptions;
class CloseWordIndex;
class WordFormAnalyser;
class WordIndex;

// Word forms and close words are the user's choice, off unless asked for: by
// "--word-forms" / "--close-words" on the command line, or by WordForms=1 /
// CloseWords=1 in the [Lookup] group of the settings file (settings_file.h).
// A missing or unreadable file means off.
inline const QString LookupSettingsPath = SettingsFilePath;

bool wordFormsChosen(const ViewerOptions &options, const QString &settingsPath = LookupSettingsPath);
bool closeWordsChosen(const ViewerOptions &options, const QString &settingsPath = LookupSettingsPath);

// What the main window's search is widened with: the analyser of word forms
// (it loads nothing until a search needs it) and the close-word index (empty
// until built from the word index); each only where the user chose it.
class LookupChoices
{
public:
    LookupChoices();
    ~LookupChoices();
    LookupChoices(LookupChoices &&) noexcept;
    LookupChoices &operator=(LookupChoices &&) noexcept;

    static LookupChoices chosenBy(const ViewerOptions &options, const QString &settingsPath = LookupSettingsPath);

    WordFormAnalyser *wordForms() const { return m_wordForms.get(); }
    void setWordForms(std::unique_ptr<WordFormAnalyser> analyser);
    const CloseWordIndex *closeWords() const { return m_closeWords.get(); }

    // The choices for a search over `words`; the close-word index is built
    // from them first where it is not yet.
    SearchChoices forSearch(const WordIndex &words);
    // Builds the close-word index from the word index, where chosen.
    void buildCloseWords(const WordIndex &words);

private:
    std::unique_ptr<WordFormAnalyser> m_wordForms;
    std::unique_ptr<CloseWordIndex> m_closeWords;
};
