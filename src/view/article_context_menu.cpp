// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/article_context_menu.h"

ArticleContextMenu::ArticleContextMenu(QWidget *parent)
    : QMenu(parent)
{
    // The object names let the menu and its action be found by name with findChild.
    setObjectName(QStringLiteral("articleContextMenu"));
    // Nothing is connected here: the owner connects copyAction() to the copying.
    m_copyAction = addAction(QStringLiteral("Копировать"));
    m_copyAction->setObjectName(QStringLiteral("copyAction"));
}
