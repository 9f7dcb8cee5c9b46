// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the viewer's start, driven by tst_single_instance:
//   instance_helper serve FOLDER        claims the folder as a window does, prints
//                                       each request; "close MS MARKER" on standard
//                                       input closes it: it refuses hand-overs,
//                                       writes MARKER after MS ms, lets go, ends
//   instance_helper start FOLDER [WORD] starts as the viewer does: ends with 0
//                                       when a running window took the request,
//                                       with 3 when it would show its own window
//                                       (after printing "own window marker=0|1",
//                                       whether $MARKER existed), with 1 on error

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#include "instance/single_instance.h"

using namespace Qt::StringLiterals;

namespace {

QString channelName(const SingleInstance &instance)
{
    return instance.channel() == SingleInstance::Channel::SessionBus ? u"bus"_s : u"socket"_s;
}

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int serve(const QString &folder)
{
    SingleInstance instance(folder);
    if (instance.claim() != SingleInstance::Claim::Claimed) {
        say(u"not claimed: "_s + instance.errorString());
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::requestReceived, &instance, [](const InstanceRequest &r) {
        say(u"request word=%1 selection=%2 clipboard=%3 popup=%4 token=%5"_s.arg(r.word)
                .arg(int(r.selection))
                .arg(int(r.clipboard))
                .arg(int(r.popup))
                .arg(r.activationToken));
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &instance, [&instance, &input] {
        char buffer[512] = {};
        const qsizetype size = ::read(0, buffer, sizeof buffer - 1);
        input.setEnabled(false);
        const QStringList words = QString::fromUtf8(buffer, size > 0 ? size : 0).trimmed().split(u' ');
        if (words.size() != 3 || words[0] != u"close"_s) {
            QCoreApplication::exit(1);
            return;
        }
        instance.setClosing(true);
        say(u"closing"_s);
        const QString marker = words[2];
        QTimer::singleShot(words[1].toInt(), &instance, [&instance, marker] {
            QFile file(marker);
            file.open(QIODevice::WriteOnly);
            file.close();
            instance.releaseName();
            QCoreApplication::quit();
        });
    });
    say(u"claimed "_s + channelName(instance));
    return QCoreApplication::exec();
}

int start(const QString &folder, const QString &word)
{
    InstanceRequest request;
    request.word = word;
    request.activationToken = activationTokenFrom(QProcessEnvironment::systemEnvironment());
    // The viewer's two steps: a hand-over before any window, then the claim.
    {
        SingleInstance probe(folder);
        switch (probe.handOver(request)) {
        case SingleInstance::HandOver::Accepted:
            return 0;
        case SingleInstance::HandOver::Failed:
            say(u"failed: "_s + probe.errorString());
            return 1;
        case SingleInstance::HandOver::NoneRunning:
            break;
        }
    }
    SingleInstance instance(folder);
    switch (instance.claimOrHandOver(request)) {
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::Failed:
        say(u"failed: "_s + instance.errorString());
        return 1;
    case SingleInstance::Start::RunWindow:
        break;
    }
    say(u"own window marker=%1"_s.arg(int(QFile::exists(qEnvironmentVariable("MARKER")))));
    return 3;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments[1] == u"serve"_s)
        return serve(arguments[2]);
    if (arguments.size() >= 3 && arguments[1] == u"start"_s)
        return start(arguments[2], arguments.value(3));
    return 2;
}
