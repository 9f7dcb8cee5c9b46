// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with a 1,000,000-entry set, in full and in windowed mode,
// timed to what the user sees:
//   - process start to the first article painted (a fresh process each run);
//   - a row change to the new article painted;
//   - a burst of three typed keys to the word list painted;
//   - the memory (PSS) of the whole process tree, the engine's processes
//     included, after 50 row changes;
//   - for comparison, process start to a one-line page painted in a bare
//     web view: what the engine alone takes to start here; and the same
//     page in the program's article view alone (its scheme, scripts and
//     settings, no window around it). The starts of every kind take turns,
//     and each is also read against the bare view's start just before it.
// An article counts as painted when the page itself reports it from an
// animation frame (paint_probe.h); the first one, also only once the window
// is on the screen. The event loop makes Google Benchmark's
// harness a poor fit here, so this program times and prints by itself.
//
// Each run starts the program as it is installed (its command line, the
// hand-over check, the checks before any window, the window); the processor
// time of the process tree until the first article is painted is printed
// beside the time. The word index's cache files (store/word_index_cache.h)
// lie in a folder of this program's own: the start before the timed ones
// writes them as it closes, as a user's first start does; one kind of start
// runs without them, as that first start does. GLOSSA_STARTUP_SET=DIR adds
// the runs on a real set (DIR holds its set folder "glossa").
//
//   build/bench/bench_startup [entries=1000000] [start-up runs=10]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/viewer_main.h"
#include "app/web_engine_process.h"
#include "paint_probe.h"
#include "platform_gui/error_report.h"
#include "store/set_writer.h"
#include "view/article_view.h"
#include "widgets/query_box.h"
#include "widgets/word_list_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int rowChanges = 50;
constexpr int bursts = 20;
constexpr int keyGapMs = 25;
const QString firstHeadword = u"СЛОВО0000000"_s;
const char *const paintedLine = "PAINTED";

void writeSet(const QString &folder, int entries, bool letterIndex)
{
    SetWriterOptions options;
    options.letterIndex = letterIndex;
    SetWriter writer(folder + u"/glossa"_s, u"glossa"_s, options);
    const QString article = u" — имя существительное; пример статьи средней длины. "_s.repeated(8);
    for (int i = 0; i < entries; ++i) {
        const QString headword = u"СЛОВО%1"_s.arg(i, 7, 10, QLatin1Char('0'));
        writer.add(headword, QString(headword + article));
    }
    writer.finish();
}

// Row changes as the list makes them: the select handler, then the page.
void measureRowChanges(const char *mode, MainWindow &form)
{
    std::vector<double> ms;
    WordListView *grid = form.wordList();
    for (int i = 0; i < rowChanges; ++i) {
        const int row = 1 + (i * 7) % std::max(1, grid->rowCount() - 1);
        bench::settle(30);
        QElapsedTimer timer;
        timer.start();
        reportErrors([&] { grid->setRow(row == grid->row() ? row - 1 : row); });
        if (!bench::waitForPainted(form.articleView()->page(), form.wordListController().currentHeadword())) {
            std::fprintf(stderr, "%s: row change %d not painted\n", mode, i);
            return;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    bench::printSamples(qPrintable(QString::fromLatin1(mode) + u" row change -> article painted"_s), ms);
}

// Sees the key that ends a burst arrive, and the word list's next paint.
class BurstWatcher : public QObject
{
public:
    QEventLoop *loop = nullptr;
    bool armed = false;
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && armed && !painted) {
            painted = true;
            loop->quit();
        }
        return false;
    }
};

void postKey(QWidget *target, QChar key)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(key)));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key)));
}

