#pragma once

#include <QString>

#include "app/settings_file.h"

struct ViewerOptions;

// Word forms are the user's choice, off unless asked for: by "--word-forms"
// on the command line, or by WordForms=1 in the [Lookup] group of the
// settings file (settings_file.h). A missing or unreadable file means off.
inline const QString WordFormsSettingsPath = SettingsFilePath;

bool wordFormsChosen(const ViewerOptions &options, const QString &settingsPath = WordFormsSettingsPath);

// Gives the program state its analyser when the user chose word forms; the
// analyser loads nothing until a search needs it.
void applyWordFormsChoice(const ViewerOptions &options);
