// SPDX-License-Identifier: GPL-3.0-or-later
// Look-up from the article, copying, and the focus around the view.

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMouseEvent>

#include "app/main_window.h"
#include "lookup/selection_lookup.h"
#include "page/article_page.h"
#include "platform_gui/mouse_filter_chain.h"
#include "view/article_view.h"
#include "widgets/query_box.h"

using namespace Qt::StringLiterals;

QRect MainWindow::viewScreenRect() const
{
    return QRect(m_articleView->mapToGlobal(QPoint(0, 0)), m_articleView->size());
}

bool MainWindow::strictlyInside(const QRect &rect, const QPoint &point)
{
    return rect.left() < point.x() && point.x() < rect.left() + rect.width() && rect.top() < point.y()
        && point.y() < rect.top() + rect.height();
}

void MainWindow::installDoubleClickLookUp()
{
    m_doubleClickFilter = installMouseFilter(
        [this](QObject *, QMouseEvent *event, const std::function<bool()> &callNext) {
            return lookUpOnDoubleClick(event, callNext);
        });
}

bool MainWindow::lookUpOnDoubleClick(QMouseEvent *event, const std::function<bool()> &callNext)
{
    if (event->type() == QEvent::MouseButtonDblClick && event->button() == Qt::LeftButton
        && strictlyInside(viewScreenRect(), QCursor::pos()))
        m_selectionLookup->doubleClicked();
    callNext();
    return false; // from now on every mouse event reaches its window
}

void MainWindow::watchPointer()
{
    m_selectionLookup->tick();
}

void MainWindow::lookUpFromArticle(const QString &text)
{
    addToHistory();
    m_queryBox->setText(text);
    onQueryEdited();
    Q_EMIT selectionLookedUp(text);
}

void MainWindow::copySelection()
{
    QGuiApplication::clipboard()->setText(m_articleView->selectedText());
}

void MainWindow::retryViewFocus()
{
    // While another window of ours is modal or in front (the About box), the
    // active control is that window's; this window's focus widget is only
    // remembered then.
    const QWidget *modal = QApplication::activeModalWidget();
    const QWidget *activeWindow = QApplication::activeWindow();
    if ((modal && modal != this) || (activeWindow && activeWindow != this))
        return;
    if (strictlyInside(viewScreenRect(), QCursor::pos()) && queryBoxIsActive())
        m_articleView->setFocusToDoc();
}

void MainWindow::showNotice(const QString &text)
{
    m_articleView->showHtml(composePage(u"<p>"_s + text.toHtmlEscaped() + u"</p>"_s, m_list->currentHeadword(),
                                        m_set.pageHeader, m_set.pageFooter));
}
