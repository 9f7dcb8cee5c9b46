// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Keys as an X server delivers them, for the suites that run on Xvfb with the
// layouts us,ru: each key goes to the window as a press and a release in the
// keyboard's present group, so Qt reads it through the keymap exactly as a
// real key, and a Russian group locked by the viewer turns F into "а".
namespace x11_keys {

// The group the keyboard has locked (0 the first), or -1 without XKB.
int lockedGroup();
// Locks the keyboard to `group`, as a user switching layouts does.
void lockGroup(int group);

// Whether some key of the keymap gives Russian letters.
bool hasRussianLetters();

// The key that gives `latinKeysym` in the first group (XK_f, XK_Down, ...),
// with X modifier masks (ControlMask, ShiftMask).
void press(QWidget *window, unsigned long latinKeysym, unsigned modifiers = 0);

// Types Russian lower-case letters by the keys that give them in the Russian
// group; false if the keymap has no key for one of them.
bool typeRussian(QWidget *window, const QString &letters);

} // namespace x11_keys
