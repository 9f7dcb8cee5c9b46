// The search window's side of the main window: its key, and a result shown.

#include <QShortcut>

#include <memory>

#include "app/MainForm.h"
#include "app/program_state.h"
#include "app/settings_file.h"
#include "fulltext/query_highlights.h"
#include "fulltext_ui/search_index_keeper.h"
#include "fulltext_ui/search_window.h"
#include "lookup/string_grid.h"
#include "platform/error_report.h"
#include "platform/keyboard_layout.h"
#include "store/open_set.h"
#include "view/embedded_wb.h"

void TForm1::createSearchShortcut()
{
    // Wherever the focus is in this window; the view withholds the key from
    // the engine.
    m_searchShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    m_searchShortcut->setContext(Qt::WindowShortcut);
    connect(m_searchShortcut, &QShortcut::activated, this, [this] { reportErrors([this] { openSearchWindow(); }); });
}

void TForm1::openSearchWindow()
{
    const ProgramState &s = programState();
    if (!s.StartupDone || !s.Words)
        return;
    if (!m_searchWindow) {
        auto *window = new SearchWindow(SetLocation{s.DictName, s.DictName}, this);
        window->setPlacement(Emb, SettingsFilePath);
        window->indexKeeper()->setLoadedSet(s.LoadedSet);
        connect(window, &SearchWindow::resultChosen, this, [this](int32_t entry, const FullTextQuery &query) {
            reportErrors([&] { showSearchResult(entry, query); });
        });
        // Typing in the search window is in the Russian layout too.
        m_keyboardLayout->addWindow(window);
        m_searchWindow = window;
    }
    m_searchWindow->present();
}

SearchWindow *TForm1::searchWindow() const
{
    return m_searchWindow;
}

bool TForm1::searchWindowIsActive() const
{
    return m_searchWindow && m_searchWindow->isActiveWindow();
}

void TForm1::showSearchResult(int32_t entry, const FullTextQuery &query)
{
    ProgramState &s = programState();
    // An index that no longer matches the set is rebuilt, never searched;
    // this guards against a set changed under a running program.
    if (!s.Words || entry < 0 || entry >= s.Words->count())
        return;
    // The find bar's marks would mix with the search's.
    closeFindBar();
    // As a search hit moves the list, but with the query box's rule on: the
    // box is emptied when the row's text differs from it. A row that is
    // current already is not shown anew.
    if (!s.WindowedMode)
        CentreOnRow(entry);
    else if (rowToEntry(StringGrid1->row()) != entry)
        ShowWordWindow(entry);
    auto highlighter = std::make_shared<QueryHighlighter>(query);
    Emb->highlight([highlighter](const QString &text) {
        QList<HighlightRange> ranges;
        for (const TextRange &range : highlighter->find(text))
            ranges.append({range.start, range.length});
        return ranges;
    });
}
