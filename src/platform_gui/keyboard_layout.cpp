// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform_gui/keyboard_layout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStringList>
#include <QWidget>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(GLOSSA_HAVE_X11) && QT_CONFIG(xcb)
// GLOSSA_USE_XKB is defined only for X11 builds with xcb support. All the XKB helpers below and
// the X11 branches of the class compile only under it. Elsewhere lockRussianGroup does nothing and
// restoreUserGroup only clears the saved group.
#define GLOSSA_USE_XKB 1
#include <QtGui/qguiapplication_platform.h>
// Xlib's macros (None, Bool, KeyPress, ...) clash with Qt names: include it last.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#endif

using namespace Qt::StringLiterals;

namespace xkb {

namespace {

// An XKB keymap holds at most four groups. Group suffixes are accepted only as 1 to 4, and the
// list scans below stop after four entries.
constexpr int MaxGroups = 4;

// "ru(phonetic):2" -> name "ru", group 1; "us" -> name "us", group -1 (none given);
// a group outside 1-4 gives -2.
struct LayoutToken
{
    QStringView name;
    int group = -1;
};

// The ":n" suffix is split off first and the "(variant)" part second. So "ru(phonetic):2" gives
// name "ru" with group 1. A suffix that is not a number (":x") or is out of range (":5") gives -2,
// which lets russianGroupFromSymbols skip that token.
LayoutToken parseToken(QStringView token)
{
    LayoutToken parsed;
    if (const qsizetype colon = token.indexOf(u':'); colon >= 0) {
        bool ok = false;
        const int number = token.mid(colon + 1).toInt(&ok);
        // Converts the 1-based suffix to a 0-based group, so ":1" gives 0 and ":4" gives 3.
        parsed.group = ok && number >= 1 && number <= MaxGroups ? number - 1 : -2;
        token = token.left(colon);
    }
    if (const qsizetype paren = token.indexOf(u'('); paren >= 0)
        token = token.left(paren);
    parsed.name = token.trimmed();
    return parsed;
}

// Only the bare name matches, but parseToken has already removed any variant and group, so
// "ru(phonetic):2" is accepted here.
bool isRussianLayout(QStringView name)
{
    return name == u"ru";
}

} // namespace

// '|' is rewritten to '+' so both separators split the same way. Tokens are scanned left to right,
// and the first Russian token with a usable group wins. Tracing "pc+us+ru:2+inet(evdev)": "pc" and
// "us" are not Russian, and "ru:2" parses to group 1, which is returned. A Russian token whose
// suffix was rejected (-2) is passed over and the scan goes on.
int russianGroupFromSymbols(const QString &symbolsName)
{
    QString names = symbolsName;
    names.replace(u'|', u'+');
    for (const QStringView token : QStringView(names).split(u'+', Qt::SkipEmptyParts)) {
        const LayoutToken parsed = parseToken(token);
        if (!isRussianLayout(parsed.name))
            continue;
        if (parsed.group == -1)
            return 0; // the first layout carries no group number
        if (parsed.group >= 0)
            return parsed.group;
    }
    return -1;
}

// Only the first four display names are checked. "Russian", any "Russian (…)" variant and "ru" all
// match, and the index of the first match is returned. Empty names, which atomName gives for unset
// groups, never match.
int russianGroupFromGroupNames(const QStringList &groupNames)
{
    for (int i = 0; i < groupNames.size() && i < MaxGroups; ++i) {
        const QString &name = groupNames.at(i);
        if (name == u"Russian" || name.startsWith(u"Russian ("_s) || name == u"ru")
            return i;
    }
    return -1;
}

// A layout's position in the comma-separated list is its group, so "us,ru" gives 1. An empty
// string splits into one empty token that matches nothing, giving -1.
int russianGroupFromLayoutList(const QString &layouts)
{
    const QList<QStringView> list = QStringView(layouts).split(u',');
    for (int i = 0; i < list.size() && i < MaxGroups; ++i) {
        if (isRussianLayout(parseToken(list.at(i)).name))
            return i;
    }
    return -1;
}

} // namespace xkb

