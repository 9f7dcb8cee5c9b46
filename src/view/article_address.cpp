// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/article_address.h"

namespace article_scheme {

QByteArray name()
{
    return QByteArrayLiteral("glossa-page");
}

QUrl pageUrl(quint64 viewId, quint64 serial)
{
    // For viewId 3 and serial 7 this gives "glossa-page:3/7", the form the handler splits back
    // into its two numbers.
    return QUrl(QString::fromLatin1(name()) + u':' + QString::number(viewId) + u'/' + QString::number(serial));
}

quint64 serialOf(const QUrl &pageUrl)
{
    // "3/7" gives 7; a path without a second part, or with one that is no number, gives 0.
    return pageUrl.path().section(u'/', 1, 1).toULongLong();
}

} // namespace article_scheme
