// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_view_fixture.h"
#include "sanitizer.h"

#include <QSignalSpy>
#include <QTest>

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

#include "event_wait.h"
#include "page/article_page.h"
#include "view/article_view.h"
#include "view/body_insertion_script.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<QVariant> evalJsIn(ArticleView &view, const QString &script, quint32 world)
{
    // Shared with the callback, which may come after a timed-out wait.
    auto result = std::make_shared<std::optional<QVariant>>();
    view.page()->runJavaScript(script, world, [result](const QVariant &value) { *result = value; });
    // A null QVariant is still an answer; only a callback that never came within webTimeoutMs
    // gives nullopt.
    if (!waitUntil([&] { return result->has_value(); }, webTimeoutMs))
        return std::nullopt;
    return *result;
}

} // namespace

std::optional<QVariant> evalJs(ArticleView &view, const QString &script)
{
    // The main world is the page's own, where its document and globals are visible.
    return evalJsIn(view, script, QWebEngineScript::MainWorld);
}

QString jsString(ArticleView &view, const QString &script)
{
    const std::optional<QVariant> value = evalJs(view, script);
    // The marker text tells a timeout apart from a script that answered with an empty string.
    return value ? value->toString() : u"<no answer>"_s;
}

QString bodyText(ArticleView &view)
{
    return jsString(view, u"document.body.innerText"_s).trimmed();
}

bool waitForWholeBody(ArticleView &view, int timeoutMs)
{
    // The view's own script, in the world the view runs its scripts in.
    const QString complete = u"typeof glossaBodyComplete !== 'function' || glossaBodyComplete()"_s;
    return waitUntil(
        [&] {
            // Polls by running the check again and again. A page without the view's script counts
            // as complete, because the typeof test answers true.
            const std::optional<QVariant> answer = evalJsIn(view, complete, body_insertion::world);
            return answer && answer->toBool();
        },
        timeoutMs);
}

QString markedPage(const QString &marker)
{
    return u"<html><body><p id=\"marker\">"_s + marker + u"</p></body></html>"_s;
}

QString articlePage(const QString &article, const QString &headword)
{
    // Built with the app's own page code, so the page matches what the main window composes.
    return composePage(article, headword, makePageHeader(), makePageFooter());
}

QPoint elementCentreInWindow(ArticleView &view, const QString &selector)
{
    // The script returns the centre in viewport CSS pixels. For a box with left 10 and width 20, x
    // is 20.
    const std::optional<QVariant> rect = evalJs(
        view,
        u"(function(){var r=document.querySelector('%1').getBoundingClientRect();"
        u"return [r.left+r.width/2, r.top+r.height/2];})()"_s.arg(selector));
    if (!rect)
        return {};
    const QVariantList xy = rect->toList();
    // No answer, or anything but a two-number list, gives a null point.
    if (xy.size() != 2)
        return {};
    // The rounded point is taken as view-relative and mapped to the top-level window, the
    // coordinates window-level input needs.
    return view.mapTo(view.window(), QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble())));
}

WebViewWindow::WebViewWindow()
{
    // The layout and all three widgets are children of window, which owns and deletes them.
    auto *layout = new QVBoxLayout(&window);
    before = new QLineEdit(&window);
    view = new ArticleView(&window);
    after = new QLineEdit(&window);
    layout->addWidget(before);
    // Stretch 1 gives the view all spare height; the line edits keep their natural height.
    layout->addWidget(view, 1);
    layout->addWidget(after);
    window.resize(500, 400);
    window.show();
}

bool WebViewWindow::exposed()
{
    return QTest::qWaitForWindowExposed(&window);
}

bool WebViewWindow::showAndWait(const QString &page, int timeoutMs)
{
    // The spy exists before showHtml, so a report sent during the call is not missed.
    QSignalSpy shown(view, &ArticleView::pageShown);
    view->showHtml(page);
    if (!waitUntil([&] { return !shown.isEmpty(); }, timeoutMs))
        return false;
    // A second report, or a single one whose first argument is false, counts as failure.
    return shown.size() == 1 && shown.first().first().toBool();
}

bool WebViewWindow::showFirstArticle()
{
    return showAndWait(articlePage(u"ПЕРВАЯ статья"_s, u"ПЕРВАЯ"_s));
}

WebViewWindow *SharedWebViewWindow::get()
{
    if (!m_window) {
        m_window = std::make_unique<WebViewWindow>();
        // A window that never came on screen is dropped, so the next get builds a new one.
        if (!m_window->exposed())
            m_window.reset();
    }
    return m_window.get();
}

WebViewWindow *SharedWebViewWindow::showing(const QString &page)
{
    WebViewWindow *window = get();
    // A page already on show is neither reloaded nor waited for; otherwise the window is null when
    // the new page does not report success.
    if (!window || (window->view->currentPage() != page && !window->showAndWait(page)))
        return nullptr;
    return window;
}

#if defined(GLOSSA_ADDRESS_SANITIZER)
// The web engine's own code deletes through a base without a virtual
// destructor when a page goes; that is not ours to chase.
extern "C" const char *__asan_default_options()
{
    // Runtime option string read by the address sanitizer at start-up; it turns off only the
    // new/delete type-mismatch check.
    return "new_delete_type_mismatch=0";
}
#endif
