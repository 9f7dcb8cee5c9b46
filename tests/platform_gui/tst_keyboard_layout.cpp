// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <memory>

#include "event_wait.h"
#include "platform_gui/keyboard_layout.h"
#include "russian_keymap.h"

#if defined(GLOSSA_HAVE_X11) && QT_CONFIG(xcb)
// Defined only when the build has X11 and Qt has xcb; the X11 tests depend on it.
#define TEST_XKB 1
#include "x11_keys.h"
#endif

using namespace Qt::StringLiterals;

class TestKeyboardLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupFromSymbols_data();
    void groupFromSymbols();
    void groupFromGroupNames_data();
    void groupFromGroupNames();
    void groupFromLayoutList_data();
    void groupFromLayoutList();

    void activateIsHarmlessWithoutX11();
    void x11LocksRussianGroupWhileWindowIsActive();
    void x11KeepsGroupWhileAddedWindowIsActive();
};

void TestKeyboardLayout::groupFromSymbols_data()
{
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<int>("group");

    // Layouts are split at '+', and a ":n" suffix is a 1-based group, so ru:2 is group 1, while
    // the first layout, with no suffix, is group 0.
    QTest::newRow("second layout") << u"pc+us+ru:2+inet(evdev)"_s << 1;
    QTest::newRow("first layout") << u"pc+ru+us:2+inet(evdev)"_s << 0;
    // A variant in parentheses still counts as ru, and the group(...) option is no layout.
    QTest::newRow("variant") << u"pc+us+ru(phonetic):2+inet(evdev)+group(alt_shift_toggle)"_s << 1;
    QTest::newRow("fourth layout") << u"pc+us+de:2+fr:3+ru:4"_s << 3;
    QTest::newRow("no Russian") << u"pc+us+ua:2+inet(evdev)"_s << -1;
    // rus and ru_x only resemble ru and are not matched.
    QTest::newRow("only similar names") << u"pc+us+rus:2+ru_x:3"_s << -1;
    // '|' separates layouts as '+' does.
    QTest::newRow("merge separator") << u"pc+us|ru:2"_s << 1;
    // 9 lies beyond the groups allowed, so the result is -1.
    QTest::newRow("group out of range") << u"pc+us+ru:9"_s << -1;
    QTest::newRow("group not a number") << u"pc+us+ru:x"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestKeyboardLayout::groupFromSymbols()
{
    QFETCH(QString, symbols);
    QFETCH(int, group);
    QCOMPARE(xkb::russianGroupFromSymbols(symbols), group);
}

void TestKeyboardLayout::groupFromGroupNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("group");

    // The position in the list is the group, so empty trailing names are ignored.
    QTest::newRow("second") << QStringList{u"English (US)"_s, u"Russian"_s, QString(), QString()} << 1;
    // A variant name still counts as Russian; "Russians" in the next row does not.
    QTest::newRow("variant") << QStringList{u"Russian (phonetic)"_s, u"English (US)"_s} << 0;
    QTest::newRow("none") << QStringList{u"English (US)"_s, u"Ukrainian"_s} << -1;
    QTest::newRow("similar name") << QStringList{u"English (US)"_s, u"Russians"_s} << -1;
    // Russian is fifth, beyond four groups, so -1.
    QTest::newRow("beyond four groups") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"Russian"_s} << -1;
    QTest::newRow("no names") << QStringList() << -1;
}

void TestKeyboardLayout::groupFromGroupNames()
{
    QFETCH(QStringList, names);
    QFETCH(int, group);
    QCOMPARE(xkb::russianGroupFromGroupNames(names), group);
}

