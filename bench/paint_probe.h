#pragma once

// Helpers of the view benchmarks: a probe inside the page that says when an
// article has been painted, sample statistics, and the memory of the whole
// process tree.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// Runs in every document, in a world of its own so the page's scripts never
// see it. Once the article's first bold text (the headword) changes and the
// document is parsed, it waits for the next animation frame, lets that frame
// be painted, and then reports through the title: "painted:<headword>:<n>".
inline const char *paintProbeSource()
{
    return R"JS((function () {
  var last = null, n = 0;
  function check() {
    if (document.readyState === 'loading') return;
    var b = document.querySelector('b');
    var word = b ? b.textContent : '';
    if (word === last) return;
    last = word;
    requestAnimationFrame(function () {
      var channel = new MessageChannel();
      channel.port1.onmessage = function () { document.title = 'painted:' + word + ':' + (++n); };
      channel.port2.postMessage(0);
    });
  }
  new MutationObserver(check).observe(document, {childList: true, subtree: true, characterData: true});
  document.addEventListener('DOMContentLoaded', check);
})();)JS";
}

inline void installPaintProbe(QWebEnginePage *page)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("paint-probe"));
    script.setSourceCode(QString::fromLatin1(paintProbeSource()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
}

// Waits until the page reports that the article with this headword has been
// painted. Returns false after timeoutMs.
inline bool waitForPainted(QWebEnginePage *page, const QString &headword, int timeoutMs = 20'000)
{
    const QString prefix = QStringLiteral("painted:") + headword + u':';
    if (page->title().startsWith(prefix))
        return true;
    QEventLoop loop;
    bool painted = false;
    const auto connection = QObject::connect(page, &QWebEnginePage::titleChanged, &loop, [&](const QString &title) {
        if (title.startsWith(prefix)) {
            painted = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return painted;
}

// Lets the event loop run for a while, as between a user's actions.
inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(p * double(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

inline void printSamples(const char *what, const std::vector<double> &ms)
{
    std::printf("%-44s median %7.1f ms   p95 %7.1f ms   (n=%zu)\n", what, percentile(ms, 0.5), percentile(ms, 0.95),
                ms.size());
    std::fflush(stdout);
}

// Proportional set size of a process and all its descendants (the engine's
// zygote, render and utility processes), in kB.
inline long long treePssKb(qint64 root)
{
    // Parent of every process.
    std::vector<std::pair<qint64, qint64>> parents;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parents.emplace_back(pid, fields[1].toLongLong());
    }
    std::vector<qint64> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto &[pid, parent] : parents)
            if (parent == tree[i])
                tree.push_back(pid);

    long long total = 0;
    for (const qint64 pid : tree) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return total;
}

} // namespace bench
