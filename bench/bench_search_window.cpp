// SPDX-License-Identifier: GPL-3.0-or-later
// The search window on a 1,000,000-entry set with its full-text index:
//   - a key typed into the query line -> the GUI thread blocked (the longest
//     gap between the ticks of a 1 ms timer from the key until its results
//     are painted; the query runs on a thread of its own), max and p95 over
//     every key of a table of queries typed letter by letter, one- and
//     two-letter prefixes among them;
//   - the same with keys 60 ms apart, a fast typist: queries superseded
//     while they run;
//   - a key typed -> the results list painted, and for the key that makes a
//     three-letter prefix alone: "кар*", which headwords match (their rows
//     come first), and "лош*", which only article text matches;
//   - a result opened (Down in the query line) -> its article painted in the
//     main window with the query's words marked.
// Median and p95 of each. The set and its index are made first (a minute or
// more), in a temporary folder, or once in GLOSSA_BENCH_SET_DIR and kept.
//   bench_search_window [--rounds N]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/main_window.h"
#include "fulltext/full_text_search.h"
#include "fulltext_ui/search_window.h"
#include "paint_probe.h"
#include "store/open_set.h"
#include "store/set_writer.h"
#include "view/article_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int EntryCount = 1'000'000;

// Articles of 15 to 30 words from a vocabulary of 5,000 made-up words, with
// the searched words planted: ЛОШАДЬ in its forms in every 33rd, ИЗБА in
// every 1,000th, "дом отдыха" in every 1,000th.
void writeSet(const SetLocation &set)
{
    const QStringList syllables{u"ка"_s, u"ро"_s, u"ми"_s, u"ту"_s, u"зе"_s, u"ла"_s, u"но"_s, u"ве"_s,
                                u"ри"_s, u"со"_s, u"пе"_s, u"да"_s, u"гу"_s, u"бы"_s, u"ше"_s, u"жо"_s};
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    QStringList vocabulary;
    for (int i = 0; i < 5000; ++i) {
        QString word;
        for (int k = 0, n = 2 + int(next() % 3); k < n; ++k)
            word += syllables[qsizetype(next() % uint32_t(syllables.size()))];
        vocabulary.append(word);
    }
    static const QStringList horse{u"лошадь"_s, u"лошади"_s, u"лошадью"_s, u"лошадей"_s};
    SetWriter writer(set.folder, set.base, SetWriterOptions{WordIndexEncoding::Utf16, false});
    for (int i = 0; i < EntryCount; ++i) {
        const QString headword = u"%1%2"_s.arg(vocabulary[i % 5000].toUpper()).arg(i, 7, 10, QLatin1Char('0'));
        QString text = u"<b>"_s + headword + u"</b> "_s;
        for (int k = 0, n = 15 + int(next() % 16); k < n; ++k)
            text += vocabulary[qsizetype(next() % 5000)] + u' ';
        if (i % 33 == 5)
            text += u"Как у "_s + horse[i % 4] + u'.';
        if (i % 1000 == 11)
            text += u" <i>Ср.</i> изба."_s;
        if (i % 1000 == 13)
            text += u"<br>Пример: дом отдыха."_s;
        writer.add(headword, text);
    }
    writer.finish();
}

// Stamps the end of the first paint of a widget once armed (when the
// results are in the list).
class PaintStamp final : public QObject
{
public:
    explicit PaintStamp(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    qint64 paintedAt = -1;
    bool armed = false;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget || event->type() != QEvent::Paint || !armed || paintedAt >= 0)
            return false;
        m_widget->removeEventFilter(this);
        QCoreApplication::sendEvent(m_widget, event);
        m_widget->installEventFilter(this);
        paintedAt = clock.nsecsElapsed();
        return true;
    }

private:
    QWidget *m_widget;
};

// Reports through the title once marks are in the document and painted.
void installMarkProbe(QWebEnginePage *page)
{
    QWebEngineScript script;
    script.setName(u"mark-probe"_s);
    script.setSourceCode(uR"JS((function () {
  var n = 0;
  new MutationObserver(function (records) {
    for (var r of records) for (var node of r.addedNodes)
      if (node.nodeName === 'MARK') {
        requestAnimationFrame(function () {
          var channel = new MessageChannel();
          channel.port1.onmessage = function () { document.title = 'marked:' + (++n); };
          channel.port2.postMessage(0);
        });
        return;
      }
  }).observe(document, {childList: true, subtree: true});
})();)JS"_s);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld + 1);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
}

