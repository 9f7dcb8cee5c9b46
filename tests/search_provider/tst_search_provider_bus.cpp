// SPDX-License-Identifier: GPL-3.0-or-later
// The provider as the desktops meet it: started by D-Bus activation on a
// session bus of the suite's own (dbus-run-session with a .service file
// that points at the build), asked through GNOME Shell's and KRunner's
// interfaces, handed hostile calls, its set replaced under it, left idle.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

#include "event_wait.h"
#include "search_provider/gnome_search_provider.h"
#include "search_provider/krunner_runner.h"
#include "store/set_writer.h"

using namespace Qt::StringLiterals;

namespace {

// Owned by the provider while it runs; providerRunning() and servicePid() ask the bus about this
// name.
const QString BusName = u"ru.glossa.Glossa.SearchProvider"_s;
const QString GnomePath = u"/ru/glossa/Glossa/SearchProvider"_s;
const QString GnomeInterface = u"org.gnome.Shell.SearchProvider2"_s;
const QString RunnerInterface = u"org.kde.krunner1"_s;
// The name a meta carries for an id that names no entry of the served set.
const QString NothingThere = u"Статья не найдена"_s;

// Long enough that its description must be cut to the hundred-character limit.
const QString KorovaArticle = u"<b>КОРОВА</b>, -ы, ж. Крупное домашнее животное, самка быка, которое "
                              u"держат ради молока; <i>также</i> самка некоторых других крупных животных "
                              u"(лося, оленя, слона) &amp; прочих."_s;

// Eleven headwords in sorted order, entries 0 to 10 as the ids built in
// resultMetas_onePerIdInOrder assume: ДОМ is 0, ДОМИК 3, СВЕТИЛО 10.
std::vector<SetEntry> firstSet()
{
    return {
        {u"ДОМ"_s, u"<b>ДОМ</b>, -а, м.<br>Жилое здание &amp; кров.<script>alert(1)</script>"_s},
        {u"ДОМА"_s, u"Нареч. У себя, в своём жилище."_s},
        {u"ДОМАШНИЙ"_s, u"Прил. к <i>дом</i>."_s},
        {u"ДОМИК"_s, u"Уменьш. к <i>дом</i>."_s},
        {u"ДОМИНО"_s, u"Игра в кости."_s},
        {u"ДОМНА"_s, u"Доменная печь."_s},
        {u"ДОМОВОЙ"_s, u"Дух дома."_s},
        {u"КОРОВА"_s, KorovaArticle},
        {u"ПО ХОДУ"_s, u"Нареч. Во время движения."_s},
        {u"СВЕТ"_s, u"Лучистая энергия."_s},
        {u"СВЕТИЛО"_s, u"Небесное тело."_s},
    };
}

// Only ДОМОСТРОЙ begins with ДОМ, so swapping sets changes what a "дом" search returns.
std::vector<SetEntry> secondSet()
{
    return {
        {u"ДОЖДЬ"_s, u"Атмосферные осадки."_s},
        {u"ДОМОСТРОЙ"_s, u"Уклад жизни."_s},
        {u"ЗВЕЗДА"_s, u"Небесное тело."_s},
    };
}

// Splits on '|'; an empty text gives an empty list, not one empty string.
QStringList words(const char16_t *text)
{
    const QString joined = QString::fromUtf16(text);
    return joined.isEmpty() ? QStringList{} : joined.split(u'|');
}

} // namespace

// init() stops any running provider, so each test's first call starts a new one through D-Bus
// activation with the environment set in initTestCase(); the temporary folder holds the sets, the
// settings file and the launcher's log.
class tst_SearchProviderBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void activation_startsTheBuiltProvider();
    void initialResultSet_data();
    void initialResultSet();
    void subsearch_searchesTheNewTerms();
    void resultMetas_onePerIdInOrder_data();
    void resultMetas_onePerIdInOrder();
    void resultMetas_descriptionIsPlainAndShort();
    void activateResult_showsTheEntryThroughTheLauncher();
    void launchSearch_opensTheSearchWindowWithTheTerms();
    void krunnerMatch_data();
    void krunnerMatch();
    void krunnerRunAndActions();
    void choices_fromTheSettingsFile_data();
    void choices_fromTheSettingsFile();
    void hostileCalls_answeredAndServingGoesOn_data();
    void hostileCalls_answeredAndServingGoesOn();
    void setReplaced_newSetServedOldIdsEmpty();
    void callsWhileTheSetIsReplaced_neverFail();
    void systemSet_servedUntilTheUserFolderHoldsOne();
    void idle_exitsAfterItsTime();

