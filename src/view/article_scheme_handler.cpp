// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/article_scheme_handler.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "view/page_loader.h"

namespace article_scheme {

void registerScheme()
{
    // An unregistered name gives a scheme with another name, so this returns only when the scheme
    // is already registered.
    if (QWebEngineUrlScheme::schemeByName(name()).name() == name())
        return;
    // Registration still goes on after the warning.
    if (QCoreApplication::instance())
        qWarning("ArticleView::registerUrlScheme: called after the application object was created");
    QWebEngineUrlScheme scheme(name());
    // The path syntax keeps "<view id>/<serial>" as the path that requestStarted splits.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme
                    | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void installHandler(QWebEngineProfile *profile)
{
    // The profile becomes the handler's parent and owner; a profile that already has a handler
    // keeps it.
    if (!profile->urlSchemeHandler(name()))
        profile->installUrlSchemeHandler(name(), new ArticleSchemeHandler(profile));
}

} // namespace article_scheme

void ArticleSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    // "3/7" gives id 3 and serial 7; any other number of parts, or a part that is no number, fails
    // the job with UrlNotFound.
    const QStringList parts = job->requestUrl().path().split(u'/');
    bool idOk = false;
    bool serialOk = false;
    const quint64 id = parts.size() == 2 ? parts[0].toULongLong(&idOk) : 0;
    const quint64 serial = parts.size() == 2 ? parts[1].toULongLong(&serialOk) : 0;
    PageLoader *loader = idOk && serialOk ? PageLoader::withId(id) : nullptr;
    if (!loader) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The loader decides what the serial gets.
    loader->serve(job, serial);
}
