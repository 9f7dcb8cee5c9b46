// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "fulltext_ui/loaded_set.h"
#include "store/open_set.h"

class FullTextIndex;
class IndexBuildJob;

// The search window's full-text index: the usable one beside the set or in
// the user's cache, or, where there is none (missing, stale, damaged), one
// built into the cache in the background. Never writes into the set folder.
// Only an index of the set as the program loaded it is ever searched: once
// the set's files have changed on disk, an index of the loaded set is still
// used where one is left, and otherwise the state says the set changed
// (an index of the new files would point at other articles).
class SearchIndexKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchIndexKeeper)

public:
    enum class State {
        Closed, // nothing asked for yet
        Ready, // index() can be searched
        Building, // percent() done
        Failed, // error() says why
        SetChanged, // the set changed on disk since it was loaded, and no index of the loaded one is left
    };

    explicit SearchIndexKeeper(SetLocation set, QObject *parent = nullptr);
    ~SearchIndexKeeper() override;

    // The set's files as the program loaded them; unless given, as they are
    // at the first prepare().
    void setLoadedSet(const SetStamp &loaded) { m_loaded = loaded; }

    // Opens the usable index, or starts a build when there is none; keeps an
    // open index and a build in progress.
    void prepare();
    // The open index turned out unusable: one is built anew into the cache,
    // unless it is the one just built, which fails the keeper.
    void rebuildDamaged(const QString &why);

    State state() const { return m_state; }
    // Shared with the queries that run on other threads: a query keeps the
    // index it started with.
    const std::shared_ptr<FullTextIndex> &index() const { return m_index; }
    int percent() const { return m_percent; }
    // The build in progress replaces a damaged index.
    bool rebuildingDamaged() const { return m_rebuildingDamaged; }
    const QString &error() const { return m_error; }

Q_SIGNALS:
    // The state or the percentage changed.
    void changed();

private:
    void useIndex(const QString &path, bool freshlyBuilt);
    void openIndexOfLoadedSet();
    bool isOfLoadedSet(const FullTextIndex &index) const;
    bool setChangedSinceLoad() const;
    void markSetChanged();
    void startBuild(bool damaged);
    void onBuildFinished(bool built, const QString &error);
    void stopWithError(const QString &error);

    SetLocation m_set;
    SetStamp m_loaded;
    std::shared_ptr<FullTextIndex> m_index;
    std::unique_ptr<IndexBuildJob> m_job;
    State m_state = State::Closed;
    int m_percent = 0;
    bool m_rebuildingDamaged = false;
    bool m_freshlyBuilt = false; // the open index was built by this keeper
    QString m_error;
};
