// SPDX-License-Identifier: GPL-3.0-or-later
// The word list's select handler: the row chosen shows its article.

#include "app/main_window.h"
#include "page/article_page.h"
#include "view/article_view.h"
#include "widgets/query_box.h"

void MainWindow::onRowChosen(int row)
{
    if (!m_set.words)
        return; // start-up ended before the word index existed
    Q_EMIT rowChoiceHandled(row);
    const int32_t entry = m_list->rowToEntry(row);
    QString headword = m_set.words->names(entry);
    QString article = m_set.articles.getArticle(*m_set.words, entry);
    // Only a row whose article could be read becomes the headword on show:
    // after a failed read the history must not take a word never shown.
    m_list->setCurrentHeadword(std::move(headword));

    if (QString::compare(m_list->rowText(row), m_queryBox->text(), Qt::CaseInsensitive) != 0
        && m_list->clearQueryOnSelect())
        m_queryBox->setText(QString());
    m_queryBox->putCaretAtEnd();

    showArticlePage(composePage(std::move(article), m_list->currentHeadword(), m_set.pageHeader, m_set.pageFooter));
}

void MainWindow::moveListBy(int step)
{
    m_list->moveBy(step);
}
