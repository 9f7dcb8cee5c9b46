#pragma once

#include <QString>
#include <QStringList>

// Word forms are the user's choice, off unless asked for: by "--word-forms"
// on the command line, or by WordForms=1 in the [Lookup] group of the
// settings file. A missing or unreadable file means off; the file is only
// read, never written.
inline const QString WordFormsSettingsPath = QStringLiteral("CFiles/glossa.ini");

bool wordFormsChosen(const QStringList &arguments, const QString &settingsPath = WordFormsSettingsPath);

// Close words are chosen the same way, by "--close-words" or by CloseWords=1
// in the same group.
bool closeWordsChosen(const QStringList &arguments, const QString &settingsPath = WordFormsSettingsPath);

// Gives the program state its analyser when the user chose word forms (it
// loads nothing until a search needs it), and its close-word index, empty
// until the word index is loaded, when the user chose close words.
void applyWordFormsChoice(const QStringList &arguments);
