// SPDX-License-Identifier: GPL-3.0-or-later
// When the engine fails the view: a render process that dies, once or every
// time, and a load that fails.

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

#include "event_wait.h"
#include "gui_test_main.h"
#include "page_blocker.h"
#include "view/article_view.h"
#include "web_view_fixture.h"

using namespace Qt::StringLiterals;

class tst_ArticleViewRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renderProcessKilled_pageComesBack();
    void renderProcessKilledEveryTime_givesUp();
    void failedLoad_reportsPageFailed();
};

void tst_ArticleViewRecovery::renderProcessKilled_pageComesBack()
{
#ifndef Q_OS_UNIX
    QSKIP("kills the render process with a POSIX signal");
#else
    WebViewWindow w;
    QVERIFY(w.exposed());
    QVERIFY(w.showAndWait(markedPage(u"живая страница"_s)));
    const qint64 pid = w.view->page()->renderProcessPid();
    QVERIFY(pid > 0);

    QSignalSpy shown(w.view, &ArticleView::pageShown);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    WAIT_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), webTimeoutMs);
    QVERIFY(shown.last().first().toBool());
    QVERIFY(w.view->page()->renderProcessPid() != pid);
    QCOMPARE(bodyText(*w.view), u"живая страница"_s);

    // And it goes on working.
    QVERIFY(w.showAndWait(markedPage(u"следующая"_s)));
    QCOMPARE(bodyText(*w.view), u"следующая"_s);
#endif
}

void tst_ArticleViewRecovery::renderProcessKilledEveryTime_givesUp()
{
#ifndef Q_OS_UNIX
    QSKIP("kills the render process with a POSIX signal");
#else
    WebViewWindow w;
    QVERIFY(w.exposed());
    QVERIFY(w.showAndWait(markedPage(u"страница"_s)));
    QSignalSpy shown(w.view, &ArticleView::pageShown);
    QWebEnginePage *page = w.view->page();

    qint64 killed = 0;
    for (int i = 0; i <= ArticleView::maxRestoreAttempts; ++i) {
        WAIT_VERIFY_WITH_TIMEOUT(page->renderProcessPid() > 0 && page->renderProcessPid() != killed, webTimeoutMs);
        killed = page->renderProcessPid();
        QCOMPARE(::kill(pid_t(killed), SIGKILL), 0);
    }
    WAIT_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && !shown.last().first().toBool(), webTimeoutMs);
    // No further restart: nothing is loaded again. (The engine may start a
    // render process of its own for the dead page, so its id proves nothing.)
    const qsizetype reports = shown.size();
    QSignalSpy loads(page, &QWebEnginePage::loadStarted);
    runEventsFor(1000); // no restart may begin within this time
    QCOMPARE(shown.size(), reports);
    QVERIFY(loads.isEmpty());

    // A new page brings the view back.
    QVERIFY(w.showAndWait(markedPage(u"снова"_s)));
    QCOMPARE(bodyText(*w.view), u"снова"_s);
#endif
}

void tst_ArticleViewRecovery::failedLoad_reportsPageFailed()
{
    WebViewWindow w;
    QVERIFY(w.exposed());
    QVERIFY(w.showAndWait(markedPage(u"первая"_s)));
    QSignalSpy shown(w.view, &ArticleView::pageShown);
    QSignalSpy failed(w.view, &ArticleView::pageFailed);
    PageBlocker blocker;
    w.view->page()->setUrlRequestInterceptor(&blocker);
    const auto unblock = qScopeGuard([&] { w.view->page()->setUrlRequestInterceptor(nullptr); });

    // A script makes it a document of its own, loaded through the view's
    // scheme, which the blocker fails.
    w.view->showHtml(markedPage(u"вторая"_s).replace(u"</p>"_s, u"</p><script></script>"_s));

    WAIT_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), webTimeoutMs);
    QCOMPARE(shown.size(), 1);
    QVERIFY(!shown.first().first().toBool());
    QCOMPARE(failed.size(), 1);
    // The view keeps what the engine holds, and goes on working.
    QCOMPARE(bodyText(*w.view), u"первая"_s);
    blocker.blocking = false;
    QVERIFY(w.showAndWait(markedPage(u"третья"_s)));
    QCOMPARE(failed.size(), 1);
}

GLOSSA_GUI_TEST_MAIN(tst_ArticleViewRecovery)
#include "tst_article_view_recovery.moc"