private:
    QDBusConnection bus() const { return QDBusConnection::sessionBus(); }
    // Asks the bus daemon whether the name is owned right now; it does not activate the service.
    bool providerRunning() const { return bus().interface()->isServiceRegistered(BusName).value(); }
    void stopProvider();
    void setActivationEnvironment(const QMap<QString, QString> &variables);
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments);
    QStringList initialResults(const QStringList &terms);
    QList<QVariantMap> metas(const QStringList &ids);
    QStringList names(const QStringList &ids);
    QString idOf(const QString &headword);
    QList<RunnerMatch> match(const QString &query);
    // The launcher's starts recorded so far: each its startup id, then its arguments.
    QList<QStringList> launches() const;
    void writeSet(const QString &folder, const std::vector<SetEntry> &entries);
    void writeSettings(const QString &text);

    // Holds the user data folder, the system set folder and the launcher; it is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QString m_userFolder;
    QString m_launcherLog;
};

void tst_SearchProviderBus::initTestCase()
{
    // Without a bus every test is skipped rather than failed.
    if (!bus().isConnected())
        QSKIP("no session bus: run under dbus-run-session");
    // Registers the custom D-Bus types so qdbus_cast can unmarshal matches and actions.
    GnomeSearchProvider::registerTypes();
    KRunnerRunner::registerTypes();
    // Needed to marshal the string map that UpdateActivationEnvironment takes.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QVERIFY(m_dir.isValid());
    // Lies under the XDG_DATA_HOME handed to the provider below.
    m_userFolder = m_dir.filePath(u"data/glossa"_s);
    writeSet(m_userFolder + u"/glossa"_s, firstSet());

    // A launcher that writes down how it was started.
    m_launcherLog = m_dir.filePath(u"launches.txt"_s);
    const QString launcher = m_dir.filePath(u"glossa"_s);
    QFile script(launcher);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script appends one record per start: the startup id in brackets ("[]" when unset), each
    // argument on its own line, then "--end", to a file named after itself plus ".log".
    script.write("#!/bin/sh\n{ printf '[%s]\\n' \"${DESKTOP_STARTUP_ID:-}\"; printf '%s\\n' \"$@\"; echo '--end'; } >> "
                 "\"$0\".log\n");
    script.close();
    // Owner-only rights, execute included, so the provider can run it.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Matches the "$0".log the script appends to.
    m_launcherLog = launcher + u".log"_s;

    // Sets the environment for services the bus activates from now on; a provider already running
    // keeps its own. The 60-second idle time keeps the provider alive through a test.
    setActivationEnvironment({{u"XDG_DATA_HOME"_s, m_dir.filePath(u"data"_s)},
                              {u"GLOSSA_SYSTEM_SET"_s, m_dir.filePath(u"system/glossa"_s)},
                              {u"GLOSSA_LAUNCHER"_s, launcher},
                              {u"GLOSSA_SEARCH_IDLE_MS"_s, u"60000"_s}});
}

void tst_SearchProviderBus::init()
{
    // A fresh process per test, and an empty log so launches() counts only this test's starts.
    stopProvider();
    QFile::remove(m_launcherLog);
}

void tst_SearchProviderBus::stopProvider()
{
    if (!providerRunning())
        return;
    // The pid the bus daemon reports for the name's owner.
    const uint pid = bus().interface()->servicePid(BusName).value();
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), SIGTERM);
    // The name must be released before the test goes on, so the next call activates a new process
    // instead of reaching the one that is exiting.
    WAIT_VERIFY(!providerRunning());
}

void tst_SearchProviderBus::setActivationEnvironment(const QMap<QString, QString> &variables)
{
    // Sent to the bus daemon itself.
    QDBusMessage message = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                          u"org.freedesktop.DBus"_s, u"UpdateActivationEnvironment"_s);
    message << QVariant::fromValue(variables);
    const QDBusMessage reply = bus().call(message);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

QDBusMessage tst_SearchProviderBus::call(const QString &path, const QString &interface, const QString &method,
                                         const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(BusName, path, interface, method);
    message.setArguments(arguments);
    // Blocking, with a 20-second timeout that covers activation and the large calls of the hostile
    // rows.
    return bus().call(message, QDBus::Block, 20000);
}

QStringList tst_SearchProviderBus::initialResults(const QStringList &terms)
{
    // The terms travel as a single string-list argument.
    const QDBusMessage reply = call(GnomePath, GnomeInterface, u"GetInitialResultSet"_s, {terms});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning() << reply.errorMessage();
        // A marker that no id equals, so a failed call shows up in comparisons and in
        // callsWhileTheSetIsReplaced_neverFail.
        return {u"<error>"_s};
    }
    return reply.arguments().value(0).toStringList();
}

