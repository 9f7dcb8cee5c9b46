// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>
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
class SearchRunner;
struct SearchOutcome;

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
    // The first answer: about a window's height of rows.
    static constexpr int FirstRows = 20;

    SearchWindow(const SetLocation &set, QWidget *owner);
    ~SearchWindow() override;

    // Where the window goes when first shown: its remembered place and size
    // in the settings file at settingsPath while a screen still shows it,
    // else beside the owner on the side with room, over as little of
    // articleView as the screens allow (window_placement.h). The place is
    // written back when the window is hidden or goes, if it changed.
    void setPlacement(QWidget *articleView, const QString &settingsPath);

    // Shows the window in front with the focus in its query line; the
    // index is opened, or built when the set has no usable one.
    void present();

    QLineEdit *queryLine() const { return m_query; }
    QListView *resultList() const { return m_results; }
    QLabel *statusLine() const { return m_status; }
    SearchIndexKeeper *indexKeeper() const { return m_keeper; }
    SearchResultsModel *resultsModel() const { return m_model; }
    // A query typed is still being searched: the list shows an older one's
    // results until it ends.
    bool searching() const;

    static QString foundStatus(int64_t count);

Q_SIGNALS:
    // A result was chosen: show this entry, the query's words highlighted.
    void resultChosen(int32_t entry, const FullTextQuery &query);
    // The results of the latest query are in the list (for tests and
    // measurements: after each key whose query was not superseded while it
    // ran, and when a built index arrives).
    void resultsShown();

public Q_SLOTS:
    // Esc: the window goes and the main window gets the keyboard back.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Starts the query typed on another thread: first a few matches in
    // entry order, those whose headword matches where there are such (in a
    // few milliseconds), then all of them ranked.
    // Each answer replaces the list's when it comes, unless another query
    // was typed meanwhile.
    void search();
    void runRanked(const FullTextQuery &query);
    void onSearchFinished(const FullTextQuery &query, const SearchOutcome &outcome);
    // ran: the outcome is a query's, not an empty list for a blank line or
    // an index not there yet.
    void showOutcome(const FullTextQuery &query, const SearchOutcome &outcome, bool ran);
    void showStatus();
    void onCurrentChanged(const QModelIndex &current);
    void choose(int row);
    void step(int by);
    void place();
    void savePlace();

    SearchIndexKeeper *m_keeper = nullptr;
    SearchRunner *m_runner = nullptr;
    SearchResultsModel *m_model = nullptr;
    QLineEdit *m_query = nullptr;
    QListView *m_results = nullptr;
    QLabel *m_status = nullptr;
    // The query whose results are in the list.
    FullTextQuery m_shownQuery;
    QString m_resultStatus;
    // A press on a row chose it already; the click that ends it does not again.
    int m_chosenByPress = -1;
    QPointer<QWidget> m_articleView;
    QString m_settingsPath;
    bool m_placed = false;
    // The place and size as placed or as last written.
    QRect m_savedGeometry;
};
