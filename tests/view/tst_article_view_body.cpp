// SPDX-License-Identifier: GPL-3.0-or-later
// Articles under the page header going into the document on show: the same
// result as a fresh document, the scroll and selection reset, a newer article
// winning, and the text handed to the page's script.

#include <QSignalSpy>
#include <QTest>

#include "event_wait.h"
#include "gui_test_main.h"
#include "view/article_view.h"
#include "view/body_insertion_script.h"
#include "web_view_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// An article too long to go into a document in one piece: paragraphs,
// a table, a list and divisions nested deeper than one screen, text at every
// level, a style and a comment, and after the article's division, at the
// body's own level, a last element "tail".
QString longNestedArticle(const QString &headword)
{
    QString article = headword + u", -а, м. <style>.n{color:#333}</style><!-- начало -->"_s;
    for (int i = 0; i < 400; ++i)
        article += u"<p class=\"n\">Значение %1: жилое здание, <i>разг.</i> дом родной.</p>"_s.arg(i);
    article += u"<table><tr><td>строка</td><td>ячейка</td></tr>"_s;
    for (int i = 0; i < 300; ++i)
        article += u"<tr><td>%1</td><td>пример употребления слова</td></tr>"_s.arg(i);
    article += u"</table>текст между<ul>"_s;
    for (int i = 0; i < 300; ++i)
        article += u"<li>пункт %1 <div>вложенный <div>глубже <b>%1</b></div> хвост</div></li>"_s.arg(i);
    article += u"</ul></div><div id=\"tail\">конец статьи</div>"_s;
    return article;
}

} // namespace

class tst_ArticleViewBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase();

    void bodyReplacement_sameAsFreshPage_data();
    void bodyReplacement_sameAsFreshPage();
    void bodyReplacement_scrollsToTopAndDropsSelection_data();
    void bodyReplacement_scrollsToTopAndDropsSelection();
    void bodyReplacement_newerArticleStopsLongOne();
    void jsStringLiteral_readsBackTheSameText_data();
    void jsStringLiteral_readsBackTheSameText();

private:
    SharedWebViewWindow m_shared;
};

void tst_ArticleViewBody::cleanupTestCase()
{
    m_shared.reset();
}

void tst_ArticleViewBody::bodyReplacement_sameAsFreshPage_data()
{
    QTest::addColumn<QString>("article");

    QTest::newRow("plain") << u"ДОМ, -а, м. Жилое здание."_s;
    QTest::newRow("markup") << u"ДОМ, -а, м. <i>разг.</i> <a href=\"#\">ссылка</a><table><tr><td>1</td></tr></table>"_s;
    QTest::newRow("unclosed tags") << u"ДОМ <p>один <b>два <i>три <div>четыре"_s;
    QTest::newRow("division closed early") << u"ДОМ</div><p>после статьи</p></div></div>"_s;
    QTest::newRow("style of its own") << u"ДОМ <style>.x{color:red}</style><span class=\"x\">красный</span>"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("pod_cat") << u"ДОМ <span class=\"line\" onclick=\"pod_cat('m')\">Ещё</span>"
                                u"<div id=\"m\" style=\"display:none\">скрыто</div>"_s;
    QTest::newRow("long, put in by parts") << longNestedArticle(u"ДОМ"_s);
    QTest::newRow("long, one huge paragraph") << u"ДОМ <p>"_s + u"слово "_s.repeated(40'000) + u"</p>"_s;
}

void tst_ArticleViewBody::bodyReplacement_sameAsFreshPage()
{
    QFETCH(QString, article);
    const QString page = articlePage(article);

    // Into the document of the article before.
    WebViewWindow *replaced = m_shared.get();
    QVERIFY(replaced);
    QVERIFY(replaced->showFirstArticle());
    const QUrl document = replaced->view->url();
    QVERIFY(replaced->showAndWait(page));
    QCOMPARE(replaced->view->url(), document);
    // A long body may still be going in by parts.
    const QString tailCount = u"String(document.querySelectorAll('#tail').length)"_s;
    WAIT_COMPARE_WITH_TIMEOUT(jsString(*replaced->view, tailCount), article.contains(u"tail"_s) ? u"1"_s : u"0"_s,
                              webTimeoutMs);
    QVERIFY(waitForWholeBody(*replaced->view));
    const QString replacedText = jsString(*replaced->view, u"document.body.innerText"_s);
    const QString replacedHtml = jsString(*replaced->view, u"document.body.innerHTML"_s);
    const QString replacedHead = jsString(*replaced->view, u"document.head.innerHTML"_s);

    // In a document of its own.
    WebViewWindow fresh;
    QVERIFY(fresh.exposed());
    QVERIFY(fresh.showAndWait(page));
    QVERIFY(waitForWholeBody(*fresh.view));
    QCOMPARE(jsString(*fresh.view, u"document.body.innerText"_s), replacedText);
    QCOMPARE(jsString(*fresh.view, u"document.body.innerHTML"_s), replacedHtml);
    QCOMPARE(jsString(*fresh.view, u"document.head.innerHTML"_s), replacedHead);
    QVERIFY(!replacedText.contains(u"ПЕРВАЯ"_s));
}

void tst_ArticleViewBody::bodyReplacement_scrollsToTopAndDropsSelection_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::newRow("in one piece") << 300;
    QTest::newRow("by parts") << 5000;
}

