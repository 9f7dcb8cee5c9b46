// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

// A window's remembered place and size in the viewer's settings file:
//   [SearchWindow]
//   Geometry=1100,100,460,520   the frame's top left, then the inner width
//                               and height
// A null rectangle when the file, the key or a usable value is missing.
QRect readWindowGeometry(const QString &path, const QString &group);
// A file that cannot be written costs the place and nothing else, so it
// reports nothing.
void writeWindowGeometry(const QString &path, const QString &group, const QRect &geometry);
