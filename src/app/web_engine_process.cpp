// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/web_engine_process.h"

#include <QByteArray>

#include "view/article_view.h"
#include "view/idle_collection.h"

#ifndef _WIN32
#include <unistd.h>
#endif

void prepareWebEngineProcess()
{
#ifndef _WIN32
    // Only when the effective user is root; every other user keeps the engine's sandbox.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    ArticleView::registerUrlScheme();
    IdleCollection::enableInEngine();
}
