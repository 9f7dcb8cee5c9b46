// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/search_index_keeper.h"

#include <utility>

#include "fulltext/full_text_index.h"
#include "fulltext/index_location.h"
#include "fulltext/set_fingerprint.h"
#include "fulltext/sqlite_database.h"
#include "fulltext_ui/index_build_job.h"

SearchIndexKeeper::SearchIndexKeeper(SetLocation set, QObject *parent)
    : QObject(parent)
    , m_set(std::move(set))
{
}

// Cancels a build in progress and waits for it.
SearchIndexKeeper::~SearchIndexKeeper() = default;

void SearchIndexKeeper::prepare()
{
    if (m_state == State::Building)
        return;
    try {
        if (m_index && m_index->isBuiltFrom(fingerprintSet(m_set)))
            return;
        m_index.reset();
        const IndexAvailability found = findFullTextIndex(m_set);
        if (found.state == IndexState::Usable)
            open(found.path, false);
        else
            startBuild(found.state == IndexState::Damaged);
    } catch (const Exception &e) {
        fail(e.message());
    }
}

void SearchIndexKeeper::open(const QString &path, bool freshlyBuilt)
{
    try {
        m_index = std::make_unique<FullTextIndex>(path);
    } catch (const EIndexDamaged &e) {
        // A file that a build has just made is never built again at once.
        if (freshlyBuilt)
            fail(e.message());
        else
            startBuild(true);
        return;
    }
    m_state = State::Ready;
    m_freshlyBuilt = freshlyBuilt;
    m_error.clear();
    Q_EMIT changed();
}

void SearchIndexKeeper::rebuildDamaged(const QString &why)
{
    qWarning("full-text index damaged: %s", qUtf8Printable(why));
    // An index this keeper has just built fails again: building it once more
    // would fail the same way, over and over.
    if (m_freshlyBuilt && m_state == State::Ready) {
        fail(why);
        return;
    }
    m_index.reset();
    if (m_state != State::Building)
        startBuild(true);
}

void SearchIndexKeeper::startBuild(bool damaged)
{
    m_index.reset();
    m_state = State::Building;
    m_percent = 0;
    m_rebuildingDamaged = damaged;
    m_error.clear();
    m_job = std::make_unique<IndexBuildJob>(m_set, indexPathInCache(m_set));
    connect(m_job.get(), &IndexBuildJob::progress, this, [this](int percent) {
        m_percent = percent;
        Q_EMIT changed();
    });
    connect(m_job.get(), &IndexBuildJob::finished, this, &SearchIndexKeeper::onBuildFinished);
    m_job->start();
    Q_EMIT changed();
}

void SearchIndexKeeper::onBuildFinished(bool built, const QString &error)
{
    const QString path = m_job->indexPath();
    // Not from inside the job's own signal.
    m_job.release()->deleteLater();
    m_rebuildingDamaged = false;
    if (!built) {
        if (error.isEmpty()) {
            m_state = State::Closed;
            Q_EMIT changed();
        } else {
            fail(error);
        }
        return;
    }
    open(path, true);
}

void SearchIndexKeeper::fail(const QString &error)
{
    m_index.reset();
    m_state = State::Failed;
    m_error = error;
    Q_EMIT changed();
}
