// The word list's operations and its select handler.

#include <QScopeGuard>

#include "app/MainForm.h"
#include "app/program_state.h"
#include "lookup/query_box.h"
#include "lookup/string_grid.h"
#include "lookup/word_window.h"
#include "view/article_page.h"
#include "view/embedded_wb.h"

// In windowed mode the grid holds only a slice of the word index, so a row is an offset from the
// slice's first entry. With WindowTarget 500 and WindowBefore 10, row 0 is entry 490 and row 10 is
// the target.
int32_t TForm1::rowToEntry(int row) const
{
    const ProgramState &s = programState();
    return s.WindowedMode ? s.WindowTarget - s.WindowBefore + row : row;
}

QString TForm1::rowText(int row) const
{
    const ProgramState &s = programState();
    // Rows outside those last filled, or entries past the index's end, give an empty string, so
    // callers can compare text without their own range checks.
    if (!s.Words || row < 0 || row >= m_filledRows)
        return {};
    const int32_t entry = m_rowBase + row;
    if (entry < 0 || entry >= s.Words->count())
        return {};
    return s.Words->names(entry);
}

void TForm1::FillWordList()
{
    const ProgramState &s = programState();
    StringGrid1->setRowCount(s.Words->count());
    // One grid row per entry from entry 0 on, so rowText sees row and entry numbers coincide.
    m_rowBase = 0;
    m_filledRows = s.Words->count();
    StringGrid1->refreshRows();
}

void TForm1::CentreOnRow(int32_t target)
{
    const int32_t count = programState().Words->count();
    // This move runs with the select handler attached and shows the target's article. The three
    // moves after it add up to zero and only scroll the grid so the target sits near the middle.
    StringGrid1->setRow(target);
    const int visible = visibleRowCount(StringGrid1->height(), StringGrid1->defaultRowHeight());
    const CentringMoves moves = centringMoves(target, count, visible);

    // Detached so the scrolling moves show none of the rows passed over; the guard attaches it
    // again even when a move throws.
    StringGrid1->detachSelectHandler();
    const auto attach = qScopeGuard([this] { StringGrid1->attachSelectHandler(); });
    StringGrid1->setRow(StringGrid1->row() + moves.below);
    StringGrid1->setRow(StringGrid1->row() - moves.above - moves.below);
    StringGrid1->setRow(StringGrid1->row() + moves.above);
}

void TForm1::ShowWordWindow(int32_t target)
{
    ProgramState &s = programState();
    const int32_t count = s.Words->count();
    const int visible = visibleRowCount(StringGrid1->height(), StringGrid1->defaultRowHeight());
    // With too few visible rows, the list and the article stay as they were.
    if (visible < MinVisibleRowsForWindow)
        return;

    const WordWindow window = wordWindowAround(target, count);
    // rowToEntry reads these two fields, so they are set before the rows are refreshed.
    s.WindowTarget = target;
    s.WindowBefore = window.before;
    StringGrid1->setRowCount(window.rows);

    m_rowBase = window.start;
    m_filledRows = window.rows;
    StringGrid1->refreshRows();

    StringGrid1->detachSelectHandler();
    auto attach = qScopeGuard([this] { StringGrid1->attachSelectHandler(); });
    // By rowToEntry, row WindowBefore is the target's row.
    StringGrid1->setRow(s.WindowBefore);
    // The window can hold fewer rows than fit on screen, so centring works within the smaller
    // count.
    const CentringMoves moves = centringMoves(target, count, qMin(visible, int(window.rows)));
    StringGrid1->setRow(StringGrid1->row() + moves.below);
    StringGrid1->setRow(StringGrid1->row() - moves.above - moves.below);
    StringGrid1->setRow(StringGrid1->row() + moves.above);

    // The handler runs once, for the target's row, by a step down and back.
    if (StringGrid1->row() == StringGrid1->rowCount() - 1) {
        // The last row has no row below it to step to, so one is added for the step and taken away
        // after it.
        StringGrid1->setRowCount(StringGrid1->rowCount() + 1);
        StringGrid1->setRow(StringGrid1->row() + 1);
        // Dismissed so the guard does not attach the handler a second time on exit.
        attach.dismiss();
        StringGrid1->attachSelectHandler();
        StringGrid1->setRow(StringGrid1->row() - 1);
        StringGrid1->setRowCount(StringGrid1->rowCount() - 1);
    } else {
        StringGrid1->setRow(StringGrid1->row() + 1);
        attach.dismiss();
        StringGrid1->attachSelectHandler();
        StringGrid1->setRow(StringGrid1->row() - 1);
    }
}

void TForm1::StringGrid1SelectCell(int row)
{
    ProgramState &s = programState();
    if (!s.Words)
        return; // start-up ended before the word index existed
    Q_EMIT selectCellRan(row);
    const int32_t entry = rowToEntry(row);
    QString headword = s.Words->names(entry);
    QString article = s.Articles.getArticle(*s.Words, entry);
    // Only a row whose article could be read becomes the headword on show:
    // after a failed read the history must not take a word never shown.
    s.CurrentHeadword = std::move(headword);

    // ComboBox1Change turns ClearQueryOnSelect off, so a search keeps what the user typed even
    // when the row's text differs.
    if (QString::compare(rowText(row), ComboBox1->text(), Qt::CaseInsensitive) != 0 && s.ClearQueryOnSelect)
        ComboBox1->setText(QString());
    ComboBox1->putCaretAtEnd();

    Emb->showHtml(composePage(std::move(article), s.CurrentHeadword, s.PageHeader, s.PageFooter));
}

void TForm1::moveListBy(int step)
{
    const int row = StringGrid1->row();
    // Any positive or negative step moves a single row; at the first or last row nothing moves.
    if (step > 0 && row < StringGrid1->rowCount() - 1)
        StringGrid1->setRow(row + 1);
    else if (step < 0 && row > 0)
        StringGrid1->setRow(row - 1);
}
