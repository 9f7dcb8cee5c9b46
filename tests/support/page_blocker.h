// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <atomic>

// Fails every request of the view's page while blocking is on: a page load
// that cannot be finished, for the tests of a page that cannot be shown.
class PageBlocker final : public QWebEngineUrlRequestInterceptor
{
public:
    std::atomic<bool> blocking{true};

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (blocking)
            info.block(true);
    }
};
