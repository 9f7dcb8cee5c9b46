// SPDX-License-Identifier: GPL-3.0-or-later
// The search provider as the desktop calls it, on a bus of its own:
//   dbus-run-session --config-file=build/bench/search_provider/session.conf --
//       build/bench/bench_search_provider SET_FOLDER [QUERY...]   (one line)
// SET_FOLDER holds glossa.ogl and glossa.uvs (/var/lib/glossa/mythes, or a
// set of bench/compile_million.sh). Prints median and p95 of: D-Bus
// activation (process start) to the first GetInitialResultSet answered; a
// warm GetInitialResultSet, GetResultMetas of 5 ids and KRunner's Match; and
// the provider's PSS after those calls.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// These are the bus name, object path and interface of the GNOME search provider. Every GNOME call
// below goes to BusName at GnomePath.
const QString BusName = u"ru.glossa.Glossa.SearchProvider"_s;
const QString GnomePath = u"/ru/glossa/Glossa/SearchProvider"_s;
const QString GnomeInterface = u"org.gnome.Shell.SearchProvider2"_s;

// The call blocks for up to 60000 ms. Any answer other than a reply, whether an error or a
// timeout, prints the method name and error and exits with status 1. Callers can therefore use the
// reply's arguments without checking them.
QDBusMessage call(const QString &path, const QString &interface, const QString &method, const QVariantList &args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(BusName, path, interface, method);
    message.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 60000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "bench_search_provider: %s failed: %s\n", qPrintable(method),
                     qPrintable(reply.errorMessage()));
        std::exit(1);
    }
    return reply;
}

// Asks the bus daemon whether BusName currently has an owner.
bool running()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(BusName).value();
}

// Asks the bus daemon for the process id of BusName's owner.
uint providerPid()
{
    return QDBusConnection::sessionBus().interface()->servicePid(BusName).value();
}

// Sends SIGTERM to the provider and polls every 2 ms until its name leaves the bus. The next call
// to BusName then goes through D-Bus activation of a new process. Returns at once if no provider
// is running.
void stopProvider()
{
    if (!running())
        return;
    ::kill(pid_t(providerPid()), SIGTERM);
    while (running())
        QThread::msleep(2);
}

// The vector is taken by value, so sorting leaves the caller's samples unchanged. The median is
// the upper middle sample when the count is even. The p95 index is size*95/100, capped at the last
// sample. With 15 samples, 14 is capped at 14, the largest. With 400 samples it is index 380.
void report(const char *name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    std::printf("%-44s median %8.3f ms   p95 %8.3f ms   (n=%zu)\n", name, median, p95, ms.size());
}

// Reads the "Pss:" line of smaps_rollup, whose value is in kB. For example, "Pss:   12345 kB"
// gives "12345", which becomes 12345. Returns -1 if the file cannot be opened or has no Pss line.
qint64 pssKiB(uint pid)
{
    QFile file(u"/proc/%1/smaps_rollup"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || !QDBusConnection::sessionBus().isConnected()) {
        std::fprintf(stderr,
                     "usage: dbus-run-session --config-file=.../session.conf -- bench_search_provider "
                     "SET_FOLDER [QUERY...]\n");
        return 2;
    }
    // The path is made absolute because it becomes the target of a link inside the temporary
    // folder.
    const QString set = QDir(args.takeFirst()).absolutePath();
    QStringList queries = args;
    if (queries.isEmpty())
        queries = {u"дом"_s, u"про"_s, u"ка"_s, u"свет"_s, u"я"_s, u"белый"_s, u"ро"_s, u"мир"_s};

    QTemporaryDir home;
    QDir().mkpath(home.filePath(u"glossa"_s));
    // The set appears as glossa/glossa under a temporary XDG_DATA_HOME. The program exits with 1
    // if the link cannot be made.
    if (!QFile::link(set, home.filePath(u"glossa/glossa"_s)))
        return 1;
    // Registering the map type lets it be sent as the dict of strings that
    // UpdateActivationEnvironment expects.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage environment = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                              u"org.freedesktop.DBus"_s,
                                                              u"UpdateActivationEnvironment"_s);
    // These variables apply to services the bus activates from now on, so each provider started
    // below sees the temporary data folder. The reply is not checked.
    environment << QVariant::fromValue(
        QMap<QString, QString>{{u"XDG_DATA_HOME"_s, home.path()}, {u"GLOSSA_LAUNCHER"_s, u"/bin/true"_s}});
    QDBusConnection::sessionBus().call(environment);

    std::vector<double> cold;
    // Each of the 15 rounds stops the provider first, so the timed call includes process start and
    // the first answer. Queries rotate by round % queries.size().
    for (int round = 0; round < 15; ++round) {
        stopProvider();
        QElapsedTimer timer;
        timer.start();
        call(GnomePath, GnomeInterface, u"GetInitialResultSet"_s, {QStringList{queries[round % queries.size()]}});
        cold.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report("activation -> first GetInitialResultSet", cold);

    std::vector<double> initial;
    std::vector<double> metas;
    std::vector<double> match;
    int found = 0;
    // The provider started in the last cold round stays up for these 400 warm rounds.
    for (int round = 0; round < 400; ++round) {
        const QString &query = queries[round % queries.size()];
        QElapsedTimer timer;
        timer.start();
        const QStringList ids = call(GnomePath, GnomeInterface, u"GetInitialResultSet"_s, {QStringList{query}})
                                    .arguments()
                                    .value(0)
                                    .toStringList();
        initial.push_back(double(timer.nsecsElapsed()) / 1e6);
        found += int(ids.size());
        // Pads the ids to five by repeating the first, so [a, b] becomes [a, b, a, a, a]. Longer
        // lists are sent whole, and an empty list stays empty.
        QStringList five = ids;
        while (!five.isEmpty() && five.size() < 5)
            five.append(five.constFirst());
        timer.restart();
        call(GnomePath, GnomeInterface, u"GetResultMetas"_s, {five});
        metas.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        // The KRunner Match call goes to the same process, on the path /runner.
        call(u"/runner"_s, u"org.kde.krunner1"_s, u"Match"_s, {query});
        match.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report("warm GetInitialResultSet", initial);
    report("warm GetResultMetas (5 ids)", metas);
    report("warm Match", match);
    std::printf("results per query: %.2f\n", double(found) / 400);
    // Measured after all the warm calls. An unreadable PSS prints as a negative value.
    std::printf("provider PSS: %.1f MB\n", double(pssKiB(providerPid())) / 1024);
    stopProvider();
    return 0;
}
