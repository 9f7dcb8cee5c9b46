// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "app/viewer_options.h"

// The command line after the program's name, parsed as the program does
// (what it would print is dropped).
ViewerOptions parsedOptions(const QStringList &arguments);

// Writes a file, making its folders first; false on any failure.
bool writeFileAt(const QString &path, const QByteArray &bytes);
