// SPDX-License-Identifier: GPL-3.0-or-later
// Pages asked for faster than the engine loads them: only the newest is
// shown and reported, whether the calls come back to back or while the first
// document is still on its way.

#include <QSignalSpy>
#include <QTest>

#include "event_wait.h"
#include "gui_test_main.h"
#include "page/article_page.h"
#include "view/article_view.h"
#include "web_view_fixture.h"

using namespace Qt::StringLiterals;

class tst_ArticleViewFastCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showHtml_fastCalls_lastPageWins_data();
    void showHtml_fastCalls_lastPageWins();
    void bodyReplacement_waitsForLoadInFlight();
};

void tst_ArticleViewFastCalls::showHtml_fastCalls_lastPageWins_data()
{
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("bigFirst");

    QTest::newRow("back to back") << 30 << 0 << false;
    QTest::newRow("with events between") << 15 << 5 << false;
    QTest::newRow("slower pauses") << 8 << 40 << false;
    QTest::newRow("big page then small") << 2 << 0 << true;
    QTest::newRow("big page, events, small") << 2 << 20 << true;
}

void tst_ArticleViewFastCalls::showHtml_fastCalls_lastPageWins()
{
    QFETCH(int, calls);
    QFETCH(int, pauseMs);
    QFETCH(bool, bigFirst);

    WebViewWindow w;
    QVERIFY(w.exposed());
    QVERIFY(w.view->primeEmptyPage());
    QSignalSpy shown(w.view, &ArticleView::pageShown);
    for (int i = 0; i < calls; ++i) {
        QString page = markedPage(u"page %1"_s.arg(i));
        if (bigFirst && i == 0)
            page = markedPage(u"page 0 "_s.repeated(300'000));
        w.view->showHtml(page);
        if (pauseMs)
            runEventsFor(pauseMs); // the user's pace between calls, with events handled meanwhile
    }
    const QString last = u"page %1"_s.arg(calls - 1);
    // On a busy machine the engine may take long over a big first page.
    const bool arrived = waitUntil(
        [&] { return !shown.isEmpty() && shown.last().first().toBool() && bodyText(*w.view) == last; },
        3 * webTimeoutMs);
    QStringList reports;
    for (const QList<QVariant> &report : std::as_const(shown))
        reports << report.first().toString();
    QVERIFY2(arrived, qPrintable(u"reports: "_s + reports.join(u',') + u"; text: "_s + bodyText(*w.view).left(60)));
    runEventsFor(500); // nothing older may arrive within this time
    QCOMPARE(bodyText(*w.view), last);
    QVERIFY(shown.size() <= calls);
    if (pauseMs == 0)
        QCOMPARE(shown.size(), 1);
}

void tst_ArticleViewFastCalls::bodyReplacement_waitsForLoadInFlight()
{
    // The header's empty page is still loading when the first articles
    // come: the newest goes into it once it is there.
    WebViewWindow w;
    QVERIFY(w.exposed());
    QSignalSpy shown(w.view, &ArticleView::pageShown);
    w.view->startEmptyPage(makePageHeader());
    QVERIFY(w.view->hasDocument());
    w.view->showHtml(articlePage(u"ДОМ первая"_s));
    w.view->showHtml(articlePage(u"КОТ вторая"_s, u"КОТ"_s));
    WAIT_COMPARE_WITH_TIMEOUT(shown.size(), 1, webTimeoutMs);
    QVERIFY(shown.first().first().toBool());
    QCOMPARE(bodyText(*w.view), u"КОТ вторая"_s);
    QCOMPARE(jsString(*w.view, u"typeof pod_cat"_s), u"function"_s);
    runEventsFor(300); // no second report may come within this time
    QCOMPARE(shown.size(), 1);
}

GLOSSA_GUI_TEST_MAIN(tst_ArticleViewFastCalls)
#include "tst_article_view_fast_calls.moc"
