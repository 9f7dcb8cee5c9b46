// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/search_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

#include "fulltext/full_text_index.h"
#include "fulltext/sqlite_database.h"
#include "fulltext_ui/search_index_keeper.h"
#include "fulltext_ui/search_result_delegate.h"
#include "fulltext_ui/search_results_model.h"
#include "fulltext_ui/search_runner.h"
#include "fulltext_ui/window_geometry_setting.h"
#include "fulltext_ui/window_placement.h"

using namespace Qt::StringLiterals;

namespace {

const QString WindowTitle = u"Поиск по статьям"_s;
const QString NothingFound = u"Ничего не найдено"_s;
// Building, RebuildingDamaged and NotBuilt each take one argument, which showStatus fills with
// arg(): the keeper's percent or its error text.
const QString Building = u"Строится указатель… %1 %"_s;
const QString RebuildingDamaged = u"Указатель повреждён, строится заново… %1 %"_s;
const QString NotBuilt = u"Указатель не построен: %1"_s;
const QString SetChanged = u"Словарь изменился после запуска программы: чтобы искать в нём, перезапустите её"_s;
const QString Searching = u"Поиск…"_s;
// The group under which readWindowGeometry and writeWindowGeometry keep this window's place, so
// the key in the settings file is SearchWindow/Geometry.
const QString SettingsGroup = u"SearchWindow"_s;

// Each screen's available geometry (the screen less what the desktop reserves, such as panels) is
// the list that keepOnScreens and placeBeside choose among; with no screens the list is empty.
QList<QRect> availableScreens()
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    return screens;
}

} // namespace

SearchWindow::SearchWindow(const SetLocation &set, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(u"SearchWindow"_s);
    setWindowTitle(WindowTitle);
    setModal(false);
    resize(460, 520);

    // The keeper, model and runner are children of the window and go with it; the runner's
    // destructor cancels a running query and waits for its thread.
    m_keeper = new SearchIndexKeeper(set, this);
    m_model = new SearchResultsModel(this);
    m_runner = new SearchRunner(this);

    m_query = new QLineEdit(this);
    m_query->setObjectName(u"SearchQuery"_s);
    m_query->setClearButtonEnabled(true);
    m_query->setAccessibleName(u"Искать в статьях"_s);

    m_results = new QListView(this);
    m_results->setObjectName(u"SearchResults"_s);
    m_results->setModel(m_model);
    m_results->setItemDelegate(new SearchResultDelegate(m_results));
    m_results->setUniformItemSizes(true);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setAccessibleName(u"Найденные статьи"_s);

    m_status = new QLabel(this);
    m_status->setObjectName(u"SearchStatus"_s);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_query);
    layout->addWidget(m_results, 1);
    layout->addWidget(m_status);

    // Key presses in both the query line and the list pass through eventFilter, which takes Enter
    // in both and Up/Down in the query line.
    m_query->installEventFilter(this);
    m_results->installEventFilter(this);
    // Every edit starts a new search; the runner cancels the one before, so fast typing delivers
    // only the last query's outcome.
    connect(m_query, &QLineEdit::textChanged, this, &SearchWindow::search);
    connect(m_results->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentChanged(current); });
    // A press already chose its row through onCurrentChanged and recorded it; the click ending
    // that press finds the same row and does nothing. A click on a row chosen earlier (mark -1,
    // row 3) chooses row 3 again. std::exchange resets the mark to -1 for the next click.
    connect(m_results, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (std::exchange(m_chosenByPress, -1) != index.row())
            choose(index.row());
    });
    connect(m_results, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { choose(index.row()); });
    connect(m_runner, &SearchRunner::finished, this,
            [this](const FullTextQuery &query, const SearchOutcome &outcome) { onSearchFinished(query, outcome); });
    // When the index turns ready (built or rebuilt), the query already typed is searched again;
    // any other state only refreshes the status line.
    connect(m_keeper, &SearchIndexKeeper::changed, this, [this] {
        if (m_keeper->state() == SearchIndexKeeper::State::Ready)
            search();
        else
            showStatus();
    });
}

SearchWindow::~SearchWindow()
{
    // savePlace writes nothing when the place is unchanged, so calling it here as well as from
    // hideEvent writes at most once.
    if (isVisible())
        savePlace();
}

void SearchWindow::setPlacement(QWidget *articleView, const QString &settingsPath)
{
    m_articleView = articleView;
    m_settingsPath = settingsPath;
}

QString SearchWindow::foundStatus(int64_t count)
{
    // A count of 0 gives the nothing-found text; 42 gives the found text with 42.
    return count > 0 ? u"Найдено статей: %1"_s.arg(count) : NothingFound;
}

