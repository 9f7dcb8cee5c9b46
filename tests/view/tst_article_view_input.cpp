// SPDX-License-Identifier: GPL-3.0-or-later
// What the user does in the view: links, the right button, keys held back
// from the page, the focus, the selection; and what an article's script may
// not do.

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "event_wait.h"
#include "gui_test_main.h"
#include "platform_gui/url_opener.h"
#include "view/article_view.h"
#include "web_view_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// The links of one page, one per row of the link test.
const QStringList LinkTargets = {u"https://example.org/slovo"_s, u"mailto:autor@example.org"_s,
                                 u"file:///etc/passwd"_s};

// Builds one page holding every entry of LinkTargets as an anchor with id link0, link1, link2 in
// order, so a test row's index picks its element by id. Each address is HTML-escaped before it
// goes into the double-quoted href.
QString linkPage()
{
    QString page = u"<html><body><p id='text'>Статья</p>"_s;
    for (qsizetype i = 0; i < LinkTargets.size(); ++i)
        page += u"<p><a id='link%1' href=\"%2\">ссылка</a></p>"_s.arg(i).arg(LinkTargets[i].toHtmlEscaped());
    return page + u"</body></html>"_s;
}

} // namespace

// Most slots show their page in the one window held by m_shared; the two that need a view with no
// document build a WebViewWindow of their own.
class tst_ArticleViewInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase();

    void articleScript_cannotReadLocalFiles();
    void links_webOpensOutsideOthersStay_data();
    void links_webOpensOutsideOthersStay();
    void rightClick_customMenuOnly_data();
    void rightClick_customMenuOnly();
    void isWithheldKey_data();
    void isWithheldKey();
    void ctrlN_withheldFromPage();
    void focus_notTabStop_clickAndSetFocusToDoc();
    void setFocusToDoc_withoutDocument_doesNothing();
    void selectedText();

private:
    // The tests treat a null result from showing as failure, checking it with QVERIFY before any
    // use.
    SharedWebViewWindow m_shared;
};

void tst_ArticleViewInput::cleanupTestCase()
{
    // Drops the shared window once every test has run.
    m_shared.reset();
}

// The page's script tries to read a local file; an error callback or an exception from open or
// send writes refused, a successful load would write read, and a page stuck on wait fails by
// timeout.
void tst_ArticleViewInput::articleScript_cannotReadLocalFiles()
{
    const QString page = u"<html><body><p id='out'>wait</p><script>"
                         u"var x = new XMLHttpRequest();"
                         u"x.onload = function () { document.getElementById('out').innerText = 'read'; };"
                         u"x.onerror = function () { document.getElementById('out').innerText = 'refused'; };"
                         u"try { x.open('GET', 'file:///etc/hostname'); x.send(); }"
                         u" catch (e) { document.getElementById('out').innerText = 'refused'; }"
                         u"</script></body></html>"_s;
    WebViewWindow *w = m_shared.showing(page);
    QVERIFY(w);
    WAIT_COMPARE_WITH_TIMEOUT(jsString(*w->view, u"document.getElementById('out').innerText"_s), u"refused"_s,
                              webTimeoutMs);
}

void tst_ArticleViewInput::links_webOpensOutsideOthersStay_data()
{
    // The index selects element #link followed by that number in linkPage.
    QTest::addColumn<int>("link"); // in LinkTargets
    QTest::addColumn<QString>("opened"); // what the user's browser is asked to open
    QTest::newRow("web link") << 0 << u"https://example.org/slovo"_s;
    QTest::newRow("mail link") << 1 << u"mailto:autor@example.org"_s;
    // An empty expectation means no URL may be handed to the opener at all.
    QTest::newRow("local file") << 2 << QString();
}

