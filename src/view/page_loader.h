// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QTimer;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineUrlRequestJob;

// Brings the pages handed to the article view onto its web page, one at a
// time, and says when each is shown.
//
// A page whose head matches the live document's, and whose body can go into
// a live document, only has its body put into that document. Any other page
// is loaded as a document of its own through the article scheme; one load is
// in flight at a time, and the newest page follows when it ends. A load that
// stalls is started again; a renderer that dies is restarted with the page.
class PageLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageLoader)

public:
    // Restarts of a killed render process per page before the view gives up.
    static constexpr int maxRestoreAttempts = 3;
    // A load that shows no progress for this long is started again, twice
    // at most, then reported as failed.
    static constexpr int stallTimeoutMs = 10'000;
    static constexpr int maxStallRetries = 2;

    explicit PageLoader(QWebEnginePage *page);
    ~PageLoader() override;

    // The loader whose pages have this view id in their address; null when
    // it is gone.
    static PageLoader *withId(quint64 id);

    // Replaces the page's whole content with page. Returns at once;
    // pageShown reports the outcome.
    void show(const QString &page);
    // The page last given to show.
    const QString &currentPage() const { return m_page; }
    // From the first show on.
    bool hasDocument() const { return m_documentStarted; }
    // Some load has ended in a document.
    bool documentLoaded() const { return m_documentLoaded; }

    // Answers the scheme's request for this loader's page with this serial.
    void serve(QWebEngineUrlRequestJob *job, quint64 serial);

Q_SIGNALS:
    // See ArticleView.
    void pageShown(bool ok);
    void pageFailed();

private:
    void requestLoad();
    bool replaceBody();
    void onBodyReplaced(quint64 request, const QVariant &result);
    void startLoad();
    void endLoad(bool ok);
    void onLoadStalled();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onRenderProcessTerminated(int status);
    void restorePage();
    void reportShown(bool ok);

    QWebEnginePage *m_webPage;
    // Answers of the page's scripts count only while this lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QString m_page;
    // The address of the page last requested, and of the load in flight
    // (empty when none): one load at a time, as the engine can drop a load
    // that is started while another is about to commit.
    QUrl m_currentUrl;
    QUrl m_inflightUrl;
    QTimer *m_watchdog = nullptr;
    // The head of the document on show when pages under it may replace its
    // body; empty when the next page needs a document of its own.
    QString m_liveHead;
    // The head, when replaceable, of the page last served, and its serial.
    QString m_servedHead;
    quint64 m_servedSerial = 0;
    quint64 m_id = 0;
    quint64 m_serial = 0;
    // Counts show calls: only the answer for the newest one is reported.
    quint64 m_request = 0;
    int m_restoreAttempts = 0;
    int m_stallRetries = 0;
    bool m_documentStarted = false;
    bool m_documentLoaded = false;
    bool m_reportOwed = false;
    bool m_pageOnShow = false;
};
