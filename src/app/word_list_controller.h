// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

struct ViewedSet;
class WordListView;

// The word list's rows over the opened set's word index: which entry each row
// shows, the window of rows in windowed mode, the moves that centre a row, and
// the headword on show. The view's select handler stays the window's.
class WordListController
{
public:
    WordListController(WordListView &view, const ViewedSet &set);

    // The entry a row shows, and the row's text (empty past the filled rows).
    int32_t rowToEntry(int row) const;
    QString rowText(int row) const;

    // Full mode: a row for every entry.
    void fillList();
    // Full mode: the target becomes current and is centred where it can be.
    void centreOnRow(int32_t target);
    // Windowed mode: the rows around the target, which becomes current; the
    // select handler runs once, for the target.
    void showRowsAround(int32_t target);
    // One row down (+1) or up (-1), within the rows there are.
    void moveBy(int step);

    // The headword whose article is on show: the last row chosen whose article
    // was read (empty before the first).
    const QString &currentHeadword() const { return m_currentHeadword; }
    void setCurrentHeadword(QString headword) { m_currentHeadword = std::move(headword); }

    // Windowed mode: the entry the window was built around, and its row.
    int32_t windowTarget() const { return m_windowTarget; }
    int32_t windowBefore() const { return m_windowBefore; }

    // Whether choosing a row whose text differs from the query box's empties
    // the box; off while a search moves the list.
    bool clearQueryOnSelect() const { return m_clearQueryOnSelect; }
    void setClearQueryOnSelect(bool on) { m_clearQueryOnSelect = on; }

private:
    WordListView &m_view;
    const ViewedSet &m_set;
    int32_t m_rowBase = 0; // entry shown in row 0
    int32_t m_filledRows = 0; // rows that show a headword
    int32_t m_windowTarget = 0;
    int32_t m_windowBefore = 0;
    bool m_clearQueryOnSelect = true;
    QString m_currentHeadword;
};
