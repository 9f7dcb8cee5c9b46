// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The word list's arithmetic, free of any window: which entries a window of
// the list holds, and how far the centring moves go above and below a row.

// Entries in a window before the target, and from the target onward.
constexpr int32_t RowWindowHalf = 400;
// A window is built only when at least this many rows are visible.
constexpr int MinVisibleRowsForWindow = 3;

// The rows that count as visible: the list's height over its row height.
constexpr int visibleRowCount(int listHeight, int rowHeight)
{
    return rowHeight > 0 ? listHeight / rowHeight : 0;
}

// Entries [start, start + rows) around target, with the target in row
// before: at most 400 entries before it and 399 after it, cut at the word
// index's ends. count 1500: target 1000 -> 600, 800 rows, before 400;
// target 399 -> 0, 799, 399; target 1499 -> 1099, 401, 400.
struct RowWindow
{
    int32_t start = 0;
    int32_t rows = 0;
    int32_t before = 0;
};
RowWindow rowWindowAround(int32_t target, int32_t count);

// How many rows the centring keeps above and below target: half of the
// visible rows each, cut at the word index's first and last entry.
// target 5, count 1500, 18 visible -> 5 above, 9 below.
struct CentringMoves
{
    int above = 0;
    int below = 0;
};
CentringMoves centringMoves(int32_t target, int32_t count, int visibleRows);
