// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/view_key_filter.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

ViewKeyFilter::ViewKeyFilter(QWidget *view)
    : QObject(view)
    , m_view(view)
{
    view->installEventFilter(this);
    const QList<QWidget *> children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        adopt(child);
}

bool ViewKeyFilter::isWithheldKey(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::ShortcutOverride)
        return false;
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (event.key() == Qt::Key_N)
        return (mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier);
    // The search window's key, which the main window takes.
    return event.key() == Qt::Key_F && (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier);
}

bool ViewKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            adopt(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && isWithheldKey(*static_cast<QKeyEvent *>(event));
}

void ViewKeyFilter::adopt(QObject *child)
{
    auto *widget = qobject_cast<QWidget *>(child);
    if (!widget)
        return;
    // Installing again moves the filter to the front, nothing more.
    widget->installEventFilter(this);
    // Not a Tab stop, but still focused by a click. During ChildAdded the
    // child's own constructor has not run yet; ChildPolished comes after it.
    if (widget->focusPolicy() != Qt::NoFocus)
        widget->setFocusPolicy(Qt::ClickFocus);
}
