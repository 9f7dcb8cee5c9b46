// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "app/settings_file.h"

struct ViewerOptions;

// The dark page is the user's choice, off unless asked for: by "--dark" or
// by Dark=1 in the [View] group of the settings file. The engine draws the
// page dark itself (Blink's forced dark mode); the widgets take a dark
// palette, message boxes and the About box with them.

// Decides, and when chosen adds the engine's flag to
// QTWEBENGINE_CHROMIUM_FLAGS, keeping the flags there. Must run before the
// application object and the engine start. Returns whether it is chosen.
bool prepareDarkPage(const ViewerOptions &options, const QString &settingsPath = SettingsFilePath);

// The dark palette for the widgets; after the application object exists.
void applyDarkPalette();