QList<QVariantMap> tst_SearchProviderBus::metas(const QStringList &ids)
{
    const QDBusMessage reply = call(GnomePath, GnomeInterface, u"GetResultMetas"_s, {ids});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning() << reply.errorMessage();
        return {};
    }
    // The list of dictionaries arrives as a QDBusArgument and is unmarshalled here; an error reply
    // gives an empty list.
    return qdbus_cast<QList<QVariantMap>>(reply.arguments().value(0));
}

QStringList tst_SearchProviderBus::names(const QStringList &ids)
{
    QStringList result;
    for (const QVariantMap &meta : metas(ids))
        result.append(meta.value(u"name"_s).toString());
    return result;
}

// Lower-cases as the search box does; gives the first id found, or an empty string when nothing
// begins so.
QString tst_SearchProviderBus::idOf(const QString &headword)
{
    return initialResults({headword.toLower()}).value(0);
}

QList<RunnerMatch> tst_SearchProviderBus::match(const QString &query)
{
    const QDBusMessage reply = call(u"/runner"_s, RunnerInterface, u"Match"_s, {query});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning() << reply.errorMessage();
        return {};
    }
    return qdbus_cast<QList<RunnerMatch>>(reply.arguments().value(0));
}

QList<QStringList> tst_SearchProviderBus::launches() const
{
    QFile log(m_launcherLog);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> result;
    QStringList current;
    // Lines gather into a record until "--end"; blank lines before a record starts, such as the
    // one after the file's final newline, are dropped, while blank arguments inside a record are
    // kept.
    for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n')) {
        if (line == u"--end"_s) {
            result.append(current);
            current.clear();
        } else if (!line.isEmpty() || !current.isEmpty()) {
            current.append(line);
        }
    }
    return result;
}

void tst_SearchProviderBus::writeSet(const QString &folder, const std::vector<SetEntry> &entries)
{
    // Written aside and renamed into place, as the set builder does.
    writeDictionarySet(folder, u"glossa"_s, entries, {WordIndexEncoding::Utf8, true});
}

void tst_SearchProviderBus::writeSettings(const QString &text)
{
    // The settings file sits at CFiles/glossa.ini inside the user folder.
    QDir().mkpath(m_userFolder + u"/CFiles"_s);
    QFile file(m_userFolder + u"/CFiles/glossa.ini"_s);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncated first, so a shorter text replaces the whole earlier file.
    file.write(text.toUtf8());
}

void tst_SearchProviderBus::activation_startsTheBuiltProvider()
{
    // Nothing runs before this call; the call itself activates the provider.
    QVERIFY(!providerRunning());
    QCOMPARE(names({idOf(u"ДОМ"_s)}), QStringList{u"ДОМ"_s});
    QVERIFY(providerRunning());
    const uint pid = bus().interface()->servicePid(BusName).value();
    // /proc/<pid>/exe links to the running executable; its file name shows the bus started the
    // built provider.
    QCOMPARE(QFileInfo(QFileInfo(u"/proc/%1/exe"_s.arg(pid)).symLinkTarget()).fileName(), u"glossa-search-provider"_s);
}

void tst_SearchProviderBus::initialResultSet_data()
{
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("expected"); // headwords, in order

    // At most five results: the entry found for the prefix and the four after it, each beginning
    // with it.
    QTest::newRow("prefix: the hit and the next four") << words(u"дом") << words(u"ДОМ|ДОМА|ДОМАШНИЙ|ДОМИК|ДОМИНО");
    QTest::newRow("capitals as the box lower-cases them") << words(u"ДоМи") << words(u"ДОМИК|ДОМИНО");
    // ДОМИНО follows ДОМИК but does not begin with "домик", so only one result.
    QTest::newRow("whole headword, the next differs") << words(u"домик") << words(u"ДОМИК");
    QTest::newRow("fewer than five") << words(u"свет") << words(u"СВЕТ|СВЕТИЛО");
    QTest::newRow("terms joined by a blank") << words(u"по|ходу") << words(u"ПО ХОДУ");
    QTest::newRow("blanks around") << words(u"  свети  ") << words(u"СВЕТИЛО");
    // ДОМОВОЙ is followed by КОРОВА, which does not match.
    QTest::newRow("last entries") << words(u"домо") << words(u"ДОМОВОЙ");
    QTest::newRow("nothing begins so") << words(u"ящик") << QStringList{};
    // Close words are off while no settings file exists.
    QTest::newRow("misspelt, close words not chosen") << words(u"карова") << QStringList{};
    QTest::newRow("no terms") << QStringList{} << QStringList{};
    QTest::newRow("blank terms") << QStringList{u" "_s, QString()} << QStringList{};
}

