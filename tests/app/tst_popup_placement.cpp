// SPDX-License-Identifier: GPL-3.0-or-later
// Where the look-up popup goes: at the pointer, wholly on the available area
// of the pointer's screen, whatever the pointer's place and the popup's size.

#include <QTest>

#include "app/popup_placement.h"

using popup_placement::PointerGap;
using popup_placement::rectAt;

class tst_PopupPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rectAt_data();
    void rectAt();
    void rectAt_alwaysOnTheArea();
};

void tst_PopupPlacement::rectAt_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");

    const QRect screen(0, 0, 1280, 1024);
    const QSize popup(400, 300);
    constexpr int g = PointerGap;
    QTest::newRow("room below and right") << QPoint(100, 100) << popup << screen << QRect(100 + g, 100 + g, 400, 300);
    QTest::newRow("right edge: left of the pointer")
        << QPoint(1200, 100) << popup << screen << QRect(1200 - g - 400, 100 + g, 400, 300);
    QTest::newRow("bottom edge: above the pointer")
        << QPoint(100, 1000) << popup << screen << QRect(100 + g, 1000 - g - 300, 400, 300);
    QTest::newRow("bottom right corner") << QPoint(1279, 1023) << popup << screen
                                         << QRect(1279 - g - 400, 1023 - g - 300, 400, 300);
    QTest::newRow("just fits right of the pointer")
        << QPoint(1280 - g - 400, 0) << popup << screen << QRect(1280 - 400, g, 400, 300);
    QTest::newRow("fits on neither side: against the right edge")
        << QPoint(700, 100) << QSize(800, 300) << screen << QRect(480, 100 + g, 800, 300);
    QTest::newRow("wider than the screen")
        << QPoint(10, 10) << QSize(2000, 300) << screen << QRect(0, 10 + g, 1280, 300);
    QTest::newRow("larger than the screen both ways")
        << QPoint(640, 512) << QSize(5000, 5000) << screen << QRect(screen);
    // A second screen right of the first; the panel takes its top 30 pixels.
    const QRect second(1280, 30, 1920, 1050);
    QTest::newRow("second screen, under its panel")
        << QPoint(1300, 10) << popup << second << QRect(1300 + g, 30, 400, 300);
    QTest::newRow("second screen, right edge")
        << QPoint(3190, 500) << popup << second << QRect(3190 - g - 400, 500 + g, 400, 300);
    QTest::newRow("screen left of the origin")
        << QPoint(-10, 300) << popup << QRect(-1024, 0, 1024, 768) << QRect(-10 - g - 400, 300 + g, 400, 300);
    QTest::newRow("no area known: at the pointer")
        << QPoint(50, 60) << popup << QRect() << QRect(50 + g, 60 + g, 400, 300);
}

void tst_PopupPlacement::rectAt()
{
    QFETCH(QPoint, pointer);
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);

    QCOMPARE(popup_placement::rectAt(pointer, size, area), expected);
}

// Every pointer over a grid of a small screen and its surroundings, and sizes
// from tiny to larger than the screen: the popup lies wholly on the screen,
// never under the pointer, and next to it wherever the screen has room.
void tst_PopupPlacement::rectAt_alwaysOnTheArea()
{
    const QRect area(100, 50, 640, 480);
    for (const QSize size : {QSize(1, 1), QSize(200, 100), QSize(630, 470), QSize(640, 480), QSize(900, 900)}) {
        for (int x = area.left() - 20; x <= area.right() + 20; x += 13) {
            for (int y = area.top() - 20; y <= area.bottom() + 20; y += 11) {
                const QPoint pointer(x, y);
                const QRect rect = popup_placement::rectAt(pointer, size, area);
                const QByteArray where = QByteArray::number(x) + ',' + QByteArray::number(y) + ' '
                    + QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
                QVERIFY2(area.contains(rect), where.constData());
                QVERIFY2(rect.width() == qMin(size.width(), area.width()), where.constData());
                const bool roomBeside = size.width() + PointerGap < area.width() / 2
                    && size.height() + PointerGap < area.height() / 2;
                if (roomBeside && area.contains(pointer)) {
                    QVERIFY2(!rect.contains(pointer), where.constData());
                    QVERIFY2(rect.adjusted(-PointerGap - 1, -PointerGap - 1, PointerGap + 1, PointerGap + 1)
                                 .contains(pointer),
                             where.constData());
                }
            }
        }
    }
}

QTEST_APPLESS_MAIN(tst_PopupPlacement)
#include "tst_popup_placement.moc"
