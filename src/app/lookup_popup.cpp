// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lookup_popup.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>

#include "app/main_window.h"
#include "app/popup_placement.h"
#include "app/zoom_control.h"
#include "lookup/headword_search.h"
#include "lookup/selection_lookup.h"
#include "page/article_page.h"
#include "platform_gui/error_report.h"
#include "platform_gui/mouse_filter_chain.h"
#include "platform_gui/window_activation.h"
#include "view/article_context_menu.h"
#include "view/article_view.h"
#include "widgets/query_box.h"

using namespace Qt::StringLiterals;

namespace {

// The interval of the double-click look-up's tick, as in the main window.
constexpr int LookUpTickMs = 100;

// The corner a drag resizes the popup by. A window manager's resize does not
// apply to a popup (it has no frame of the manager's, and holds the pointer
// while open), so the grip sets the geometry itself.
class PopupSizeGrip final : public QWidget
{
public:
    PopupSizeGrip(QWidget *popup, std::function<void()> resized)
        : QWidget(popup)
        , m_popup(popup)
        , m_resized(std::move(resized))
    {
        setCursor(Qt::SizeFDiagCursor);
        setFixedSize(16, 16);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QStyleOptionSizeGrip option;
        option.initFrom(this);
        option.corner = Qt::BottomRightCorner;
        style()->drawControl(QStyle::CE_SizeGrip, &option, &painter, this);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_pressedAt = event->globalPosition().toPoint();
        m_sizeAtPress = m_popup->size();
        m_dragging = true;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        const QPoint moved = event->globalPosition().toPoint() - m_pressedAt;
        const QSize size = (m_sizeAtPress + QSize(moved.x(), moved.y())).expandedTo(m_popup->minimumSize());
        if (size != m_popup->size()) {
            m_popup->resize(size);
            m_resized();
        }
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dragging = false; }

private:
    QWidget *m_popup;
    std::function<void()> m_resized;
    QPoint m_pressedAt;
    QSize m_sizeAtPress;
    bool m_dragging = false;
};

} // namespace

QString LookupPopup::notFoundNotice(const QString &text)
{
    return u"Слово «%1» не найдено."_s.arg(text);
}

LookupPopup::LookupPopup(MainWindow &form, const QString &settingsPath)
    : QFrame(&form, Qt::Popup)
    , m_form(form)
    , m_settingsPath(settingsPath)
{
    setObjectName(u"lookupPopup"_s);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setMinimumSize(MinimumSize);
    m_rememberedSize = readPopupSize(m_settingsPath);
    resize(m_rememberedSize.value_or(DefaultSize));

    // The view's page is on the default profile, as the main window's is.
    m_view = new ArticleView(this);
    m_view->setObjectName(u"popupArticleView"_s);
    m_contextMenu = new ArticleContextMenu(this);

    auto *button = new QToolButton(this);
    button->setObjectName(u"popupMainWindowButton"_s);
    button->setText(u"В главное окно"_s);
    button->setToolTip(u"Показать статью в главном окне (Ctrl+Enter)"_s);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    m_mainWindowButton = button;
    m_grip = new PopupSizeGrip(this, [this] { m_resizedByUser = true; });

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(button);
    bar->addStretch(1);
    bar->addWidget(m_grip, 0, Qt::AlignBottom | Qt::AlignRight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addLayout(bar);

    // The main window's zoom, also for a page that starts at the engine's default.
    m_view->setZoomFactor(m_form.zoom()->factor());
    connect(m_form.zoom(), &ZoomControl::zoomChanged, m_view, [this](double factor) { m_view->setZoomFactor(factor); });
    connect(m_view, &QWebEngineView::loadFinished, this, [this] { m_view->setZoomFactor(m_form.zoom()->factor()); });
    connect(
        m_view, &ArticleView::pageFailed, this, [] { showErrorReport(u"Страница статьи не показана"_s); },
        Qt::QueuedConnection);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this] { m_contextMenu->popup(QCursor::pos()); });
    connect(m_contextMenu->copyAction(), &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(m_view->selectedText()); });

    m_lookUpTick = new QTimer(this);
    m_lookUpTick->setInterval(LookUpTickMs);
    m_selectionLookup = new SelectionLookup(
        m_lookUpTick, [this] { return m_view->selectedText(); }, this);
    connect(m_lookUpTick, &QTimer::timeout, m_selectionLookup, &SelectionLookup::tick);
    connect(m_view->page(), &QWebEnginePage::selectionChanged, m_selectionLookup, &SelectionLookup::selectionChanged);
    connect(m_selectionLookup, &SelectionLookup::lookUp, this,
            [this](const QString &text) { reportErrors([&] { lookUpInPopup(text); }); });
    // In front of the main window's filter, which goes by the screen
    // rectangle of its own view: a double-click in the popup over that
    // rectangle is the popup's alone.
    m_doubleClickFilter = installMouseFilter(
        [this](QObject *watched, QMouseEvent *event, const std::function<bool()> &callNext) {
            return lookUpOnDoubleClick(watched, event, callNext);
        });

    connect(button, &QToolButton::clicked, this, [this] { reportErrors([this] { showInMainWindow(); }); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(keys), this);
        connect(shortcut, &QShortcut::activated, this, [this] { reportErrors([this] { showInMainWindow(); }); });
    }
    // The main window's close takes the popup with it, its size written first.
    m_form.installEventFilter(this);
}

