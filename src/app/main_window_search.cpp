// SPDX-License-Identifier: GPL-3.0-or-later
// The search window's side of the main window: its key, and a result shown.

#include <QShortcut>

#include <memory>

#include "app/main_window.h"
#include "app/settings_file.h"
#include "fulltext/query_highlights.h"
#include "fulltext_ui/search_index_keeper.h"
#include "fulltext_ui/search_window.h"
#include "platform_gui/error_report.h"
#include "platform_gui/keyboard_layout.h"
#include "store/open_set.h"
#include "view/article_view.h"
#include "widgets/word_list_view.h"

void MainWindow::createSearchShortcut()
{
    // Wherever the focus is in this window; the view withholds the key from
    // the engine.
    m_searchShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    m_searchShortcut->setContext(Qt::WindowShortcut);
    connect(m_searchShortcut, &QShortcut::activated, this, [this] { reportErrors([this] { openSearchWindow(); }); });
}

void MainWindow::openSearchWindow()
{
    if (!m_startupDone || !m_set.words)
        return;
    if (!m_searchWindow) {
        auto *window = new SearchWindow(m_set.location(), this);
        window->setPlacement(m_articleView, SettingsFilePath);
        window->indexKeeper()->setLoadedSet(m_set.stamp);
        connect(window, &SearchWindow::resultChosen, this, [this](int32_t entry, const FullTextQuery &query) {
            reportErrors([&] { showSearchResult(entry, query); });
        });
        // Typing in the search window is in the Russian layout too.
        m_keyboardLayout->addWindow(window);
        m_searchWindow = window;
    }
    m_searchWindow->present();
}

SearchWindow *MainWindow::searchWindow() const
{
    return m_searchWindow;
}

bool MainWindow::searchWindowIsActive() const
{
    return m_searchWindow && m_searchWindow->isActiveWindow();
}

void MainWindow::showSearchResult(int32_t entry, const FullTextQuery &query)
{
    // An index that no longer matches the set is rebuilt, never searched;
    // this guards against a set changed under a running program.
    if (!m_set.words || entry < 0 || entry >= m_set.words->count())
        return;
    // The find bar's marks would mix with the search's.
    closeFindBar();
    // As a search hit moves the list, but with the query box's rule on: the
    // box is emptied when the row's text differs from it. A row that is
    // current already is not shown anew.
    if (!m_set.windowedMode)
        m_list->centreOnRow(entry);
    else if (m_list->rowToEntry(m_wordList->row()) != entry)
        m_list->showRowsAround(entry);
    auto highlighter = std::make_shared<QueryHighlighter>(query);
    m_articleView->highlight([highlighter](const QString &text) {
        QList<HighlightRange> ranges;
        for (const TextRange &range : highlighter->find(text))
            ranges.append({range.start, range.length});
        return ranges;
    });
}
