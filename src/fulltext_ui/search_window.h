// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

#include "fulltext/full_text_query.h"
#include "store/open_set.h"

class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class SearchIndexKeeper;
class SearchResultsModel;

// "Поиск по статьям": a non-modal window of the main window that searches
// the articles' text as the user types. The query line, the results (best
// first: the headword and a line of the article with the words found) and a
// status line. Up and Down in the query line or the list go through the
// results and choose each; Enter, a click or a double-click choose the
// current one; Esc hides the window, which keeps its query.
class SearchWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchWindow)

public:
    // Results shown for a query; the status counts them all.
    static constexpr int ResultLimit = 100;

    SearchWindow(const SetLocation &set, QWidget *owner);
    ~SearchWindow() override;

    // Shows the window in front with the focus in its query line; the
    // index is opened, or built when the set has no usable one.
    void present();

    QLineEdit *queryLine() const { return m_query; }
    QListView *resultList() const { return m_results; }
    QLabel *statusLine() const { return m_status; }
    SearchIndexKeeper *indexKeeper() const { return m_keeper; }
    SearchResultsModel *resultsModel() const { return m_model; }

    static QString foundStatus(int64_t count);

Q_SIGNALS:
    // A result was chosen: show this entry, the query's words highlighted.
    void resultChosen(int32_t entry, const FullTextQuery &query);
    // The results of the query on show are in the list (for tests and
    // measurements: after each key and when a built index arrives).
    void resultsShown();

public Q_SLOTS:
    // Esc: the window goes and the main window gets the keyboard back.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void showStatus();
    void onCurrentChanged(const QModelIndex &current);
    void choose(int row);
    void step(int by);

    SearchIndexKeeper *m_keeper = nullptr;
    SearchResultsModel *m_model = nullptr;
    QLineEdit *m_query = nullptr;
    QListView *m_results = nullptr;
    QLabel *m_status = nullptr;
    FullTextQuery m_shownQuery;
    QString m_resultStatus;
    // A press on a row chose it already; the click that ends it does not again.
    int m_chosenByPress = -1;
};
