// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/find_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "view/article_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int BodyPollMs = 30;
constexpr quint32 ViewWorld = QWebEngineScript::ApplicationWorld;
// A text no one types: no typed text begins with it.
const QString PrimerText = QStringLiteral("\u0001");

} // namespace

FindBar::FindBar(ArticleView *view, QWidget *window, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_field(new QLineEdit(this))
    , m_count(new QLabel(this))
    , m_bodyPoll(new QTimer(this))
{
    setObjectName(u"FindBar"_s);
    m_field->setObjectName(u"FindField"_s);
    m_count->setObjectName(u"FindCount"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QLabel(u"Найти:"_s, this));
    layout->addWidget(m_field, 1);
    layout->addWidget(m_count);
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(u"Не найдено"_s));
    hide();

    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this, [this] { searchAnew(); });
    connect(view->page(), &QWebEnginePage::findTextFinished, this, &FindBar::onFindFinished);
    connect(view, &ArticleView::pageShown, this, &FindBar::onPageShown);
    m_bodyPoll->setSingleShot(true);
    m_bodyPoll->setInterval(BodyPollMs);
    connect(m_bodyPoll, &QTimer::timeout, this, &FindBar::pollBodyComplete);

    auto *open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), window);
    connect(open, &QShortcut::activated, this, &FindBar::open);
    // The others only while the bar is open: closed, F3 and Esc go where
    // they went before.
    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), window);
    connect(next, &QShortcut::activated, this, &FindBar::findNext);
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), window);
    connect(previous, &QShortcut::activated, this, &FindBar::findPrevious);
    // Esc in the view; in the field the filter below takes it.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), view);
    close->setContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QShortcut::activated, this, &FindBar::closeFindBar);
    m_whileOpen = {next, previous, close};
    setShortcutsEnabled(false);
}

void FindBar::setShortcutsEnabled(bool enabled)
{
    for (QShortcut *shortcut : std::as_const(m_whileOpen))
        shortcut->setEnabled(enabled);
}

void FindBar::open()
{
    QWidget *focus = QApplication::focusWidget();
    if (!isVisible() && focus && !isAncestorOf(focus))
        m_returnFocus = focus;
    if (!isVisible()) {
        show();
        setShortcutsEnabled(true);
        Q_EMIT openChanged(true);
    }
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    if (!m_field->text().isEmpty())
        searchAnew();
}

void FindBar::findNext()
{
    if (isVisible())
        find(false);
}

void FindBar::findPrevious()
{
    if (isVisible())
        find(true);
}

QString FindBar::countText() const
{
    return m_count->text();
}

void FindBar::closeFindBar()
{
    if (!isVisible())
        return;
    m_bodyPoll->stop();
    hide();
    setShortcutsEnabled(false);
    m_count->clear();
    // The engine's find leaves the active match selected: Copy and the
    // double-click look-up must see only what the user selects.
    m_view->page()->findText(QString());
    m_view->page()->runJavaScript(u"window.getSelection().removeAllRanges()"_s, ViewWorld);
    Q_EMIT openChanged(false);
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    m_returnFocus = nullptr;
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        case Qt::Key_Escape:
            closeFindBar();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::find(bool backward)
{
    if (m_field->text().isEmpty())
        return;
    m_view->page()->findText(m_field->text(), backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::searchAnew()
{
    // A fresh search: the first match from the top, not the next after
    // the one the previous text was at. The engine starts a new search at
    // the selection, and stopping keeps the match it had selected (or is
    // about to select, when a search is still on its way): the selection
    // goes first, and the search follows once it has gone. Of searches
    // asked for meanwhile, only the latest runs.
    const quint64 serial = ++m_searchSerial;
    m_view->page()->findText(QString());
    m_count->clear();
    m_view->page()->runJavaScript(u"window.getSelection().removeAllRanges()"_s, ViewWorld,
                                  [bar = QPointer<FindBar>(this), serial](const QVariant &) {
                                      if (bar && serial == bar->m_searchSerial && bar->isVisible())
                                          bar->findFromTheTop();
                                  });
}

void FindBar::findFromTheTop()
{
    // The engine does not search a document again where the last search
    // found nothing and the new text begins with the last one, though the
    // article in it may have been replaced since (a word not found in one
    // article would count as not found in the next). A search for a text
    // no one types goes first, so that the real one is never taken for a
    // longer form of the last; its answer is not shown.
    m_primerPending = true;
    m_view->page()->findText(PrimerText, QWebEnginePage::FindFlags(),
                             [bar = QPointer<FindBar>(this)](const QWebEngineFindTextResult &) {
                                 if (bar)
                                     bar->m_primerPending = false;
                             });
    find(false);
}

void FindBar::onPageShown(bool ok)
{
    ++m_pageSerial;
    if (!ok || !isVisible() || m_field->text().isEmpty())
        return;
    // A long body goes in by parts after it counts as shown.
    m_count->clear();
    pollBodyComplete();
}

void FindBar::pollBodyComplete()
{
    const quint64 serial = m_pageSerial;
    m_view->page()->runJavaScript(u"typeof glossaBodyComplete !== 'function' || glossaBodyComplete()"_s, ViewWorld,
                                  [bar = QPointer<FindBar>(this), serial](const QVariant &complete) {
                                      if (!bar || serial != bar->m_pageSerial || !bar->isVisible())
                                          return;
                                      if (complete.toBool())
                                          bar->searchAnew();
                                      else
                                          bar->m_bodyPoll->start();
                                  });
}

void FindBar::onFindFinished(const QWebEngineFindTextResult &result)
{
    if (m_primerPending || !isVisible() || m_field->text().isEmpty())
        return;
    if (result.numberOfMatches() == 0)
        m_count->setText(u"Не найдено"_s);
    else
        m_count->setText(u"%1 из %2"_s.arg(result.activeMatch()).arg(result.numberOfMatches()));
}