#ifdef GLOSSA_USE_XKB
namespace {

// Returns null unless the program runs on the xcb platform. Offscreen and Wayland runs therefore
// find no display, and the class does nothing.
Display *x11Display()
{
    if (!qGuiApp || QGuiApplication::platformName() != u"xcb")
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Copies the server's atom name into a QString and frees the Xlib buffer. None or a failed lookup
// gives an empty string, which none of the matchers accept.
QString atomName(Display *display, Atom atom)
{
    if (atom == None)
        return {};
    char *name = XGetAtomName(display, atom);
    if (!name)
        return {};
    const QString result = QString::fromUtf8(name);
    XFree(name);
    return result;
}

// The layout list of the rules names the keymap was built from ("us,ru").
QString rulesLayouts(Display *display)
{
    // Passing True looks the atom up without creating it. None then means no client has ever set
    // rules names.
    const Atom property = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (property == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    // Reads up to 1024 32-bit units of the root window's property without deleting it, and accepts
    // only a string type.
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_STRING, &type, &format,
                           &count, &remaining, &data)
            != Success
        || !data)
        return {};
    // From here on the property buffer is freed on every return, including the type check just
    // below.
    const auto freeData = qScopeGuard([data] { XFree(data); });
    if (type != XA_STRING || format != 8)
        return {};
    // rules, model, layouts, variants, options, each ended by a zero byte
    const QList<QByteArray> fields = QByteArray(reinterpret_cast<const char *>(data), qsizetype(count)).split('\0');
    // Field 2 is the layouts list. When fewer than three fields come back, the result is an empty
    // string, which the layout-list matcher rejects.
    return fields.size() > 2 ? QString::fromLatin1(fields.at(2)) : QString();
}

// Needs the XKB extension. It tries the symbols name first, then the group names, then the rules
// layouts, and finally checks the found group against the number of groups in the keymap.
int findRussianGroup(Display *display)
{
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor))
        return -1;

    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard)
        return -1;
    // Frees the keyboard description, together with the controls and names fetched into it, on
    // every return.
    const auto freeKeyboard = qScopeGuard([keyboard] { XkbFreeKeyboard(keyboard, 0, True); });
    keyboard->device_spec = XkbUseCoreKbd;

    // Falls back to XkbNumKbdGroups when the controls cannot be read or report zero groups.
    int groupCount = XkbNumKbdGroups;
    if (XkbGetControls(display, XkbAllControlsMask, keyboard) == Success && keyboard->ctrls
        && keyboard->ctrls->num_groups > 0)
        groupCount = keyboard->ctrls->num_groups;

    // The symbols name tells which layout each group of the loaded keymap holds;
    // the group names and the rules names stand in where a server leaves it out.
    int group = -1;
    if (XkbGetNames(display, XkbSymbolsNameMask | XkbGroupNamesMask, keyboard) == Success && keyboard->names) {
        group = xkb::russianGroupFromSymbols(atomName(display, keyboard->names->symbols));
        if (group < 0) {
            QStringList groupNames;
            for (int i = 0; i < XkbNumKbdGroups; ++i)
                groupNames.append(atomName(display, keyboard->names->groups[i]));
            group = xkb::russianGroupFromGroupNames(groupNames);
        }
    }
    if (group < 0)
        group = xkb::russianGroupFromLayoutList(rulesLayouts(display));
    // A group found by name but beyond the loaded groups is rejected. For example, rules
    // "us,de,ru" with only two groups loaded gives 2, and 2 is not below 2, so the result is -1.
    return group < groupCount ? group : -1;
}

// Returns -1 when the state cannot be read, so lockRussianGroup can tell it has nothing to give
// back later.
int lockedGroup(Display *display)
{
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return -1;
    return state.locked_group;
}

// Flushes so the lock request reaches the server at once rather than waiting for the next round of
// Xlib output.
void lockGroup(Display *display, int group)
{
    XkbLockGroup(display, XkbUseCoreKbd, unsigned(group));
    XFlush(display);
}

} // namespace
#endif

