// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers of the view benchmarks: a probe inside the page that says when an
// article has been painted, sample statistics, and the memory of the whole
// process tree.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace bench {

// Runs in every document, in a world of its own so the page's scripts never
// see it. Once the article's first bold text (the headword) changes and the
// document is parsed, it waits for the next animation frame, lets that frame
// be painted, and then reports through the title: "painted:<headword>:<n>".
// When the document also holds an element with the id "bench-end" (a page's
// last element), it reports "complete:<headword>:<n>" the same way.
inline const char *paintProbeSource()
{
    return R"JS((function () {
  var last = null, lastComplete = null, n = 0;
  function report(kind, word) {
    requestAnimationFrame(function () {
      var channel = new MessageChannel();
      channel.port1.onmessage = function () {
        channel.port1.close();
        document.title = kind + ':' + word + ':' + (++n);
      };
      channel.port2.postMessage(0);
    });
  }
  function check() {
    if (document.readyState === 'loading') return;
    var b = document.querySelector('b');
    var word = b ? b.textContent : '';
    if (word !== last) {
      last = word;
      report('painted', word);
    }
    if (word !== lastComplete && document.getElementById('bench-end')) {
      lastComplete = word;
      report('complete', word);
    }
  }
  new MutationObserver(check).observe(document, {childList: true, subtree: true, characterData: true});
  document.addEventListener('DOMContentLoaded', check);
})();)JS";
}

// Into every document of the page, or of every page of a profile (its scripts).
inline void installPaintProbe(QWebEngineScriptCollection *scripts)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("paint-probe"));
    script.setSourceCode(QString::fromLatin1(paintProbeSource()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    scripts->insert(script);
}

inline void installPaintProbe(QWebEnginePage *page)
{
    installPaintProbe(&page->scripts());
}

// Waits until the page's title starts with one of the prefixes. Returns
// false after timeoutMs.
inline bool waitForTitle(QWebEnginePage *page, const QStringList &prefixes, int timeoutMs = 20'000)
{
    const auto matches = [&](const QString &title) {
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&](const QString &prefix) { return title.startsWith(prefix); });
    };
    if (matches(page->title()))
        return true;
    QEventLoop loop;
    bool seen = false;
    const auto connection = QObject::connect(page, &QWebEnginePage::titleChanged, &loop, [&](const QString &title) {
        if (matches(title)) {
            seen = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return seen;
}

// Waits until the page reports that the article with this headword has been
// painted (its top, at least). Returns false after timeoutMs.
inline bool waitForPainted(QWebEnginePage *page, const QString &headword, int timeoutMs = 20'000)
{
    const QString tail = headword + u':';
    return waitForTitle(page, {QStringLiteral("painted:") + tail, QStringLiteral("complete:") + tail}, timeoutMs);
}

// Waits until the page reports that the whole article with this headword,
// down to its element "bench-end", is in the document and painted.
inline bool waitForComplete(QWebEnginePage *page, const QString &headword, int timeoutMs = 20'000)
{
    return waitForTitle(page, {QStringLiteral("complete:") + headword + u':'}, timeoutMs);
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

// A process and all its descendants (the engine's zygote, render and
// utility processes).
inline std::vector<qint64> processTree(qint64 root)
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
    return tree;
}

// Proportional set size of a process tree, in kB.
inline long long treePssKb(qint64 root)
{
    long long total = 0;
    for (const qint64 pid : processTree(root)) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return total;
}

// Processor time (user and system) a process tree has used so far, in ms.
inline double treeCpuMs(qint64 root)
{
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const qint64 pid : processTree(root)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // Fields after the name: state is the first; utime and stime the 12th and 13th.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            total += double(fields[11].toLongLong() + fields[12].toLongLong()) * tick;
    }
    return total;
}

} // namespace bench
