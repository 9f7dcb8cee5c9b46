// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_provider/search_service.h"

SearchService::SearchService(SetPlaces places, QString launcher, std::chrono::milliseconds idleExit, QObject *parent)
    : QObject(parent)
    , m_set(std::move(places))
    , m_launcher(std::move(launcher))
{
    // The timer is single-shot and started at once, so a process that gets no call still ends;
    // touch() restarts it.
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleExit);
    connect(&m_idleTimer, &QTimer::timeout, this, &SearchService::idle);
    m_idleTimer.start();
}

SearchService::~SearchService() = default;

void SearchService::touch()
{
    m_idleTimer.start();
}

std::vector<ProviderResult> SearchService::results(const QStringList &terms)
{
    // None only for an over-long query; an empty term list gives "", which goes on to findResults.
    const std::optional<QString> query = queryOfTerms(terms);
    if (!query)
        return {};
    return findResults(m_set, *query);
}

std::vector<ProviderResult> SearchService::resultsForQuery(const QString &query)
{
    // A single query still goes through queryOfTerms, so the same length limit and lower-casing
    // apply.
    return results(QStringList{query});
}

ResultMeta SearchService::meta(const QString &id)
{
    return describeResult(m_set, id);
}

bool SearchService::activate(const QString &id, uint32_t timestamp)
{
    // Empty when the id names nothing in the set served now, for instance an id made before the
    // set's files changed; then no viewer is started.
    const QString headword = headwordOfResult(m_set, id);
    if (headword.isEmpty())
        return false;
    // m_starter is startViewer unless a test replaced it through setStarter().
    return m_starter(lookUpLaunch(m_launcher, headword, timestamp));
}

bool SearchService::searchArticles(const QString &query, uint32_t timestamp)
{
    // A query of only blanks or control characters becomes empty here and starts nothing.
    const QString text = fullTextQueryText(query);
    if (text.isEmpty())
        return false;
    return m_starter(fullTextLaunch(m_launcher, text, timestamp));
}
