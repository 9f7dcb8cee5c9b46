// SPDX-License-Identifier: GPL-3.0-or-later
// Articles that need a document of their own (scripts, document tags), the
// rule that tells them apart, and the header's own script and styles in
// either kind of document.

#include <QTest>

#include <memory>

#include "event_wait.h"
#include "gui_test_main.h"
#include "view/article_view.h"
#include "web_view_fixture.h"

using namespace Qt::StringLiterals;

// Checks that articles with scripts or document tags get a document of their own, the rule that
// sorts bodies into those kinds, and that the header's script and styles work in either kind of
// document.
class tst_ArticleViewDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The shared window is released here, before the test application tears down.
    void cleanupTestCase();

    void freshPage_forScriptsAndDocumentTags_data();
    void freshPage_forScriptsAndDocumentTags();
    void isReplaceableBody_data();
    void isReplaceableBody();
    void podCat_clickTogglesBlock_data();
    void podCat_clickTogglesBlock();

private:
    SharedWebViewWindow m_shared;
};

void tst_ArticleViewDocuments::cleanupTestCase()
{
    m_shared.reset();
}

void tst_ArticleViewDocuments::freshPage_forScriptsAndDocumentTags_data()
{
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("outText");

    // Sets a global and changes the text of #out, so running the script shows both in the document
    // and in the window's state.
    const QString setsOut = u"window.articleGlobal = 1; document.getElementById('out').textContent = 'да';"_s;
    const QString out = u"ДОМ <p id=\"out\">нет</p>"_s;
    QTest::newRow("script") << out + u"<script>"_s + setsOut + u"</script>"_s << u"да"_s;
    QTest::newRow("script in capitals") << out + u"<SCRIPT TYPE=\"text/javascript\">"_s + setsOut + u"</SCRIPT>"_s
                                        << u"да"_s;
    // A script inside svg still calls for a document of its own.
    QTest::newRow("script inside svg") << out + u"<svg><script>"_s + setsOut + u"</script></svg>"_s << u"да"_s;
    // No script here: the body tag alone calls for a document of its own, and #out keeps its text.
    QTest::newRow("body tag") << u"ДОМ <body onload=\"window.articleGlobal = 1\"><p id=\"out\">текст</p>"_s
                              << u"текст"_s;
}

void tst_ArticleViewDocuments::freshPage_forScriptsAndDocumentTags()
{
    QFETCH(QString, article);
    QFETCH(QString, outText);

    WebViewWindow *w = m_shared.get();
    QVERIFY(w);
    ArticleView *view = w->view;
    QVERIFY(w->showFirstArticle());
    const QUrl first = view->url();
    QVERIFY(w->showAndWait(articlePage(article)));
    const QUrl scripted = view->url();
    // A different URL shows the article was given a document of its own rather than being put into
    // the existing one.
    QVERIFY(scripted != first);
    WAIT_COMPARE_WITH_TIMEOUT(jsString(*view, u"document.getElementById('out').textContent"_s), outText, webTimeoutMs);
    WAIT_COMPARE_WITH_TIMEOUT(jsString(*view, u"String(window.articleGlobal)"_s), u"1"_s, webTimeoutMs);

    // What the article's script left behind goes with its document.
    QVERIFY(w->showAndWait(articlePage(u"КОТ без скриптов"_s, u"КОТ"_s)));
    // The next, plain article also leaves the scripted document, so a global set by the earlier
    // script is gone.
    QVERIFY(view->url() != scripted);
    QCOMPARE(jsString(*view, u"String(window.articleGlobal)"_s), u"undefined"_s);
    QCOMPARE(bodyText(*view), u"КОТ без скриптов"_s);
}

