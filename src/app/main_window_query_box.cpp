// SPDX-License-Identifier: GPL-3.0-or-later
// The search and the query box's handlers.

#include <QLineEdit>
#include <QScopeGuard>

#include "app/main_window.h"
#include "lookup/headword_search.h"
#include "widgets/query_box.h"

void MainWindow::onQueryEdited()
{
    if (!m_set.words)
        return;
    // Without the user's word forms and close words this is the prefix search alone.
    const HeadwordSearch search(*m_set.words, m_set.windowedMode, m_set.letters,
                                m_lookupChoices.forSearch(*m_set.words));
    const int32_t entry = search.find(m_queryBox->text()).entry;
    if (entry < 0)
        return;
    m_list->setClearQueryOnSelect(false);
    // On again also when the move fails.
    const auto restore = qScopeGuard([this] { m_list->setClearQueryOnSelect(true); });
    if (m_set.windowedMode)
        m_list->showRowsAround(entry);
    else
        m_list->centreOnRow(entry);
}

void MainWindow::onQueryKey(int key)
{
    if (key == Qt::Key_Shift)
        m_queryBox->setText(QString());
}

void MainWindow::onPointerOverQuery()
{
    if (!m_startupDone || searchWindowIsActive())
        return;
    onPointerOverList();
}

void MainWindow::onPointerOverList()
{
    // The pointer passing over this window leaves the search window active.
    if (searchWindowIsActive())
        return;
    m_queryBox->setFocus(Qt::MouseFocusReason);
    // In an inactive window the box becomes only the window's focus widget;
    // the keyboard focus follows where the window system lets the window
    // become active.
    if (!isActiveWindow())
        activateWindow();
    m_queryBox->putCaretAtEnd();
}

bool MainWindow::queryBoxIsActive() const
{
    const QWidget *active = focusWidget();
    if (active == m_queryBox->lineEdit())
        active = m_queryBox;
    return active && active->objectName() == QLatin1String("queryBox");
}