void tst_SearchProviderBus::initialResultSet()
{
    QFETCH(QStringList, terms);
    QFETCH(QStringList, expected);
    const QStringList ids = initialResults(terms);
    QCOMPARE(names(ids), expected);
    // Stable: the same ids for the same query, after a restart too.
    QCOMPARE(initialResults(terms), ids);
    // A restarted provider must hand out equal ids, so they do not depend on the process.
    stopProvider();
    QCOMPARE(initialResults(terms), ids);
}

void tst_SearchProviderBus::subsearch_searchesTheNewTerms()
{
    // Seven entries begin with "до"; five come back.
    const QStringList first = initialResults({u"до"_s});
    QCOMPARE(first.size(), 5);
    // ДОМНА is entry 5, outside the first five results, so it is found by searching anew, not by
    // filtering the earlier ids.
    const QDBusMessage reply = call(GnomePath, GnomeInterface, u"GetSubsearchResultSet"_s,
                                    {first, QStringList{u"домн"_s}});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(names(reply.arguments().value(0).toStringList()), QStringList{u"ДОМНА"_s});
    // Earlier results that are not ours change nothing.
    const QDBusMessage strange = call(GnomePath, GnomeInterface, u"GetSubsearchResultSet"_s,
                                      {QStringList{u"x"_s, QString(5000, u':')}, QStringList{u"свети"_s}});
    // The foreign earlier results are ignored and the new term is searched.
    QCOMPARE(names(strange.arguments().value(0).toStringList()), QStringList{u"СВЕТИЛО"_s});
}

void tst_SearchProviderBus::resultMetas_onePerIdInOrder_data()
{
    QTest::addColumn<QStringList>("ids"); // "@HEADWORD": the id found for it
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("found ids, in the order asked") << words(u"@СВЕТ|@ДОМ|@КОРОВА") << words(u"СВЕТ|ДОМ|КОРОВА");
    QTest::newRow("the same id twice") << words(u"@ДОМ|@ДОМ") << words(u"ДОМ|ДОМ");
    QTest::newRow("an empty list") << QStringList{} << QStringList{};
    QTest::newRow("malformed ids between found ones") << QStringList{
        u"@ДОМ"_s, QString(), u":"_s, u"::"_s, u"abc"_s, u"s1:x:ДОМ"_s, u"s1:-1:ДОМ"_s, u"s1:99999999999:ДОМ"_s,
        u"@СВЕТ"_s} << QStringList{u"ДОМ"_s,     NothingThere, NothingThere, NothingThere, NothingThere,
                                   NothingThere, NothingThere, NothingThere, u"СВЕТ"_s};
    QTest::newRow("an id of another set") << QStringList{u"s0123456789ab:0:ДОМ"_s} << QStringList{NothingThere};
    QTest::newRow("a right entry with another headword") << words(u"%ДОМ") << QStringList{NothingThere};
    QTest::newRow("an entry beyond the set") << words(u"#ДОМ") << QStringList{NothingThere};
}

void tst_SearchProviderBus::resultMetas_onePerIdInOrder()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, expected);
    for (QString &id : ids) {
        // Prefixes in the data rows: '@' takes the id found for the headword.
        if (id.startsWith(u'@')) {
            id = idOf(id.mid(1));
        } else if (id.startsWith(u'%') || id.startsWith(u'#')) {
            // The fingerprint of this set, the headword of another entry, or
            // an entry number past the end.
            const QStringList parts = idOf(id.mid(1)).split(u':');
            // Keeps this set's fingerprint and the headword ДОМ; entry 3 is ДОМИК, and 11 is one
            // past the last entry, 10.
            id = parts[0] + (id.startsWith(u'%') ? u":3:"_s : u":11:"_s) + parts[2];
        }
    }
    const QList<QVariantMap> answered = metas(ids);
    // One meta per id asked, malformed or not, each echoing its id in the order asked.
    QCOMPARE(answered.size(), ids.size());
    QStringList answeredNames;
    for (qsizetype i = 0; i < answered.size(); ++i) {
        QCOMPARE(answered[i].value(u"id"_s).toString(), ids[i]);
        answeredNames.append(answered[i].value(u"name"_s).toString());
    }
    QCOMPARE(answeredNames, expected);
}

