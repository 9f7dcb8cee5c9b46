// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/idle_collection.h"

#include <QByteArray>
#include <QWebEnginePage>

namespace {

constexpr char engineFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char exposeCollection[] = "--js-flags=--expose-gc";

} // namespace

void IdleCollection::enableInEngine()
{
    const QByteArray flags = qgetenv(engineFlagsVariable);
    if (flags.contains(exposeCollection))
        return;
    // First, so that a --js-flags of the user's, later on the line, replaces it.
    qputenv(engineFlagsVariable, flags.isEmpty() ? QByteArray(exposeCollection) : exposeCollection + (' ' + flags));
}

IdleCollection::IdleCollection(QWebEnginePage *page, quint32 world, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_world(world)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &IdleCollection::collect);
}

void IdleCollection::pageShown()
{
    m_quiet.start();
}

void IdleCollection::collect()
{
    // Without the engine flag there is nothing to call, and nothing happens.
    m_page->runJavaScript(QStringLiteral("typeof gc === 'function' && gc();"), m_world);
}
