// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class SearchService;

// GNOME Shell's search provider, version 2, on the bus at ObjectPath. The
// Shell asks for result ids as the user types, then for a meta of each id
// (exactly one per id, in order, or it shows nothing of ours), and
// activates one or asks for the program's own search.
class GnomeSearchProvider final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")
    Q_DISABLE_COPY_MOVE(GnomeSearchProvider)

public:
    static constexpr auto ObjectPath = "/ru/glossa/Glossa/SearchProvider";

    explicit GnomeSearchProvider(SearchService &service, QObject *parent = nullptr);

    // Registers QList<QVariantMap> as aa{sv}.
    static void registerTypes();

public Q_SLOTS:
    QStringList GetInitialResultSet(const QStringList &terms);
    // The earlier results are not trusted: the terms are searched afresh,
    // which costs no more.
    QStringList GetSubsearchResultSet(const QStringList &previousResults, const QStringList &terms);
    QList<QVariantMap> GetResultMetas(const QStringList &identifiers);
    void ActivateResult(const QString &identifier, const QStringList &terms, uint timestamp);
    void LaunchSearch(const QStringList &terms, uint timestamp);

private:
    QStringList resultIds(const QStringList &terms);

    SearchService &m_service;
};
