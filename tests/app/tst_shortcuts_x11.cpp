// The find bar's and the zoom's keys with the Russian layout locked, as the
// viewer locks it at start-up: on a real X server (Xvfb with the layouts
// us,ru), key events in the second group, where the F key gives "а". The
// offscreen platform has no layouts, so this runs on X11 only and skips
// elsewhere.

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/zoom_control.h"
#include "gui_test_main.h"
#include "lookup/string_grid.h"
#include "main_window_fixture.h"
#include "view/embedded_wb.h"
#include "view/find_bar.h"

#if defined(GLOSSA_HAVE_X11) && QT_CONFIG(xcb)
#define TEST_X11 1
#include <QtGui/qguiapplication_platform.h>
// Xlib's macros clash with Qt names: include it last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

using namespace Qt::StringLiterals;

class tst_ShortcutsX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysWorkInTheRussianGroup();
};

#ifdef TEST_X11
namespace {

Display *display()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

int lockedGroup()
{
    XkbStateRec state{};
    XkbGetState(display(), XkbUseCoreKbd, &state);
    return state.locked_group;
}

// A press and a release of the key that gives `latin` in the first group,
// sent in the keyboard's present group, with these modifiers.
void pressKey(QWidget *window, KeySym latin, unsigned modifiers)
{
    XKeyEvent event{};
    event.display = display();
    event.window = Window(window->winId());
    event.root = DefaultRootWindow(display());
    event.keycode = XKeysymToKeycode(display(), latin);
    event.state = modifiers | unsigned(XkbBuildCoreState(0, lockedGroup()));
    event.same_screen = True;
    event.time = CurrentTime;
    for (int type : {KeyPress, KeyRelease}) {
        event.type = type;
        XSendEvent(display(), event.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent *>(&event));
    }
    XFlush(display());
}

} // namespace
#endif

void tst_ShortcutsX11::keysWorkInTheRussianGroup()
{
#ifndef TEST_X11
    QSKIP("built without X11");
#else
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs an X server (run under xvfb-run with setxkbmap -layout us,ru)");
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries({u"ДОМ"_s, u"ДОРОГА"_s}));
    TForm1 *form = fixture.start();
    // No window manager on Xvfb: the window takes the input focus itself.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QVERIFY(fixture.waitForArticle(u"ДОМ — статья 0"_s));
    if (XKeysymToKeycode(display(), XK_Cyrillic_a) == 0)
        QSKIP("no Russian group in the keyboard map (setxkbmap -layout us,ru)");
    QTRY_COMPARE(lockedGroup(), 1); // the viewer locked the Russian group
    form->StringGrid1->setFocus();

    pressKey(form, XK_equal, ControlMask);
    QTRY_COMPARE(form->zoom()->factor(), 1.1);
    pressKey(form, XK_minus, ControlMask);
    pressKey(form, XK_minus, ControlMask);
    QTRY_COMPARE(form->zoom()->factor(), 0.9);
    pressKey(form, XK_0, ControlMask);
    QTRY_COMPARE(form->zoom()->factor(), 1.0);
    pressKey(form, XK_equal, ControlMask | ShiftMask); // Ctrl+Plus
    QTRY_COMPARE(form->zoom()->factor(), 1.1);

    FindBar *bar = form->findBar();
    pressKey(form, XK_f, ControlMask);
    QTRY_VERIFY(bar->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), bar->field());
    bar->field()->setText(u"статья"_s);
    Q_EMIT bar->field()->textEdited(bar->field()->text());
    QTRY_COMPARE(bar->countText(), u"1 из 1"_s);
    form->StringGrid1->setFocus();
    pressKey(form, XK_F3, 0);
    QTRY_COMPARE(bar->countText(), u"1 из 1"_s);
    bar->field()->setFocus();
    pressKey(form, XK_Escape, 0);
    QTRY_VERIFY(!bar->isVisible());
    QCOMPARE(lockedGroup(), 1);
#endif
}

GLOSSA_GUI_TEST_MAIN(tst_ShortcutsX11)
#include "tst_shortcuts_x11.moc"
