// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/page_loader.h"

#include <QBuffer>
#include <QHash>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestJob>

#include <utility>

#include "page/page_head.h"
#include "view/article_address.h"
#include "view/body_insertion_script.h"

namespace {

QHash<quint64, PageLoader *> &liveLoaders()
{
    static QHash<quint64, PageLoader *> loaders;
    return loaders;
}

} // namespace

PageLoader::PageLoader(QWebEnginePage *page)
    : m_webPage(page)
{
    static quint64 lastId = 0;
    m_id = ++lastId;
    liveLoaders().insert(m_id, this);

    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(stallTimeoutMs);
    connect(m_watchdog, &QTimer::timeout, this, &PageLoader::onLoadStalled);

    connect(page, &QWebEnginePage::loadingChanged, this, &PageLoader::onLoadingChanged);
    connect(page, &QWebEnginePage::loadProgress, this, [this] {
        if (!m_inflightUrl.isEmpty())
            m_watchdog->start();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { onRenderProcessTerminated(status); });
}

PageLoader::~PageLoader()
{
    // The engine answers the scripts still pending when the page goes, which
    // may be after this loader is gone: those answers are dropped.
    m_alive.reset();
    liveLoaders().remove(m_id);
}

PageLoader *PageLoader::withId(quint64 id)
{
    return liveLoaders().value(id);
}

void PageLoader::show(const QString &page)
{
    m_page = page;
    m_restoreAttempts = 0;
    m_documentStarted = true;
    m_reportOwed = true;
    if (!replaceBody())
        requestLoad();
}

bool PageLoader::replaceBody()
{
    if (m_liveHead.isEmpty() || !m_inflightUrl.isEmpty())
        return false;
    const auto [head, body] = page_head::splitAtBody(m_page);
    if (head != m_liveHead || !page_head::isReplaceableBody(body))
        return false;
    const quint64 request = ++m_request;
    // A page that never answers gets a document of its own (onLoadStalled).
    m_watchdog->start();
    m_webPage->runJavaScript(body_insertion::call(body), body_insertion::world,
                             [this, alive = std::weak_ptr<int>(m_alive), request](const QVariant &result) {
                                 if (alive.lock())
                                     onBodyReplaced(request, result);
                             });
    return true;
}

void PageLoader::onBodyReplaced(quint64 request, const QVariant &result)
{
    // A newer page is on its way and reports for itself.
    if (request != m_request)
        return;
    m_watchdog->stop();
    if (result.toBool()) {
        reportShown(true);
        return;
    }
    // The document could not take it: the page gets one of its own.
    m_liveHead.clear();
    requestLoad();
}

void PageLoader::requestLoad()
{
    ++m_request;
    ++m_serial;
    m_currentUrl = article_scheme::pageUrl(m_id, m_serial);
    m_reportOwed = true;
    m_stallRetries = 0;
    // With a load in flight, the newest page follows when it ends; pages
    // requested in between are skipped.
    if (m_inflightUrl.isEmpty())
        startLoad();
}

void PageLoader::startLoad()
{
    // The document on show goes: the next page can't go into it.
    m_liveHead.clear();
    m_inflightUrl = m_currentUrl;
    m_watchdog->start();
    m_webPage->load(m_inflightUrl);
}

void PageLoader::serve(QWebEngineUrlRequestJob *job, quint64 serial)
{
    // The load in flight gets the newest page, so that a page asked for
    // while it was on its way needs no load of its own. Any other request
    // is for a page that has been replaced meanwhile and gets nothing.
    const bool inflight = !m_inflightUrl.isEmpty() && serial == article_scheme::serialOf(m_inflightUrl);
    if (serial != m_serial && !inflight) {
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
        return;
    }
    if (inflight)
        m_currentUrl = m_inflightUrl;
    // Pages under the same head may follow into this document.
    const auto [head, body] = page_head::splitAtBody(m_page);
    m_servedSerial = serial;
    m_servedHead = page_head::isReplaceableBody(body) ? head : QString();
    // The engine reads the buffer on its own thread until the job ends;
    // parented to the job, it lives exactly as long.
    auto *buffer = new QBuffer(job);
    buffer->setData(m_page.toUtf8());
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
}

void PageLoader::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    // Only the end of our own load counts; the engine reports loads of other
    // addresses (a link the user followed) too.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || m_inflightUrl.isEmpty()
        || info.url() != m_inflightUrl)
        return;
    endLoad(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !info.isErrorPage());
}

void PageLoader::endLoad(bool ok)
{
    m_watchdog->stop();
    const QUrl finished = std::exchange(m_inflightUrl, QUrl());
    if (ok) {
        m_documentLoaded = true;
        // Each page is a new address; without this, Back would lead to
        // addresses whose pages are gone.
        m_webPage->history()->clear();
        m_liveHead = article_scheme::serialOf(finished) == m_servedSerial ? m_servedHead : QString();
    }
    if (finished != m_currentUrl) {
        // A newer page was asked for meanwhile: into this document if it
        // can, else a document of its own.
        if (!ok || !replaceBody())
            startLoad();
        return;
    }
    reportShown(ok);
}

void PageLoader::onLoadStalled()
{
    // A late answer of the page that stalled counts no more.
    ++m_request;
    m_inflightUrl.clear();
    if (m_stallRetries < maxStallRetries) {
        ++m_stallRetries;
        startLoad();
        return;
    }
    reportShown(false);
}

void PageLoader::reportShown(bool ok)
{
    if (!m_reportOwed)
        return;
    m_reportOwed = false;
    m_pageOnShow = ok;
    Q_EMIT pageShown(ok);
    if (!ok)
        Q_EMIT pageFailed();
}

void PageLoader::onRenderProcessTerminated(int status)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    // Whatever was loading or being put into the page died with the renderer.
    m_watchdog->stop();
    m_inflightUrl.clear();
    m_liveHead.clear();
    ++m_request;
    // A page that kills its renderer every time must not loop for ever.
    if (m_restoreAttempts >= maxRestoreAttempts) {
        if (m_reportOwed || m_pageOnShow) {
            m_reportOwed = true;
            reportShown(false);
        }
        return;
    }
    ++m_restoreAttempts;
    // Not from inside the engine's own notification.
    QTimer::singleShot(0, this, &PageLoader::restorePage);
}

void PageLoader::restorePage()
{
    // A page requested since the renderer died is already on its way.
    if (m_inflightUrl.isEmpty())
        requestLoad();
}
