// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Brings a top-level window to the front for a request that another process
// (a second start of the program) made, with that process's activation
// token:
// - Wayland: the token is put into XDG_ACTIVATION_TOKEN just before the
//   activation, where the toolkit reads it (and unsets it).
// - X11: the time in the startup id's "_TIME<n>" is the user's time that
//   the window manager weighs against focus stealing; the activation is
//   asked for with it.
// Where the desktop still does not activate the window, the window asks for
// the user's attention. Nothing hides and shows the window or fakes input.
void activateForRequest(QWidget *window, const QString &token);

// The X server time in a startup id ("...._TIME12345"); 0 when it has none.
unsigned long startupIdTime(const QString &startupId);
