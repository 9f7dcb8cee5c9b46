// SPDX-License-Identifier: GPL-3.0-or-later
// The search window's place: beside the main window on the side with room,
// else over as little of the article view as the screens allow; a remembered
// place kept on a screen that still shows it. Screen layouts as tables.

#include <QTest>

#include <algorithm>

#include "fulltext_ui/window_placement.h"

using Screens = QList<QRect>;

class tst_WindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot adds rows, and QTest runs the slot of the same name once per row, reading
    // the columns back with QFETCH by their names.
    void placeBeside_data();
    void placeBeside();
    void keepOnScreens_data();
    void keepOnScreens();
};

void tst_WindowPlacement::placeBeside_data()
{
    // All rectangles are x, y, width, height; a screen's rectangle is the area a window may use,
    // so a panel's strip is left out of it.
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("view"); // the article view, right of the word list
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("placed");
    const Screens fullHd{{0, 0, 1920, 1080}};
    const QSize size(460, 520);

    // The owner's right edge is 100 + 1000 = 1100, and 1920 - 1100 = 820 is at least 460, so the
    // window goes at x 1100 and keeps the owner's top.
    QTest::newRow("room on the right") << fullHd << QRect(100, 100, 1000, 800) << QRect(400, 130, 700, 770) << size
                                       << QRect(1100, 100, 460, 520);
    QTest::newRow("room on both sides: the right")
        << fullHd << QRect(700, 100, 500, 500) << QRect(900, 130, 300, 470) << size << QRect(1200, 100, 460, 520);
    // The right gap, 1920 - 1800 = 120, is narrower than 460, but the left gap of 800 fits, so x =
    // 800 - 460 = 340.
    QTest::newRow("room on the left only")
        << fullHd << QRect(800, 100, 1000, 800) << QRect(1100, 130, 700, 770) << size << QRect(340, 100, 460, 520);
    // The owner's top plus the height is 700 + 520 = 1220, which is past 1080, so the top is
    // pulled up to 1080 - 520 = 560.
    QTest::newRow("main window low: moved up on the screen")
        << fullHd << QRect(100, 700, 1000, 370) << QRect(400, 730, 700, 340) << size << QRect(1100, 560, 460, 520);
    // The view begins at x 400, so x 0 to 460 overlaps the view only from 400 to 460.
    QTest::newRow("no room: over the word list, not the view")
        << fullHd << QRect(0, 0, 1920, 1080) << QRect(400, 30, 1520, 1050) << size << QRect(0, 0, 460, 520);
    // The view ends at x 1500, so x 1460 to 1920 overlaps the view only from 1460 to 1500.
    QTest::newRow("no room, view on the left: over the right edge")
        << fullHd << QRect(0, 0, 1920, 1080) << QRect(0, 30, 1500, 1050) << size << QRect(1460, 0, 460, 520);
    QTest::newRow("second screen on the right")
        << Screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}} << QRect(0, 0, 1920, 1080) << QRect(400, 30, 1520, 1050)
        << size << QRect(1920, 0, 460, 520);
    QTest::newRow("second screen on the left")
        << Screens{{-1280, 0, 1280, 1024}, {0, 0, 1920, 1080}} << QRect(0, 0, 1920, 1080) << QRect(400, 30, 1520, 1050)
        << size << QRect(-460, 0, 460, 520);
    // The owner spans both screens; its right edge is 1900, and 1900 + 460 = 2360 fits within the
    // second screen's right edge of 2560.
    QTest::newRow("main window across two screens")
        << Screens{{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}} << QRect(900, 100, 1000, 700)
        << QRect(1200, 130, 700, 670) << size << QRect(1900, 100, 460, 520);
    // The requested height of 900 exceeds 768, so the height is cut to the screen's and the top
    // set to 0.
    QTest::newRow("taller than the screen: as tall as it")
        << Screens{{0, 0, 1366, 768}} << QRect(0, 0, 800, 700) << QRect(300, 0, 500, 700) << QSize(460, 900)
        << QRect(800, 0, 460, 768);
    // Neither side has room; the left covers less of the view, and stops at the panel.
    QTest::newRow("panel on the left: the available area")
        << Screens{{64, 0, 1856, 1080}} << QRect(200, 50, 1300, 900) << QRect(500, 80, 1000, 870) << size
        << QRect(64, 50, 460, 520);
    // With no screens the window sits right of the owner, unclamped, and the containment check in
    // placeBeside is skipped.
    QTest::newRow("no screen known: on the right")
        << Screens{} << QRect(100, 100, 1000, 800) << QRect(400, 130, 700, 770) << size << QRect(1100, 100, 460, 520);
}

void tst_WindowPlacement::placeBeside()
{
    QFETCH(Screens, screens);
    QFETCH(QRect, owner);
    QFETCH(QRect, view);
    QFETCH(QSize, size);
    QFETCH(QRect, placed);

    // The leading :: calls the free function rather than this slot of the same name.
    const QRect got = ::placeBeside(screens, owner, view, size);

    QCOMPARE(got, placed);
    // Wholly on a screen, whenever there is one.
    if (!screens.isEmpty())
        QVERIFY(std::any_of(screens.begin(), screens.end(), [&](const QRect &s) { return s.contains(got); }));
}

void tst_WindowPlacement::keepOnScreens_data()
{
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QRect>("remembered");
    QTest::addColumn<QRect>("kept"); // null: placed anew
    const Screens two{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};

    QTest::newRow("on a screen") << two << QRect(2000, 100, 460, 520) << QRect(2000, 100, 460, 520);
    // The right edge 2900 + 460 = 3360 passes 3200, so x = 3200 - 460 = 2740; the bottom 700 + 520
    // = 1220 passes 1024, so y = 1024 - 520 = 504.
    QTest::newRow("partly past an edge: moved onto it")
        << two << QRect(2900, 700, 460, 520) << QRect(2740, 504, 460, 520);
    // 120 px lie on the first screen and 340 on the second, so the window is moved onto the second
    // at x 1920.
    QTest::newRow("across two screens: onto the one showing most")
        << two << QRect(1800, 100, 460, 520) << QRect(1920, 100, 460, 520);
    QTest::newRow("its screen gone") << Screens{{0, 0, 1920, 1080}} << QRect(2000, 100, 460, 520) << QRect();
    // It spans y -900 to -380, which touches no screen, so the result is null.
    QTest::newRow("above every screen") << two << QRect(100, -900, 460, 520) << QRect();
    QTest::newRow("larger than its screen now")
        << Screens{{0, 0, 1024, 768}} << QRect(500, 100, 1200, 900) << QRect(0, 0, 1024, 768);
}

void tst_WindowPlacement::keepOnScreens()
{
    QFETCH(Screens, screens);
    QFETCH(QRect, remembered);
    QFETCH(QRect, kept);
    QCOMPARE(::keepOnScreens(screens, remembered), kept);
}

QTEST_GUILESS_MAIN(tst_WindowPlacement)
#include "tst_window_placement.moc"
