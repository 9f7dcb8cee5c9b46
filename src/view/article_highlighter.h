// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class QWebEnginePage;
class QWebEngineScript;

// A part of the text of a page: [start, start + length).
struct HighlightRange
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// Finds what to mark in the text a reader sees on the page; the ranges in
// text order, none overlapping.
using HighlightFinder = std::function<QList<HighlightRange>(const QString &text)>;

// Marks words in the article on show (article_highlights.js): once the page
// last requested is in, all of it (a long body goes in by parts), it asks
// the page for its visible text, lets the finder find the words there and
// has the page mark them and scroll the first into view. Only the page last
// requested is marked; a newer page drops the marks and the finder.
class ArticleHighlighter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleHighlighter)

public:
    // How long the highlighter waits for a long body to be in.
    static constexpr int waitForBodyMs = 20'000;
    static constexpr int pollIntervalMs = 16;

    explicit ArticleHighlighter(QWebEnginePage *page);
    ~ArticleHighlighter() override;

    // The script that defines the page's functions; insert it once per page.
    static QWebEngineScript pageScript();

    // A new page was requested: what was asked for the old one is dropped.
    void pageRequested();
    // The page last requested was shown, or failed.
    void pageShown(bool ok);

    // Marks what finder finds once the page is in, in place of the marks
    // there are; an empty finder only takes them out.
    void highlight(HighlightFinder finder);

Q_SIGNALS:
    // The page last requested has this many marks now.
    void highlighted(int marks);

private:
    void apply();
    void onText(quint64 generation, const QVariant &text);
    void onMarked(quint64 generation, const QVariant &count);

    QWebEnginePage *m_page;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    HighlightFinder m_finder;
    QTimer *m_poll = nullptr;
    int m_polls = 0;
    // Counts pages and requests: only answers for the newest count.
    quint64 m_generation = 0;
    bool m_pageReady = false;
    bool m_wanted = false;
};
