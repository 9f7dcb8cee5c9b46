/*
 * Decides whether word forms and close words are on, taking the command-line flag first and
 * otherwise the [Lookup] group of the settings file, and then gives the program state the helpers
 * that were chosen. Both choices share one reader and differ only in their flag and key.
 */
#include "app/word_forms_choice.h"

#include <QFileInfo>
#include <QSettings>

#include "app/program_state.h"
#include "app/viewer_options.h"
#include "lookup/close_words.h"
#include "lookup/word_form_analyser.h"

using namespace Qt::StringLiterals;

namespace {

// The option given on the command line, or the key of the [Lookup] group set
// to 1 or true.
bool lookupChoiceMade(bool onCommandLine, const QString &key, const QString &settingsPath)
{
    // The command line wins: when the flag is given the file is never opened, so the file cannot
    // turn a choice off.
    if (onCommandLine)
        return true;
    if (!QFileInfo(settingsPath).isFile())
        return false;
    const QSettings settings(settingsPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    const QString value = settings.value(u"Lookup/"_s + key).toString().trimmed();
    // The value is trimmed, then only "1" or "true" in any case counts; "yes", "0" or a missing
    // key leaves the choice off.
    return value == u"1"_s || value.compare(u"true"_s, Qt::CaseInsensitive) == 0;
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

void applyWordFormsChoice(const ViewerOptions &options)
{
    if (wordFormsChosen(options))
        programState().WordForms = std::make_unique<WordFormAnalyser>();
    if (closeWordsChosen(options))
        programState().CloseWords = std::make_unique<CloseWordIndex>();
}
