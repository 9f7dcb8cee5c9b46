#include "app/MainForm.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWheelEvent>

#include "app/FormAbout.h"
#include "app/icons.h"
#include "app/panel_splitter.h"
#include "app/program_state.h"
#include "lookup/query_box.h"
#include "lookup/string_grid.h"
#include "platform/background_work.h"
#include "platform/error_report.h"
#include "platform/keyboard_layout.h"
#include "platform/mapped_file.h"
#include "platform/mouse_filter_chain.h"
#include "store/dictionary_set.h"
#include "store/history_file.h"
#include "store/open_set.h"
#include "store/word_index_preload.h"
#include "view/article_page.h"
#include "view/embedded_wb.h"
#include "view/selection_lookup.h"

namespace {

const QString DesignCaption = QStringLiteral("Электронный словарь ");
const QString MainCaption = QStringLiteral("Толковый словарь русского языка под редакцией Глоссы");
const QString HistoryFolder = QStringLiteral("CFiles");
const QString HistoryFileName = QStringLiteral("history.trv");
const QString PageNotShownMessage = QStringLiteral("Страница статьи не показана");

// The design's geometry, in pixels at 96 dpi.
constexpr int ClientWidth = 772;
constexpr int ClientHeight = 496;
constexpr int MinOuterWidth = 400;
constexpr int MinOuterHeight = 300;
constexpr int BaseLeft = 8, BaseTop = 16, BaseRight = 3, BaseBottom = 7;
constexpr int LeftPanelWidth = 233;
constexpr int LeftPanelMinWidth = 150;
constexpr int RightPanelMinWidth = 100;
constexpr int SplitterWidth = 3;
// During a drag at least this much stays right of the splitter.
constexpr int RightOfSplitterMin = 150;
constexpr int QueryBoxHeight = 23;
constexpr int QueryBoxRightGap = 32;
constexpr int HelpButtonWidth = 23, HelpButtonHeight = 22, HelpButtonRightGap = 2;
constexpr int WordListTop = 32;

QString historyFilePath()
{
    return HistoryFolder + u'/' + HistoryFileName;
}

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

void TForm1::createControls()
{
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);

    BasePanel = new QWidget(this);
    BasePanel->setObjectName(QStringLiteral("BasePanel"));

    Splitter1 = new PanelSplitter(LeftPanelMinWidth, RightOfSplitterMin, BasePanel);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(SplitterWidth);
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

    m_selectionLookup = new SelectionLookup(
        TimerHookMouse, [this] { return Emb->selectedText(); }, this);

    m_keyboardLayout = new RussianKeyboardLayout(this);

    setTabOrder(ComboBox1, StringGrid1);
    ComboBox1->setFocus();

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

// --- layout ----------------------------------------------------------------

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBasePanel();
}

void TForm1::layoutBasePanel()
{
    BasePanel->setGeometry(BaseLeft, BaseTop, qMax(0, width() - BaseLeft - BaseRight),
                           qMax(0, height() - BaseTop - BaseBottom));
}

void TForm1::layoutSplitter()
{
    // The left panel keeps its width when the window is resized.
    const int left = m_splitterPlaced ? LeftPanel->width() : LeftPanelWidth;
    Splitter1->setGeometry(0, 0, BasePanel->width(), BasePanel->height());
    Splitter1->setSizes({left, qMax(0, BasePanel->width() - SplitterWidth - left)});
    m_splitterPlaced = true;
}

void TForm1::layoutLeftPanel()
{
    const int w = LeftPanel->width();
    const int h = LeftPanel->height();
    ComboBox1->setGeometry(0, 0, qMax(0, w - QueryBoxRightGap), QueryBoxHeight);
    SpeedButtonHelp->setGeometry(w - HelpButtonWidth - HelpButtonRightGap, 0, HelpButtonWidth, HelpButtonHeight);
    StringGrid1->setGeometry(0, WordListTop, w, qMax(0, h - WordListTop));
}

void TForm1::layoutRightPanel()
{
    // The edge inside the panel's 1-pixel bevel, the view inside the edge.
    EmbEdge->setGeometry(RightPanel->contentsRect());
    Emb->setGeometry(EmbEdge->contentsRect());
}

void TForm1::applyMinimumOuterSize()
{
    // The frame's size is known only once the window is on the screen.
    const QSize frame = frameGeometry().size() - size();
    setMinimumSize(qMax(0, MinOuterWidth - frame.width()), qMax(0, MinOuterHeight - frame.height()));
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
    }
    return QWidget::eventFilter(watched, event);
}

// --- start-up and shut-down --------------------------------------------------

