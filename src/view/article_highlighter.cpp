// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/article_highlighter.h"

#include <QFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "view/body_insertion_script.h"

using namespace Qt::StringLiterals;

namespace {

QString readScript()
{
    // The resource is registered with the body insertion script's.
    QFile file(u":/view/article_highlights.js"_s);
    // Without the resource the page never defines the functions, so apply's typeof checks answer
    // null, and polling then runs out its time without marking anything.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("article_highlighter: the script resource is missing");
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

ArticleHighlighter::ArticleHighlighter(QWebEnginePage *page)
    : QObject(page)
    , m_page(page)
{
    // Single shot: each poll asks the page once more through apply(), and the next poll is started
    // only by an answer that is not yet usable.
    m_poll = new QTimer(this);
    m_poll->setSingleShot(true);
    m_poll->setInterval(pollIntervalMs);
    connect(m_poll, &QTimer::timeout, this, &ArticleHighlighter::apply);
}

ArticleHighlighter::~ArticleHighlighter()
{
    // The callbacks of pending runJavaScript calls hold weak pointers to this; once it is reset,
    // their lock() fails, so answers that come after this object is gone are dropped.
    m_alive.reset();
}

QWebEngineScript ArticleHighlighter::pageScript()
{
    // After the body insertion script, whose resource file this one shares.
    QWebEngineScript script = body_insertion::pageScript();
    // Read once, on the first call, and shared by every page; the copied script keeps the body
    // insertion script's world and injection point.
    static const QString source = readScript();
    script.setName(u"glossa-article-highlights"_s);
    script.setSourceCode(source);
    return script;
}

void ArticleHighlighter::pageRequested()
{
    // Answers still on their way for the old page carry an older generation and are ignored.
    ++m_generation;
    m_finder = {};
    m_wanted = false;
    m_pageReady = false;
    m_poll->stop();
}

void ArticleHighlighter::pageShown(bool ok)
{
    // A failed page leaves m_pageReady false, so a highlight() asked for it waits for a later
    // page.
    m_pageReady = ok;
    if (ok && m_wanted)
        apply();
}

void ArticleHighlighter::highlight(HighlightFinder finder)
{
    ++m_generation;
    m_finder = std::move(finder);
    m_wanted = true;
    // Each new request gets the whole waitForBodyMs to find the body.
    m_polls = 0;
    m_poll->stop();
    if (m_pageReady)
        apply();
}

void ArticleHighlighter::apply()
{
    const quint64 generation = m_generation;
    const auto alive = std::weak_ptr<int>(m_alive);
    // An empty finder only clears the marks; highlighted(0) is emitted only if no newer page or
    // request has come meanwhile.
    if (!m_finder) {
        m_wanted = false;
        m_page->runJavaScript(u"typeof glossaClearHighlights === 'function' ? glossaClearHighlights() : 0"_s,
                              body_insertion::world, [this, alive, generation](const QVariant &) {
                                  if (alive.lock() && generation == m_generation)
                                      Q_EMIT highlighted(0);
                              });
        return;
    }
    m_page->runJavaScript(u"typeof glossaHighlightText === 'function' ? glossaHighlightText() : null"_s,
                          body_insertion::world, [this, alive, generation](const QVariant &text) {
                              // The generation is checked in onText, so only this object's being
                              // alive is checked here.
                              if (alive.lock())
                                  onText(generation, text);
                          });
}

void ArticleHighlighter::onText(quint64 generation, const QVariant &text)
{
    if (generation != m_generation)
        return;
    if (text.isNull() || text.typeId() != QMetaType::QString) {
        // The body is still going in by parts: asked again after a frame.
        if (++m_polls * pollIntervalMs < waitForBodyMs)
            m_poll->start();
        return;
    }
    const QList<HighlightRange> ranges = m_finder(text.toString());
    QString list;
    // Room for about 12 characters per range and the two brackets.
    list.reserve(ranges.size() * 12 + 2);
    list += u'[';
    for (const HighlightRange &range : ranges) {
        // More than the '[' means a range is already written; (3,4) and (10,2) give "[3,4,10,2]",
        // flat pairs of start and length.
        if (list.size() > 1)
            list += u',';
        list += QString::number(range.start) + u',' + QString::number(range.length);
    }
    list += u']';
    // The list holds only numbers, so it goes into the script text without escaping.
    m_page->runJavaScript(u"glossaMarkRanges("_s + list + u')', body_insertion::world,
                          [this, alive = std::weak_ptr<int>(m_alive), generation](const QVariant &count) {
                              if (alive.lock())
                                  onMarked(generation, count);
                          });
}

void ArticleHighlighter::onMarked(quint64 generation, const QVariant &count)
{
    if (generation != m_generation)
        return;
    const int marks = count.toInt();
    // This shares the poll count with the text polls, so together they stay within waitForBodyMs.
    if (marks < 0) {
        // The body changed between the two calls: its text is asked for anew.
        if (++m_polls * pollIntervalMs < waitForBodyMs)
            m_poll->start();
        return;
    }
    // Once marked, a later pageShown does not mark the page again.
    m_wanted = false;
    Q_EMIT highlighted(marks);
}
