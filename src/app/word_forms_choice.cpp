#include "app/word_forms_choice.h"

#include <QFileInfo>
#include <QSettings>

#include "app/program_state.h"
#include "lookup/close_words.h"
#include "lookup/word_form_analyser.h"

using namespace Qt::StringLiterals;

namespace {

// The option on the command line, or the key of the [Lookup] group set to 1 or true.
bool lookupChoiceMade(const QStringList &arguments, const QString &option, const QString &key,
                      const QString &settingsPath)
{
    // The first argument is the program.
    if (arguments.mid(1).contains(option))
        return true;
    if (!QFileInfo(settingsPath).isFile())
        return false;
    const QSettings settings(settingsPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    const QString value = settings.value(u"Lookup/"_s + key).toString().trimmed();
    return value == u"1"_s || value.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

bool wordFormsChosen(const QStringList &arguments, const QString &settingsPath)
{
    return lookupChoiceMade(arguments, u"--word-forms"_s, u"WordForms"_s, settingsPath);
}

bool closeWordsChosen(const QStringList &arguments, const QString &settingsPath)
{
    return lookupChoiceMade(arguments, u"--close-words"_s, u"CloseWords"_s, settingsPath);
}

void applyWordFormsChoice(const QStringList &arguments)
{
    if (wordFormsChosen(arguments))
        programState().WordForms = std::make_unique<WordFormAnalyser>();
    if (closeWordsChosen(arguments))
        programState().CloseWords = std::make_unique<CloseWordIndex>();
}
