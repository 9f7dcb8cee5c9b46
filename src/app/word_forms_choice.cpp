#include "app/word_forms_choice.h"

#include <QFileInfo>
#include <QSettings>

#include "app/program_state.h"
#include "app/viewer_options.h"
#include "lookup/word_form_analyser.h"

using namespace Qt::StringLiterals;

bool wordFormsChosen(const ViewerOptions &options, const QString &settingsPath)
{
    if (options.wordForms)
        return true;
    if (!QFileInfo(settingsPath).isFile())
        return false;
    const QSettings settings(settingsPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    const QString value = settings.value(u"Lookup/WordForms"_s).toString().trimmed();
    return value == u"1"_s || value.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

void applyWordFormsChoice(const ViewerOptions &options)
{
    if (wordFormsChosen(options))
        programState().WordForms = std::make_unique<WordFormAnalyser>();
}