void tst_ArticleViewInput::links_webOpensOutsideOthersStay()
{
    QFETCH(int, link);
    QFETCH(QString, opened);
    QList<QUrl> asked;
    // Replaces the URL opener with one that records each URL and reports success, so no real
    // browser starts; the guard below puts the default back even when a check fails and returns
    // early.
    setUrlOpenerForTests([&](const QUrl &url) {
        asked.append(url);
        return true;
    });
    const auto restore = qScopeGuard([] { setUrlOpenerForTests({}); });
    WebViewWindow *w = m_shared.showing(linkPage());
    QVERIFY(w);

    // Window coordinates, because the click goes to the window handle rather than to the view.
    const QPoint at = elementCentreInWindow(*w->view, u"#link%1"_s.arg(link));
    QVERIFY(!at.isNull());
    QTest::mouseClick(w->window.windowHandle(), Qt::LeftButton, {}, at);

    if (!opened.isEmpty())
        WAIT_COMPARE_WITH_TIMEOUT(asked, QList<QUrl>{QUrl(opened)}, webTimeoutMs);
    runEventsFor(300); // nothing more may be opened within this time
    // Local file rows expect no request, others exactly one, so a second request during the wait
    // also fails.
    QCOMPARE(asked.size(), opened.isEmpty() ? 0 : 1);
    // The article stays on show.
    QCOMPARE(jsString(*w->view, u"document.getElementById('text').innerText"_s), u"Статья"_s);
    // The view's own scheme in its URL shows the click did not navigate the view away.
    QVERIFY(w->view->url().scheme() == u"glossa-page"_s);
}

void tst_ArticleViewInput::rightClick_customMenuOnly_data()
{
    QTest::addColumn<QString>("selector");

    QTest::newRow("text") << u"#text"_s;
    QTest::newRow("link") << u"#link"_s;
    QTest::newRow("image") << u"#image"_s;
    QTest::newRow("selection") << u"#selected"_s;
}

// With a selection present, a right click on each kind of element must emit the widget's
// customContextMenuRequested once, at the click point, and open no other menu.
void tst_ArticleViewInput::rightClick_customMenuOnly()
{
    QFETCH(QString, selector);

    WebViewWindow *w = m_shared.showing(u"<html><body><p id=\"text\">Простой текст</p><p><a id=\"link\" "
                                        u"href=\"https://example.invalid/\">ссылка</a></p>"
                                        u"<p><img id=\"image\" width=\"40\" height=\"40\" style=\"background:red\"></p>"
                                        u"<p id=\"selected\">выделенный текст</p></body></html>"_s);
    QVERIFY(w);
    ArticleView *view = w->view;
    // Made before the click so every row runs with a live selection, and the selection row clicks
    // inside it.
    evalJs(*view, u"window.getSelection().selectAllChildren(document.getElementById('selected'))"_s);

    QSignalSpy requested(view, &QWidget::customContextMenuRequested);
    const QPoint at = elementCentreInWindow(*view, selector);
    QVERIFY(!at.isNull());
    QTest::mouseClick(w->window.windowHandle(), Qt::RightButton, {}, at);
    WAIT_COMPARE_WITH_TIMEOUT(requested.size(), 1, webTimeoutMs);
    const QPoint got = requested.first().first().toPoint();
    // The reported point must lie within 2 pixels of the click mapped into view coordinates,
    // allowing for rounding of the centre computed in the script.
    QVERIFY2((got - view->mapFrom(&w->window, at)).manhattanLength() <= 2,
             qPrintable(u"%1,%2"_s.arg(got.x()).arg(got.y())));
    runEventsFor(200); // no menu of the engine's may open within this time
    // No active popup and no visible QMenu child of the window together mean no other menu opened.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    const QList<QMenu *> menus = w->window.findChildren<QMenu *>();
    for (const QMenu *menu : menus)
        QVERIFY(!menu->isVisible());
    // The page must still hold its text after the click.
    QCOMPARE(jsString(*view, u"document.body.innerText.indexOf('Простой') >= 0"_s), u"true"_s);
}