void tst_ArticleViewBody::bodyReplacement_scrollsToTopAndDropsSelection()
{
    QFETCH(int, paragraphs);
    WebViewWindow *w = m_shared.get();
    QVERIFY(w);
    ArticleView *view = w->view;
    const QString body = u"<p>Длинная статья, абзац за абзацем.</p>"_s.repeated(paragraphs);
    QVERIFY(w->showAndWait(articlePage(u"ДОМ "_s + body + u"<p id=\"end\">конец</p>"_s)));
    const QUrl document = view->url();
    WAIT_COMPARE_WITH_TIMEOUT(jsString(*view, u"String(!!document.getElementById('end'))"_s), u"true"_s, webTimeoutMs);
    evalJs(*view, u"document.getElementById('end').scrollIntoView()"_s);
    evalJs(*view, u"window.getSelection().selectAllChildren(document.getElementById('end'))"_s);
    WAIT_COMPARE_WITH_TIMEOUT(view->selectedText(), u"конец"_s, webTimeoutMs);
    QVERIFY(jsString(*view, u"String(window.scrollY)"_s).toInt() > 100);

    QVERIFY(w->showAndWait(articlePage(u"КОТ "_s + body, u"КОТ"_s)));
    QCOMPARE(view->url(), document);
    QCOMPARE(jsString(*view, u"String(window.scrollY)"_s), u"0"_s);
    QCOMPARE(jsString(*view, u"String(window.getSelection().rangeCount)"_s), u"0"_s);
    WAIT_COMPARE_WITH_TIMEOUT(view->selectedText(), QString(), webTimeoutMs);
}

void tst_ArticleViewBody::bodyReplacement_newerArticleStopsLongOne()
{
    WebViewWindow *w = m_shared.get();
    QVERIFY(w);
    QVERIFY(w->showFirstArticle());
    const QUrl document = w->view->url();
    QSignalSpy shown(w->view, &ArticleView::pageShown);
    w->view->showHtml(articlePage(longNestedArticle(u"ДОМ"_s)));
    // The long article's top is in: its rest is still to come.
    WAIT_COMPARE_WITH_TIMEOUT(shown.size(), 1, webTimeoutMs);
    QVERIFY(w->showAndWait(articlePage(u"КОТ короткая"_s, u"КОТ"_s)));
    QCOMPARE(w->view->url(), document);
    runEventsFor(1000); // the long article's rest may not come back within this time
    QCOMPARE(bodyText(*w->view), u"КОТ короткая"_s);
}

void tst_ArticleViewBody::jsStringLiteral_readsBackTheSameText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("quotes and backslashes") << u"\"ДОМ\" \\n 'кавычки' \\"_s;
    QTest::newRow("line ends and tabs") << u"a\nb\r\nc\td"_s;
    QTest::newRow("control characters") << QString::fromUtf16(u"\u0000\u0001\u001f\u007f end");
    QTest::newRow("javascript line separators") << QString::fromUtf16(u"a\u2028b\u2029c");
    QTest::newRow("cyrillic and beyond the basic plane") << QString::fromUtf16(u"ёЁ ударе\u0301ние \U0001F600");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u"x"_s;
    QTest::newRow("markup") << u"</script><!-- <b>ДОМ</b> -->"_s;
}

void tst_ArticleViewBody::jsStringLiteral_readsBackTheSameText()
{
    QFETCH(QString, text);
    WebViewWindow *w = m_shared.get();
    QVERIFY(w);
    if (!w->view->hasDocument())
        QVERIFY(w->view->primeEmptyPage());
    // Read back as code units, so that nothing on the way back can mend them.
    const QString units = jsString(
        *w->view,
        u"Array.prototype.map.call(%1, function (c) { return c.charCodeAt(0); }).join(',')"_s.arg(
            body_insertion::jsStringLiteral(text)));
    QStringList expected;
    for (const QChar c : std::as_const(text))
        expected << QString::number(c.unicode());
    QCOMPARE(units, expected.join(u','));
}

GLOSSA_GUI_TEST_MAIN(tst_ArticleViewBody)
#include "tst_article_view_body.moc"
