// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform_gui/window_activation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#if defined(GLOSSA_HAVE_X11) && QT_CONFIG(xcb)
#define GLOSSA_X11_ACTIVATION
#include <QtGui/qguiapplication_platform.h>
// Xlib's macros (None, Bool, ...) clash with Qt names: include it last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// How long the desktop is given to activate the window before it asks for attention instead.
constexpr int ActivationCheckMs = 500;

#ifdef GLOSSA_X11_ACTIVATION
// The window manager's activation request, with the user's time of the
// start that asked for it (source 1: an application).
void requestX11Activation(QWidget *window, unsigned long time)
{
    // Returns without doing anything when there is no X11 interface or display, or when the time
    // is 0, which startupIdTime gives for an id without a time.
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    if (!display || time == 0)
        return;
    const auto id = static_cast<::Window>(window->winId());
    long userTime = long(time);
    // Stores the requesting start's time as the window's _NET_WM_USER_TIME, the value the window
    // manager checks when deciding whether to let the window take focus.
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&userTime), 1);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    // Source 1 marks the request as coming from an application, l[1] carries the user's time, and
    // l[2] names no currently active window.
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = long(time);
    event.xclient.data.l[2] = 0;
    // Sent to the root window with the substructure masks, where the window manager listens for
    // such client messages.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}
#endif

} // namespace

// Uses the last "_TIME" in the id and parses everything after it as one number. So "x_TIME12345"
// gives 12345, while "x_TIME12a" fails to parse and gives 0. Values above 32 bits also give 0.
unsigned long startupIdTime(const QString &startupId)
{
    const qsizetype at = startupId.lastIndexOf(u"_TIME"_s);
    if (at < 0)
        return 0;
    bool ok = false;
    const qulonglong time = QStringView(startupId).sliced(at + 5).toULongLong(&ok);
    return ok && time <= 0xFFFFFFFFull ? static_cast<unsigned long>(time) : 0;
}

void activateForRequest(QWidget *window, const QString &token)
{
    if (!window)
        return;
    const bool wayland = QGuiApplication::platformName().startsWith(u"wayland"_s);
    // Set only on Wayland and only with a non-empty token, before activateWindow, where the
    // toolkit reads it.
    if (wayland && !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    // Clears only the minimized flag, so a maximized or fullscreen state is kept.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
#ifdef GLOSSA_X11_ACTIVATION
    if (QGuiApplication::platformName() == u"xcb"_s)
        requestX11Activation(window, startupIdTime(token));
#endif
    // The window is the timer's context, so the check is dropped if the window is destroyed first.
    // After 500 ms a window that is still not active asks for attention.
    QTimer::singleShot(ActivationCheckMs, window, [window] {
        if (!window->isActiveWindow())
            QApplication::alert(window);
    });
}