void tst_ArticleViewInput::isWithheldKey_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("withheld");

    const int press = QEvent::KeyPress;
    const int override = QEvent::ShortcutOverride;
    const int release = QEvent::KeyRelease;
    const int ctrl = int(Qt::ControlModifier);
    const int shift = int(Qt::ShiftModifier);
    const int alt = int(Qt::AltModifier);
    // Withheld rows are Ctrl+N pressed, as a shortcut override or with Alt added, and Ctrl+Shift+F
    // pressed or as an override; releases, Ctrl+Shift+N, N with Shift, Alt or nothing, Ctrl+C,
    // Ctrl+M, Ctrl+A, Ctrl+F and Shift+F pass to the page.
    QTest::newRow("Ctrl+N press") << press << int(Qt::Key_N) << ctrl << true;
    QTest::newRow("Ctrl+N shortcut override") << override << int(Qt::Key_N) << ctrl << true;
    QTest::newRow("Ctrl+Alt+N") << press << int(Qt::Key_N) << (ctrl | alt) << true;
    QTest::newRow("Ctrl+N release") << release << int(Qt::Key_N) << ctrl << false;
    QTest::newRow("Ctrl+Shift+N") << press << int(Qt::Key_N) << (ctrl | shift) << false;
    QTest::newRow("Ctrl+Shift+N override") << override << int(Qt::Key_N) << (ctrl | shift) << false;
    QTest::newRow("N") << press << int(Qt::Key_N) << 0 << false;
    QTest::newRow("Shift+N") << press << int(Qt::Key_N) << shift << false;
    QTest::newRow("Alt+N") << press << int(Qt::Key_N) << alt << false;
    QTest::newRow("Ctrl+C") << press << int(Qt::Key_C) << ctrl << false;
    QTest::newRow("Ctrl+M") << press << int(Qt::Key_M) << ctrl << false;
    QTest::newRow("Ctrl+A override") << override << int(Qt::Key_A) << ctrl << false;
    QTest::newRow("Ctrl+Shift+F press") << press << int(Qt::Key_F) << (ctrl | shift) << true;
    QTest::newRow("Ctrl+Shift+F override") << override << int(Qt::Key_F) << (ctrl | shift) << true;
    QTest::newRow("Ctrl+F") << press << int(Qt::Key_F) << ctrl << false;
    QTest::newRow("Shift+F") << press << int(Qt::Key_F) << shift << false;
}

void tst_ArticleViewInput::isWithheldKey()
{
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, withheld);

    // Built directly from the row, since isWithheldKey is static and needs no view.
    const QKeyEvent event(QEvent::Type(type), key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ArticleView::isWithheldKey(event), withheld);
}

