// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lookup_choices.h"

#include "app/viewer_options.h"
#include "lookup/close_words.h"
#include "lookup/lookup_settings.h"
#include "lookup/word_form_analyser.h"

using namespace Qt::StringLiterals;

namespace {

// The option given on the command line, or the key of the [Lookup] group set
// to 1 or true.
bool lookupChoiceMade(bool onCommandLine, const QString &key, const QString &settingsPath)
{
    // The settings file is read only when the command-line flag is off, since || stops at the
    // first true operand.
    return onCommandLine || lookupSettingOn(settingsPath, key);
}

} // namespace

bool wordFormsChosen(const ViewerOptions &options, const QString &settingsPath)
{
    return lookupChoiceMade(options.wordForms, u"WordForms"_s, settingsPath);
}

bool closeWordsChosen(const ViewerOptions &options, const QString &settingsPath)
{
    return lookupChoiceMade(options.closeWords, u"CloseWords"_s, settingsPath);
}

// These are defaulted here rather than in the header, where WordFormAnalyser and CloseWordIndex
// are only forward-declared: the unique_ptr members need complete types to be destroyed.
LookupChoices::LookupChoices() = default;
LookupChoices::~LookupChoices() = default;
LookupChoices::LookupChoices(LookupChoices &&) noexcept = default;
LookupChoices &LookupChoices::operator=(LookupChoices &&) noexcept = default;

LookupChoices LookupChoices::chosenBy(const ViewerOptions &options, const QString &settingsPath)
{
    // Each part is made only where it was chosen; an unchosen one stays null, and forSearch then
    // hands on a null pointer for it.
    LookupChoices choices;
    if (wordFormsChosen(options, settingsPath))
        choices.m_wordForms = std::make_unique<WordFormAnalyser>();
    if (closeWordsChosen(options, settingsPath))
        choices.m_closeWords = std::make_unique<CloseWordIndex>();
    return choices;
}

void LookupChoices::setWordForms(std::unique_ptr<WordFormAnalyser> analyser)
{
    m_wordForms = std::move(analyser);
}

SearchChoices LookupChoices::forSearch(const WordIndex &words)
{
    // The index is rebuilt only when it was built from some other word index, so repeated searches
    // over one set build it once.
    if (m_closeWords && !m_closeWords->isBuiltFrom(words))
        m_closeWords->build(words);
    return {m_wordForms.get(), m_closeWords.get()};
}

void LookupChoices::buildCloseWords(const WordIndex &words)
{
    // Unlike forSearch, this rebuilds even where the index is already built from these words.
    if (m_closeWords)
        m_closeWords->build(words);
}
