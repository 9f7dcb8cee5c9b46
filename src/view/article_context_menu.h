// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>

class QAction;

// The article's context menu, shown at the pointer on a right click in the
// view: "Копировать", which copies the selected text.
class ArticleContextMenu final : public QMenu
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleContextMenu)

public:
    explicit ArticleContextMenu(QWidget *parent = nullptr);

    QAction *copyAction() const { return m_copyAction; }

private:
    QAction *m_copyAction = nullptr;
};
