// SPDX-License-Identifier: GPL-3.0-or-later
#include "search_provider/gnome_search_provider.h"

#include <QDBusMetaType>

#include "search_provider/search_service.h"

using namespace Qt::StringLiterals;

GnomeSearchProvider::GnomeSearchProvider(SearchService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

// Must run before the object is exported, so the reply of GetResultMetas can be marshalled as
// aa{sv}.
void GnomeSearchProvider::registerTypes()
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

// Marks the service as in use, then returns the ids in the order the service ranks its results.
QStringList GnomeSearchProvider::resultIds(const QStringList &terms)
{
    m_service.touch();
    QStringList ids;
    for (const ProviderResult &result : m_service.results(terms))
        ids.append(result.id);
    return ids;
}

QStringList GnomeSearchProvider::GetInitialResultSet(const QStringList &terms)
{
    return resultIds(terms);
}

QStringList GnomeSearchProvider::GetSubsearchResultSet(const QStringList &previousResults, const QStringList &terms)
{
    Q_UNUSED(previousResults)
    return resultIds(terms);
}

// Builds one map per identifier, in the order given, so the reply lines up with the request. An id
// that no longer resolves gets a fixed placeholder name instead of being left out.
QList<QVariantMap> GnomeSearchProvider::GetResultMetas(const QStringList &identifiers)
{
    m_service.touch();
    QList<QVariantMap> metas;
    metas.reserve(identifiers.size());
    for (const QString &id : identifiers) {
        const ResultMeta meta = m_service.meta(id);
        // An id of nothing served now still gets its meta: one missing would
        // make the Shell drop every result of ours.
        metas.append(QVariantMap{
            {u"id"_s, id},
            {u"name"_s, meta.found ? meta.headword : u"Статья не найдена"_s},
            {u"description"_s, meta.description},
        });
    }
    return metas;
}

// The terms are ignored: the identifier alone names the entry, and the Shell's timestamp is passed
// on for the activation.
void GnomeSearchProvider::ActivateResult(const QString &identifier, const QStringList &terms, uint timestamp)
{
    Q_UNUSED(terms)
    m_service.touch();
    m_service.activate(identifier, timestamp);
}

void GnomeSearchProvider::LaunchSearch(const QStringList &terms, uint timestamp)
{
    m_service.touch();
    // Terms too long to form a query give no query, and the request is then dropped without a
    // reply value.
    if (const std::optional<QString> query = queryOfTerms(terms))
        m_service.searchArticles(*query, timestamp);
}
