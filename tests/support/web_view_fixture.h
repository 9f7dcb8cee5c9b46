// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class ArticleView;

// How long a test waits for the web engine: a page load, a script's answer.
inline constexpr int webTimeoutMs = 20'000;

// Runs a script in the view's page and waits for its answer.
std::optional<QVariant> evalJs(ArticleView &view, const QString &script);
// The answer as text; "<no answer>" when none came.
QString jsString(ArticleView &view, const QString &script);
// The plain text of the page's body, trimmed.
QString bodyText(ArticleView &view);
// Waits until all of the body on show is in: a long one goes in by parts
// after the view reports the page shown.
bool waitForWholeBody(ArticleView &view, int timeoutMs = webTimeoutMs);

// A plain page whose body text is its marker, in a <p id="marker">.
QString markedPage(const QString &marker);
// An article under the page header and footer, as the main window shows it.
QString articlePage(const QString &article, const QString &headword = QStringLiteral("ДОМ"));

// The centre of an element, in the coordinates of the view's window; a null
// point when the element is not there.
QPoint elementCentreInWindow(ArticleView &view, const QString &selector);

// The view between two line edits in a window of its own, shown.
class WebViewWindow
{
public:
    WebViewWindow();
    WebViewWindow(const WebViewWindow &) = delete;
    WebViewWindow &operator=(const WebViewWindow &) = delete;

    // Whether the window came on screen.
    bool exposed();
    // Shows a page and waits for the view's report; true when it reported
    // success, once.
    bool showAndWait(const QString &page, int timeoutMs = webTimeoutMs);
    // Shows a first article under the page header, so that the next one
    // under it goes into the same document.
    bool showFirstArticle();

    QWidget window;
    ArticleView *view = nullptr;
    QLineEdit *before = nullptr;
    QLineEdit *after = nullptr;
};

// One window kept across the cases of a suite that need no fresh view: each
// new document costs the engine a render process of its own, so a case that
// can start from whatever is on show saves one.
class SharedWebViewWindow
{
public:
    // Made and shown on first use; null when it did not come on screen.
    WebViewWindow *get();
    // The same, showing `page` unless it is on show already; null when it
    // could not be shown.
    WebViewWindow *showing(const QString &page);
    void reset() { m_window.reset(); }

private:
    std::unique_ptr<WebViewWindow> m_window;
};
