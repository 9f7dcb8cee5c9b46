// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup/row_window.h"

#include <algorithm>

RowWindow rowWindowAround(int32_t target, int32_t count)
{
    // Capped at count, so a short list never claims more rows before than it holds.
    const int32_t before = std::min(count, RowWindowHalf);
    // 64-bit: target + before may pass the 32-bit range near its end.
    const int64_t end = std::min<int64_t>(int64_t(target) + before, count);
    RowWindow window;
    window.start = target - before;
    window.before = before;
    // Near the start: target 10 gives start 0, before 10.
    if (window.start < 0) {
        window.before = target;
        window.start = 0;
    }
    window.rows = int32_t(end - window.start);
    return window;
}

CentringMoves centringMoves(int32_t target, int32_t count, int visibleRows)
{
    const int half = visibleRows / 2;
    CentringMoves moves{half, half};
    if (target < moves.above)
        moves.above = int(target);
    // In 64 bits as target plus half may pass the 32-bit range; target 1495, count 1500, 18
    // visible gives below 4.
    if (int64_t(target) + moves.below > int64_t(count) - 1)
        moves.below = int(count - 1 - target);
    return moves;
}
