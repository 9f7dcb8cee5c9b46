// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/article_web_page.h"

#include <QStringList>

#include "platform_gui/url_opener.h"
#include "view/article_address.h"

using namespace Qt::StringLiterals;

bool ArticleWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const QString scheme = url.scheme();
    // Only our own pages and the blank page load in the view.
    if (scheme == QLatin1String(article_scheme::name()) || url.toString() == u"about:blank"_s)
        return true;
    static const QStringList external = {u"http"_s, u"https"_s, u"mailto"_s, u"ftp"_s};
    // A user's click in the main frame on a web or mail link goes to the browser; any other
    // navigation is just refused.
    if (type == NavigationTypeLinkClicked && isMainFrame && external.contains(scheme))
        openUrl(url);
    return false;
}
