// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "search_provider/provider_search.h"
#include "search_provider/served_set.h"
#include "search_provider/viewer_launch.h"

// The provider's work behind both desktops' D-Bus objects: the served set,
// the results and descriptions, the hand-over to the viewer, and the idle
// timer that ends the process 20 s after the last call.
class SearchService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchService)

public:
    static constexpr std::chrono::milliseconds DefaultIdleExit{20000};
    // Starts the viewer; replaceable for tests.
    using Starter = std::function<bool(const ViewerLaunch &)>;

    SearchService(SetPlaces places, QString launcher, std::chrono::milliseconds idleExit = DefaultIdleExit,
                  QObject *parent = nullptr);
    ~SearchService() override;

    void setStarter(Starter starter) { m_starter = std::move(starter); }

    // Every call made on the bus counts as use: the idle time starts again.
    void touch();

    std::vector<ProviderResult> results(const QStringList &terms);
    std::vector<ProviderResult> resultsForQuery(const QString &query);
    ResultMeta meta(const QString &id);
    // Shows the entry the id names; false for an id of nothing served now.
    bool activate(const QString &id, uint32_t timestamp);
    // Opens the search window with the query; false for an empty one.
    bool searchArticles(const QString &query, uint32_t timestamp);

    ServedSet &servedSet() { return m_set; }

Q_SIGNALS:
    // No call came for the idle time.
    void idle();

private:
    ServedSet m_set;
    QString m_launcher;
    QTimer m_idleTimer;
    Starter m_starter = startViewer;
};