void tst_SearchProviderBus::resultMetas_descriptionIsPlainAndShort()
{
    // Two real ids and a malformed one.
    const QList<QVariantMap> answered = metas({idOf(u"ДОМ"_s), idOf(u"КОРОВА"_s), u"bad"_s});
    QCOMPARE(answered.size(), 3);
    // No markup, no script text, entities decoded, lines made one.
    QCOMPARE(answered[0].value(u"description"_s).toString(), u"ДОМ, -а, м. Жилое здание & кров."_s);
    const QString long_ = answered[1].value(u"description"_s).toString();
    // KorovaArticle is longer than the limit, so its description is cut and ends in an ellipsis.
    QVERIFY2(long_.size() <= 100, qPrintable(long_));
    QVERIFY(long_.startsWith(u"КОРОВА, -ы, ж. Крупное домашнее животное"_s));
    QVERIFY(long_.endsWith(u'…'));
    QVERIFY(!long_.contains(u'<'));
    // An id that names nothing gets an empty description.
    QCOMPARE(answered[2].value(u"description"_s).toString(), QString());
}

void tst_SearchProviderBus::activateResult_showsTheEntryThroughTheLauncher()
{
    // Found before the calls below; a search by itself starts nothing.
    const QString id = idOf(u"ДОМИК"_s);
    // An id of nothing served starts nothing.
    QCOMPARE(call(GnomePath, GnomeInterface, u"ActivateResult"_s, {u"s0:1:ДОМ"_s, QStringList{}, 5u}).type(),
             QDBusMessage::ReplyMessage);
    // Timestamp 1234 becomes the _TIME suffix of the startup id.
    QCOMPARE(call(GnomePath, GnomeInterface, u"ActivateResult"_s, {id, QStringList{u"доми"_s}, 1234u}).type(),
             QDBusMessage::ReplyMessage);
    // The launcher runs apart from the reply, so the log is waited on; one record means the
    // unknown id started nothing.
    WAIT_COMPARE(launches().size(), 1);
    const QStringList launch = launches().constFirst();
    QVERIFY2(launch.value(0).endsWith(u"_TIME1234]"_s), qPrintable(launch.value(0)));
    // After the bracketed id come "--" and then the headword.
    QCOMPARE(launch.mid(1), (QStringList{u"--"_s, u"ДОМИК"_s}));
    // Gives any late second start time to show up.
    runEventsFor(200);
    QCOMPARE(launches().size(), 1);
}

void tst_SearchProviderBus::launchSearch_opensTheSearchWindowWithTheTerms()
{
    // The terms are lower-cased and joined by one blank for the full-text search.
    QCOMPARE(call(GnomePath, GnomeInterface, u"LaunchSearch"_s, {QStringList{u"Белая"_s, u"лошадь"_s}, 0u}).type(),
             QDBusMessage::ReplyMessage);
    WAIT_COMPARE(launches().size(), 1);
    // Timestamp 0: no startup id.
    QCOMPARE(launches().constFirst(), (QStringList{u"[]"_s, u"--full-text"_s, u"--"_s, u"белая лошадь"_s}));
}

void tst_SearchProviderBus::krunnerMatch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<int>>("types");

    // The exact headword gets type 100 and the rest 30; relevance is checked separately.
    QTest::newRow("exact entry first") << u"дом"_s << words(u"ДОМ|ДОМА|ДОМАШНИЙ|ДОМИК|ДОМИНО")
                                       << QList<int>{100, 30, 30, 30, 30};
    QTest::newRow("no exact entry") << u"свети"_s << words(u"СВЕТИЛО") << QList<int>{30};
    QTest::newRow("phrase") << u"по ходу"_s << words(u"ПО ХОДУ") << QList<int>{100};
    QTest::newRow("nothing") << u"ящик"_s << QStringList{} << QList<int>{};
}

void tst_SearchProviderBus::krunnerMatch()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, types);
    const QList<RunnerMatch> matches = match(query);
    const QStringList gnomeIds = initialResults({query});
    QStringList texts;
    QList<int> matchTypes;
    // Starts above any valid relevance, so the first match passes and each later one must be
    // strictly lower, all within (0, 1].
    double relevance = 2;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const RunnerMatch &m = matches[i];
        texts.append(m.text);
        matchTypes.append(m.type);
        // Runner ids equal the GNOME ids for the same query, in the same order.
        QCOMPARE(m.id, gnomeIds.value(i));
        QCOMPARE(m.icon, u"ru.glossa.Glossa"_s);
        QVERIFY(m.relevance > 0 && m.relevance <= 1 && m.relevance < relevance);
        relevance = m.relevance;
        // The subtext is the same text GNOME gets as the description.
        QCOMPARE(m.properties.value(u"subtext"_s).toString(),
                 metas({m.id}).value(0).value(u"description"_s).toString());
    }
    QCOMPARE(texts, expected);
    QCOMPARE(matchTypes, types);
}

