// SPDX-License-Identifier: GPL-3.0-or-later
// Raising the window for another start: the user's time read from an X11
// startup id, and the activation on a platform that cannot activate.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "platform_gui/window_activation.h"

using namespace Qt::StringLiterals;

// Checks how startupIdTime reads ids, and that activateForRequest brings a minimized window back
// whatever token it gets.
class tst_WindowActivation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startupIdTime_data();
    void startupIdTime();
    void activate_withAnyToken_keepsTheWindowShown();
};

void tst_WindowActivation::startupIdTime_data()
{
    QTest::addColumn<QString>("startupId");
    QTest::addColumn<qulonglong>("time");

    QTest::newRow("none") << QString() << 0ull;
    QTest::newRow("desktop's id") << u"gnome-shell-1234-host-glossa-0_TIME5678"_s << 5678ull;
    // Only the digits after the last _TIME count: 42, not 1.
    QTest::newRow("last _TIME counts") << u"a_TIME1_TIME42"_s << 42ull;
    QTest::newRow("no time") << u"kwin-1234-host"_s << 0ull;
    QTest::newRow("time not a number") << u"x_TIMEnow"_s << 0ull;
    // 4294967296 is one past the largest 32-bit unsigned value and is refused as 0; the next row
    // shows the largest is kept.
    QTest::newRow("time beyond 32 bits") << u"x_TIME4294967296"_s << 0ull;
    QTest::newRow("largest time") << u"x_TIME4294967295"_s << 4294967295ull;
    QTest::newRow("Wayland token") << u"8b4c0bb0-5d5e-4e47-9c1e-2b0c1e4b7d10"_s << 0ull;
}

void tst_WindowActivation::startupIdTime()
{
    QFETCH(QString, startupId);
    QFETCH(qulonglong, time);
    // Cast to qulonglong so each row compares against the column's type.
    QCOMPARE(qulonglong(::startupIdTime(startupId)), time);
}

void tst_WindowActivation::activate_withAnyToken_keepsTheWindowShown()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Minimized first, so the checks below can see the activation undo it.
    window.showMinimized();

    activateForRequest(&window, u"x_TIME42"_s);
    // An empty token is accepted as well.
    activateForRequest(&window, QString());
    // A null window must be tolerated.
    activateForRequest(nullptr, u"x"_s);

    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    // Only Wayland takes the token from the environment.
    QVERIFY(qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN"));
}

QTEST_MAIN(tst_WindowActivation)
#include "tst_window_activation.moc"
