// SPDX-License-Identifier: GPL-3.0-or-later
// The window's controls and their hand-made layout.

#include <QAction>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include "app/main_window.h"
#include "app/main_window_constants.h"
#include "app/settings_file.h"
#include "app/zoom_control.h"
#include "lookup/selection_lookup.h"
#include "platform_gui/keyboard_layout.h"
#include "view/article_context_menu.h"
#include "view/article_view.h"
#include "view/find_bar.h"
#include "widgets/panel_splitter.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace main_window;

// Makes every control but gives none a position; the layout methods place them later from the
// current widget sizes, so they must not run before this one.
void MainWindow::createControls()
{
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);

    m_contentPanel = new QWidget(this);
    m_contentPanel->setObjectName(QStringLiteral("contentPanel"));

    // The splitter is given both limits: the lookup panel's minimum width and the space that must
    // stay right of the handle during a drag.
    m_splitter = new PanelSplitter(LookupPanelMinWidth, RightOfSplitterMin, m_contentPanel);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setHandleWidth(SplitterWidth);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setOpaqueResize(true);

    // No parent here: QSplitter::addWidget reparents both panels into the splitter.
    m_lookupPanel = new QWidget;
    m_lookupPanel->setObjectName(QStringLiteral("lookupPanel"));
    m_lookupPanel->setMinimumWidth(LookupPanelMinWidth);

    m_articlePanel = new QFrame;
    m_articlePanel->setObjectName(QStringLiteral("articlePanel"));
    m_articlePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_articlePanel->setLineWidth(1);
    m_articlePanel->setMinimumWidth(ArticlePanelMinWidth);

    m_splitter->addWidget(m_lookupPanel);
    m_splitter->addWidget(m_articlePanel);
    // Only the article panel takes the width gained or lost when the splitter is resized.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Handle 0 is the hidden one before the first panel in a QSplitter, so handle 1 is the bar
    // between the two panels.
    m_splitter->handle(1)->setCursor(Qt::SizeHorCursor);

    // The browser view before the other controls: making it sets up the web
    // engine, the longest step of start-up on this thread, so nothing of
    // ours comes before that but the panels that hold it.
    // The view has a sunken three-dimensional edge, as a client edge looks.
    m_articleFrame = new QFrame(m_articlePanel);
    m_articleFrame->setObjectName(QStringLiteral("articleFrame"));
    m_articleFrame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);

    m_articleView = new ArticleView(m_articleFrame);
    m_articleView->setObjectName(QStringLiteral("articleView"));

    m_queryBox = new QueryBox(m_lookupPanel);
    m_queryBox->setObjectName(QStringLiteral("queryBox"));
    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setPixelSize(12);
    m_queryBox->setFont(boxFont);

    m_wordList = new WordListView(m_lookupPanel);
    m_wordList->setObjectName(QStringLiteral("wordList"));
    m_list = std::make_unique<WordListController>(*m_wordList, m_set);

    m_aboutButton = new QToolButton(m_lookupPanel);
    m_aboutButton->setObjectName(QStringLiteral("aboutButton"));
    m_aboutButton->setText(QStringLiteral("?"));
    m_aboutButton->setAutoRaise(true);
    m_aboutButton->setFocusPolicy(Qt::NoFocus);

    m_contextMenu = new ArticleContextMenu(this);

    m_pointerWatch = new QTimer(this);
    m_pointerWatch->setObjectName(QStringLiteral("pointerWatch"));
    m_pointerWatch->setInterval(100);
    m_viewFocusRetry = new QTimer(this);
    m_viewFocusRetry->setObjectName(QStringLiteral("viewFocusRetry"));
    m_viewFocusRetry->setInterval(300);

    m_selectionLookup = new SelectionLookup(
        m_pointerWatch, [this] { return m_articleView->selectedText(); }, this);

    m_keyboardLayout = new RussianKeyboardLayout(this);
    m_zoom = new ZoomControl(m_articleView, this, SettingsFilePath);
    m_findBar = new FindBar(m_articleView, this, m_articlePanel);
    // Opening or closing the find bar changes the height left for the view, so the article panel
    // is laid out again.
    connect(m_findBar, &FindBar::openChanged, this, [this] { layoutArticlePanel(); });

    setTabOrder(m_queryBox, m_wordList);
    m_queryBox->setFocus();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, so width() and height() already hold the new size.
    QWidget::resizeEvent(event);
    layoutContentPanel();
}

void MainWindow::layoutContentPanel()
{
    // Insets the content panel by the fixed margins. For a 788x519 window it becomes 8,16 777x496.
    // qMax keeps the size at zero, not negative, in a window smaller than the margins.
    m_contentPanel->setGeometry(BaseLeft, BaseTop, qMax(0, width() - BaseLeft - BaseRight),
                                qMax(0, height() - BaseTop - BaseBottom));
}

// The first call uses the default width. With a 777-pixel content panel the sizes are 233 and
// 777-3-233=541. Later calls keep the width the user dragged to.
void MainWindow::layoutSplitter()
{
    // The left panel keeps its width when the window is resized.
    const int left = m_splitterPlaced ? m_lookupPanel->width() : LookupPanelWidth;
    m_splitter->setGeometry(0, 0, m_contentPanel->width(), m_contentPanel->height());
    m_splitter->setSizes({left, qMax(0, m_contentPanel->width() - SplitterWidth - left)});
    m_splitterPlaced = true;
}

void MainWindow::layoutLookupPanel()
{
    const int w = m_lookupPanel->width();
    const int h = m_lookupPanel->height();
    // With w=233 the box is 201 wide and the button sits at x=208, 23 wide, in the gap the box
    // leaves. The list fills from y=32 down.
    m_queryBox->setGeometry(0, 0, qMax(0, w - QueryBoxRightGap), QueryBoxHeight);
    m_aboutButton->setGeometry(w - HelpButtonWidth - HelpButtonRightGap, 0, HelpButtonWidth, HelpButtonHeight);
    m_wordList->setGeometry(0, WordListTop, w, qMax(0, h - WordListTop));
}

void MainWindow::layoutArticlePanel()
{
    // The edge inside the panel's 1-pixel bevel, the view inside the edge;
    // an open find bar takes the bottom.
    QRect area = m_articlePanel->contentsRect();
    // isHidden tests the bar's own flag, so this works even while the panel itself is not yet
    // shown. isVisible would be false then.
    if (!m_findBar->isHidden()) {
        const int height = m_findBar->sizeHint().height();
        // area.bottom()+1 is one past the last row. With area rows 1 to 400 and a 30-pixel bar,
        // the bar starts at 371 and the area ends at 370.
        m_findBar->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
        area.setBottom(area.bottom() - height);
    }
    m_articleFrame->setGeometry(area);
    // The view goes inside the frame's contents rect, so the sunken edge stays visible around it.
    m_articleView->setGeometry(m_articleFrame->contentsRect());
}

void MainWindow::closeFindBar()
{
    m_findBar->closeFindBar();
}

void MainWindow::applyMinimumOuterSize()
{
    // The frame's size is known only once the window is on the screen.
    const QSize frame = frameGeometry().size() - size();
    setMinimumSize(qMax(0, MinOuterWidth - frame.width()), qMax(0, MinOuterHeight - frame.height()));
}