void tst_SearchProviderBus::krunnerRunAndActions()
{
    const QDBusMessage actions = call(u"/runner"_s, RunnerInterface, u"Actions"_s, {});
    const auto list = qdbus_cast<QList<RunnerAction>>(actions.arguments().value(0));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].text, u"Искать в статьях"_s);

    // СВЕТ first, СВЕТИЛО second.
    const QList<RunnerMatch> matches = match(u"свет"_s);
    QCOMPARE(matches.size(), 2);
    // No action: shows СВЕТИЛО through the launcher.
    call(u"/runner"_s, RunnerInterface, u"Run"_s, {matches[1].id, QString()});
    // The action runs a full-text search, here for "свет".
    call(u"/runner"_s, RunnerInterface, u"Run"_s, {matches[0].id, list[0].id});
    // Nothing for an unknown action or id.
    call(u"/runner"_s, RunnerInterface, u"Run"_s, {matches[0].id, u"frobnicate"_s});
    call(u"/runner"_s, RunnerInterface, u"Run"_s, {u"nonsense"_s, QString()});
    // Exactly two starts; the extra 200 ms lets any third one show up.
    WAIT_COMPARE(launches().size(), 2);
    runEventsFor(200);
    const QList<QStringList> started = launches();
    QCOMPARE(started.size(), 2);
    // Plasma passes no timestamp: no startup id.
    QVERIFY(started.contains(QStringList{u"[]"_s, u"--"_s, u"СВЕТИЛО"_s}));
    QVERIFY(started.contains(QStringList{u"[]"_s, u"--full-text"_s, u"--"_s, u"свет"_s}));
}

void tst_SearchProviderBus::choices_fromTheSettingsFile_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("before"); // without the settings file
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("needsHunspell");

    QTest::newRow("close words") << u"[Lookup]\nCloseWords=1\n"_s << words(u"карова") << QStringList{}
                                 << words(u"КОРОВА") << false;
    // Close words come after the prefix hits: ДОМ joins ДОМИК and ДОМИНО.
    QTest::newRow("close words after the prefix hits") << u"[Lookup]\nCloseWords=true\n"_s << words(u"доми")
                                                       << words(u"ДОМИК|ДОМИНО") << words(u"ДОМИК|ДОМИНО|ДОМ") << false;
    QTest::newRow("close words off") << u"[Lookup]\nCloseWords=0\n"_s << words(u"карова") << QStringList{}
                                     << QStringList{} << false;
    // Needs a Russian hunspell dictionary; without it the row is skipped.
    QTest::newRow("word forms") << u"[Lookup]\nWordForms=1\n"_s << words(u"домами") << QStringList{} << words(u"ДОМ")
                                << true;
}

void tst_SearchProviderBus::choices_fromTheSettingsFile()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, terms);
    QFETCH(QStringList, before);
    QFETCH(QStringList, expected);
    QFETCH(bool, needsHunspell);
    if (needsHunspell && !QFile::exists(u"/usr/share/hunspell/ru_RU.dic"_s))
        QSKIP("hunspell-ru is not installed");
    // Removes the file when the test ends, passed or failed, so later tests see the defaults.
    const auto removeSettings = qScopeGuard([this] { QFile::remove(m_userFolder + u"/CFiles/glossa.ini"_s); });
    // This call starts the provider before the settings file exists.
    QCOMPARE(names(initialResults(terms)), before);
    // A running provider notices the settings file.
    writeSettings(settings);
    QCOMPARE(names(initialResults(terms)), expected);
}

