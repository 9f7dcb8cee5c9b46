// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>

#include <optional>

// The viewer's settings file, CFiles/glossa.ini (INI, read through
// QSettings). The [View] group holds what the reader chose for the page:
//   Zoom=1.25   the article's zoom factor, written by the viewer
//   Dark=1      the dark page, read only
// and [Popup] the look-up popup's size:
//   Size=420,320   its inner width and height, written by the viewer
inline const QString SettingsFilePath = QStringLiteral("CFiles/glossa.ini");

// The remembered zoom factor; none when the file, the key or a usable value
// (a number within the zoom's limits) is missing.
std::optional<double> readZoomSetting(const QString &path = SettingsFilePath);
// Writes the zoom factor; a file that cannot be written costs the zoom and
// nothing else, so it reports nothing. QSettings rewrites the whole file,
// comments dropped.
void writeZoomSetting(double factor, const QString &path = SettingsFilePath);
// Dark=1 (or true) in [View].
bool readDarkSetting(const QString &path = SettingsFilePath);

// The popup's remembered inner size; none when the file, the key or a usable
// value (two whole numbers, each from 1 to 100,000) is missing.
std::optional<QSize> readPopupSize(const QString &path = SettingsFilePath);
// Writes the popup's size; as for the zoom, a file that cannot be written
// costs the size and nothing else.
void writePopupSize(QSize size, const QString &path = SettingsFilePath);