// The last three digits of a headword typed 25 ms apart after its beginning
// ("слово" and four digits): each key moves the list to the first headword
// with that beginning and shows its article.
void measureTypedBursts(const char *mode, MainWindow &form)
{
    std::vector<double> ms;
    QLineEdit *edit = form.queryBox()->lineEdit();
    QWidget *list = form.wordList()->viewport();
    const int entries = form.viewedSet().words->count();
    for (int i = 0; i < bursts; ++i) {
        const QString number = u"%1"_s.arg((i * 37'691 + 5'003) % entries, 7, 10, QLatin1Char('0'));
        form.queryBox()->setText(u"слово"_s + number.left(4));
        edit->setFocus();
        bench::settle(300);
        const QString digits = number.right(3);
        postKey(edit, digits[0]);
        bench::settle(keyGapMs);
        postKey(edit, digits[1]);
        bench::settle(keyGapMs);

        QEventLoop loop;
        BurstWatcher watcher;
        watcher.loop = &loop;
        list->installEventFilter(&watcher);
        QElapsedTimer timer;
        timer.start();
        postKey(edit, digits[2]);
        // The key is handled first, then the list's paint is awaited.
        QTimer::singleShot(0, &loop, [&] { watcher.armed = true; });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        list->removeEventFilter(&watcher);
        if (!watcher.painted) {
            std::fprintf(stderr, "%s: burst %d: the list was not painted (query '%s', row %d)\n", mode, i,
                         qPrintable(edit->text()), form.wordList()->row());
            return;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        bench::waitForPainted(form.articleView()->page(), form.wordListController().currentHeadword(), 5000);
    }
    bench::printSamples(qPrintable(QString::fromLatin1(mode) + u" 3 typed keys -> list painted"_s), ms);
}

const QString onePage = u"<html><body><b>"_s + firstHeadword + u"</b> статья</body></html>"_s;

// Shows the view with its one-line page, then prints PAINTED once the page is painted.
int showOnePage(QApplication &app, QWebEngineView &view, const std::function<void()> &load)
{
    view.resize(800, 600);
    bench::installPaintProbe(view.page());
    load();
    view.show();
    if (!bench::waitForPainted(view.page(), firstHeadword))
        return 1;
    std::printf("%s\n", paintedLine);
    std::fflush(stdout);
    return app.exec();
}

// The floor under the start-up figure: a bare web view, no dictionary.
int bareEngineMain(QApplication &app)
{
    QWebEngineView view;
    return showOnePage(app, view, [&] { view.setHtml(onePage); });
}

// The program's article view alone, without the window: what the view adds
// to the floor, apart from the window's own work.
int articleViewMain(QApplication &app)
{
    ArticleView view;
    return showOnePage(app, view, [&] { view.showHtml(onePage); });
}

// Watches the first article of the real program's start: prints PAINTED
// once it is painted; with `full`, goes on with the other figures, then
// closes the window.
void watchWindow(MainWindow &form, const char *mode, bool full, int &result)
{
    bench::installPaintProbe(form.articleView()->page());
    // A real set's first headword is not known here: any article with a
    // headword counts (the empty page before it has none).
    const bool anyHeadword = qstrcmp(mode, "real") == 0;
    // The engine paints the first article while the start-up sequence still
    // runs, before the window is put on the screen: the article counts as
    // seen once both happened.
    struct Seen
    {
        bool painted = false;
        bool windowShown = false;
        bool reported = false;
    };
    auto seen = std::make_shared<Seen>();
    auto report = [seen] {
        if (seen->painted && seen->windowShown && !seen->reported) {
            seen->reported = true;
            std::printf("%s\n", paintedLine);
            std::fflush(stdout);
        }
    };
    QObject::connect(form.articleView()->page(), &QWebEnginePage::titleChanged, &form,
                     [anyHeadword, seen, report](const QString &title) {
                         seen->painted = seen->painted
                             || (anyHeadword ? title.startsWith(u"painted:"_s) && !title.startsWith(u"painted::"_s)
                                             : title.startsWith(u"painted:"_s + firstHeadword));
                         report();
                     });
    // Queued: the window is put on the screen once the sequence has returned.
    QObject::connect(
        &form, &MainWindow::startupFinished, &form,
        [seen, report] {
            seen->windowShown = true;
            report();
        },
        Qt::QueuedConnection);
    if (anyHeadword || !full)
        return; // start-up alone: the parent ends this run
    // The other figures once start-up is done and its event loop turns (a
    // timer set now would fire inside start-up's wait for the word index).
    QObject::connect(
        &form, &MainWindow::startupFinished, &form,
        [&form, mode, &result] {
            if (!bench::waitForPainted(form.articleView()->page(), firstHeadword)) {
                std::fprintf(stderr, "%s: the first article was not painted\n", mode);
                result = 1;
            } else {
                measureRowChanges(mode, form);
                bench::settle(1000);
                std::printf("%-44s %lld MB (PSS of the process tree)\n",
                            qPrintable(QString::fromLatin1(mode) + u" memory after 50 row changes"_s),
                            bench::treePssKb(QCoreApplication::applicationPid()) / 1024);
                measureTypedBursts(mode, form);
            }
            form.close();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

// One run of the program in `dir`, started as the installed program starts:
// the same run from its command line on (hand-over check, display check,
// settings, the window).
int childMain(char *argv0, const QString &dir, const char *mode, bool full)
{
    if (qstrcmp(mode, "bare") == 0 || qstrcmp(mode, "view") == 0) {
        int argc = 1;
        char *argv[] = {argv0, nullptr};
        prepareWebEngineProcess();
        QApplication app(argc, argv);
        return qstrcmp(mode, "bare") == 0 ? bareEngineMain(app) : articleViewMain(app);
    }
    QByteArray folderOption("--folder");
    QByteArray folder = QFile::encodeName(dir);
    int argc = 3;
    char *argv[] = {argv0, folderOption.data(), folder.data(), nullptr};
    int result = 0;
    ViewerHooks hooks;
    hooks.windowMade = [&](MainWindow &form) { watchWindow(form, mode, full, result); };
    const int status = runViewer(argc, argv, hooks);
    return result != 0 ? result : status;
}

struct StartSample
{
    double paintedMs = -1;
    double cpuMs = -1; // of the process tree, when the first article was painted
};

// The user's cache folder of the next child (XDG_CACHE_HOME).
QString childCaches;
// The cache folders of the starts with and without the index's cache files.
QString keptCaches;
QString firstStartCaches;

// Runs the child and returns the time from its start to its PAINTED line
// (negative when none came). Its other output is passed on.
StartSample runChild(const QString &dir, const QString &mode, bool full)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CACHE_HOME"_s, childCaches);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, dir, mode, full ? u"full"_s : u"start"_s});
    StartSample sample;
    QByteArray pending;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
        child.waitForReadyRead(100);
        pending += child.readAll();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == paintedLine && sample.paintedMs < 0) {
                sample.paintedMs = double(timer.nsecsElapsed()) / 1e6;
                sample.cpuMs = bench::treeCpuMs(child.processId());
                if (!full)
                    child.terminate();
            } else {
                std::printf("%s\n", line.constData());
                std::fflush(stdout);
            }
        }
        if (!full && sample.paintedMs < 0 && timer.elapsed() > 30'000)
            child.kill();
    }
    child.waitForFinished();
    return sample;
}

// One kind of start: its label, the folder it runs in (holding the set
// folder "glossa") and the child's mode.
struct StartKind
{
    StartKind(QString label, QString dir, QString mode, bool withoutCache = false)
        : label(std::move(label))
        , dir(std::move(dir))
        , mode(std::move(mode))
        , withoutCache(withoutCache)
    {
    }

    QString label;
    QString dir;
    QString mode;
    // Each start without the word index's cache files: a user's first.
    bool withoutCache;
    std::vector<double> painted;
    std::vector<double> cpu;
    std::vector<double> aboveFloor; // painted less the bare view's run beside it
};

// Start-up runs of every kind, interleaved run by run after one that warms
// the file cache each: this machine's speed drifts by tens of milliseconds
// within a minute, so each start is read against the floor's run beside it
// (the first kind is the bare web view). Then, for the kinds that have them,
// one more run for the other figures.
void useCachesOf(const StartKind &kind)
{
    childCaches = kind.withoutCache ? firstStartCaches : keptCaches;
    if (kind.withoutCache)
        QDir(childCaches).removeRecursively();
}

void measureStarts(std::vector<StartKind> &kinds, int runs)
{
    for (const StartKind &kind : kinds) {
        useCachesOf(kind);
        runChild(kind.dir, kind.mode, false);
    }
    for (int i = 0; i < runs; ++i) {
        double floor = -1;
        for (StartKind &kind : kinds) {
            useCachesOf(kind);
            const StartSample sample = runChild(kind.dir, kind.mode, false);
            if (sample.paintedMs < 0)
                continue;
            kind.painted.push_back(sample.paintedMs);
            kind.cpu.push_back(sample.cpuMs);
            if (&kind == &kinds.front())
                floor = sample.paintedMs;
            else if (floor >= 0)
                kind.aboveFloor.push_back(sample.paintedMs - floor);
        }
    }
    for (const StartKind &kind : kinds) {
        bench::printSamples(qPrintable(kind.label + u" process start -> first article painted"_s), kind.painted);
        if (!kind.aboveFloor.empty())
            bench::printSamples(qPrintable(kind.label + u" the same, above the bare view beside it"_s),
                                kind.aboveFloor);
        bench::printSamples(qPrintable(kind.label + u" processor time until then (tree)"_s), kind.cpu);
    }
    for (const StartKind &kind : kinds) {
        if ((kind.mode == u"full"_s || kind.mode == u"windowed"_s) && !kind.withoutCache) {
            useCachesOf(kind);
            runChild(kind.dir, kind.mode, true);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 5 && qstrcmp(argv[1], "--child") == 0) {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        const QByteArray mode = argv[3];
        const bool full = qstrcmp(argv[4], "full") == 0;
        return childMain(argv[0], dir, mode.constData(), full);
    }

    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1'000'000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    QTemporaryDir full;
    QTemporaryDir windowed;
    QTemporaryDir caches;
    keptCaches = QDir(caches.path()).filePath(u"kept"_s);
    firstStartCaches = QDir(caches.path()).filePath(u"first"_s);
    QElapsedTimer timer;
    timer.start();
    writeSet(full.path(), entries, false);
    writeSet(windowed.path(), entries, true);
    std::printf("sets of %d entries written in %lld ms\n", entries, static_cast<long long>(timer.elapsed()));

    std::vector<StartKind> kinds{{u"bare web view:"_s, QString(), u"bare"_s},
                                 {u"article view alone:"_s, QString(), u"view"_s},
                                 {u"full"_s, full.path(), u"full"_s},
                                 {u"windowed"_s, windowed.path(), u"windowed"_s},
                                 {u"windowed, no index cache:"_s, windowed.path(), u"windowed"_s, true}};
    // A real set beside them: a folder holding its set folder "glossa".
    const QString real = qEnvironmentVariable("GLOSSA_STARTUP_SET");
    if (!real.isEmpty())
        kinds.push_back({QFileInfo(real).fileName(), real, u"real"_s});
    measureStarts(kinds, runs);
    return 0;
}