// The CPU time the calling thread has used, in ns.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// How long the GUI thread goes without turning its event loop: the longest
// gap between two ticks of a 1 ms timer (or from the last tick to now), and
// the most CPU time the thread used between two ticks: on a loaded machine
// the gap also holds the time the thread waited for a CPU.
class Heartbeat final : public QObject
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }
    void reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_longest = 0;
        m_mostCpu = 0;
    }
    double longestMs()
    {
        tick();
        return double(m_longest) / 1e6;
    }
    double mostCpuMs() const { return double(m_mostCpu) / 1e6; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_longest = std::max(m_longest, now - m_last);
        m_mostCpu = std::max(m_mostCpu, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longest = 0;
    qint64 m_mostCpu = 0;
};

void typeKey(QWidget *target, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char *argv[])
{
    ArticleView::registerUrlScheme();
    QApplication app(argc, argv);
    int rounds = 5;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(u"--rounds"_s); at >= 0 && at + 1 < args.size())
        rounds = args[at + 1].toInt();

    QTemporaryDir dir;
    // GLOSSA_BENCH_SET_DIR keeps the set and its index between runs.
    const QString kept = qEnvironmentVariable("GLOSSA_BENCH_SET_DIR");
    const QString root = kept.isEmpty() ? dir.path() : kept;
    const SetLocation set{QDir(root).filePath(u"glossa"_s), u"glossa"_s};
    QElapsedTimer timer;
    timer.start();
    if (!requiredFilesPresent(set))
        writeSet(set);
    if (checkFullTextIndex(indexPathBesideSet(set), set).state != IndexState::Usable)
        buildFullTextIndex(set, indexPathBesideSet(set));
    std::printf("set of %d entries and its index made or found in %.1f s\n", EntryCount,
                double(timer.elapsed()) / 1000.0);
    std::fflush(stdout);
    QDir::setCurrent(root);

    std::vector<double> keyMs;
    std::vector<double> prefix3Ms;
    std::vector<double> prefix3HeadwordMs;
    std::vector<double> blockedMs;
    std::vector<double> fastBlockedMs;
    std::vector<double> blockedCpuMs;
    std::vector<double> fastBlockedCpuMs;
    std::vector<double> fastLastMs;
    std::vector<double> openMs;
    {
        MainWindow form;
        installMarkProbe(form.articleView()->page());
        form.show();
        bench::settle(500);
        form.openSearchWindow();
        SearchWindow *window = form.searchWindow();
        QLineEdit *line = window->queryLine();
        QWidget *viewport = window->resultList()->viewport();
        PaintStamp stamp(viewport);
        QObject::connect(window, &SearchWindow::resultsShown, &stamp, [&stamp] { stamp.armed = true; });
        Heartbeat heartbeat;
        bench::settle(200);
        // Waits for the results of the text in the line to be painted.
        auto waitForPaint = [&] {
            while (stamp.paintedAt < 0 && stamp.clock.elapsed() < 10'000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        };

        const QStringList queries{u"лошадь"_s, u"изба"_s, u"\"дом отдыха\""_s, u"кароми*"_s, u"жираф"_s,
                                  u"к*"_s,     u"ка*"_s,  u"кар*"_s,           u"ло*"_s,     u"лош*"_s};
        for (int round = 0; round < rounds; ++round) {
            for (const QString &query : queries) {
                line->clear();
                bench::settle(30);
                for (qsizetype i = 0; i < query.size(); ++i) {
                    stamp.clock.start();
                    stamp.paintedAt = -1;
                    stamp.armed = false;
                    heartbeat.reset();
                    typeKey(line, query[i]);
                    waitForPaint();
                    blockedMs.push_back(heartbeat.longestMs());
                    blockedCpuMs.push_back(heartbeat.mostCpuMs());
                    keyMs.push_back(double(stamp.paintedAt) / 1e6);
                    if (i == 3 && query.size() == 4 && query.endsWith(u'*'))
                        (query == u"кар*"_s ? prefix3HeadwordMs : prefix3Ms).push_back(double(stamp.paintedAt) / 1e6);
                    bench::settle(20);
                }
                // The same typed fast: each key 60 ms after the last.
                line->clear();
                bench::settle(30);
                heartbeat.reset();
                for (qsizetype i = 0; i < query.size(); ++i) {
                    if (i + 1 == query.size()) {
                        // Only the last key's query is shown.
                        stamp.clock.start();
                        stamp.paintedAt = -1;
                        stamp.armed = false;
                        typeKey(line, query[i]);
                        break;
                    }
                    typeKey(line, query[i]);
                    QElapsedTimer gap;
                    gap.start();
                    while (gap.elapsed() < 60)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                }
                waitForPaint();
                fastBlockedMs.push_back(heartbeat.longestMs());
                fastBlockedCpuMs.push_back(heartbeat.mostCpuMs());
                fastLastMs.push_back(double(stamp.paintedAt) / 1e6);
                bench::settle(20);
                if (query == u"жираф"_s || query.endsWith(u'*'))
                    continue;
                // Opening the first results one after another.
                for (int k = 0; k < 4; ++k) {
                    const QString before = form.articleView()->page()->title();
                    QElapsedTimer open;
                    open.start();
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                    QCoreApplication::sendEvent(line, &down);
                    QWebEnginePage *page = form.articleView()->page();
                    while (page->title() == before && open.elapsed() < 10'000)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                    if (page->title() != before)
                        openMs.push_back(double(open.nsecsElapsed()) / 1e6);
                    bench::settle(50);
                }
            }
        }
        form.close();
    }
    const auto maxOf = [](const std::vector<double> &v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    std::printf("key -> GUI thread blocked, keys waited for:  max %7.1f ms   p95 %7.1f ms   (n=%zu)\n",
                maxOf(blockedMs), bench::percentile(blockedMs, 0.95), blockedMs.size());
    std::printf("key -> GUI thread blocked, keys 60 ms apart: max %7.1f ms   p95 %7.1f ms   (n=%zu)\n",
                maxOf(fastBlockedMs), bench::percentile(fastBlockedMs, 0.95), fastBlockedMs.size());
    std::printf("  GUI thread's CPU between ticks, waited for:  max %7.1f ms   p95 %7.1f ms\n", maxOf(blockedCpuMs),
                bench::percentile(blockedCpuMs, 0.95));
    std::printf("  GUI thread's CPU between ticks, 60 ms apart: max %7.1f ms   p95 %7.1f ms\n", maxOf(fastBlockedCpuMs),
                bench::percentile(fastBlockedCpuMs, 0.95));
    bench::printSamples("3-letter prefix кар* (headwords) -> painted", prefix3HeadwordMs);
    bench::printSamples("3-letter prefix лош* (text only) -> painted", prefix3Ms);
    bench::printSamples("last of keys 60 ms apart -> results painted", fastLastMs);
    bench::printSamples("key -> results painted", keyMs);
    bench::printSamples("result opened -> article marked and painted", openMs);
    return 0;
}
