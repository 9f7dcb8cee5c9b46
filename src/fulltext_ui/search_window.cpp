// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/search_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <utility>

#include "fulltext/full_text_index.h"
#include "fulltext/sqlite_database.h"
#include "fulltext_ui/search_index_keeper.h"
#include "fulltext_ui/search_result_delegate.h"
#include "fulltext_ui/search_results_model.h"

using namespace Qt::StringLiterals;

namespace {

const QString WindowTitle = u"Поиск по статьям"_s;
const QString NothingFound = u"Ничего не найдено"_s;
const QString Building = u"Строится указатель… %1 %"_s;
const QString RebuildingDamaged = u"Указатель повреждён, строится заново… %1 %"_s;
const QString NotBuilt = u"Указатель не построен: %1"_s;

} // namespace

SearchWindow::SearchWindow(const SetLocation &set, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(u"SearchWindow"_s);
    setWindowTitle(WindowTitle);
    setModal(false);
    resize(460, 520);

    m_keeper = new SearchIndexKeeper(set, this);
    m_model = new SearchResultsModel(this);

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

    m_query->installEventFilter(this);
    m_results->installEventFilter(this);
    connect(m_query, &QLineEdit::textChanged, this, &SearchWindow::search);
    connect(m_results->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentChanged(current); });
    connect(m_results, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (std::exchange(m_chosenByPress, -1) != index.row())
            choose(index.row());
    });
    connect(m_results, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { choose(index.row()); });
    connect(m_keeper, &SearchIndexKeeper::changed, this, [this] {
        if (m_keeper->state() == SearchIndexKeeper::State::Ready)
            search();
        else
            showStatus();
    });
}

SearchWindow::~SearchWindow() = default;

QString SearchWindow::foundStatus(int64_t count)
{
    return count > 0 ? u"Найдено статей: %1"_s.arg(count) : NothingFound;
}

void SearchWindow::present()
{
    show();
    raise();
    activateWindow();
    m_query->setFocus(Qt::ShortcutFocusReason);
    m_query->selectAll();
    m_keeper->prepare();
    showStatus();
}

void SearchWindow::reject()
{
    QDialog::reject();
    // A window manager gives the focus back to the owner too, but an X
    // session without one would leave no window of ours active.
    if (QWidget *owner = parentWidget(); owner && owner->isVisible())
        owner->activateWindow();
}

void SearchWindow::search()
{
    m_chosenByPress = -1;
    const QString text = m_query->text();
    m_shownQuery = parseFullTextQuery(text);
    QList<FullTextHit> hits;
    m_resultStatus.clear();
    FullTextIndex *index = m_keeper->index();
    if (index && m_keeper->state() == SearchIndexKeeper::State::Ready && !text.trimmed().isEmpty()) {
        try {
            hits = index->search(m_shownQuery, ResultLimit);
            const int64_t count = hits.size() < ResultLimit ? hits.size() : index->count(m_shownQuery);
            m_resultStatus = foundStatus(count);
        } catch (const EIndexDamaged &e) {
            hits.clear();
            m_keeper->rebuildDamaged(e.message());
        } catch (const Exception &e) {
            hits.clear();
            m_resultStatus = e.message();
        }
    }
    m_model->setHits(std::move(hits));
    showStatus();
    Q_EMIT resultsShown();
}

void SearchWindow::showStatus()
{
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
    case SearchIndexKeeper::State::Closed:
        m_status->clear();
        break;
    }
}

void SearchWindow::onCurrentChanged(const QModelIndex &current)
{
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
