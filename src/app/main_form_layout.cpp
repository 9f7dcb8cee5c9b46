// The window's controls and their hand-made layout.

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include "app/MainForm.h"
#include "app/main_form_constants.h"
#include "app/panel_splitter.h"
#include "app/settings_file.h"
#include "app/zoom_control.h"
#include "lookup/query_box.h"
#include "lookup/string_grid.h"
#include "platform/keyboard_layout.h"
#include "view/embedded_wb.h"
#include "view/find_bar.h"
#include "view/selection_lookup.h"

using namespace main_form;

void TForm1::createControls()
{
    // Set on the form, this 11-pixel font reaches each child that sets none of its own; the query
    // box sets Arial 12 below.
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);

    BasePanel = new QWidget(this);
    BasePanel->setObjectName(QStringLiteral("BasePanel"));

    Splitter1 = new PanelSplitter(LeftPanelMinWidth, RightOfSplitterMin, BasePanel);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(SplitterWidth);
    // With collapsing off, a drag of the handle stops at each panel's minimum width instead of
    // hiding the panel.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setOpaqueResize(true);

    LeftPanel = new QWidget;
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setMinimumWidth(LeftPanelMinWidth);

    RightPanel = new QFrame;
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    RightPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    RightPanel->setLineWidth(1);
    RightPanel->setMinimumWidth(RightPanelMinWidth);

    Splitter1->addWidget(LeftPanel);
    Splitter1->addWidget(RightPanel);
    // Extra width from a window resize goes to the right panel only, so the word list keeps its
    // width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->handle(1)->setCursor(Qt::SizeHorCursor);

    ComboBox1 = new TComboBox(LeftPanel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setPixelSize(12);
    ComboBox1->setFont(boxFont);

    StringGrid1 = new TStringGrid(LeftPanel);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));

    SpeedButtonHelp = new QToolButton(LeftPanel);
    SpeedButtonHelp->setObjectName(QStringLiteral("SpeedButtonHelp"));
    SpeedButtonHelp->setText(QStringLiteral("?"));
    SpeedButtonHelp->setAutoRaise(true);
    SpeedButtonHelp->setFocusPolicy(Qt::NoFocus);

    // The view has a sunken three-dimensional edge, as a client edge looks.
    EmbEdge = new QFrame(RightPanel);
    EmbEdge->setObjectName(QStringLiteral("EmbEdge"));
    EmbEdge->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);

    Emb = new TEmbeddedWB(EmbEdge);
    Emb->setObjectName(QStringLiteral("Emb"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copy1 = PopupMenu1->addAction(QStringLiteral("Копировать"));
    Copy1->setObjectName(QStringLiteral("Copy1"));

    TimerHookMouse = new QTimer(this);
    TimerHookMouse->setObjectName(QStringLiteral("TimerHookMouse"));
    TimerHookMouse->setInterval(100);
    TimerFocusWB = new QTimer(this);
    TimerFocusWB->setObjectName(QStringLiteral("TimerFocusWB"));
    TimerFocusWB->setInterval(300);

    // The look-up is driven by TimerHookMouse and reads Emb's selection through the lambda each
    // time it asks, so both must exist first.
    m_selectionLookup = new SelectionLookup(
        TimerHookMouse, [this] { return Emb->selectedText(); }, this);

    m_keyboardLayout = new RussianKeyboardLayout(this);
    // The zoom control and the find bar both act on Emb; opening or closing the bar re-lays out
    // the right panel, which gives the bar its strip.
    m_zoom = new ZoomControl(Emb, this, SettingsFilePath);
    m_findBar = new FindBar(Emb, this, RightPanel);
    connect(m_findBar, &FindBar::openChanged, this, [this] { layoutRightPanel(); });

    setTabOrder(ComboBox1, StringGrid1);
    ComboBox1->setFocus();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBasePanel();
}

void TForm1::layoutBasePanel()
{
    // The base panel is inset by the four margins; qMax keeps its size at zero, never negative,
    // when the window is smaller than the margins.
    BasePanel->setGeometry(BaseLeft, BaseTop, qMax(0, width() - BaseLeft - BaseRight),
                           qMax(0, height() - BaseTop - BaseBottom));
}

void TForm1::layoutSplitter()
{
    // The left panel keeps its width when the window is resized.
    const int left = m_splitterPlaced ? LeftPanel->width() : LeftPanelWidth;
    Splitter1->setGeometry(0, 0, BasePanel->width(), BasePanel->height());
    // The first call uses LeftPanelWidth, later ones the panel's current width; the right side
    // gets the rest less the handle, e.g. a 600-pixel base, a 200-pixel left panel and a 4-pixel
    // handle leave 396.
    Splitter1->setSizes({left, qMax(0, BasePanel->width() - SplitterWidth - left)});
    m_splitterPlaced = true;
}

void TForm1::layoutLeftPanel()
{
    const int w = LeftPanel->width();
    const int h = LeftPanel->height();
    // The query box stops QueryBoxRightGap short of the right edge, where the help button is
    // anchored; the word list fills the panel below WordListTop.
    ComboBox1->setGeometry(0, 0, qMax(0, w - QueryBoxRightGap), QueryBoxHeight);
    SpeedButtonHelp->setGeometry(w - HelpButtonWidth - HelpButtonRightGap, 0, HelpButtonWidth, HelpButtonHeight);
    StringGrid1->setGeometry(0, WordListTop, w, qMax(0, h - WordListTop));
}

void TForm1::layoutRightPanel()
{
    // The edge inside the panel's 1-pixel bevel, the view inside the edge;
    // an open find bar takes the bottom.
    QRect area = RightPanel->contentsRect();
    if (!m_findBar->isHidden()) {
        const int height = m_findBar->sizeHint().height();
        // QRect's bottom is inclusive, hence the +1: with the area's bottom at 400 and a 30-pixel
        // bar, the bar spans rows 371 to 400 and the area ends at 370.
        m_findBar->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
        area.setBottom(area.bottom() - height);
    }
    EmbEdge->setGeometry(area);
    // Emb's coordinates are relative to EmbEdge, its parent, so the frame's contentsRect places it
    // just inside the sunken border.
    Emb->setGeometry(EmbEdge->contentsRect());
}

void TForm1::closeFindBar()
{
    m_findBar->closeFindBar();
}

void TForm1::applyMinimumOuterSize()
{
    // The frame's size is known only once the window is on the screen.
    const QSize frame = frameGeometry().size() - size();
    // MinOuterWidth and MinOuterHeight include the frame, so the frame is taken off: a 16-by-39
    // frame against 500 by 400 gives 484 by 361, clamped at zero.
    setMinimumSize(qMax(0, MinOuterWidth - frame.width()), qMax(0, MinOuterHeight - frame.height()));
}
