// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// Watches the article view's child widgets, which the engine puts in and
// replaces after a renderer restart: keys the view withholds never reach
// them, and a click focuses them while Tab never does.
class ViewKeyFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewKeyFilter)

public:
    // Watches view's children from now on, the present ones too.
    explicit ViewKeyFilter(QWidget *view);

    // Ctrl+N without Shift and Ctrl+Shift+F never reach the engine.
    static bool isWithheldKey(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void adopt(QObject *child);

    QWidget *m_view;
};
