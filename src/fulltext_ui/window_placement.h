// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where a tool window of the main window goes, in screen coordinates (frame
// rectangles, the screens' available areas).
//
// Beside the main window, on the side where the screen has room for it, at
// the main window's top; where neither side has room, wherever the screens
// let it cover as little of the article view as they can (then of the main
// window, then nearest to where it would be beside it). The window is made
// no larger than the screen it goes on.
//   screens {0,0 1920x1080}, main 100,100 1000x800, size 460x520
//     -> 1100,100 460x520 (the right side has room)
QRect placeBeside(const QList<QRect> &screens, const QRect &owner, const QRect &view, QSize size);

// A remembered place kept where a screen still shows it: moved wholly onto
// the screen that shows most of it (and made no larger than that screen);
// a null rectangle when no screen shows any of it.
QRect keepOnScreens(const QList<QRect> &screens, const QRect &remembered);