void tst_ArticleViewInput::ctrlN_withheldFromPage()
{
    // The page's keydown listener records only key codes 78 and 65, prefixed C for Ctrl and S for
    // Shift.
    WebViewWindow *w = m_shared.showing(
        u"<html><body><p>клавиши</p><script>window.keys=[];document.addEventListener('keydown',function(e){"
        u"if(e.keyCode==78||e.keyCode==65)keys.push((e.ctrlKey?'C':'')+(e.shiftKey?'S':'')+e.keyCode);});"
        u"</script></body></html>"_s);
    QVERIFY(w);
    // The window must be active for the key clicks below to reach its focus widget.
    w->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w->window));
    w->view->setFocusToDoc();
    WAIT_VERIFY(w->view->hasFocus());

    QWindow *win = w->window.windowHandle();
    QTest::keyClick(win, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(win, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(win, Qt::Key_A);
    // CS78 65 means Ctrl+N never reached the page while Ctrl+Shift+N and plain A did, in that
    // order.
    WAIT_COMPARE_WITH_TIMEOUT(jsString(*w->view, u"keys.join(' ')"_s), u"CS78 65"_s, webTimeoutMs);
}

// Tab and Backtab move between the two line edits without stopping at the view; a click focuses
// the view and a double click selects text; setFocusToDoc then moves focus from a line edit into
// the document.
void tst_ArticleViewInput::focus_notTabStop_clickAndSetFocusToDoc()
{
    WebViewWindow *w = m_shared.showing(markedPage(u"текст статьи для фокуса"_s));
    QVERIFY(w);
    ArticleView *view = w->view;
    w->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w->window));
    QVERIFY(view->focusProxy());

    w->before->setFocus();
    WAIT_VERIFY(w->before->hasFocus());
    // Tab from before landing on after means the view was skipped; the next two steps check the
    // wrap in both directions.
    QTest::keyClick(w->before, Qt::Key_Tab);
    WAIT_VERIFY(w->after->hasFocus());
    QTest::keyClick(w->after, Qt::Key_Tab);
    WAIT_VERIFY(w->before->hasFocus());
    QTest::keyClick(w->before, Qt::Key_Backtab);
    WAIT_VERIFY(w->after->hasFocus());
    // hasFocus on the view follows its focus proxy, so this also rules out focus inside the
    // engine's widget.
    QVERIFY(!view->hasFocus());

    // A click focuses the view, and the page's text can be selected.
    const QPoint at = elementCentreInWindow(*view, u"#marker"_s);
    QTest::mouseClick(w->window.windowHandle(), Qt::LeftButton, {}, at);
    WAIT_VERIFY(view->hasFocus());
    QTest::mouseDClick(w->window.windowHandle(), Qt::LeftButton, {}, at);
    WAIT_VERIFY_WITH_TIMEOUT(!view->selectedText().isEmpty(), webTimeoutMs);

    w->before->setFocus();
    WAIT_VERIFY(w->before->hasFocus());
    view->setFocusToDoc();
    WAIT_VERIFY(view->hasFocus());
    // The window's focus widget is the proxy, not the view itself.
    QCOMPARE(w->window.focusWidget(), view->focusProxy());
    // document.hasFocus being true means the page, not only the widget, took the focus.
    WAIT_COMPARE_WITH_TIMEOUT(jsString(*view, u"String(document.hasFocus())"_s), u"true"_s, webTimeoutMs);
}

void tst_ArticleViewInput::setFocusToDoc_withoutDocument_doesNothing()
{
    // A window of its own, since the shared one already holds a document and this test needs a
    // view that never had one.
    WebViewWindow w;
    QVERIFY(w.exposed());
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.before->setFocus();
    WAIT_VERIFY(w.before->hasFocus());
    QVERIFY(!w.view->hasDocument());
    w.view->setFocusToDoc();
    runEventsFor(50); // the focus may not move within this time
    QVERIFY(w.before->hasFocus());
}

void tst_ArticleViewInput::selectedText()
{
    // A fresh window so the view starts with no page; the selected text must be empty then, and
    // after a page loads until a selection is made.
    WebViewWindow w;
    QVERIFY(w.exposed());
    QCOMPARE(w.view->selectedText(), QString());
    QVERIFY(w.showAndWait(u"<html><body><p>до <span id=\"w\">слово\nдва</span> после</p></body></html>"_s));
    QCOMPARE(w.view->selectedText(), QString());
    evalJs(*w.view, u"window.getSelection().selectAllChildren(document.getElementById('w'))"_s);
    // The newline inside the span comes back as a space in the selected text.
    WAIT_COMPARE_WITH_TIMEOUT(w.view->selectedText(), u"слово два"_s, webTimeoutMs);
    evalJs(*w.view, u"window.getSelection().removeAllRanges()"_s);
    WAIT_COMPARE_WITH_TIMEOUT(w.view->selectedText(), QString(), webTimeoutMs);
}

GLOSSA_GUI_TEST_MAIN(tst_ArticleViewInput)
#include "tst_article_view_input.moc"
