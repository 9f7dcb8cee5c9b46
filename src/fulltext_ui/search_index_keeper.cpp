// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/search_index_keeper.h"

#include <QFileInfo>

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
    if (m_state == State::Building || m_state == State::SetChanged || m_index)
        return;
    if (m_loaded.isNull())
        m_loaded = stampSet(m_set);
    try {
        if (setChangedSinceLoad()) {
            openIndexOfLoadedSet();
            return;
        }
        const IndexAvailability found = findFullTextIndex(m_set);
        if (found.state == IndexState::Usable)
            useIndex(found.path, false);
        else
            startBuild(found.state == IndexState::Damaged);
    } catch (const Exception &e) {
        stopWithError(e.message());
    }
}

bool SearchIndexKeeper::setChangedSinceLoad() const
{
    return stampSet(m_set) != m_loaded;
}

bool SearchIndexKeeper::isOfLoadedSet(const FullTextIndex &index) const
{
    // Built by this version (its own source compared with itself), from the
    // files as they were loaded.
    return index.isBuiltFrom(index.manifest().source) && isOfStamp(index.manifest().source, m_loaded);
}

void SearchIndexKeeper::openIndexOfLoadedSet()
{
    for (const QString &path : {indexPathBesideSet(m_set), indexPathInCache(m_set)}) {
        if (!QFileInfo(path).isFile())
            continue;
        try {
            auto index = std::make_shared<FullTextIndex>(path);
            if (isOfLoadedSet(*index)) {
                m_index = std::move(index);
                m_state = State::Ready;
                m_error.clear();
                Q_EMIT changed();
                return;
            }
        } catch (const IndexDamagedError &) {
            // Not the one sought; the other place may have it.
        }
    }
    markSetChanged();
}

void SearchIndexKeeper::markSetChanged()
{
    m_index.reset();
    m_state = State::SetChanged;
    m_error.clear();
    Q_EMIT changed();
}

void SearchIndexKeeper::useIndex(const QString &path, bool freshlyBuilt)
{
    std::shared_ptr<FullTextIndex> index;
    try {
        index = std::make_shared<FullTextIndex>(path);
    } catch (const IndexDamagedError &e) {
        // A file that a build has just made is never built again at once.
        if (freshlyBuilt)
            stopWithError(e.message());
        else
            startBuild(true);
        return;
    }
    // The set changed after the index was found, or while it was built.
    if (!isOfLoadedSet(*index)) {
        markSetChanged();
        return;
    }
    m_index = std::move(index);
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
        stopWithError(why);
        return;
    }
    m_index.reset();
    if (m_state != State::Building)
        startBuild(true);
}

void SearchIndexKeeper::startBuild(bool damaged)
{
    // A build now would index other files than those loaded.
    if (setChangedSinceLoad()) {
        markSetChanged();
        return;
    }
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
            stopWithError(error);
        }
        return;
    }
    useIndex(path, true);
}

void SearchIndexKeeper::stopWithError(const QString &error)
{
    m_index.reset();
    m_state = State::Failed;
    m_error = error;
    Q_EMIT changed();
}
