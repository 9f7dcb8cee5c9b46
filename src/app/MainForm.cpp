#include "app/MainForm.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWheelEvent>

#include "app/FormAbout.h"
#include "app/icons.h"
#include "app/main_form_constants.h"
#include "app/zoom_control.h"
#include "lookup/query_box.h"
#include "lookup/string_grid.h"
#include "platform/error_report.h"
#include "platform/mouse_filter_chain.h"
#include "store/dictionary_set.h"
#include "store/open_set.h"
#include "store/word_index_preload.h"
#include "view/embedded_wb.h"
#include "view/selection_lookup.h"

using namespace main_form;

namespace {

// Screen readers see a plain top-level widget as a filler; the main window
// shows itself as a window (AT-SPI "frame") named by its caption.
QAccessibleInterface *mainWindowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TForm1") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(mainWindowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    // Before the controls: creating the browser view starts the web engine.
    m_wordIndexPreload = std::make_unique<WordIndexPreload>(
        SetLocation{DefaultDictName, DefaultDictName}.wordIndexPath());
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(DesignCaption);
    setWindowIcon(programIcon());
    createControls();
    connectHandlers();
    createSearchShortcut();

    move(183, 115);
    resize(ClientWidth, ClientHeight);

    // Both timers run from the window's creation on.
    TimerHookMouse->start();
    TimerFocusWB->start();
}

TForm1::~TForm1()
{
    if (m_doubleClickHook)
        removeMouseFilter(m_doubleClickHook);
    qApp->removeEventFilter(this);
}

// Every handler runs inside reportErrors: what it raises ends in the error
// report, and the window goes on.
void TForm1::connectHandlers()
{
    StringGrid1->setRowText([this](int row) { return rowText(row); });
    StringGrid1->setSelectHandler([this](int row) { StringGrid1SelectCell(row); });

    connect(ComboBox1, &TComboBox::change, this, [this] { reportErrors([this] { ComboBox1Change(); }); });
    connect(ComboBox1, &TComboBox::keyDown, this, [this](int key) { reportErrors([&] { ComboBox1KeyDown(key); }); });
    connect(ComboBox1, &TComboBox::mouseEntered, this, [this] { reportErrors([this] { ComboBox1MouseEnter(); }); });
    connect(ComboBox1, &TComboBox::moveRequested, this, [this](int step) { reportErrors([&] { moveListBy(step); }); });
    connect(StringGrid1, &TStringGrid::mouseMoved, this, [this] { reportErrors([this] { StringGrid1MouseMove(); }); });
    connect(SpeedButtonHelp, &QToolButton::clicked, this, [this] { reportErrors([this] { SpeedButtonHelpClick(); }); });
    connect(Copy1, &QAction::triggered, this, [this] { reportErrors([this] { Copy1Click(); }); });
    connect(TimerHookMouse, &QTimer::timeout, this, [this] { reportErrors([this] { TimerHookMouseTimer(); }); });
    connect(TimerFocusWB, &QTimer::timeout, this, [this] { reportErrors([this] { TimerFocusWBTimer(); }); });
    // Queued: the view reports from inside the engine's own notification.
    connect(
        Emb, &TEmbeddedWB::pageFailed, this, [] { showErrorReport(PageNotShownMessage); }, Qt::QueuedConnection);
    connect(Emb, &QWidget::customContextMenuRequested, this, [this] { PopupMenu1->popup(QCursor::pos()); });
    connect(Emb->page(), &QWebEnginePage::selectionChanged, m_selectionLookup, &SelectionLookup::selectionChanged);
    connect(m_selectionLookup, &SelectionLookup::lookUp, this,
            [this](const QString &text) { reportErrors([&] { lookUpFromArticle(text); }); });

    LeftPanel->installEventFilter(this);
    RightPanel->installEventFilter(this);
    BasePanel->installEventFilter(this);
    // Wheel events anywhere in the window go to the query box while it has the focus.
    qApp->installEventFilter(this);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == LeftPanel)
            layoutLeftPanel();
        else if (watched == BasePanel)
            layoutSplitter();
        else if (watched == RightPanel)
            layoutRightPanel();
    } else if (event->type() == QEvent::Wheel && watched != ComboBox1) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this && queryBoxIsActive() && !ComboBox1->view()->isVisible()) {
            const int step = TComboBox::wheelMove(*static_cast<QWheelEvent *>(event));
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

void TForm1::SpeedButtonHelpClick()
{
    showAboutBox(this);
}
