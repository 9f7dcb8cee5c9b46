// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWebEngineView>

#include <memory>

#include "view/article_highlighter.h"
#include "view/page_loader.h"

class QKeyEvent;

// The browser view that shows article pages.
//
// A page is handed over as one text. Pages share their head (everything up
// to and including <body>): once a document is on show, a page with the same
// head only has its body put into that document, which the engine shows in
// the next frame (a long body by parts, its top first: body_insertion_script.h).
// A page with another head, or whose body holds markup that
// only a parser run over the whole page treats right (<script> above all),
// gets a document of its own: served from memory through a scheme of ours,
// so its size has no limit (setHtml stops at 2 MB), at a fresh address, so a
// new load always starts and a page requested earlier can never replace a
// later one (page_loader.h, article_scheme_handler.h).
class ArticleView : public QWebEngineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleView)

public:
    // Renderer restarts and stalled-load retries per page (page_loader.h).
    static constexpr int maxRestoreAttempts = PageLoader::maxRestoreAttempts;
    static constexpr int stallTimeoutMs = PageLoader::stallTimeoutMs;
    static constexpr int maxStallRetries = PageLoader::maxStallRetries;

    // Must run before the QApplication is created; later calls do nothing.
    static void registerUrlScheme();

    explicit ArticleView(QWidget *parent = nullptr);
    ~ArticleView() override;

    // Replaces the view's whole content with page. Returns at once;
    // pageShown reports the outcome.
    void showHtml(const QString &page);
    // The page last given to showHtml.
    const QString &currentPage() const { return m_loader->currentPage(); }

    // The view has a document, or its first one is on the way: from the
    // first showHtml or startEmptyPage on.
    bool hasDocument() const { return m_loader->hasDocument(); }
    // Starts the view's first document, an empty page, and returns at once.
    // With a head (the text up to and including <body>), the empty page has
    // that head, so that the pages under it that follow need no new document.
    void startEmptyPage(const QString &head = QString());
    // Shows the empty page and waits, handling events, until it has been
    // loaded or 10 s have passed. Returns whether it was loaded.
    bool primeEmptyPage();

    // Whether body markup can go into a live document: page_head.h.
    static bool isReplaceableBody(QStringView body);

    // With a document: keyboard focus into the page, and the view becomes
    // its window's focus widget.
    void setFocusToDoc();

    // The plain text of the page's selection; empty when there is none.
    QString selectedText() const;

    // Ctrl+N without Shift and Ctrl+Shift+F never reach the engine.
    static bool isWithheldKey(const QKeyEvent &event);

    // Marks what finder finds in the text of the page last requested, once
    // all of it is in, in place of earlier marks, and scrolls the first into
    // view (article_highlighter.h). The next page requested has none.
    void highlight(HighlightFinder finder);

Q_SIGNALS:
    // The page last requested has finished loading (ok) or failed (!ok). A
    // long body put into the document on show counts as loaded once its top
    // is in; the rest follows within the next frames.
    void pageShown(bool ok);
    // The page last requested could not be shown: its load failed, stalled
    // past its retries, or its renderer kept dying. The view keeps whatever
    // the engine holds.
    void pageFailed();
    // The page last requested has this many marks of highlight() now.
    void highlighted(int marks);

private:
    // Goes before the page's signals stop: its answers need a whole view.
    std::unique_ptr<PageLoader> m_loader;
    ArticleHighlighter *m_highlighter = nullptr;
};
