// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

class SearchService;

// One match of KRunner's D-Bus runner interface: (sssida{sv}).
struct RunnerMatch
{
    QString id;
    QString text;
    QString icon;
    int type = 0; // 100: the exact entry, 30: another
    double relevance = 0; // 0..1, falling with the rank
    QVariantMap properties; // "subtext": the description
};
Q_DECLARE_METATYPE(RunnerMatch)

// One action offered with every match: (sss) id, text, icon.
struct RunnerAction
{
    QString id;
    QString text;
    QString icon;
};
Q_DECLARE_METATYPE(RunnerAction)

QDBusArgument &operator<<(QDBusArgument &argument, const RunnerMatch &match);
const QDBusArgument &operator>>(const QDBusArgument &argument, RunnerMatch &match);
QDBusArgument &operator<<(QDBusArgument &argument, const RunnerAction &action);
const QDBusArgument &operator>>(const QDBusArgument &argument, RunnerAction &action);

// KRunner's D-Bus runner (org.kde.krunner1) at ObjectPath: the same results
// as GNOME's, the entry shown on Run, and an action that searches the
// articles' text for the query.
class KRunnerRunner final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")
    Q_DISABLE_COPY_MOVE(KRunnerRunner)

public:
    static constexpr auto ObjectPath = "/runner";
    static constexpr int ExactType = 100;
    static constexpr int OtherType = 30;
    inline static const QString SearchArticlesAction = QStringLiteral("search-articles");

    explicit KRunnerRunner(SearchService &service, QObject *parent = nullptr);

    // Registers the match and action types and their lists.
    static void registerTypes();

public Q_SLOTS:
    QList<RunnerMatch> Match(const QString &query);
    // An empty action shows the entry; SearchArticlesAction opens the search
    // window with the query that matched it.
    void Run(const QString &matchId, const QString &actionId);
    QList<RunnerAction> Actions();
    // Asked once by newer KRunners; nothing to configure.
    QVariantMap Config();
    // The session's KRunner is done for now: nothing is kept that matters.
    void Teardown();

private:
    SearchService &m_service;
    // The last query and the ids it matched: Run gets only an id.
    QString m_lastQuery;
    QStringList m_lastIds;
};
