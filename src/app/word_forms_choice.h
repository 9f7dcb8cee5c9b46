#pragma once

#include <QString>

struct ViewerOptions;

// Word forms are the user's choice, off unless asked for: by "--word-forms"
// on the command line, or by WordForms=1 in the [Lookup] group of the
// settings file. A missing or unreadable file means off; the file is only
// read, never written.
inline const QString WordFormsSettingsPath = QStringLiteral("CFiles/glossa.ini");

bool wordFormsChosen(const ViewerOptions &options, const QString &settingsPath = WordFormsSettingsPath);

// Gives the program state its analyser when the user chose word forms; the
// analyser loads nothing until a search needs it.
void applyWordFormsChoice(const ViewerOptions &options);