void SearchWindow::present()
{
    // The window is placed only on its first present(); later showings keep wherever the user left
    // it.
    if (!std::exchange(m_placed, true))
        place();
    show();
    raise();
    activateWindow();
    m_query->setFocus(Qt::ShortcutFocusReason);
    m_query->selectAll();
    // prepare() is asked for on every showing; the keeper's changed signal later runs search() or
    // showStatus().
    m_keeper->prepare();
    showStatus();
}

void SearchWindow::place()
{
    const QWidget *owner = parentWidget();
    const QList<QRect> screens = availableScreens();
    // The frame is the owner's: this window has none before it is shown.
    const QMargins frame = owner ? QMargins(owner->geometry().left() - owner->frameGeometry().left(),
                                            owner->geometry().top() - owner->frameGeometry().top(),
                                            owner->frameGeometry().right() - owner->geometry().right(),
                                            owner->frameGeometry().bottom() - owner->geometry().bottom())
                                 : QMargins();
    // inner is the client size. The owner's frame margins grow it into the outer rectangle that
    // the placement functions work with, and shrink it back before resize(). move() takes the
    // frame's top left. Margins 8,31,8,8 turn 460×520 into 476×559.
    QSize inner = size();
    QRect outer;
    // A remembered size never goes below the layout's minimum size hint. keepOnScreens returns
    // null when no screen shows any of it, and that falls through to placing beside the owner.
    if (const QRect remembered = readWindowGeometry(m_settingsPath, SettingsGroup); !remembered.isNull()) {
        inner = remembered.size().expandedTo(minimumSizeHint());
        outer = keepOnScreens(screens, QRect(remembered.topLeft(), inner.grownBy(frame)));
    }
    if (outer.isNull() && owner) {
        // When no article view was set, or it has gone (the QPointer is null), the owner itself is
        // the area to cover as little as possible.
        const QWidget *view = m_articleView ? m_articleView.data() : owner;
        const QRect viewRect(view->mapToGlobal(QPoint(0, 0)), view->size());
        outer = placeBeside(screens, owner->frameGeometry(), viewRect, inner.grownBy(frame));
    }
    // With no remembered place and no owner, the window keeps its constructor size and the place
    // the system gives it.
    if (outer.isNull())
        return;
    resize(outer.size().shrunkBy(frame));
    move(outer.topLeft());
    // Only a place the user gives it is written: a window placed beside the
    // owner is placed so again next time, wherever the owner is then.
    m_savedGeometry = QRect(pos(), size());
}

void SearchWindow::savePlace()
{
    const QRect now(pos(), size());
    // Nothing is written before the first placement, or while the window sits where it was placed
    // or last written.
    if (!m_placed || now == m_savedGeometry)
        return;
    writeWindowGeometry(m_settingsPath, SettingsGroup, now);
    m_savedGeometry = now;
}

void SearchWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    savePlace();
}

void SearchWindow::reject()
{
    QDialog::reject();
    // A window manager gives the focus back to the owner too, but an X
    // session without one would leave no window of ours active.
    if (QWidget *owner = parentWidget(); owner && owner->isVisible())
        owner->activateWindow();
}

bool SearchWindow::searching() const
{
    // True while a job is running or waiting, including the ranked pass that follows a preliminary
    // answer.
    return m_runner->busy();
}

void SearchWindow::search()
{
    const QString text = m_query->text();
    const FullTextQuery query = parseFullTextQuery(text);
    const std::shared_ptr<FullTextIndex> index = m_keeper->index();
    // An index not yet there or not ready, or a blank line, cancels any running query and empties
    // the list; ran is false, so no count appears.
    if (!index || m_keeper->state() != SearchIndexKeeper::State::Ready || text.trimmed().isEmpty()) {
        m_runner->cancel();
        showOutcome(query, {}, false);
        return;
    }
    // The lambda holds the index by shared_ptr, so the index outlives the keeper letting go of it
    // while the query runs. The scope guard clears the cancel flag from the index on every exit,
    // including an exception. This pass leaves count at 0.
    m_runner->run(query, [index](const FullTextQuery &query, const std::atomic<bool> &cancelled) {
        index->cancelWhen(&cancelled);
        const auto uncancel = qScopeGuard([&index] { index->cancelWhen(nullptr); });
        SearchOutcome outcome;
        outcome.preliminary = true;
        try {
            // Only IndexDamagedError is caught here, so it can be flagged damaged; the runner
            // turns any other exception into outcome.error.
            outcome.hits = index->firstMatches(query, FirstRows);
        } catch (const IndexDamagedError &e) {
            outcome = SearchOutcome{};
            outcome.damaged = true;
            outcome.error = e.message();
        }
        return outcome;
    });
}

