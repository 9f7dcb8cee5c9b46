// SPDX-License-Identifier: GPL-3.0-or-later
// The search window on a 1,000,000-entry set with its full-text index:
//   - a key typed into the query line -> the results list painted, for every
//     key of a few queries typed letter by letter;
//   - a result opened (Down in the query line) -> its article painted in the
//     main window with the query's words marked.
// Median and p95 of each. The set and its index are made first (a minute or
// more), in a temporary folder.
//   bench_search_window [--rounds N]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cstdio>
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

// Stamps the end of each paint of a widget.
class PaintStamp final : public QObject
{
public:
    explicit PaintStamp(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    qint64 paintedAt = -1;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget || event->type() != QEvent::Paint)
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
    const SetLocation set{dir.filePath(u"glossa"_s), u"glossa"_s};
    QElapsedTimer timer;
    timer.start();
    writeSet(set);
    buildFullTextIndex(set, indexPathBesideSet(set));
    std::printf("set of %d entries and its index made in %.1f s\n", EntryCount, double(timer.elapsed()) / 1000.0);
    std::fflush(stdout);
    QDir::setCurrent(dir.path());

    std::vector<double> keyMs;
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
        bench::settle(200);

        const QStringList queries{u"лошадь"_s, u"изба"_s, u"\"дом отдыха\""_s, u"кароми*"_s, u"жираф"_s};
        for (int round = 0; round < rounds; ++round) {
            for (const QString &query : queries) {
                line->clear();
                bench::settle(30);
                for (const QChar c : query) {
                    stamp.clock.start();
                    stamp.paintedAt = -1;
                    typeKey(line, c);
                    while (stamp.paintedAt < 0 && stamp.clock.elapsed() < 5000)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                    keyMs.push_back(double(stamp.paintedAt) / 1e6);
                    bench::settle(20);
                }
                if (query == u"жираф"_s)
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
    bench::printSamples("key -> results painted", keyMs);
    bench::printSamples("result opened -> article marked and painted", openMs);
    return 0;
}
