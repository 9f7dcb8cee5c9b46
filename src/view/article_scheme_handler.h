// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWebEngineUrlSchemeHandler>

#include "view/article_address.h"

class QWebEngineProfile;

namespace article_scheme {

// Must run before the QApplication is created; later calls do nothing.
void registerScheme();
// Puts the handler on profile, once.
void installHandler(QWebEngineProfile *profile);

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
