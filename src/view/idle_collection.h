// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

class QWebEnginePage;

// The engine leaves the nodes of a replaced article to a later collection
// that the small heap of an article page seldom brings on, so a view that
// shows article after article keeps growing for hundreds of them. Once a
// view has been quiet for a moment after its page changed, this asks the
// page's engine for a collection: a few milliseconds of the render process,
// when the reader is reading.
class IdleCollection : public QObject
{
    Q_OBJECT

public:
    // How long the view stays quiet after a page is shown before the collection.
    static constexpr int quietMs = 500;

    // Makes a collection callable from the pages' scripts; before the web
    // engine starts. A flag for the script engine that the user sets in
    // QTWEBENGINE_CHROMIUM_FLAGS comes after this one and wins.
    static void enableInEngine();

    // Runs the collection in `world` of the page, where the view's own scripts run.
    IdleCollection(QWebEnginePage *page, quint32 world, QObject *parent);

    // A page is on show: the collection follows once the view is quiet.
    void pageShown();

private:
    void collect();

    QWebEnginePage *m_page;
    quint32 m_world;
    QTimer m_quiet;
};
