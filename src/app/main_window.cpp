// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWheelEvent>

#include "app/about_box.h"
#include "app/icons.h"
#include "app/main_window_constants.h"
#include "app/zoom_control.h"
#include "lookup/selection_lookup.h"
#include "platform_gui/error_report.h"
#include "platform_gui/mouse_filter_chain.h"
#include "store/dictionary_set.h"
#include "store/open_set.h"
#include "store/word_index_cache.h"
#include "store/word_index_preload.h"
#include "view/article_context_menu.h"
#include "view/article_view.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace main_window;

namespace {

// Screen readers see a plain top-level widget as a filler; the main window
// shows itself as a window (AT-SPI "frame") named by its caption.
QAccessibleInterface *mainWindowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("MainWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

MainWindow::MainWindow(QWidget *parent, const QString &wordIndexCache)
    : QWidget(parent)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(mainWindowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(DesignCaption);
    setWindowIcon(programIcon());
    createControls();
    // The word index loads from here on, beside the engine's first page.
    // Started before the view, it would take processor time the engine's
    // set-up needs: on two cores, with a million entries, the view came
    // 20-35 ms later.
    const QString indexPath = SetLocation{DefaultDictName, DefaultDictName}.wordIndexPath();
    if (wordIndexCache.isEmpty()) {
        m_wordIndexPreload = std::make_unique<WordIndexPreload>(indexPath);
    } else {
        // Left to write by the preload's thread, read once start-up took the
        // index (or by this thread, where it loaded the index anew).
        m_indexCacheWrite = std::make_shared<std::optional<word_index_cache::CacheWrite>>();
        m_wordIndexPreload = std::make_unique<WordIndexPreload>(
            indexPath, [wordIndexCache, write = m_indexCacheWrite](WordIndex &words, const QString &path) {
                *write = word_index_cache::loadWordIndex(words, path, wordIndexCache);
            });
    }
    connectHandlers();
    createSearchShortcut();

    move(183, 115);
    resize(ClientWidth, ClientHeight);

    // Both timers run from the window's creation on.
    m_pointerWatch->start();
    m_viewFocusRetry->start();
}

MainWindow::~MainWindow()
{
    // A window closed before the cache file's time still leaves it for the
    // next start.
    if (m_startupDone)
        startIndexCacheWrite();
    if (m_indexCacheWriter)
        m_indexCacheWriter->wait();
    if (m_doubleClickFilter)
        removeMouseFilter(m_doubleClickFilter);
    qApp->removeEventFilter(this);
}

// Every handler runs inside reportErrors: what it raises ends in the error
// report, and the window goes on.
void MainWindow::connectHandlers()
{
    m_wordList->setRowText([this](int row) { return m_list->rowText(row); });
    m_wordList->setSelectHandler([this](int row) { onRowChosen(row); });

    connect(m_queryBox, &QueryBox::change, this, [this] { reportErrors([this] { onQueryEdited(); }); });
    connect(m_queryBox, &QueryBox::keyDown, this, [this](int key) { reportErrors([&] { onQueryKey(key); }); });
    connect(m_queryBox, &QueryBox::mouseEntered, this, [this] { reportErrors([this] { onPointerOverQuery(); }); });
    connect(m_queryBox, &QueryBox::moveRequested, this, [this](int step) { reportErrors([&] { moveListBy(step); }); });
    connect(m_wordList, &WordListView::mouseMoved, this, [this] { reportErrors([this] { onPointerOverList(); }); });
    connect(m_aboutButton, &QToolButton::clicked, this, [this] { reportErrors([this] { showAbout(); }); });
    connect(m_contextMenu->copyAction(), &QAction::triggered, this,
            [this] { reportErrors([this] { copySelection(); }); });
    connect(m_pointerWatch, &QTimer::timeout, this, [this] { reportErrors([this] { watchPointer(); }); });
    connect(m_viewFocusRetry, &QTimer::timeout, this, [this] { reportErrors([this] { retryViewFocus(); }); });
    // Queued: the view reports from inside the engine's own notification.
    connect(
        m_articleView, &ArticleView::pageFailed, this, [] { showErrorReport(PageNotShownMessage); },
        Qt::QueuedConnection);
    connect(m_articleView, &QWidget::customContextMenuRequested, this,
            [this] { m_contextMenu->popup(QCursor::pos()); });
    connect(m_articleView->page(), &QWebEnginePage::selectionChanged, m_selectionLookup,
            &SelectionLookup::selectionChanged);
    connect(m_selectionLookup, &SelectionLookup::lookUp, this,
            [this](const QString &text) { reportErrors([&] { lookUpFromArticle(text); }); });

    m_lookupPanel->installEventFilter(this);
    m_articlePanel->installEventFilter(this);
    m_contentPanel->installEventFilter(this);
    // Wheel events anywhere in the window go to the query box while it has the focus.
    qApp->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_lookupPanel)
            layoutLookupPanel();
        else if (watched == m_contentPanel)
            layoutSplitter();
        else if (watched == m_articlePanel)
            layoutArticlePanel();
    } else if (event->type() == QEvent::Wheel && watched != m_queryBox) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this && queryBoxIsActive() && !m_queryBox->view()->isVisible()) {
            const int step = QueryBox::wheelMove(*static_cast<QWheelEvent *>(event));
            if (step)
                reportErrors([&] { moveListBy(step); });
            return true;
        }
        // Ctrl+wheel over the view zooms the article.
        if (m_zoom->wheel(watched, *static_cast<QWheelEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

QAction *MainWindow::copyAction() const
{
    return m_contextMenu->copyAction();
}

void MainWindow::showAbout()
{
    showAboutBox(this);
}
