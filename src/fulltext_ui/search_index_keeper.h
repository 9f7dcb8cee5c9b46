// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "store/open_set.h"

class FullTextIndex;
class IndexBuildJob;

// The search window's full-text index: the usable one beside the set or in
// the user's cache, or, where there is none (missing, stale, damaged), one
// built into the cache in the background. Never writes into the set folder.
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
    };

    explicit SearchIndexKeeper(SetLocation set, QObject *parent = nullptr);
    ~SearchIndexKeeper() override;

    // Opens the usable index, or starts a build when there is none; keeps an
    // open index while it still matches the set, and a build in progress.
    void prepare();
    // The open index turned out unusable: one is built anew into the cache,
    // unless it is the one just built, which fails the keeper.
    void rebuildDamaged(const QString &why);

    State state() const { return m_state; }
    FullTextIndex *index() const { return m_index.get(); }
    int percent() const { return m_percent; }
    // The build in progress replaces a damaged index.
    bool rebuildingDamaged() const { return m_rebuildingDamaged; }
    const QString &error() const { return m_error; }

Q_SIGNALS:
    // The state or the percentage changed.
    void changed();

private:
    void open(const QString &path, bool freshlyBuilt);
    void startBuild(bool damaged);
    void onBuildFinished(bool built, const QString &error);
    void fail(const QString &error);

    SetLocation m_set;
    std::unique_ptr<FullTextIndex> m_index;
    std::unique_ptr<IndexBuildJob> m_job;
    State m_state = State::Closed;
    int m_percent = 0;
    bool m_rebuildingDamaged = false;
    bool m_freshlyBuilt = false; // the open index was built by this keeper
    QString m_error;
};