void tst_SearchProviderBus::hostileCalls_answeredAndServingGoesOn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<int>("answerSize"); // -1: not a list

    const QStringList tenThousand(10000, u"дом"_s);
    const QString long_(100000, u'д');
    // ESC, BEL, tab, CR, LF, a zero-width space and a byte-order mark around a real word.
    const QString controls = u"\x01\x1B[31mдом\x07\t\r\n\u200B\uFEFF"_s;
    QTest::newRow("10,000 terms") << GnomePath << GnomeInterface << u"GetInitialResultSet"_s
                                  << QVariantList{tenThousand} << 0;
    QTest::newRow("100,000 characters") << GnomePath << GnomeInterface << u"GetInitialResultSet"_s
                                        << QVariantList{QStringList{long_}} << 0;
    QTest::newRow("control characters") << GnomePath << GnomeInterface << u"GetInitialResultSet"_s
                                        << QVariantList{QStringList{controls, u"\x7F"_s}} << 0;
    QTest::newRow("subsearch of 10,000 ids") << GnomePath << GnomeInterface << u"GetSubsearchResultSet"_s
                                             << QVariantList{tenThousand, QStringList{long_}} << 0;
    // Metas still answer one per id: 10,000 names.
    QTest::newRow("metas of 10,000 ids") << GnomePath << GnomeInterface << u"GetResultMetas"_s
                                         << QVariantList{tenThousand} << 10000;
    QTest::newRow("meta of a 100,000-character id")
        << GnomePath << GnomeInterface << u"GetResultMetas"_s << QVariantList{QStringList{long_ + u":1:Д"_s}} << 1;
    QTest::newRow("activate a 100,000-character id")
        << GnomePath << GnomeInterface << u"ActivateResult"_s << QVariantList{long_, tenThousand, 1u} << -1;
    QTest::newRow("search 10,000 terms") << GnomePath << GnomeInterface << u"LaunchSearch"_s
                                         << QVariantList{tenThousand, 0u} << -1;
    QTest::newRow("match 100,000 characters")
        << u"/runner"_s << RunnerInterface << u"Match"_s << QVariantList{long_} << -1;
    QTest::newRow("match control characters")
        << u"/runner"_s << RunnerInterface << u"Match"_s << QVariantList{controls} << -1;
    QTest::newRow("run a 100,000-character id")
        << u"/runner"_s << RunnerInterface << u"Run"_s << QVariantList{long_, long_} << -1;
}

void tst_SearchProviderBus::hostileCalls_answeredAndServingGoesOn()
{
    QFETCH(QString, path);
    QFETCH(QString, interface);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(int, answerSize);
    // Starts the provider and shows it serves before the hostile call; its pid is kept for
    // comparison.
    QCOMPARE(names(initialResults({u"свет"_s})), words(u"СВЕТ|СВЕТИЛО"));
    const uint pid = bus().interface()->servicePid(BusName).value();

    const QDBusMessage reply = call(path, interface, method, arguments);
    // Each hostile call gets a normal reply, not a D-Bus error.
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    if (answerSize >= 0) {
        const QVariant answer = reply.arguments().value(0);
        // Metas arrive as a QDBusArgument to unmarshal, result sets as a plain string list.
        const qsizetype size = answer.metaType() == QMetaType::fromType<QDBusArgument>()
            ? qdbus_cast<QList<QVariantMap>>(answer).size()
            : answer.toStringList().size();
        QCOMPARE(size, answerSize);
    }
    // The same process goes on answering, and started nothing.
    QCOMPARE(names(initialResults({u"свет"_s})), words(u"СВЕТ|СВЕТИЛО"));
    // Same pid: the provider neither crashed nor was started again by activation.
    QCOMPARE(bus().interface()->servicePid(BusName).value(), pid);
    runEventsFor(100);
    // After 100 ms more, the hostile activate, launch and run calls have started nothing.
    QCOMPARE(launches().size(), 0);
}

void tst_SearchProviderBus::setReplaced_newSetServedOldIdsEmpty()
{
    // Five ids from the first set.
    const QStringList oldIds = initialResults({u"дом"_s});
    QCOMPARE(oldIds.size(), 5);
    // The set is replaced while the provider runs; the next call sees the new set.
    writeSet(m_userFolder + u"/glossa"_s, secondSet());
    const QStringList newIds = initialResults({u"дом"_s});
    QCOMPARE(names(newIds), words(u"ДОМОСТРОЙ"));
    // The old ids name entries of a set no longer served.
    QCOMPARE(names(oldIds), QStringList(5, NothingThere));
    // Activating an old id starts nothing.
    call(GnomePath, GnomeInterface, u"ActivateResult"_s, {oldIds[0], QStringList{}, 1u});
    // Only this activation starts the launcher.
    call(GnomePath, GnomeInterface, u"ActivateResult"_s, {newIds[0], QStringList{}, 1u});
    WAIT_COMPARE(launches().size(), 1);
    QCOMPARE(launches().constFirst().mid(1), (QStringList{u"--"_s, u"ДОМОСТРОЙ"_s}));
    // Put back for the tests that follow.
    writeSet(m_userFolder + u"/glossa"_s, firstSet());
    QCOMPARE(names(initialResults({u"дом"_s})).size(), 5);
}

