// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/zoom_control.h"

#include <QShortcut>
#include <QTimer>
#include <QWebEngineView>
#include <QWheelEvent>

#include "app/settings_file.h"
#include "app/zoom_steps.h"

namespace {

// One notch of an ordinary wheel.
constexpr int NotchDelta = QWheelEvent::DefaultDeltasPerStep;
constexpr int SaveDelayMs = 1000;

} // namespace

ZoomControl::ZoomControl(QWebEngineView *view, QWidget *window, const QString &settingsPath)
    : QObject(window)
    , m_view(view)
    , m_settingsPath(settingsPath)
    , m_saveTimer(new QTimer(this))
{
    m_factor = readZoomSetting(settingsPath).value_or(1.0);
    apply();
    // Some loads (a document of its own) start at the engine's default.
    // The view may answer with the factor it was given while the engine
    // shows its default: set it again whatever the view says.
    connect(view, &QWebEngineView::loadFinished, this, [this] { m_view->setZoomFactor(m_factor); });

    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(SaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &ZoomControl::saveIfChanged);

    // Ctrl+Plus needs Shift on most layouts; Ctrl+= is the same key without it.
    const auto add = [this, window](QKeyCombination keys, void (ZoomControl::*action)()) {
        auto *shortcut = new QShortcut(QKeySequence(keys), window);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(Qt::CTRL | Qt::Key_Equal, &ZoomControl::zoomIn);
    add(Qt::CTRL | Qt::Key_Plus, &ZoomControl::zoomIn);
    add(Qt::CTRL | Qt::Key_Minus, &ZoomControl::zoomOut);
    add(Qt::CTRL | Qt::Key_0, &ZoomControl::resetZoom);
}

ZoomControl::~ZoomControl() = default;

void ZoomControl::zoomIn()
{
    setByUser(zoom_steps::next(m_factor, +1));
}

void ZoomControl::zoomOut()
{
    setByUser(zoom_steps::next(m_factor, -1));
}

void ZoomControl::resetZoom()
{
    setByUser(1.0);
}

bool ZoomControl::wheel(QObject *receiver, const QWheelEvent &event)
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!(event.modifiers() & Qt::ControlModifier) || !widget || (widget != m_view && !m_view->isAncestorOf(widget)))
        return false;
    m_wheelRemainder += event.angleDelta().y();
    while (m_wheelRemainder >= NotchDelta) {
        m_wheelRemainder -= NotchDelta;
        zoomIn();
    }
    while (m_wheelRemainder <= -NotchDelta) {
        m_wheelRemainder += NotchDelta;
        zoomOut();
    }
    return true;
}

void ZoomControl::saveIfChanged()
{
    m_saveTimer->stop();
    if (!m_unsaved)
        return;
    m_unsaved = false;
    writeZoomSetting(m_factor, m_settingsPath);
}

void ZoomControl::setByUser(double factor)
{
    if (qFuzzyCompare(factor, m_factor))
        return;
    m_factor = factor;
    apply();
    m_unsaved = true;
    if (!m_saveTimer->isActive())
        m_saveTimer->start();
    Q_EMIT zoomChanged(m_factor);
}

void ZoomControl::apply()
{
    if (!qFuzzyCompare(m_view->zoomFactor(), m_factor))
        m_view->setZoomFactor(m_factor);
}
