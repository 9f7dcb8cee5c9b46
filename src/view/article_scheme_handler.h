#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

// The scheme that serves the view's pages from memory, so a page's size has
// no limit (setHtml stops at 2 MB). Addresses look like
// "glossa-page:<view id>/<page serial>": each page has one of its own, so a
// new load always starts and a page requested earlier can never replace a
// later one.
namespace article_scheme {

QByteArray name();

// Must run before the QApplication is created; later calls do nothing.
void registerScheme();
// Puts the handler on profile, once.
void installHandler(QWebEngineProfile *profile);

QUrl pageUrl(quint64 viewId, quint64 serial);
// The serial of a page address; 0 for anything else.
quint64 serialOf(const QUrl &pageUrl);

} // namespace article_scheme

// One handler per profile serves the pages of every view on that profile:
// the loader with the address's view id answers, a request for any other
// fails.
class ArticleSchemeHandler final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArticleSchemeHandler)

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