void tst_ArticleViewDocuments::isReplaceableBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("replaceable");

    QTest::newRow("plain") << u"<div>ДОМ <b>жилое</b></div></body> </html>"_s << true;
    QTest::newRow("inline handler") << u"<span onclick=\"pod_cat('x')\">Ещё</span>"_s << true;
    // Only tags count: "manuscript" and an unknown tag "<scripture>" leave the body replaceable.
    QTest::newRow("word script in text") << u"manuscript, <scripture> is no tag we know"_s << true;
    QTest::newRow("script") << u"a<script>x()</script>"_s << false;
    QTest::newRow("script with attributes") << u"a<SCRIPT type=\"text/javascript\">"_s << false;
    // A closing script tag alone is enough to refuse replacement.
    QTest::newRow("script end only") << u"a</script>b"_s << false;
    QTest::newRow("meta") << u"<meta http-equiv=\"refresh\" content=\"0\">"_s << false;
    QTest::newRow("base") << u"<base href=\"x\"/>"_s << false;
    QTest::newRow("second body") << u"<body class=\"x\">"_s << false;
    QTest::newRow("frameset") << u"<frameset>"_s << false;
    // Tag names are matched whatever their case.
    QTest::newRow("html start tag") << u"<HTML lang=\"ru\">"_s << false;
}

void tst_ArticleViewDocuments::isReplaceableBody()
{
    QFETCH(QString, body);
    QFETCH(bool, replaceable);
    // A static check on the body alone; no view is needed.
    QCOMPARE(ArticleView::isReplaceableBody(body), replaceable);
}

void tst_ArticleViewDocuments::podCat_clickTogglesBlock_data()
{
    QTest::addColumn<bool>("afterReplacement");
    QTest::newRow("fresh page") << false;
    // Each test shows a page of its own through a fresh view, checks the marks a highlight request
    // leaves and its reported count, and checks what else changed.
    QTest::newRow("after a replacement") << true;
}

void tst_ArticleViewDocuments::podCat_clickTogglesBlock()
{
    QFETCH(bool, afterReplacement);
    // Owns the window only in the fresh-page row; w points at whichever window the row uses.
    std::unique_ptr<WebViewWindow> fresh;
    WebViewWindow *w = nullptr;
    if (afterReplacement) {
        w = m_shared.get();
        QVERIFY(w);
        QVERIFY(w->showFirstArticle());
    } else {
        fresh = std::make_unique<WebViewWindow>();
        w = fresh.get();
        QVERIFY(w->exposed());
    }
    ArticleView *view = w->view;
    const QUrl before = view->url();
    const QString article
        = u"ДОМ, -а, м. Здание. <span class=\"line\" onclick=\"pod_cat('more')\">Ещё</span>"
          u"<div id=\"more\" style=\"display:none\">Скрытые значения</div><span class=\"zag\">Пометы</span>"_s;
    QVERIFY(w->showAndWait(articlePage(article)));
    // The URL stays the same only when the article went into the existing document.
    QCOMPARE(view->url() == before, afterReplacement);

    // The header's styles are in force.
    QCOMPARE(jsString(*view, u"getComputedStyle(document.querySelector('.line')).cursor"_s), u"pointer"_s);
    QCOMPARE(jsString(*view, u"getComputedStyle(document.querySelector('.line')).textDecorationLine"_s),
             u"underline"_s);
    // The header's styles give .zag its 12px size in both kinds of document.
    QCOMPARE(jsString(*view, u"getComputedStyle(document.querySelector('.zag')).fontSize"_s), u"12px"_s);
    // The headword is shown bold.
    QCOMPARE(jsString(*view, u"document.querySelector('b').innerText"_s), u"ДОМ"_s);

    // Clicks go to the native window at points given in window coordinates.
    QWindow *win = view->window()->windowHandle();
    // Starting from display:none, three clicks must show, hide and show the block again.
    for (const QString &expected : {u"block"_s, u"none"_s, u"block"_s}) {
        // The centre is found again before each click, since showing or hiding the block can move
        // the element.
        const QPoint at = elementCentreInWindow(*view, u".line"_s);
        // A null point means the element was not found on the page.
        QVERIFY(!at.isNull());
        QTest::mouseClick(win, Qt::LeftButton, {}, at);
        WAIT_COMPARE_WITH_TIMEOUT(jsString(*view, u"document.getElementById('more').style.display"_s), expected,
                                  webTimeoutMs);
        runEventsFor(400); // the user's pause: past the double-click interval, so that the next click is single
    }
}

GLOSSA_GUI_TEST_MAIN(tst_ArticleViewDocuments)
#include "tst_article_view_documents.moc"
