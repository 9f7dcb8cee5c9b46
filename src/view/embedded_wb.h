#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include <memory>
#include <utility>

class QKeyEvent;
class QTimer;
class QWebEngineLoadingInfo;
class QWebEngineUrlRequestJob;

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
// later one.
class TEmbeddedWB : public QWebEngineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEmbeddedWB)

public:
    // Restarts of a killed render process per page before the view gives up.
    static constexpr int maxRestoreAttempts = 3;
    // A load that shows no progress for this long is started again, twice
    // at most, then reported as failed.
    static constexpr int stallTimeoutMs = 10'000;
    static constexpr int maxStallRetries = 2;

    // Must run before the QApplication is created; later calls do nothing.
    static void registerUrlScheme();

    explicit TEmbeddedWB(QWidget *parent = nullptr);
    ~TEmbeddedWB() override;

    // Replaces the view's whole content with page. Returns at once;
    // pageShown reports the outcome.
    void showHtml(const QString &page);
    // The page last given to showHtml.
    const QString &currentPage() const { return m_page; }

    // The view has a document, or its first one is on the way: from the
    // first showHtml or startEmptyPage on.
    bool hasDocument() const { return m_documentStarted; }
    // Starts the view's first document, an empty page, and returns at once.
    // With a head (the text up to and including <body>), the empty page has
    // that head, so that the pages under it that follow need no new document.
    void startEmptyPage(const QString &head = QString());
    // Shows the empty page and waits, handling events, until it has been
    // loaded or 10 s have passed. Returns whether it was loaded.
    bool primeEmptyPage();

    // Splits a page into its head (up to and including the <body> tag) and
    // its body markup; an empty head when the page has no <body> tag.
    static std::pair<QString, QString> splitAtBody(const QString &page);
    // Whether body markup, put into a live document's body, gives what a
    // fresh document of the whole page gives: no scripts to run, no tags
    // that the parser handles only at a document's start.
    static bool isReplaceableBody(QStringView body);

    // With a document: keyboard focus into the page, and the view becomes
    // its window's focus widget.
    void setFocusToDoc();

    // The plain text of the page's selection; empty when there is none.
    QString selectedText() const;

    // Ctrl+N without Shift never reaches the engine.
    static bool isWithheldKey(const QKeyEvent &event);

Q_SIGNALS:
    // The page last requested has finished loading (ok) or failed (!ok). A
    // long body put into the document on show counts as loaded once its top
    // is in; the rest follows within the next frames.
    void pageShown(bool ok);
    // The page last requested could not be shown: its load failed, stalled
    // past its retries, or its renderer kept dying. The view keeps whatever
    // the engine holds.
    void pageFailed();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TEmbeddedWBSchemeHandler;

    void requestLoad();
    bool replaceBody();
    void onBodyReplaced(quint64 request, const QVariant &result);
    void startLoad();
    void endLoad(bool ok);
    void onLoadStalled();
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onRenderProcessTerminated(int status);
    void restorePage();
    void adoptChild(QObject *child);
    void serve(QWebEngineUrlRequestJob *job, quint64 serial);
    void reportShown(bool ok);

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
    // Counts showHtml calls: only the answer for the newest one is reported.
    quint64 m_request = 0;
    int m_restoreAttempts = 0;
    int m_stallRetries = 0;
    bool m_documentStarted = false;
    bool m_documentLoaded = false;
    bool m_reportOwed = false;
    bool m_pageOnShow = false;
};
