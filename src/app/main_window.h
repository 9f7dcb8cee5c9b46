// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/lookup_choices.h"
#include "app/viewed_set.h"
#include "app/word_list_controller.h"

class QAction;
class QShortcut;
class QMouseEvent;
class QFrame;
class QThread;
class QTimer;
class QToolButton;
class PanelSplitter;
class ArticleContextMenu;
class QueryBox;
class ArticleView;
class WordListView;
class WordIndex;
class WordIndexPreload;
struct SetLocation;
class RussianKeyboardLayout;
class SelectionLookup;
class ZoomControl;
class FindBar;
class SearchWindow;
struct FullTextQuery;
namespace word_index_cache {
class CacheWrite;
}

// The main window: query box and word list on the left, the article view on
// the right. It owns the set it opened, the word list's controller and the
// user's look-up choices. Each handler is a boundary where errors end in the
// error report.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // wordIndexCache: the folder of the word index's cache files
    // (store/word_index_cache.h); without one the index is read from its file
    // at every start.
    explicit MainWindow(QWidget *parent = nullptr, const QString &wordIndexCache = QString());
    ~MainWindow() override;

    // The controls.
    QueryBox *queryBox() const { return m_queryBox; }
    WordListView *wordList() const { return m_wordList; }
    ArticleView *articleView() const { return m_articleView; }
    // The view's sunken 2-pixel edge inside the article panel; the view fills it.
    QFrame *articleFrame() const { return m_articleFrame; }
    QFrame *articlePanel() const { return m_articlePanel; }
    QWidget *contentPanel() const { return m_contentPanel; }
    QWidget *lookupPanel() const { return m_lookupPanel; }
    PanelSplitter *splitter() const { return m_splitter; }
    QToolButton *aboutButton() const { return m_aboutButton; }
    ArticleContextMenu *contextMenu() const { return m_contextMenu; }
    QAction *copyAction() const;
    // Every 100 ms: the look-up's tick. Every 300 ms: the focus into the view
    // where the pointer rests on it.
    QTimer *pointerWatch() const { return m_pointerWatch; }
    QTimer *viewFocusRetry() const { return m_viewFocusRetry; }

    // What the window works with: the set it opened, the word list's rows,
    // and the user's look-up choices (set before the window is shown).
    const ViewedSet &viewedSet() const { return m_set; }
    WordListController &wordListController() { return *m_list; }
    const WordListController &wordListController() const { return *m_list; }
    LookupChoices &lookupChoices() { return m_lookupChoices; }
    // Start-up has run to its end; the pointer rules wait for it. Tests set it
    // to see the window as it is before that.
    bool startupDone() const { return m_startupDone; }
    void markStartupDone(bool done) { m_startupDone = done; }

    // Event handlers. The start-up sequence runs once, when the window is
    // first shown: steps 1 to 4 (the caption and the dictionary set's files)
    // in startupBeforeShow() before the window reaches the screen, so that a
    // missing set shows its box alone; finishStartup() runs the rest from the show
    // event, before the window is drawn.
    void startupBeforeShow();
    void finishStartup();
    bool saveBeforeClose();
    void onRowChosen(int row);
    void onQueryEdited();
    void copySelection();
    void watchPointer();
    bool lookUpOnDoubleClick(QMouseEvent *event, const std::function<bool()> &callNext);
    void retryViewFocus();
    void showAbout();
    void onPointerOverList();
    void onPointerOverQuery();
    void onQueryKey(int key);

    // Puts the headword on show (or `headword`: the popup's) at the top of
    // the history.
    void addToHistory();
    void addToHistory(const QString &headword);

    // A short notice in the place of the article (plain text); the list, the
    // query box and the history stay as they are.
    void showNotice(const QString &text);

    // The view's rectangle on the screen; a point counts as inside only
    // strictly within its edges.
    QRect viewScreenRect() const;
    static bool strictlyInside(const QRect &rect, const QPoint &point);

    // Closes the window as the user's close box does: the shut-down steps run
    // and the history is written. Asked during the start-up sequence, it
    // closes right after it. For requests from outside the window.
    void closeAsUser();
    // The first show runs start-up steps 1 to 4 first; a missing set keeps
    // the window off the screen.
    void setVisible(bool visible) override;

    // Whether the program asked to end (the missing-set path).
    bool terminationRequested() const { return m_terminationRequested; }

    // The article's zoom, remembered in the settings file.
    ZoomControl *zoom() const { return m_zoom; }
    // Find in the article (Ctrl+F), in a bar under the view.
    FindBar *findBar() const { return m_findBar; }
    // Closes the find bar, its highlights gone; for windows of ours that
    // show something in the article.
    void closeFindBar();
    // The search window "Поиск по статьям" (Ctrl+Shift+F), made on first use;
    // null before.
    SearchWindow *searchWindow() const;
    void openSearchWindow();
    // Moves the word list to the entry as a search hit does, and marks the
    // query's words in its article; the history stays as it is.
    void showSearchResult(int32_t entry, const FullTextQuery &query);

