// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/popup_placement.h"

#include <algorithm>

namespace popup_placement {

namespace {

// The start of a span of `length` on [areaStart, areaStart + areaLength):
// after the pointer where it fits, else before it, else against the edge
// it crosses.
int placeOnAxis(int pointer, int length, int areaStart, int areaLength)
{
    const int areaEnd = areaStart + areaLength; // one past the last pixel
    const int after = pointer + PointerGap;
    if (after >= areaStart && after + length <= areaEnd)
        return after;
    const int before = pointer - PointerGap - length;
    if (before >= areaStart && before + length <= areaEnd)
        return before;
    return std::clamp(after, areaStart, areaEnd - length);
}

} // namespace

QRect rectAt(QPoint pointer, QSize size, const QRect &area)
{
    if (area.isEmpty())
        return QRect(pointer + QPoint(PointerGap, PointerGap), size);
    const int width = std::clamp(size.width(), 1, area.width());
    const int height = std::clamp(size.height(), 1, area.height());
    return QRect(placeOnAxis(pointer.x(), width, area.left(), area.width()),
                 placeOnAxis(pointer.y(), height, area.top(), area.height()), width, height);
}

} // namespace popup_placement
