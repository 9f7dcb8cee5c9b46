// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QTimer;
class QWebEngineView;
class QWheelEvent;
class QWidget;

// The article's zoom: Ctrl+= (Ctrl+Plus), Ctrl+Minus and Ctrl+0 in the
// window, Ctrl+wheel over the view. The factor holds for every page the view
// shows and is remembered in the settings file: written only after the user
// changed it, at most once a second, and at the close.
class ZoomControl final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZoomControl)

public:
    // Takes the remembered factor from the settings file at settingsPath.
    ZoomControl(QWebEngineView *view, QWidget *window, const QString &settingsPath);
    ~ZoomControl() override;

    double factor() const { return m_factor; }
    void zoomIn();
    void zoomOut();
    void resetZoom();

    // A Ctrl+wheel event over the view steps the zoom, one step a notch;
    // returns whether the event was taken.
    bool wheel(QObject *receiver, const QWheelEvent &event);

    // Writes a factor the user changed and has not been written yet.
    void saveIfChanged();

Q_SIGNALS:
    void zoomChanged(double factor);

private:
    void setByUser(double factor);
    void apply();

    QWebEngineView *m_view;
    QString m_settingsPath;
    QTimer *m_saveTimer;
    double m_factor = 1.0;
    int m_wheelRemainder = 0;
    bool m_unsaved = false;
};