Q_SIGNALS:
    // The list's select handler ran for a row (before the row changed).
    void rowChoiceHandled(int row);
    // A look-up from the article ran with this text.
    void selectionLookedUp(const QString &text);
    // The start-up sequence ran to its end (startupDone() is true from now on).
    void startupFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void connectHandlers();
    void layoutContentPanel();
    void layoutLookupPanel();
    void layoutSplitter();
    void layoutArticlePanel();
    void applyMinimumOuterSize();
    void loadHistory();
    void takeWordIndex(const SetLocation &set, WordIndex &words);
    bool showFirstEntryEarly();
    void fillListAtStartup();
    void showArticlePage(const QString &page);
    void saveHistory();
    void installDoubleClickLookUp();
    void lookUpFromArticle(const QString &text);
    void moveListBy(int step);
    bool queryBoxIsActive() const;
    void createSearchShortcut();
    bool searchWindowIsActive() const;
    void terminateApplication();
    void scheduleIndexCacheWrite();
    void startIndexCacheWrite();

    QWidget *m_contentPanel = nullptr, *m_lookupPanel = nullptr;
    PanelSplitter *m_splitter = nullptr;
    QueryBox *m_queryBox = nullptr;
    WordListView *m_wordList = nullptr;
    QToolButton *m_aboutButton = nullptr;
    QTimer *m_pointerWatch = nullptr, *m_viewFocusRetry = nullptr;
    ArticleContextMenu *m_contextMenu = nullptr;
    ArticleView *m_articleView = nullptr;
    QFrame *m_articlePanel = nullptr, *m_articleFrame = nullptr;

    ViewedSet m_set;
    std::unique_ptr<WordListController> m_list;
    LookupChoices m_lookupChoices;
    bool m_startupDone = false;

    // The word index of the default set, loading from the window's creation
    // on, while the web engine starts; start-up takes it at its step.
    std::unique_ptr<WordIndexPreload> m_wordIndexPreload;
    // The word index's cache file that its load left to write, and the
    // thread that writes it once the first article is on the screen.
    std::shared_ptr<std::optional<word_index_cache::CacheWrite>> m_indexCacheWrite;
    std::unique_ptr<QThread> m_indexCacheWriter;
    RussianKeyboardLayout *m_keyboardLayout = nullptr;
    int m_doubleClickFilter = 0;
    bool m_historyLoaded = false;
    bool m_splitterPlaced = false;
    bool m_shownOnce = false;
    bool m_startupRunning = false;
    // The first entry's page, put on show at start-up before the word index
    // is in; while the list fills, the pages it asks for wait in m_heldPage
    // and only one that differs from it is shown.
    QString m_earlyPage;
    bool m_holdPages = false;
    std::optional<QString> m_heldPage;
    bool m_closeAfterStartup = false;
    bool m_setChecked = false; // startup steps 1 to 4 ran to their end
    bool m_setCheckRan = false;
    bool m_terminationRequested = false;
    bool m_minimumSizeApplied = false;
    SelectionLookup *m_selectionLookup = nullptr;
    ZoomControl *m_zoom = nullptr;
    FindBar *m_findBar = nullptr;
    QShortcut *m_searchShortcut = nullptr;
    QPointer<SearchWindow> m_searchWindow;
};