LookupPopup::~LookupPopup()
{
    removeMouseFilter(m_doubleClickFilter);
}

bool LookupPopup::lookUpOnDoubleClick(QObject *watched, QMouseEvent *event, const std::function<bool()> &callNext)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return callNext();
    if (event->type() == QEvent::MouseButtonDblClick && event->button() == Qt::LeftButton
        && (widget == m_view || m_view->isAncestorOf(widget)))
        m_selectionLookup->doubleClicked();
    return false; // every mouse event reaches the popup's controls
}

void LookupPopup::popUpWithLookUp(const QString &text)
{
    const int32_t entry = find(text);
    if (entry < 0)
        showNotice(notFoundNotice(text));
    else
        showEntry(entry);
    popUpAtPointer();
}

void LookupPopup::popUpWithNotice(const QString &text)
{
    showNotice(text);
    popUpAtPointer();
}

int32_t LookupPopup::find(const QString &text) const
{
    const ViewedSet &set = m_form.viewedSet();
    if (!set.words)
        return -1;
    // The query box's text is lower case; the search reads it as the box's.
    const HeadwordSearch search(*set.words, set.windowedMode, set.letters,
                                m_form.lookupChoices().forSearch(*set.words));
    return search.find(text.toLower()).entry;
}

void LookupPopup::showEntry(int32_t entry)
{
    const ViewedSet &set = m_form.viewedSet();
    QString headword = set.words->names(entry);
    QString article = set.articles.getArticle(*set.words, entry);
    // Only an entry whose article could be read is the one on show.
    m_entry = entry;
    m_headword = std::move(headword);
    m_view->showHtml(composePage(std::move(article), m_headword, set.pageHeader, set.pageFooter));
}

void LookupPopup::showNotice(const QString &text)
{
    const ViewedSet &set = m_form.viewedSet();
    m_entry = -1;
    m_headword.clear();
    m_view->showHtml(
        composePage(u"<p>"_s + text.toHtmlEscaped() + u"</p>"_s, QString(), set.pageHeader, set.pageFooter));
}

void LookupPopup::popUpAtPointer()
{
    const QPoint pointer = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // An open popup keeps the size the user gave it.
    const QSize size = isVisible() ? this->size() : m_rememberedSize.value_or(DefaultSize).expandedTo(MinimumSize);
    setGeometry(popup_placement::rectAt(pointer, size, screen ? screen->availableGeometry() : QRect()));
    // The keys go to the article: Esc and Ctrl+Enter are the popup's, the
    // arrows scroll.
    m_view->setFocus(Qt::PopupFocusReason);
    show();
    raise();
}

void LookupPopup::lookUpInPopup(const QString &text)
{
    if (!isVisible())
        return;
    // As a look-up from the main window's article: the headword the reader
    // went on from goes to the top of the history, and where nothing is
    // found the article stays.
    if (!m_headword.isEmpty()) {
        // The main window's query box keeps its text: its list stays where it was.
        const QString boxText = m_form.queryBox()->text();
        m_form.addToHistory(m_headword);
        m_form.queryBox()->setText(boxText);
    }
    const int32_t entry = find(text);
    if (entry >= 0)
        showEntry(entry);
    Q_EMIT lookedUp(text);
}

void LookupPopup::showInMainWindow()
{
    const int32_t entry = m_entry;
    const QString headword = m_headword;
    close();
    const ViewedSet &set = m_form.viewedSet();
    if (entry >= 0 && set.words && entry < set.words->count() && m_form.startupDone()) {
        // As a word handed over from outside, but to this very entry (two
        // entries may share a headword).
        m_form.addToHistory();
        m_form.queryBox()->setText(headword);
        WordListController &list = m_form.wordListController();
        list.setClearQueryOnSelect(false);
        const auto restore = qScopeGuard([&list] { list.setClearQueryOnSelect(true); });
        if (set.windowedMode)
            list.showRowsAround(entry);
        else
            list.centreOnRow(entry);
    }
    activateForRequest(&m_form, QString());
}

void LookupPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    m_lookUpTick->stop();
    if (m_resizedByUser && (!m_rememberedSize || *m_rememberedSize != size())) {
        m_rememberedSize = size();
        writePopupSize(size(), m_settingsPath);
    }
    m_resizedByUser = false;
}

bool LookupPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_form && event->type() == QEvent::Close && isVisible())
        close();
    return QFrame::eventFilter(watched, event);
}
