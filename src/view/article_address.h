// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QUrl>

// The scheme that serves the view's pages from memory, so a page's size has
// no limit (setHtml stops at 2 MB). Addresses look like
// "glossa-page:<view id>/<page serial>": each page has one of its own, so a
// new load always starts and a page requested earlier can never replace a
// later one.
namespace article_scheme {

QByteArray name();

QUrl pageUrl(quint64 viewId, quint64 serial);
// The serial of a page address; 0 for anything else.
quint64 serialOf(const QUrl &pageUrl);

} // namespace article_scheme