void TForm1::setVisible(bool visible)
{
    if (visible && !m_setCheckRan) {
        m_setCheckRan = true;
        // Before the window exists on the screen: a missing set shows its
        // box alone, with the keyboard focus, and the window never appears.
        m_setChecked = reportErrors([this] { startupBeforeShow(); });
        if (m_terminationRequested)
            return;
    }
    QWidget::setVisible(visible);
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_formShown) {
        m_formShown = true;
        // Runs before the window is drawn; a failing step ends the sequence.
        if (m_setChecked) {
            m_startupRunning = true;
            reportErrors([this] { FormShow(); });
            m_startupRunning = false;
        }
        if (m_closeAfterStartup)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    if (!m_minimumSizeApplied && !m_terminationRequested) {
        m_minimumSizeApplied = true;
        QTimer::singleShot(0, this, [this] { applyMinimumOuterSize(); });
    }
}

void TForm1::closeAsUser()
{
    // The start-up sequence lets events run while it waits for the view; a
    // close there would free what its later steps use.
    if (m_startupRunning)
        m_closeAfterStartup = true;
    else
        close();
}

void TForm1::startupBeforeShow()
{
    ProgramState &s = programState();
    // 1, 2
    s.DictName = DefaultDictName;
    setWindowTitle(MainCaption);
    const SetLocation set{s.DictName, s.DictName};
    // 3: the letter index switches the list to windowed mode.
    readLetterIndexIfPresent(set, s.WindowedMode, s.Letters);
    // 4
    if (!requiredFilesPresent(set)) {
        showPlainMessage(MissingSetMessage);
        terminateApplication();
    }
}

void TForm1::FormShow()
{
    ProgramState &s = programState();
    // 5, 6, 7
    s.Articles.setGranularity(systemAllocationGranularity());
    s.PageFooter = makePageFooter();
    s.PageHeader = makePageHeader();
    s.Words = std::make_unique<WordIndex>();
    // 8
    loadHistory();
    // 9: the engine starts its render process while the word index loads;
    // nothing waits for it. The empty page carries the page header, so the
    // articles go into that document without a new one each.
    Emb->startEmptyPage(s.PageHeader);
    // 10, 11: the word index has been loading since the window was made; a
    // wait for it lets the engine's work on this thread go on meanwhile.
    const SetLocation set{s.DictName, s.DictName};
    takeWordIndex(set, *s.Words);
    // The close words' index, only where the user chose them.
    if (s.CloseWords)
        s.CloseWords->build(*s.Words);
    openArticleFile(set, s.Articles);
    // 12
    if (s.WindowedMode) {
        ShowWordWindow(0);
    } else {
        FillWordList();
        // Row 0 is current already: going through row 1 shows entry 0.
        StringGrid1->setRow(1);
        StringGrid1->setRow(0);
        ComboBox1->setText(QString());
    }
    // 13, 14, 15
    installDoubleClickHook();
    m_keyboardLayout->activate();
    s.StartupDone = true;
}

void TForm1::takeWordIndex(const SetLocation &set, WordIndex &words)
{
    const std::unique_ptr<WordIndexPreload> preload = std::move(m_wordIndexPreload);
    if (!preload || preload->path() != set.wordIndexPath())
        loadWordIndex(set, words);
    else if (preload->isDone())
        preload->takeInto(words);
    else
        runBesideEventLoop([&] { preload->takeInto(words); });
}

void TForm1::terminateApplication()
{
    m_terminationRequested = true;
    // The window is never put on the screen, and no shut-down step runs.
    setAttribute(Qt::WA_DontShowOnScreen);
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TForm1::loadHistory()
{
    if (!QDir(HistoryFolder).exists())
        QDir().mkdir(HistoryFolder); // a failure shows at the file step
    const QString path = historyFilePath();
    if (isFilePresent(path))
        ComboBox1->setListItems(loadHistoryFile(path));
    else
        saveHistoryFile(path, {});
    m_historyLoaded = true;
}

void TForm1::saveHistory()
{
    // A history that was never read is not written: that would replace the
    // user's file with an empty one after a failed start-up.
    if (m_historyLoaded)
        saveHistoryFile(historyFilePath(), ComboBox1->listItems());
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_terminationRequested) {
        event->accept();
        return;
    }
    if (reportErrors([this] { FormClose(); }))
        event->accept();
    else
        event->ignore(); // the window stays open; closing again tries again
}

bool TForm1::FormClose()
{
    saveHistory();
    ProgramState &s = programState();
    s.Words.reset();
    s.Articles.close();
    return true;
}

void TForm1::SpeedButtonHelpClick()
{
    showAboutBox(this);
}
