// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11_keys.h"

#include <QGuiApplication>
#include <QHash>
#include <QWidget>

#include <QtGui/qguiapplication_platform.h>
// Xlib's macros clash with Qt names: include it last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

using namespace Qt::StringLiterals;

namespace x11_keys {
namespace {

Display *display()
{
    // Null when the application is not on X11; lockedGroup and hasRussianLetters check for it.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

void send(QWidget *window, unsigned keycode, unsigned modifiers)
{
    Display *dpy = display();
    XKeyEvent event{};
    event.display = dpy;
    event.window = Window(window->winId());
    event.root = DefaultRootWindow(dpy);
    event.keycode = keycode;
    // The state carries the keyboard's locked group besides the modifiers, so Qt reads the keycode
    // in the present layout; a -1 from lockedGroup is taken as group 0.
    event.state = modifiers | unsigned(XkbBuildCoreState(0, std::max(lockedGroup(), 0)));
    event.same_screen = True;
    event.time = CurrentTime;
    // The same event goes as a press, then a release, each with the event mask that matches its
    // type.
    for (int type : {KeyPress, KeyRelease}) {
        event.type = type;
        XSendEvent(dpy, event.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent *>(&event));
    }
    // This only flushes the requests to the server; the events come back through Qt's event loop
    // later, not during this call.
    XFlush(dpy);
}

// The X keysym names of the Russian letters.
const QHash<QChar, const char *> &russianKeysyms()
{
    // Lower-case letters only: an upper-case letter finds no name, and typeRussian returns false
    // for it.
    static const QHash<QChar, const char *> names{
        {u'а', "Cyrillic_a"},    {u'б', "Cyrillic_be"},       {u'в', "Cyrillic_ve"},     {u'г', "Cyrillic_ghe"},
        {u'д', "Cyrillic_de"},   {u'е', "Cyrillic_ie"},       {u'ё', "Cyrillic_io"},     {u'ж', "Cyrillic_zhe"},
        {u'з', "Cyrillic_ze"},   {u'и', "Cyrillic_i"},        {u'й', "Cyrillic_shorti"}, {u'к', "Cyrillic_ka"},
        {u'л', "Cyrillic_el"},   {u'м', "Cyrillic_em"},       {u'н', "Cyrillic_en"},     {u'о', "Cyrillic_o"},
        {u'п', "Cyrillic_pe"},   {u'р', "Cyrillic_er"},       {u'с', "Cyrillic_es"},     {u'т', "Cyrillic_te"},
        {u'у', "Cyrillic_u"},    {u'ф', "Cyrillic_ef"},       {u'х', "Cyrillic_ha"},     {u'ц', "Cyrillic_tse"},
        {u'ч', "Cyrillic_che"},  {u'ш', "Cyrillic_sha"},      {u'щ', "Cyrillic_shcha"},  {u'ъ', "Cyrillic_hardsign"},
        {u'ы', "Cyrillic_yeru"}, {u'ь', "Cyrillic_softsign"}, {u'э', "Cyrillic_e"},      {u'ю', "Cyrillic_yu"},
        {u'я', "Cyrillic_ya"},
    };
    return names;
}

} // namespace

int lockedGroup()
{
    Display *dpy = display();
    XkbStateRec state{};
    // Gives -1 when there is no display or XKB cannot report its state.
    if (!dpy || XkbGetState(dpy, XkbUseCoreKbd, &state) != Success)
        return -1;
    return state.locked_group;
}

void lockGroup(int group)
{
    if (Display *dpy = display()) {
        XkbLockGroup(dpy, XkbUseCoreKbd, unsigned(group));
        // XSync waits until the server has handled the lock, so a following lockedGroup or key
        // sees the new group.
        XSync(dpy, False);
    }
}

bool hasRussianLetters()
{
    Display *dpy = display();
    // The keymap counts as having Russian letters when some key produces Cyrillic_a.
    return dpy && XKeysymToKeycode(dpy, XStringToKeysym("Cyrillic_a")) != 0;
}

void press(QWidget *window, unsigned long latinKeysym, unsigned modifiers)
{
    // The keycode comes from the keymap; the group bits added in send decide what that key finally
    // reads as.
    send(window, XKeysymToKeycode(display(), KeySym(latinKeysym)), modifiers);
}

bool typeRussian(QWidget *window, const QString &letters)
{
    for (const QChar letter : letters) {
        const char *name = russianKeysyms().value(letter);
        const KeyCode keycode = name ? XKeysymToKeycode(display(), XStringToKeysym(name)) : 0;
        // It stops at the first letter with no key; letters before it have already been sent.
        if (keycode == 0)
            return false;
        send(window, keycode, 0);
    }
    return true;
}

} // namespace x11_keys
