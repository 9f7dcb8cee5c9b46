// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/right_button_filter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "platform_gui/mouse_filter_chain.h"

namespace {

// Zero means no filter is installed; a second install sees the stored handle and adds nothing.
MouseFilterHandle filterHandle = 0;

bool isOverBrowserView(const QPoint &globalPos)
{
    // Walks from the widget under the point up through its parents, so a press on any child of an
    // ArticleView counts too; with no widget there, the answer is false.
    for (const QWidget *widget = QApplication::widgetAt(globalPos); widget; widget = widget->parentWidget()) {
        if (widget->inherits("ArticleView"))
            return true;
    }
    return false;
}

} // namespace

bool RightButtonFilter(QObject *watched, QMouseEvent *event, const std::function<bool()> &callNext)
{
    Q_UNUSED(watched);
    // The rest of the chain is asked first, for every event.
    const bool answer = callNext();
    // Only a right-button press is judged; any other event keeps the chain's answer.
    if (event->type() != QEvent::MouseButtonPress || event->button() != Qt::RightButton)
        return answer;
    // True withholds the press even when the rest of the chain let it through.
    if (isOverBrowserView(event->globalPosition().toPoint()))
        return true;
    return answer;
}

void installRightButtonFilter()
{
    if (filterHandle == 0)
        filterHandle = installMouseFilter(RightButtonFilter);
}

void removeRightButtonFilter()
{
    removeMouseFilter(filterHandle);
    // Cleared so that a later install adds the filter again.
    filterHandle = 0;
}