void tst_SearchProviderBus::callsWhileTheSetIsReplaced_neverFail()
{
    QCOMPARE(initialResults({u"дом"_s}).size(), 5);
    const QString folder = m_userFolder + u"/glossa"_s;
    // Atomic because the writer thread sets it while the loop below reads it.
    std::atomic<bool> done = false;
    std::thread writer([&] {
        // Forty rewrites alternating sets, starting with secondSet at round 0.
        for (int round = 0; round < 40; ++round)
            writeDictionarySet(folder, u"glossa"_s, round % 2 ? firstSet() : secondSet(),
                               {WordIndexEncoding::Utf8, true});
        done = true;
    });
    // Joins the thread even when a check returns early; a joinable std::thread destroyed without a
    // join terminates the program.
    const auto join = qScopeGuard([&] { writer.join(); });
    int calls = 0;
    // At least 20 calls, and on until the writer has finished.
    while (!done || calls < 20) {
        const QStringList ids = initialResults({u"дом"_s});
        QVERIFY(!ids.contains(u"<error>"_s));
        const QStringList answered = names(ids);
        QCOMPARE(answered.size(), ids.size());
        for (const QString &name : answered)
            QVERIFY2(name == NothingThere || name.startsWith(u"ДОМ"_s), qPrintable(name));
        ++calls;
    }
    // Also a set cut short in place, then made whole.
    QFile articles(folder + u"/glossa.uvs"_s);
    // Cut to 3 bytes in place, not renamed; the provider must still answer one meta per id.
    QVERIFY(articles.resize(3));
    const QStringList ids = initialResults({u"дом"_s});
    QCOMPARE(metas(ids).size(), ids.size());
    writeSet(folder, firstSet());
    // A whole set written again is served in full.
    QCOMPARE(names(initialResults({u"дом"_s})), words(u"ДОМ|ДОМА|ДОМАШНИЙ|ДОМИК|ДОМИНО"));
}

void tst_SearchProviderBus::systemSet_servedUntilTheUserFolderHoldsOne()
{
    // Another user's data home: no folder made by the launcher yet.
    const QString otherHome = m_dir.filePath(u"other-data"_s);
    // The folder that GLOSSA_SYSTEM_SET points at.
    writeSet(m_dir.filePath(u"system/glossa"_s), secondSet());
    // Puts the usual data home back and stops the provider that runs with the other one.
    const auto restore = qScopeGuard([this] {
        setActivationEnvironment({{u"XDG_DATA_HOME"_s, m_dir.filePath(u"data"_s)}});
        stopProvider();
    });
    // Takes effect with the next activation; init() already stopped the provider.
    setActivationEnvironment({{u"XDG_DATA_HOME"_s, otherHome}});
    // No set under otherHome yet, so the system set answers.
    QCOMPARE(names(initialResults({u"звезда"_s})), words(u"ЗВЕЗДА"));
    writeSet(otherHome + u"/glossa/glossa"_s, firstSet());
    // Once the user folder holds a set it is served instead: ЗВЕЗДА is gone and the first set's
    // СВЕТ is found.
    QCOMPARE(names(initialResults({u"звезда"_s})), QStringList{});
    QCOMPARE(names(initialResults({u"свет"_s})), words(u"СВЕТ|СВЕТИЛО"));
}

void tst_SearchProviderBus::idle_exitsAfterItsTime()
{
    // Applies to the provider activated by the next call.
    setActivationEnvironment({{u"GLOSSA_SEARCH_IDLE_MS"_s, u"1500"_s}});
    const auto restore = qScopeGuard([this] { setActivationEnvironment({{u"GLOSSA_SEARCH_IDLE_MS"_s, u"60000"_s}}); });
    QCOMPARE(initialResults({u"свет"_s}).size(), 2);
    QVERIFY(providerRunning());
    // Each call starts the idle time again.
    for (int i = 0; i < 5; ++i) {
        // Five waits of 300 ms make 1,500 ms in all, yet the provider stays because each Match
        // starts the idle time again.
        runEventsFor(300);
        QVERIFY(providerRunning());
        QCOMPARE(match(u"свет"_s).size(), 2);
    }
    // Once the calls stop, it must exit within 10 seconds.
    WAIT_VERIFY_WITH_TIMEOUT(!providerRunning(), 10000);
    // And is started again by the next call.
    QCOMPARE(initialResults({u"свет"_s}).size(), 2);
}

// QCoreApplication only: D-Bus calls need an event loop but no widgets.
QTEST_GUILESS_MAIN(tst_SearchProviderBus)
#include "tst_search_provider_bus.moc"
