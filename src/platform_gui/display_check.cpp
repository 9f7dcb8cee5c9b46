// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform_gui/display_check.h"

#ifdef GLOSSA_HAVE_X11
// Xlib's macros clash with Qt names: include it last.
#include <X11/Xlib.h>
#endif

using namespace Qt::StringLiterals;

namespace {

bool needsWindowSystem(const QString &platform)
{
    // "xcb:option=value" names the platform before its colon; a list
    // ("wayland;xcb") is tried in turn, so any window system counts.
    if (platform.isEmpty())
        return true;
    const QStringList names = platform.split(u';', Qt::SkipEmptyParts);
    for (const QString &entry : names) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name != u"xcb"_s && !name.startsWith(u"wayland"_s))
            return false;
    }
    return true;
}

bool xServerAnswers(const QString &display)
{
#ifdef GLOSSA_HAVE_X11
    Display *connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    XCloseDisplay(connection);
    return true;
#else
    Q_UNUSED(display);
    return true;
#endif
}

} // namespace

bool graphicalSessionMissing(const QProcessEnvironment &environment)
{
    if (!needsWindowSystem(environment.value(u"QT_QPA_PLATFORM"_s)))
        return false;
    if (!environment.value(u"WAYLAND_DISPLAY"_s).isEmpty())
        return false;
    const QString display = environment.value(u"DISPLAY"_s);
    return display.isEmpty() || !xServerAnswers(display);
}

QString noGraphicalSessionMessage()
{
    return u"Программе нужен графический сеанс, а дисплей недоступен (переменные DISPLAY и WAYLAND_DISPLAY)."_s;
}
