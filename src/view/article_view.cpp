// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/article_view.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <algorithm>

#include "page/page_head.h"
#include "view/article_scheme_handler.h"
#include "view/article_web_page.h"
#include "view/body_insertion_script.h"
#include "view/idle_collection.h"
#include "view/view_key_filter.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int primeTimeoutMs = 10'000;

} // namespace

void ArticleView::registerUrlScheme()
{
    article_scheme::registerScheme();
}

ArticleView::ArticleView(QWidget *parent)
    : QWebEngineView(parent)
{
    setPage(new ArticleWebPage(this));

    // White from the first frame: no grey or dark flash before or between pages.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    page()->setBackgroundColor(Qt::white);

    // The host's own menu is shown by whoever listens to customContextMenuRequested.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Clicks focus the view; Tab from other controls never does.
    setFocusPolicy(Qt::ClickFocus);

    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    // A failed page is reported through pageShown, not replaced by an engine page.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // An article is data from a file: its markup may not read other files
    // or reach the network.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);

    article_scheme::installHandler(page()->profile());
    page()->scripts().insert(body_insertion::pageScript());
    page()->scripts().insert(ArticleHighlighter::pageScript());

    m_loader = std::make_unique<PageLoader>(page());
    connect(m_loader.get(), &PageLoader::pageShown, this, &ArticleView::pageShown);
    connect(m_loader.get(), &PageLoader::pageFailed, this, &ArticleView::pageFailed);
    m_highlighter = new ArticleHighlighter(page());
    connect(m_loader.get(), &PageLoader::pageShown, m_highlighter, &ArticleHighlighter::pageShown);
    connect(m_highlighter, &ArticleHighlighter::highlighted, this, &ArticleView::highlighted);
    auto *collection = new IdleCollection(page(), body_insertion::world, this);
    connect(m_loader.get(), &PageLoader::pageShown, collection, &IdleCollection::pageShown);

    new ViewKeyFilter(this);
}

ArticleView::~ArticleView() = default;

bool ArticleView::isReplaceableBody(QStringView body)
{
    return page_head::isReplaceableBody(body);
}

bool ArticleView::isWithheldKey(const QKeyEvent &event)
{
    return ViewKeyFilter::isWithheldKey(event);
}

void ArticleView::showHtml(const QString &page)
{
    m_highlighter->pageRequested();
    m_loader->show(page);
}

void ArticleView::highlight(HighlightFinder finder)
{
    m_highlighter->highlight(std::move(finder));
}

void ArticleView::startEmptyPage(const QString &head)
{
    showHtml(head.isEmpty() ? QString() : head + u"</body></html>"_s);
}

bool ArticleView::primeEmptyPage()
{
    startEmptyPage();
    const QDeadlineTimer deadline(primeTimeoutMs);
    QPointer<ArticleView> alive(this);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &ArticleView::pageShown, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (alive && !m_loader->documentLoaded() && !deadline.hasExpired()) {
        timer.start(std::max<qint64>(deadline.remainingTime(), 1));
        loop.exec();
    }
    return alive && m_loader->documentLoaded();
}

void ArticleView::setFocusToDoc()
{
    if (!hasDocument())
        return;
    // Through the focus proxy, the engine's widget takes the keyboard focus
    // and becomes the window's focus widget.
    setFocus(Qt::OtherFocusReason);
}

QString ArticleView::selectedText() const
{
    return page()->selectedText();
}
