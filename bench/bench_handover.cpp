// SPDX-License-Identifier: GPL-3.0-or-later
// A second start of the viewer handing a word to the window already running
// on its folder, timed from the start of the process to its exit (status 0),
// over fresh processes. The first window runs the real viewer on a small set
// (offscreen); the channel is the session bus where one answers (run under
// dbus-run-session for a bus of its own), the local socket otherwise. The
// figure is the second start's alone: the window's look-up runs after it
// has ended. Prints median and p95.
//
//   build/bench/bench_handover [runs=50]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "instance/single_instance.h"
#include "store/set_writer.h"

using namespace Qt::StringLiterals;

namespace {

void writeSet(const QString &folder)
{
    SetWriter writer(folder + u"/glossa"_s, u"glossa"_s, SetWriterOptions());
    for (int i = 0; i < 1000; ++i) {
        const QString headword = u"СЛОВО%1"_s.arg(i, 4, 10, QLatin1Char('0'));
        writer.add(headword, QString(headword + u" — статья"_s));
    }
    writer.finish();
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(p * double(values.size() - 1) + 0.5);
    return values[at];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    QTemporaryDir folder;
    writeSet(folder.path());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"--disable-gpu"_s);
    QProcess window;
    window.setWorkingDirectory(folder.path());
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(QStringLiteral(GLOSSA_VIEWER_PATH), {});
    if (!window.waitForStarted())
        return 1;

    const SingleInstance probe(folder.path());
    const char *channel = probe.channel() == SingleInstance::Channel::SessionBus ? "session bus" : "local socket";
    auto secondStart = [&](const QString &word) {
        QProcess start;
        start.setWorkingDirectory(folder.path());
        start.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        start.start(QStringLiteral(GLOSSA_VIEWER_PATH), {word});
        start.waitForFinished(30000);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        return start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0 ? ms : -1.0;
    };
    QElapsedTimer waited;
    waited.start();
    SingleInstance watch(folder.path());
    bool ready = false;
    while (!ready && waited.elapsed() < 60000 && window.state() == QProcess::Running) {
        ready = watch.isHeld();
        if (!ready)
            QThread::msleep(50);
    }
    if (!ready) {
        std::fprintf(stderr, "the first window did not come up\n");
        return 1;
    }

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = secondStart(u"слово%1"_s.arg(i % 1000, 4, 10, QLatin1Char('0')));
        if (ms < 0) {
            std::fprintf(stderr, "a second start did not end with 0\n");
            return 1;
        }
        times.push_back(ms);
    }
    // The same binary's start and exit with no hand-over at all: the cost of
    // loading it (the web engine's libraries among them), for comparison.
    std::vector<double> bare;
    for (int i = 0; i < runs; ++i) {
        QProcess version;
        version.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        version.start(QStringLiteral(GLOSSA_VIEWER_PATH), {u"--version"_s});
        version.waitForFinished(30000);
        bare.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("second start with a word -> exited (%s, %d runs): median %.1f ms, p95 %.1f ms\n", channel, runs,
                percentile(times, 0.5), percentile(times, 0.95));
    std::printf("the same binary with --version -> exited: median %.1f ms, p95 %.1f ms\n", percentile(bare, 0.5),
                percentile(bare, 0.95));
    window.terminate();
    window.waitForFinished(10000);
    return 0;
}