void TestKeyboardLayout::groupFromLayoutList_data()
{
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<int>("group");

    // Comma-separated, position as group; blanks after a comma are trimmed.
    QTest::newRow("second") << u"us,ru"_s << 1;
    QTest::newRow("alone") << u"ru"_s << 0;
    QTest::newRow("blanks") << u"us, ru"_s << 1;
    QTest::newRow("none") << u"us,by"_s << -1;
    QTest::newRow("beyond four groups") << u"us,de,fr,it,ru"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestKeyboardLayout::groupFromLayoutList()
{
    QFETCH(QString, layouts);
    QFETCH(int, group);
    QCOMPARE(xkb::russianGroupFromLayoutList(layouts), group);
}

void TestKeyboardLayout::activateIsHarmlessWithoutX11()
{
    // Runs only where the platform is not xcb; there, repeated activation and window switches have
    // no effect, and no Russian group is found.
    if (QGuiApplication::platformName() == u"xcb")
        QSKIP("runs where there is no X11 keyboard");
    QWidget window;
    auto *layout = new RussianKeyboardLayout(&window);
    layout->activate();
    layout->activate();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget other;
    other.show();
    other.activateWindow();
    window.activateWindow();
    QCOMPARE(layout->russianGroup(), -1);
}

#ifdef TEST_XKB
namespace {

using x11_keys::lockedGroup;
using x11_keys::lockGroup;

bool activate(QWidget *window)
{
    window->activateWindow();
    // Waits for Qt to see the window as active and then for the widget itself to report it, so
    // later group checks see the settled state.
    return QTest::qWaitForWindowActive(window) && waitUntil([window] { return window->isActiveWindow(); });
}

} // namespace
#endif

void TestKeyboardLayout::x11LocksRussianGroupWhileWindowIsActive()
{
#ifndef TEST_XKB
    QSKIP("built without X11");
#else
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X display (e.g. xvfb-run, with setxkbmap -layout us,ru)");

    QWidget mainWindow;
    mainWindow.setGeometry(10, 10, 200, 150);
    QWidget otherWindow;
    otherWindow.setGeometry(300, 10, 200, 150);
    otherWindow.show();
    mainWindow.show();
    QVERIFY(activate(&mainWindow));

    // The group in effect before any RussianKeyboardLayout exists, to compare with later.
    const int initial = lockedGroup();
    auto layout = std::make_unique<RussianKeyboardLayout>(&mainWindow);
    layout->activate();
    const int russian = layout->russianGroup();
    // Without a Russian group the test ends inside this branch.
    if (russian < 0) {
        // Without a Russian group the user's group is never touched.
        QCOMPARE(lockedGroup(), initial);
        QVERIFY(activate(&otherWindow));
        QVERIFY(activate(&mainWindow));
        QCOMPARE(lockedGroup(), initial);
        layout.reset();
        QCOMPARE(lockedGroup(), initial);
        GLOSSA_REQUIRE_RUSSIAN_GROUP(false);
    }
    // Any group other than the Russian one, to stand for a choice the user makes.
    const int user = russian == 0 ? 1 : 0;

    // Activated while the window is active: locked at once.
    WAIT_COMPARE(lockedGroup(), russian);

    QVERIFY(activate(&otherWindow));
    // Leaving for a window the layout does not know brings back the initial group.
    WAIT_COMPARE(lockedGroup(), initial);

    // The user's own choice while the program is in the background is what comes back.
    lockGroup(user);
    // The user's choice made in the background is what is restored next time the program loses
    // focus.
    QVERIFY(activate(&mainWindow));
    WAIT_COMPARE(lockedGroup(), russian);
    QVERIFY(activate(&otherWindow));
    WAIT_COMPARE(lockedGroup(), user);

    // At the end the user's group is given back too.
    QVERIFY(activate(&mainWindow));
    WAIT_COMPARE(lockedGroup(), russian);
    // Destroying the layout restores the group at once; a plain QCOMPARE, not a wait.
    layout.reset();
    QCOMPARE(lockedGroup(), user);
#endif
}

void TestKeyboardLayout::x11KeepsGroupWhileAddedWindowIsActive()
{
#ifndef TEST_XKB
    QSKIP("built without X11");
#else
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("needs an X display (e.g. xvfb-run, with setxkbmap -layout us,ru)");

    QWidget mainWindow;
    mainWindow.setGeometry(10, 10, 200, 150);
    // A window of the main window's own, as the search window is.
    auto *ownWindow = new QWidget(&mainWindow, Qt::Window);
    ownWindow->setGeometry(300, 10, 200, 150);
    QWidget otherWindow;
    otherWindow.setGeometry(10, 300, 200, 150);
    otherWindow.show();
    mainWindow.show();
    ownWindow->show();
    QVERIFY(activate(&mainWindow));

    const int initial = lockedGroup();
    auto layout = std::make_unique<RussianKeyboardLayout>(&mainWindow);
    layout->activate();
    // Registers the own window so that activating it counts as the program's own, keeping the
    // Russian group.
    layout->addWindow(ownWindow);
    const int russian = layout->russianGroup();
    GLOSSA_REQUIRE_RUSSIAN_GROUP(russian >= 0);
    WAIT_COMPARE(lockedGroup(), russian);

    // From the main window to its own window and back: the group stays.
    QVERIFY(activate(ownWindow));
    // A plain compare would pass before any change could arrive, so events run for 50 ms first.
    runEventsFor(50);
    QCOMPARE(lockedGroup(), russian);
    QVERIFY(activate(&mainWindow));
    QCOMPARE(lockedGroup(), russian);

    // Another program's window (here: one not added) gets the user's group.
    QVERIFY(activate(ownWindow));
    // Reached by way of the own window, the unregistered window still brings back the user's
    // group.
    QVERIFY(activate(&otherWindow));
    WAIT_COMPARE(lockedGroup(), initial);
    QVERIFY(activate(ownWindow));
    WAIT_COMPARE(lockedGroup(), russian);
    layout.reset();
    // At the end the initial group, which is the user's here, is restored.
    QCOMPARE(lockedGroup(), initial);
#endif
}

QTEST_MAIN(TestKeyboardLayout)
#include "tst_keyboard_layout.moc"
