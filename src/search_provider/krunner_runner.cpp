// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_provider/krunner_runner.h"

#include <QDBusMetaType>

#include "search_provider/search_service.h"

using namespace Qt::StringLiterals;

// The field order must follow the signature (sssida{sv}), and operator>> reads the fields back in
// the same order.
QDBusArgument &operator<<(QDBusArgument &argument, const RunnerMatch &match)
{
    argument.beginStructure();
    argument << match.id << match.text << match.icon << match.type << match.relevance << match.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, RunnerMatch &match)
{
    argument.beginStructure();
    argument >> match.id >> match.text >> match.icon >> match.type >> match.relevance >> match.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const RunnerAction &action)
{
    argument.beginStructure();
    argument << action.id << action.text << action.icon;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, RunnerAction &action)
{
    argument.beginStructure();
    argument >> action.id >> action.text >> action.icon;
    argument.endStructure();
    return argument;
}

KRunnerRunner::KRunnerRunner(SearchService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

void KRunnerRunner::registerTypes()
{
    qDBusRegisterMetaType<RunnerMatch>();
    qDBusRegisterMetaType<QList<RunnerMatch>>();
    qDBusRegisterMetaType<RunnerAction>();
    qDBusRegisterMetaType<QList<RunnerAction>>();
}

QList<RunnerMatch> KRunnerRunner::Match(const QString &query)
{
    m_service.touch();
    QList<RunnerMatch> matches;
    // The previous query's ids are cleared before searching, so an empty result leaves nothing
    // stale for Run to match.
    m_lastIds.clear();
    m_lastQuery.clear();
    const std::vector<ProviderResult> results = m_service.resultsForQuery(query);
    for (size_t rank = 0; rank < results.size(); ++rank) {
        const ProviderResult &result = results[rank];
        RunnerMatch match;
        match.id = result.id;
        match.text = result.headword;
        match.icon = u"ru.glossa.Glossa"_s;
        match.type = result.exact ? ExactType : OtherType;
        // Relevance falls by 0.1 per rank: the first result gets 1.0, the second 0.9, the fifth
        // 0.6.
        match.relevance = 1.0 - 0.1 * double(rank);
        // Plasma 5.27 reads the keys in lower case.
        match.properties.insert(u"subtext"_s, m_service.meta(result.id).description);
        matches.append(match);
        m_lastIds.append(result.id);
    }
    // The query is kept only when it matched something; otherwise m_lastQuery stays empty.
    if (!results.empty())
        m_lastQuery = query;
    return matches;
}

void KRunnerRunner::Run(const QString &matchId, const QString &actionId)
{
    m_service.touch();
    // An empty action id shows the entry, with timestamp 0 because this interface gives Run no
    // user time.
    if (actionId.isEmpty()) {
        m_service.activate(matchId, 0);
        return;
    }
    // Action ids other than SearchArticlesAction are ignored.
    if (actionId != SearchArticlesAction)
        return;
    // The query that matched this id; else the id's headword.
    if (m_lastIds.contains(matchId)) {
        m_service.searchArticles(m_lastQuery, 0);
        return;
    }
    // An id not from the last Match, for example one kept from an earlier query, is searched by
    // its headword in lower case. An id that does not resolve gives an empty headword, and nothing
    // is searched.
    const QString headword = headwordOfResult(m_service.servedSet(), matchId);
    if (!headword.isEmpty())
        m_service.searchArticles(headword.toLower(), 0);
}

QList<RunnerAction> KRunnerRunner::Actions()
{
    m_service.touch();
    // The same single action is offered for every match.
    return {RunnerAction{SearchArticlesAction, u"Искать в статьях"_s, u"edit-find"_s}};
}

QVariantMap KRunnerRunner::Config()
{
    m_service.touch();
    return {};
}

void KRunnerRunner::Teardown()
{
    // Only the remembered query and ids are dropped; the service is left as it is.
    m_lastQuery.clear();
    m_lastIds.clear();
}
