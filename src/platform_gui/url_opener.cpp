// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform_gui/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// A function-local static, so there is one override for the whole program, and it starts out
// empty.
std::function<bool(const QUrl &)> &testOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

// A non-empty test opener replaces the desktop call entirely, and its answer becomes the result.
bool openUrl(const QUrl &url)
{
    if (testOpener())
        return testOpener()(url);
    return QDesktopServices::openUrl(url);
}

void setUrlOpenerForTests(std::function<bool(const QUrl &)> opener)
{
    testOpener() = std::move(opener);
}
