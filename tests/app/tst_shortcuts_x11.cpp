// SPDX-License-Identifier: GPL-3.0-or-later
// The find bar's and the zoom's keys with the Russian layout locked, as the
// viewer locks it at start-up: on a real X server (Xvfb with the layouts
// us,ru), key events in the second group, where the F key gives "а". The
// offscreen platform has no layouts, so this runs on X11 only and skips
// elsewhere.

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/zoom_control.h"
#include "event_wait.h"
#include "gui_test_main.h"
#include "main_window_fixture.h"
#include "russian_keymap.h"
#include "view/article_view.h"
#include "view/find_bar.h"
#include "widgets/word_list_view.h"

#if defined(GLOSSA_HAVE_X11) && QT_CONFIG(xcb)
#define TEST_X11 1
#include "x11_keys.h"
// Xlib's macros clash with Qt names: include it last.
#include <X11/X.h>
#include <X11/keysym.h>
#endif

using namespace Qt::StringLiterals;

class tst_ShortcutsX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysWorkInTheRussianGroup();
};

void tst_ShortcutsX11::keysWorkInTheRussianGroup()
{
#ifndef TEST_X11
    QSKIP("built without X11");
#else
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs an X server (run under xvfb-run with setxkbmap -layout us,ru)");
    MainWindowFixture fixture;
    fixture.writeSet(MainWindowFixture::entries({u"ДОМ"_s, u"ДОРОГА"_s}));
    MainWindow *form = fixture.start();
    // No window manager on Xvfb: the window takes the input focus itself.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QVERIFY(fixture.waitForArticle(u"ДОМ — статья 0"_s));
    GLOSSA_REQUIRE_RUSSIAN_GROUP(x11_keys::hasRussianLetters());
    WAIT_COMPARE(x11_keys::lockedGroup(), 1); // the viewer locked the Russian group
    form->wordList()->setFocus();

    x11_keys::press(form, XK_equal, ControlMask);
    WAIT_COMPARE(form->zoom()->factor(), 1.1);
    x11_keys::press(form, XK_minus, ControlMask);
    x11_keys::press(form, XK_minus, ControlMask);
    WAIT_COMPARE(form->zoom()->factor(), 0.9);
    x11_keys::press(form, XK_0, ControlMask);
    WAIT_COMPARE(form->zoom()->factor(), 1.0);
    x11_keys::press(form, XK_equal, ControlMask | ShiftMask); // Ctrl+Plus
    WAIT_COMPARE(form->zoom()->factor(), 1.1);

    FindBar *bar = form->findBar();
    x11_keys::press(form, XK_f, ControlMask);
    WAIT_VERIFY(bar->isVisible());
    WAIT_COMPARE(QApplication::focusWidget(), bar->field());
    QVERIFY(x11_keys::typeRussian(form, u"статья"_s));
    WAIT_COMPARE(bar->field()->text(), u"статья"_s);
    WAIT_COMPARE(bar->countText(), u"1 из 1"_s);
    form->wordList()->setFocus();
    x11_keys::press(form, XK_F3, 0);
    WAIT_COMPARE(bar->countText(), u"1 из 1"_s);
    bar->field()->setFocus();
    x11_keys::press(form, XK_Escape, 0);
    WAIT_VERIFY(!bar->isVisible());
    QCOMPARE(x11_keys::lockedGroup(), 1);
#endif
}

GLOSSA_GUI_TEST_MAIN(tst_ShortcutsX11)
#include "tst_shortcuts_x11.moc"