// Parented to the main window, so Qt deletes this object with the window, and the destructor then
// gives the user's group back.
RussianKeyboardLayout::RussianKeyboardLayout(QWidget *mainWindow)
    : QObject(mainWindow)
    , m_window(mainWindow)
{
}

RussianKeyboardLayout::~RussianKeyboardLayout()
{
    restoreUserGroup();
}

// Runs at most once: m_activated is set before any platform check, so a failed X11 attempt is not
// retried. Windows passed to addWindow before this call are watched here once a Russian group is
// known.
void RussianKeyboardLayout::activate()
{
    if (m_activated)
        return;
    m_activated = true;
#if defined(Q_OS_WIN)
    // On Windows the switch happens once, here. No event filter is installed and nothing is
    // restored later.
    LoadKeyboardLayoutW(L"00000419", KLF_ACTIVATE);
#elif defined(GLOSSA_USE_XKB)
    Display *display = x11Display();
    if (!display || !m_window)
        return;
    m_russianGroup = findRussianGroup(display);
    if (m_russianGroup < 0)
        return;
    // The group is given back both at aboutToQuit and in the destructor. restoreUserGroup resets
    // m_userGroup, so a second call does nothing.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &RussianKeyboardLayout::restoreUserGroup);
    watch(m_window);
    for (const QPointer<QWidget> &window : std::as_const(m_otherWindows)) {
        if (window)
            watch(window);
    }
#endif
}

// Activation of any of our windows locks the group. Deactivation gives it back only when the newly
// active window is not one of ours. The event is always passed on, never consumed.
bool RussianKeyboardLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (isOurWindow(watched)) {
        if (event->type() == QEvent::WindowActivate)
            lockRussianGroup();
        // The application names the new active window before it tells the
        // old one: a move between our windows keeps the group.
        else if (event->type() == QEvent::WindowDeactivate && !isOurWindow(QApplication::activeWindow()))
            restoreUserGroup();
    }
    return QObject::eventFilter(watched, event);
}

// Entries for destroyed windows read as null, and a null object returns false early, so stale
// entries never match.
bool RussianKeyboardLayout::isOurWindow(const QObject *object) const
{
    if (!object)
        return false;
    if (object == m_window)
        return true;
    for (const QPointer<QWidget> &window : m_otherWindows) {
        if (window == object)
            return true;
    }
    return false;
}

// Null windows and windows already known are ignored. Before activate has found a group, the
// window is only remembered, and activate starts watching it later.
void RussianKeyboardLayout::addWindow(QWidget *window)
{
    if (!window || isOurWindow(window))
        return;
    m_otherWindows.append(window);
    if (m_russianGroup >= 0)
        watch(window);
}

// A window that is already active gets no WindowActivate event, so the group is locked right away.
void RussianKeyboardLayout::watch(QWidget *window)
{
    window->installEventFilter(this);
    if (window->isActiveWindow())
        lockRussianGroup();
}

// The user's group is recorded only on the first lock after a restore. Later locks, such as moving
// between our windows, keep the original value, so restoring gives back the user's group and not
// the Russian one.
void RussianKeyboardLayout::lockRussianGroup()
{
#ifdef GLOSSA_USE_XKB
    Display *display = x11Display();
    if (!display || m_russianGroup < 0)
        return;
    if (m_userGroup < 0) {
        m_userGroup = lockedGroup(display);
        if (m_userGroup < 0)
            return; // without the user's group there is nothing to give back later
    }
    lockGroup(display, m_russianGroup);
#endif
}

// m_userGroup is reset even when no display is found, so the next lock reads the user's group
// afresh.
void RussianKeyboardLayout::restoreUserGroup()
{
#ifdef GLOSSA_USE_XKB
    if (m_userGroup < 0)
        return;
    if (Display *display = x11Display())
        lockGroup(display, m_userGroup);
#endif
    m_userGroup = -1;
}