void SearchWindow::runRanked(const FullTextQuery &query)
{
    const std::shared_ptr<FullTextIndex> index = m_keeper->index();
    if (!index)
        return;
    m_runner->run(query, [index](const FullTextQuery &query, const std::atomic<bool> &cancelled) {
        index->cancelWhen(&cancelled);
        const auto uncancel = qScopeGuard([&index] { index->cancelWhen(nullptr); });
        SearchOutcome outcome;
        try {
            outcome.hits = index->search(query, ResultLimit);
            // Fewer than ResultLimit hits means these are all of them, so no count query runs: 37
            // hits give a count of 37, while 100 hits ask the index for the full count.
            outcome.count = outcome.hits.size() < ResultLimit ? outcome.hits.size() : index->count(query);
        } catch (const IndexDamagedError &e) {
            outcome = SearchOutcome{};
            outcome.damaged = true;
            outcome.error = e.message();
        }
        return outcome;
    });
}

void SearchWindow::onSearchFinished(const FullTextQuery &query, const SearchOutcome &outcome)
{
    // A ranked answer, or any error, is shown as final with its status.
    if (!outcome.preliminary || !outcome.error.isEmpty()) {
        showOutcome(query, outcome, true);
        return;
    }
    // The first matches (those whose headword matches, which come first in
    // the ranked list too), in entry order, shown until it comes.
    if (!outcome.hits.isEmpty()) {
        showOutcome(query, outcome, false);
        m_resultStatus = Searching;
        showStatus();
    }
    // An empty first answer leaves the older list in place rather than blanking it. The ranked
    // pass goes through the runner like any query, so one typed meanwhile still supersedes it.
    runRanked(query);
}

void SearchWindow::showOutcome(const FullTextQuery &query, const SearchOutcome &outcome, bool ran)
{
    // A new list drops a pending press mark, since its row now holds another hit.
    m_chosenByPress = -1;
    m_shownQuery = query;
    m_resultStatus.clear();
    // A damaged index goes to the keeper to be rebuilt; the status line then shows whatever state
    // the keeper reports.
    if (outcome.damaged)
        m_keeper->rebuildDamaged(outcome.error);
    else if (!outcome.error.isEmpty())
        m_resultStatus = outcome.error;
    else if (ran)
        m_resultStatus = foundStatus(outcome.count);
    m_model->setHits(outcome.hits);
    showStatus();
    Q_EMIT resultsShown();
}

void SearchWindow::showStatus()
{
    // Only in the Ready state is the query's own status shown, such as the found count or
    // Searching.
    switch (m_keeper->state()) {
    case SearchIndexKeeper::State::Building:
        m_status->setText((m_keeper->rebuildingDamaged() ? RebuildingDamaged : Building).arg(m_keeper->percent()));
        break;
    case SearchIndexKeeper::State::Failed:
        m_status->setText(NotBuilt.arg(m_keeper->error()));
        break;
    case SearchIndexKeeper::State::Ready:
        m_status->setText(m_resultStatus);
        break;
    case SearchIndexKeeper::State::SetChanged:
        m_status->setText(SetChanged);
        break;
    case SearchIndexKeeper::State::Closed:
        m_status->clear();
        break;
    }
}

void SearchWindow::onCurrentChanged(const QModelIndex &current)
{
    // An invalid current index, as when the model is reset, chooses nothing.
    if (!current.isValid())
        return;
    // A press of the mouse chooses the row now; its click must not again.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        m_chosenByPress = current.row();
    choose(current.row());
}

void SearchWindow::choose(int row)
{
    if (const FullTextHit *hit = m_model->hit(row))
        Q_EMIT resultChosen(hit->entry, m_shownQuery);
}

void SearchWindow::step(int by)
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const int current = m_results->currentIndex().isValid() ? m_results->currentIndex().row() : -1;
    // With no current row, either direction selects row 0. Otherwise the row stays within the
    // list: Up on row 0 gives 0, and nothing changes. setCurrentIndex fires currentChanged, which
    // chooses the row.
    const int next = current < 0 ? 0 : qBound(0, current + by, rows - 1);
    if (next != current)
        m_results->setCurrentIndex(m_model->index(next));
}

bool SearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QModelIndex current = m_results->currentIndex();
        // Enter with no current row selects the first one, and currentChanged chooses it. Enter is
        // consumed either way, so the dialog's default button never gets it.
        if (current.isValid())
            choose(current.row());
        else
            step(1);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The list moves by itself while it has the focus.
        if (watched == m_query && !(key->modifiers() & Qt::AltModifier)) {
            step(key->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
