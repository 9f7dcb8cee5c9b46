#pragma once

#include <QString>

#include "app/settings_file.h"

struct ViewerOptions;

// Word forms and close words are the user's choice, off unless asked for: by
// "--word-forms" / "--close-words" on the command line, or by WordForms=1 /
// CloseWords=1 in the [Lookup] group of the settings file (settings_file.h).
// A missing or unreadable file means off.
inline const QString WordFormsSettingsPath = SettingsFilePath;

bool wordFormsChosen(const ViewerOptions &options, const QString &settingsPath = WordFormsSettingsPath);
bool closeWordsChosen(const ViewerOptions &options, const QString &settingsPath = WordFormsSettingsPath);

// Gives the program state its analyser when the user chose word forms (it
// loads nothing until a search needs it), and its close-word index, empty
// until the word index is loaded, when the user chose close words.
void applyWordFormsChoice(const ViewerOptions &options);
