// SPDX-License-Identifier: GPL-3.0-or-later
// Showing whole pages: the first document, a page replacing another, a page
// beyond the engine's own size limit, no way back to an earlier page, and the
// replaced articles' memory given back once the view is quiet.

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include "event_wait.h"
#include "gui_test_main.h"
#include "page/article_page.h"
#include "view/article_view.h"
#include "web_view_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// True only when every pixel, after conversion to 32-bit RGB, is pure white; an empty image counts
// as white because the loops never run.
bool isWhite(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace

// Each test builds its own WebViewWindow, so no page from one test is left in the view for
// another.
class tst_ArticleViewPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void background_whiteFromCreation();
    void primeEmptyPage_givesDocument();
    void showHtml_secondPageReplacesFirst_data();
    void showHtml_secondPageReplacesFirst();
    void showHtml_pageOverThreeMegabytes();
    void backAction_keepsCurrentPage();
    void replacedArticle_collectedOnceQuiet();
};

// Whiteness is checked on a bare view never shown, on the view just exposed in a window, and after
// an empty page loads; the last check retries because painting may lag the load report.
void tst_ArticleViewPages::background_whiteFromCreation()
{
    ArticleView view;
    view.resize(200, 150);
    QVERIFY(isWhite(view.grab().toImage()));

    WebViewWindow w;
    QVERIFY(w.exposed());
    QVERIFY(isWhite(w.view->grab().toImage()));
    QVERIFY(w.showAndWait(u"<html><body></body></html>"_s));
    WAIT_VERIFY_WITH_TIMEOUT(isWhite(w.view->grab().toImage()), webTimeoutMs);
}

// Priming gives a document whose body is empty, yet currentPage stays empty, so priming is not
// counted as a shown page.
void tst_ArticleViewPages::primeEmptyPage_givesDocument()
{
    WebViewWindow w;
    QVERIFY(w.exposed());
    QVERIFY(!w.view->hasDocument());
    QVERIFY(w.view->primeEmptyPage());
    QVERIFY(w.view->hasDocument());
    QCOMPARE(jsString(*w.view, u"document.body.innerHTML"_s), QString());
    QCOMPARE(w.view->currentPage(), QString());
}

void tst_ArticleViewPages::showHtml_secondPageReplacesFirst_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondText");

    // The composed article is used both as a first page replaced by an empty one and as a second
    // page replacing plain markup.
    const QString composed = articlePage(u"ДОМ, -а, м. Жилое здание. <a href=\"#\">ссылка</a>"_s);
    QTest::newRow("latin then cyrillic") << markedPage(u"first page"_s) << markedPage(u"ёлка Ё"_s) << u"ёлка Ё"_s;
    QTest::newRow("article then empty") << composed << QString() << QString();
    QTest::newRow("plain then article") << markedPage(u"first page"_s) << composed
                                        << u"ДОМ, -а, м. Жилое здание. ссылка"_s;
    // 5000 repetitions make the first page long, to show that a short second page leaves none of
    // it behind.
    QTest::newRow("long then short") << markedPage(u"first page "_s.repeated(5000)) << markedPage(u"x"_s) << u"x"_s;
}

void tst_ArticleViewPages::showHtml_secondPageReplacesFirst()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, secondText);

    WebViewWindow w;
    QVERIFY(w.exposed());
    QVERIFY(w.showAndWait(first));
    QVERIFY(w.view->hasDocument());
    QVERIFY(w.showAndWait(second));
    QCOMPARE(w.view->currentPage(), second);
    QCOMPARE(bodyText(*w.view), secondText);
    // Whole markup is searched, not only text, so a hidden remnant of the first page also fails;
    // the first 300 characters are printed when it does.
    const QString html = jsString(*w.view, u"document.documentElement.outerHTML"_s);
    QVERIFY2(!html.contains(u"first page"_s), qPrintable(html.left(300)));
    // The text pod_cat may appear only if the second page itself carries it, so nothing of a
    // composed first page may remain.
    QVERIFY(!html.contains(u"pod_cat"_s) || second.contains(u"pod_cat"_s));
}

void tst_ArticleViewPages::showHtml_pageOverThreeMegabytes()
{
    WebViewWindow w;
    QVERIFY(w.exposed());
    constexpr int paragraphs = 60'000;
    QString page = makePageHeader() + divisionOpening();
    for (int i = 0; i < paragraphs; ++i)
        page += u"<p>Абзац номер %1 длинной статьи о слове.</p>"_s.arg(i);
    page += u"<p id=\"end\">КОНЕЦ</p>"_s + makePageFooter();
    // 60,000 paragraphs of this text exceed 3 MiB in UTF-8; the check makes sure the page really
    // is over that size before it is shown.
    QVERIFY(page.toUtf8().size() > 3 * 1024 * 1024);

    // On a busy machine the engine may take long over 3 MB.
    QVERIFY(w.showAndWait(page, 3 * webTimeoutMs));
    // paragraphs + 1 counts the closing #end paragraph as well.
    QCOMPARE(jsString(*w.view, u"String(document.getElementsByTagName('p').length)"_s),
             QString::number(paragraphs + 1));
    QCOMPARE(jsString(*w.view, u"document.getElementById('end').innerText"_s), u"КОНЕЦ"_s);
    QCOMPARE(jsString(*w.view, u"document.getElementsByTagName('p')[12345].innerText"_s),
             u"Абзац номер 12345 длинной статьи о слове."_s);
}

void tst_ArticleViewPages::backAction_keepsCurrentPage()
{
    WebViewWindow w;
    QVERIFY(w.exposed());
    QVERIFY(w.showAndWait(markedPage(u"one"_s)));
    QVERIFY(w.showAndWait(markedPage(u"two"_s)));
    // The spy starts after both pages are shown, so any report it sees would come from the Back
    // action.
    QSignalSpy shown(w.view, &ArticleView::pageShown);
    w.view->page()->triggerAction(QWebEnginePage::Back);
    runEventsFor(300); // no page may come back within this time
    QCOMPARE(bodyText(*w.view), u"two"_s);
    QVERIFY(shown.isEmpty());
    // Thousands of articles leave no trail of addresses behind.
    QVERIFY(!w.view->history()->canGoBack());
}

// Holds the first article's first element through a WeakRef, replaces the article, and polls until
// the reference reads undefined, which can only happen once the old element has been collected.
void tst_ArticleViewPages::replacedArticle_collectedOnceQuiet()
{
    WebViewWindow w;
    QVERIFY(w.exposed());
    QVERIFY(w.showFirstArticle());
    // The article's first element, held weakly: only a collection clears the
    // reference, and the engine alone makes none for a heap this small.
    QCOMPARE(evalJs(*w.view, u"window.probe = new WeakRef(document.body.firstElementChild); true"_s), QVariant(true));
    QVERIFY(w.showAndWait(articlePage(u"<p>Вторая статья.</p>"_s, u"ВТОРОЕ"_s)));
    QVERIFY(waitUntil(
        [&] {
            const std::optional<QVariant> gone = evalJs(*w.view, u"window.probe.deref() === undefined"_s);
            // A missing answer counts as not yet collected, so the poll goes on until the timeout.
            return gone && gone->toBool();
        },
        webTimeoutMs));
}

GLOSSA_GUI_TEST_MAIN(tst_ArticleViewPages)
#include "tst_article_view_pages.moc"
