// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/word_list_controller.h"

#include <QScopeGuard>

#include "app/viewed_set.h"
#include "lookup/row_window.h"
#include "widgets/word_list_view.h"

WordListController::WordListController(WordListView &view, const ViewedSet &set)
    : m_view(view)
    , m_set(set)
{
}

int32_t WordListController::rowToEntry(int row) const
{
    // In windowed mode the target sits at row m_windowBefore, so row r shows entry target − before
    // + r. For example, with target 500 and before 20, row 0 shows entry 480 and row 20 shows
    // entry 500. In full mode rows and entries are the same.
    return m_set.windowedMode ? m_windowTarget - m_windowBefore + row : row;
}

QString WordListController::rowText(int row) const
{
    // Rows at or past m_filledRows, such as the spare row that showRowsAround adds for a moment,
    // have no text.
    if (!m_set.words || row < 0 || row >= m_filledRows)
        return {};
    const int32_t entry = m_rowBase + row;
    if (entry < 0 || entry >= m_set.words->count())
        return {};
    return m_set.words->names(entry);
}

void WordListController::fillList()
{
    m_view.setRowCount(m_set.words->count());
    m_rowBase = 0;
    m_filledRows = m_set.words->count();
    m_view.refreshRows();
}

void WordListController::centreOnRow(int32_t target)
{
    const int32_t count = m_set.words->count();
    m_view.setRow(target);
    const int visible = visibleRowCount(m_view.height(), m_view.defaultRowHeight());
    const CentringMoves moves = centringMoves(target, count, visible);

    // The handler is detached while the row moves, so that the rows passed on the way do not fire
    // it; the guard attaches it again on every exit.
    m_view.detachSelectHandler();
    const auto attach = qScopeGuard([this] { m_view.attachSelectHandler(); });
    // The three moves add up to zero (+below, −above−below, +above), so the current row ends on
    // the target.
    m_view.setRow(m_view.row() + moves.below);
    m_view.setRow(m_view.row() - moves.above - moves.below);
    m_view.setRow(m_view.row() + moves.above);
}

void WordListController::showRowsAround(int32_t target)
{
    const int32_t count = m_set.words->count();
    const int visible = visibleRowCount(m_view.height(), m_view.defaultRowHeight());
    // With too few rows on screen nothing changes, and the previous window and its mapping stay.
    if (visible < MinVisibleRowsForWindow)
        return;

    const RowWindow window = rowWindowAround(target, count);
    m_windowTarget = target;
    m_windowBefore = window.before;
    m_view.setRowCount(window.rows);

    m_rowBase = window.start;
    m_filledRows = window.rows;
    m_view.refreshRows();

    m_view.detachSelectHandler();
    auto attach = qScopeGuard([this] { m_view.attachSelectHandler(); });
    m_view.setRow(m_windowBefore);
    // The centring is limited to the rows the window has, since it may hold fewer rows than fit on
    // screen.
    const CentringMoves moves = centringMoves(target, count, qMin(visible, int(window.rows)));
    m_view.setRow(m_view.row() + moves.below);
    m_view.setRow(m_view.row() - moves.above - moves.below);
    m_view.setRow(m_view.row() + moves.above);

    // The handler runs once, for the target's row, by a step down and back.
    if (m_view.row() == m_view.rowCount() - 1) {
        m_view.setRowCount(m_view.rowCount() + 1);
        m_view.setRow(m_view.row() + 1);
        // Dismissed so that the guard does not attach the handler a second time when it goes out
        // of scope.
        attach.dismiss();
        m_view.attachSelectHandler();
        m_view.setRow(m_view.row() - 1);
        m_view.setRowCount(m_view.rowCount() - 1);
    } else {
        m_view.setRow(m_view.row() + 1);
        attach.dismiss();
        m_view.attachSelectHandler();
        m_view.setRow(m_view.row() - 1);
    }
}

void WordListController::moveBy(int step)
{
    const int row = m_view.row();
    // At the first or last row a step the same way does nothing, and any step other than zero
    // moves by exactly one row.
    if (step > 0 && row < m_view.rowCount() - 1)
        m_view.setRow(row + 1);
    else if (step < 0 && row > 0)
        m_view.setRow(row - 1);
}
