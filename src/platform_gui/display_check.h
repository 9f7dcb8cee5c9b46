// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>

// Whether the toolkit's platform needs a window system that cannot be had:
// no QT_QPA_PLATFORM (or xcb, wayland) and neither a Wayland socket named
// nor an X server that answers on DISPLAY. Other platforms (offscreen for
// one) need no display and are never missing one.
bool graphicalSessionMissing(const QProcessEnvironment &environment);

// The one sentence the viewer prints before it ends with status 1.
QString noGraphicalSessionMessage();
