// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QString>

#include <optional>
#include <vector>

#include "widgets/word_list_view.h"

// The main window's list: 441 pixels high, so 22 rows fully visible
// (441 - 2 * 2 border - 5 strip = 432 = 22 * 19 + 14).
inline constexpr int kListHeight = 441;
inline constexpr int kShown = 22;

// "ROW n": the text of row n.
QString rowText(int row);

// A shown list with a recording select handler that throws on demand.
struct GridFixture
{
    explicit GridFixture(int rows);

    // Puts the list at a row and top row without running the handler.
    void placeAt(int row, int top);
    // Where a row stands in the viewport, in rows from the top edge.
    int shownAt(int row) const;

    struct Call
    {
        int target;
        int rowWhileRunning;
    };

    WordListView grid;
    std::vector<Call> calls;
    std::optional<int> throwOn;
};

QPoint rowCentre(const WordListView &grid, int row);

// A user action written as "key Down", "ctrl Home", "wheel -120 -60",
// "click 3", "rightclick 3", "scrollbarwheel -120", "type r", "drag 2 6".
// An action it does not know fails the test.
void perform(WordListView &grid, const QString &action);
