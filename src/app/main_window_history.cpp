// SPDX-License-Identifier: GPL-3.0-or-later
// The look-up history: read at start-up, kept in the query box's list,
// written at the close.

#include <QDir>

#include "app/main_window.h"
#include "app/main_window_constants.h"
#include "store/dictionary_set.h"
#include "store/history_file.h"
#include "widgets/query_box.h"

using namespace main_window;

namespace {

QString historyFilePath()
{
    return HistoryFolder + u'/' + HistoryFileName;
}

} // namespace

void MainWindow::loadHistory()
{
    if (!QDir(HistoryFolder).exists())
        QDir().mkdir(HistoryFolder); // a failure shows at the file step
    const QString path = historyFilePath();
    if (isFilePresent(path))
        m_queryBox->setListItems(loadHistoryFile(path));
    else
        saveHistoryFile(path, {});
    m_historyLoaded = true;
}

void MainWindow::saveHistory()
{
    // A history that was never read is not written: that would replace the
    // user's file with an empty one after a failed start-up.
    if (m_historyLoaded)
        saveHistoryFile(historyFilePath(), m_queryBox->listItems());
}

void MainWindow::addToHistory()
{
    addToHistory(m_list->currentHeadword());
}

void MainWindow::addToHistory(const QString &headword)
{
    if (m_queryBox->count() == 0) {
        m_queryBox->insertListItem(0, headword);
        return;
    }
    m_queryBox->insertListItem(0, headword);
    for (int i = 1; i < m_queryBox->count(); ++i) {
        if (QString::compare(m_queryBox->itemText(i), headword, Qt::CaseInsensitive) == 0) {
            m_queryBox->setCurrentIndex(0);
            m_queryBox->setText(m_queryBox->itemText(0));
            m_queryBox->removeListItem(i);
            m_queryBox->putCaretAtEnd();
            return;
        }
    }
    if (m_queryBox->count() > QueryBox::historyLimit)
        m_queryBox->removeListItem(QueryBox::historyLimit);
}
