// SPDX-License-Identifier: GPL-3.0-or-later
// The popup at the pointer served by a window already running: a second start
// of the viewer with `--popup WORD`, timed from the start of that process to
// the popup's article painted in the running window (the page reports it from
// an animation frame, paint_probe.h). Each round first hands a plain word to
// the main window (which closes the popup, as the reader's next look-up
// would), then asks for the popup. Prints median and p95 of the plain
// hand-overs (a second start with WORD to its article painted in the main
// window), of the popups after the first (the first makes the popup's view
// and its render process), of the running window's part alone (the popup
// asked for in its own process, as a request taken from the socket or the bus
// asks for it) and, for comparison, of the second start alone with --version. The memory (PSS) of the running
// window's process tree, the engine's processes included, is taken after the
// first round, every 25 rounds and after the last, each time when no second
// start runs and after a second's rest.
//
// This program is the running window itself (offscreen, a set of 1,000
// entries); the second starts are the real viewer.
//
//   build/bench/bench_popup [rounds=100]

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/lookup_popup.h"
#include "app/main_window.h"
#include "app/viewer_main.h"
#include "instance/single_instance.h"
#include "paint_probe.h"
#include "store/set_writer.h"
#include "view/article_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Entries = 1000;

QString headwordOf(int entry)
{
    return u"СЛОВО%1"_s.arg(entry % Entries, 4, 10, QLatin1Char('0'));
}

void writeSet(const QString &folder)
{
    SetWriter writer(folder + u"/glossa"_s, u"glossa"_s, SetWriterOptions());
    const QString article = u" — имя существительное; пример статьи средней длины. "_s.repeated(8);
    for (int i = 0; i < Entries; ++i)
        writer.add(headwordOf(i), QString(headwordOf(i) + article));
    writer.finish();
}

// Runs the viewer with these arguments in `folder` and waits for its exit;
// false unless it ended with status 0.
bool runStart(const QString &folder, const QStringList &arguments)
{
    QProcess start;
    start.setWorkingDirectory(folder);
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&start, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&start, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    start.start(QStringLiteral(GLOSSA_VIEWER_PATH), arguments);
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    loop.exec();
    return start.state() == QProcess::NotRunning && start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0;
}

struct Figures
{
    const char *channel = "";
    std::vector<double> handOver;
    std::vector<double> popup;
    std::vector<double> inProcess;
    double firstPopup = -1;
    // After so many rounds, kB.
    std::vector<std::pair<int, long long>> pss;
};

// The rounds, inside the running window's event loop; false on a failure.
bool measure(MainWindow &form, const QString &folder, int rounds, Figures &figures)
{
    if (!bench::waitForPainted(form.articleView()->page(), headwordOf(0), 60'000)) {
        std::fprintf(stderr, "the first article was not painted\n");
        return false;
    }
    figures.channel = SingleInstance(folder).channel() == SingleInstance::Channel::SessionBus ? "session bus"
                                                                                              : "local socket";
    // The pointer over the main window's article, where a reader would select a word.
    QCursor::setPos(form.articleView()->mapToGlobal(form.articleView()->rect().center()));
    for (int round = 0; round < rounds; ++round) {
        const QString plain = headwordOf(2 * round + 1);
        const QString popupWord = headwordOf(2 * round + 2);
        QElapsedTimer handOver;
        handOver.start();
        if (!runStart(folder, {plain.toLower()}) || !bench::waitForPainted(form.articleView()->page(), plain, 20'000)) {
            std::fprintf(stderr, "round %d: the hand-over of %s failed\n", round, qPrintable(plain));
            return false;
        }
        figures.handOver.push_back(double(handOver.nsecsElapsed()) / 1e6);
        bench::settle(20);
        QElapsedTimer timer;
        timer.start();
        if (!runStart(folder, {u"--popup"_s, popupWord.toLower()})) {
            std::fprintf(stderr, "round %d: the --popup start failed\n", round);
            return false;
        }
        LookupPopup *popup = nullptr;
        QElapsedTimer waited;
        waited.start();
        while (!(popup = form.findChild<LookupPopup *>()) && waited.elapsed() < 20'000)
            bench::settle(1);
        if (!popup || !bench::waitForPainted(popup->articleView()->page(), popupWord, 20'000)) {
            std::fprintf(stderr, "round %d: the popup did not paint %s\n", round, qPrintable(popupWord));
            return false;
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (round == 0)
            figures.firstPopup = ms;
        else
            figures.popup.push_back(ms);
        if (round == 0 || round + 1 == rounds || (round + 1) % 25 == 0) {
            bench::settle(1000);
            figures.pss.emplace_back(round + 1, bench::treePssKb(QCoreApplication::applicationPid()));
        }
    }

    // The running window's part alone: the popup asked for in this process,
    // as a request taken from the socket or the bus asks for it.
    LookupPopup *popup = form.findChild<LookupPopup *>();
    for (int i = 0; i < rounds; ++i) {
        const QString word = headwordOf(2 * rounds + 2 + i);
        popup->close();
        bench::settle(20);
        QElapsedTimer timer;
        timer.start();
        popup->popUpWithLookUp(word.toLower());
        if (!bench::waitForPainted(popup->articleView()->page(), word, 20'000)) {
            std::fprintf(stderr, "the popup did not paint %s\n", qPrintable(word));
            return false;
        }
        figures.inProcess.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return true;
}

// The second start alone: the binary loaded, its command line read, no hand-over.
std::vector<double> bareStarts(const QString &folder, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (runStart(folder, {u"--version"_s}))
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    writeSet(folder.path());
    // Later starts look for the window of their working folder.
    QByteArray folderOption("--folder");
    QByteArray folderPath = QFile::encodeName(folder.path());
    int viewerArgc = 3;
    char *viewerArgv[] = {argv[0], folderOption.data(), folderPath.data(), nullptr};

    Figures figures;
    std::vector<double> bare;
    int result = 0;
    ViewerHooks hooks;
    hooks.windowMade = [&](MainWindow &form) {
        // Every page of the profile, the popup's among them, reports its paints.
        bench::installPaintProbe(QWebEngineProfile::defaultProfile()->scripts());
        QTimer::singleShot(0, &form, [&] {
            if (!measure(form, folder.path(), rounds, figures))
                result = 1;
            else
                bare = bareStarts(folder.path(), 20);
            form.close();
        });
    };
    const int status = runViewer(viewerArgc, viewerArgv, hooks);
    if (result != 0 || status != 0)
        return result != 0 ? result : status;

    std::printf("hand-overs through the %s, %d rounds\n", figures.channel, rounds);
    bench::printSamples("WORD -> article painted in the main window", figures.handOver);
    bench::printSamples("--popup WORD -> popup article painted", figures.popup);
    std::printf("%-44s %7.1f ms\n", "the first popup (its view made)", figures.firstPopup);
    bench::printSamples("request taken -> popup article painted", figures.inProcess);
    bench::printSamples("the viewer with --version -> exited", bare);
    std::printf("PSS of the window's process tree after rounds:");
    const long long first = std::max(1LL, figures.pss.front().second);
    for (const auto &[round, kb] : figures.pss)
        std::printf("  %d: %lld MB (%+.1f %%)", round, kb / 1024, 100.0 * double(kb - first) / double(first));
    std::printf("\n");
    return 0;
}
