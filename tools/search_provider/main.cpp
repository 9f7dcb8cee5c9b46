// SPDX-License-Identifier: GPL-3.0-or-later
// glossa-search-provider: answers the desktop's own search (GNOME Shell,
// KRunner) from the user's dictionary set. Started by D-Bus activation; ends
// after 20 s without a call. GLOSSA_SEARCH_IDLE_MS changes that time (tests).

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QTextStream>

#include <chrono>
#include <cstdio>

#include "platform/termination_signal.h"
#include "search_provider/gnome_search_provider.h"
#include "search_provider/krunner_runner.h"
#include "search_provider/search_service.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto BusName = "ru.glossa.Glossa.SearchProvider";

std::chrono::milliseconds idleExitTime()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("GLOSSA_SEARCH_IDLE_MS", &ok);
    return ok && ms > 0 ? std::chrono::milliseconds(ms) : SearchService::DefaultIdleExit;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() > 1) {
        err << "usage: glossa-search-provider (started by the session bus)\n";
        return 2;
    }
    GnomeSearchProvider::registerTypes();
    KRunnerRunner::registerTypes();

    const QString programDir = QCoreApplication::applicationDirPath();
    SearchService service(SetPlaces::fromEnvironment(programDir), launcherPath(programDir), idleExitTime());
    QObject::connect(&service, &SearchService::idle, &app, &QCoreApplication::quit);
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, &app, &QCoreApplication::quit);

    GnomeSearchProvider gnome(service);
    KRunnerRunner krunner(service);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        err << "glossa-search-provider: no session bus: " << bus.lastError().message() << '\n';
        return 1;
    }
    // The objects first: a call queued for the name finds them at once.
    if (!bus.registerObject(QString::fromLatin1(GnomeSearchProvider::ObjectPath), &gnome,
                            QDBusConnection::ExportAllSlots)
        || !bus.registerObject(QString::fromLatin1(KRunnerRunner::ObjectPath), &krunner,
                               QDBusConnection::ExportAllSlots)) {
        err << "glossa-search-provider: cannot register the objects\n";
        return 1;
    }
    // A bus that goes (the session ends) leaves nothing to answer.
    bus.connect(QString(), u"/org/freedesktop/DBus/Local"_s, u"org.freedesktop.DBus.Local"_s, u"Disconnected"_s, &app,
                SLOT(quit()));
    if (!bus.registerService(QString::fromLatin1(BusName))) {
        err << "glossa-search-provider: " << QString::fromLatin1(BusName)
            << " is held already: " << bus.lastError().message() << '\n';
        return 1;
    }
    return app.exec();
}
