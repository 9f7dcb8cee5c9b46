// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the look-up popup goes, in screen coordinates: its top left a few
// pixels below and right of the pointer, on the available area of the
// screen the pointer is on. Where it would cross the area's right (bottom)
// edge it goes to the left of (above) the pointer instead, and where neither
// side has room it is pushed against the area's edge; it is made no larger
// than the area first.
//   pointer 100,100, size 400x300, area 0,0 1280x1024 -> 104,104 400x300
//   pointer 1200,100, same                            -> 796,104 400x300 (left of it)
//   pointer 1200,1000, same                           -> 796,696 400x300 (above and left)
//   pointer 10,10, size 2000x300, area 0,0 1280x1024  -> 0,14 1280x300 (as wide as the area)
namespace popup_placement {

// The gap between the pointer and the popup's nearest edges.
inline constexpr int PointerGap = 4;

QRect rectAt(QPoint pointer, QSize size, const QRect &area);

} // namespace popup_placement
