// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/window_placement.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace {

int64_t area(const QRect &rect)
{
    // Empty rectangles, including an empty intersection, count as 0.
    return rect.isEmpty() ? 0 : int64_t(rect.width()) * rect.height();
}

// The rectangle moved (and shrunk where it must be) into the screen.
QRect clampedInto(const QRect &screen, QRect rect)
{
    rect.setSize(rect.size().boundedTo(screen.size()));
    // Right edges are inclusive, so screen.right() - width + 1 is the last left edge that keeps
    // the rectangle inside; bounding the size first keeps the clamp range valid.
    rect.moveLeft(std::clamp(rect.left(), screen.left(), screen.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), screen.top(), screen.bottom() - rect.height() + 1));
    return rect;
}

int64_t distance(const QPoint &a, const QPoint &b)
{
    return int64_t(std::abs(a.x() - b.x())) + std::abs(a.y() - b.y());
}

} // namespace

QRect placeBeside(const QList<QRect> &screens, const QRect &owner, const QRect &view, QSize size)
{
    // The right candidate starts one pixel past the owner's right edge; the left one ends just
    // before its left edge.
    const QRect right(QPoint(owner.right() + 1, owner.top()), size);
    const QRect left(QPoint(owner.left() - size.width(), owner.top()), size);
    // With no screens, the right side is returned unchecked.
    if (screens.isEmpty())
        return right;
    // The best by covered view, covered main window, then the way from
    // where it would be beside the window; the right side first of equals.
    QRect best;
    std::tuple<int64_t, int64_t, int64_t> bestCost;
    for (const QRect &wanted : {right, left}) {
        for (const QRect &screen : screens) {
            if (screen.isEmpty())
                continue;
            const QRect placed = clampedInto(screen, wanted);
            const std::tuple<int64_t, int64_t, int64_t> cost{area(placed & view), area(placed & owner),
                                                             distance(placed.topLeft(), wanted.topLeft())};
            // Tuples compare element by element, and only a strictly lower cost replaces the best,
            // so among equals the right side wins, and then the earlier screen.
            if (best.isNull() || cost < bestCost) {
                best = placed;
                bestCost = cost;
            }
        }
    }
    return best;
}

QRect keepOnScreens(const QList<QRect> &screens, const QRect &remembered)
{
    const QRect *shows = nullptr;
    int64_t most = 0;
    for (const QRect &screen : screens) {
        // The screen showing the largest part of the rectangle wins; if none overlaps it, the
        // result is null.
        if (const int64_t shown = area(screen & remembered); shown > most) {
            most = shown;
            shows = &screen;
        }
    }
    return shows ? clampedInto(*shows, remembered) : QRect();
}
