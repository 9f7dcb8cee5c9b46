// Look-up from the article, copying, and the focus around the view.

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMouseEvent>

#include "app/MainForm.h"
#include "lookup/query_box.h"
#include "platform/mouse_filter_chain.h"
#include "view/embedded_wb.h"
#include "view/selection_lookup.h"

QRect TForm1::viewScreenRect() const
{
    return QRect(Emb->mapToGlobal(QPoint(0, 0)), Emb->size());
}

bool TForm1::strictlyInside(const QRect &rect, const QPoint &point)
{
    return rect.left() < point.x() && point.x() < rect.left() + rect.width() && rect.top() < point.y()
        && point.y() < rect.top() + rect.height();
}

void TForm1::installDoubleClickHook()
{
    m_doubleClickHook = installMouseFilter(
        [this](QObject *, QMouseEvent *event, const std::function<bool()> &callNext) {
            return DoubleClickHook(event, callNext);
        });
}

bool TForm1::DoubleClickHook(QMouseEvent *event, const std::function<bool()> &callNext)
{
    if (event->type() == QEvent::MouseButtonDblClick && event->button() == Qt::LeftButton
        && strictlyInside(viewScreenRect(), QCursor::pos()))
        m_selectionLookup->doubleClicked();
    callNext();
    return false; // from now on every mouse event reaches its window
}

void TForm1::TimerHookMouseTimer()
{
    m_selectionLookup->tick();
}

void TForm1::lookUpFromArticle(const QString &text)
{
    PushHistory();
    ComboBox1->setText(text);
    ComboBox1Change();
    Q_EMIT selectionLookedUp(text);
}

void TForm1::Copy1Click()
{
    QGuiApplication::clipboard()->setText(Emb->selectedText());
}

void TForm1::TimerFocusWBTimer()
{
    // While another window of ours is modal or in front (the About box), the
    // active control is that window's; this window's focus widget is only
    // remembered then.
    const QWidget *modal = QApplication::activeModalWidget();
    const QWidget *activeWindow = QApplication::activeWindow();
    if ((modal && modal != this) || (activeWindow && activeWindow != this))
        return;
    if (strictlyInside(viewScreenRect(), QCursor::pos()) && queryBoxIsActive())
        Emb->setFocusToDoc();
}
