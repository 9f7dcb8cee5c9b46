// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether the user chose a look-up (the key "WordForms" or "CloseWords") in
// the [Lookup] group of the settings file: 1 or true. False where the file
// is missing or can't be read.
bool lookupSettingOn(const QString &settingsPath, const QString &key);
