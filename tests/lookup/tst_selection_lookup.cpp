// SPDX-License-Identifier: GPL-3.0-or-later
// The double-click look-up's rule against a stand-in view: when the tick
// reads the selection, when it waits for the engine's, and which texts it
// hands out.

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "event_wait.h"
#include "lookup/selection_lookup.h"

using namespace Qt::StringLiterals;

namespace {

// A view whose selection the test sets; each change is reported as the
// engine reports it.
struct StandInView
{
    QString selection;
};

// The main window's wiring: a 100 ms tick timer whose timeout runs tick().
struct Wiring
{
    StandInView view;
    QTimer tickTimer;
    SelectionLookup lookup{&tickTimer, [this] { return view.selection; }};
    QSignalSpy lookedUp{&lookup, &SelectionLookup::lookUp};

    Wiring()
    {
        tickTimer.setInterval(100);
        QObject::connect(&tickTimer, &QTimer::timeout, &lookup, &SelectionLookup::tick);
    }

    void select(const QString &text)
    {
        view.selection = text;
        lookup.selectionChanged();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const QList<QVariant> &args : lookedUp)
            result.append(args.at(0).toString());
        return result;
    }
};

} // namespace

class tst_SelectionLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tick_takesTrimmedSelectionWithinLimit_data();
    void tick_takesTrimmedSelectionWithinLimit();
    void events_data();
    void events();
    void doubleClick_armsOneTick();
    void doubleClick_whileArmed_doesNotPutTheTickOff();
    void wait_runsOut_nothingLookedUp();
};

void tst_SelectionLookup::tick_takesTrimmedSelectionWithinLimit_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("lookedUp"); // empty: nothing

    const QString a130(130, u'а');
    QTest::newRow("word") << u"свет"_s << u"свет"_s;
    QTest::newRow("blanks, tabs and line breaks at the ends") << u" \t\r\nсвет лампы\n "_s << u"свет лампы"_s;
    QTest::newRow("control characters at the ends") << u"\x01\x1Fсвет\x7F"_s << u"свет"_s;
    QTest::newRow("punctuation around, stress mark, line break inside") << u"«све\u0301т\nлампы»,"_s << u"свет лампы"_s;
    QTest::newRow("control character inside") << u"св\x07ет"_s << QString();
    QTest::newRow("130 units") << a130 << a130;
    QTest::newRow("131 units") << QString(131, u'а') << QString();
    QTest::newRow("130 units between blanks") << (u"  "_s + a130 + u"\n"_s) << a130;
    QTest::newRow("blanks only") << u" \n\t "_s << QString();
    QTest::newRow("nothing selected") << QString() << QString();
}

void tst_SelectionLookup::tick_takesTrimmedSelectionWithinLimit()
{
    QFETCH(QString, selection);
    QFETCH(QString, lookedUp);
    Wiring w;
    w.view.selection = selection;

    // A tick with no double-click pending reads the selection at once.
    w.lookup.tick();

    QCOMPARE(w.texts(), lookedUp.isEmpty() ? QStringList{} : QStringList{lookedUp});
    QVERIFY(!w.lookup.waiting());
}

// Steps: "double-click", "tick", "arm" (the owner starts the tick timer
// itself, as at the window's creation), "select <text>" (the engine reports a
// new selection; "select" alone: nothing selected), "quietly <text>" (the
// selection before the test starts watching).
void tst_SelectionLookup::events_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lookedUp");
    QTest::addColumn<bool>("waiting");

    QTest::newRow("selection made before the tick")
        << QStringList{u"quietly лампа"_s, u"double-click"_s, u"select свет"_s, u"tick"_s} << QStringList{u"свет"_s}
        << false;
    QTest::newRow("tick before the selection: waits for it")
        << QStringList{u"quietly лампа"_s, u"double-click"_s, u"tick"_s} << QStringList{} << true;
    QTest::newRow("tick before the selection, then it comes")
        << QStringList{u"quietly лампа"_s, u"double-click"_s, u"tick"_s, u"select свет"_s} << QStringList{u"свет"_s}
        << false;
    QTest::newRow("engine clears the old selection, then selects")
        << QStringList{u"quietly лампа"_s, u"double-click"_s, u"tick"_s, u"select"_s, u"select свет"_s}
        << QStringList{u"свет"_s} << false;
    QTest::newRow("cleared before the tick, selected after")
        << QStringList{u"double-click"_s, u"select"_s, u"tick"_s, u"select свет"_s} << QStringList{u"свет"_s} << false;
    QTest::newRow("one look-up; later selections are not looked up")
        << QStringList{u"double-click"_s, u"tick"_s, u"select свет"_s, u"select дом"_s} << QStringList{u"свет"_s}
        << false;
    QTest::newRow("awaited selection too long: nothing, no more waiting")
        << QStringList{u"double-click"_s, u"tick"_s, u"select "_s + QString(131, u'б'), u"select дом"_s}
        << QStringList{} << false;
    QTest::newRow("selection changes before the tick: the one at the tick")
        << QStringList{u"double-click"_s, u"select свет"_s, u"select дом"_s, u"tick"_s} << QStringList{u"дом"_s}
        << false;
    QTest::newRow("tick without a double-click reads the old selection")
        << QStringList{u"quietly лампа"_s, u"tick"_s} << QStringList{u"лампа"_s} << false;
    QTest::newRow("double-click while the owner's tick is armed: read at once")
        << QStringList{u"quietly лампа"_s, u"arm"_s, u"double-click"_s, u"tick"_s} << QStringList{u"лампа"_s} << false;
    QTest::newRow("two look-ups in turn")
        << QStringList{u"double-click"_s, u"select свет"_s, u"tick"_s, u"double-click"_s, u"tick"_s, u"select дом"_s}
        << QStringList{u"свет"_s, u"дом"_s} << false;
}

void tst_SelectionLookup::events()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lookedUp);
    QFETCH(bool, waiting);
    Wiring w;

    for (const QString &step : steps) {
        if (step == u"double-click"_s)
            w.lookup.doubleClicked();
        else if (step == u"tick"_s)
            w.lookup.tick();
        else if (step == u"arm"_s)
            w.tickTimer.start();
        else if (step.startsWith(u"select"_s))
            w.select(step.mid(7));
        else if (step.startsWith(u"quietly "_s))
            w.view.selection = step.mid(8);
        else
            QFAIL(qPrintable(u"unknown step "_s + step));
    }

    QCOMPARE(w.texts(), lookedUp);
    QCOMPARE(w.lookup.waiting(), waiting);
    QVERIFY(!w.tickTimer.isActive());
}

void tst_SelectionLookup::doubleClick_armsOneTick()
{
    Wiring w;
    QSignalSpy ticks(&w.tickTimer, &QTimer::timeout);
    w.view.selection = u"свет"_s;

    w.lookup.doubleClicked();
    QVERIFY(w.tickTimer.isActive());
    w.select(u"лампа"_s);

    WAIT_COMPARE(w.lookedUp.size(), 1);
    QCOMPARE(w.texts(), QStringList{u"лампа"_s});
    // Stopped after its one tick: no second can come.
    QVERIFY(!w.tickTimer.isActive());
    QCOMPARE(ticks.size(), 1);
}

void tst_SelectionLookup::doubleClick_whileArmed_doesNotPutTheTickOff()
{
    Wiring w;
    w.lookup.doubleClicked();
    // Some of the tick's time has gone (looked at often, to stop short of the tick).
    QVERIFY(waitUntil([&] { return w.tickTimer.remainingTime() < w.tickTimer.interval() - 20; }));
    const int remaining = w.tickTimer.remainingTime();
    QVERIFY(remaining >= 0);

    w.lookup.doubleClicked();

    QVERIFY(w.tickTimer.remainingTime() <= remaining);
}

void tst_SelectionLookup::wait_runsOut_nothingLookedUp()
{
    Wiring w;
    w.view.selection = u"лампа"_s;
    w.lookup.doubleClicked();
    w.lookup.tick();
    QVERIFY(w.lookup.waiting());

    WAIT_VERIFY_WITH_TIMEOUT(!w.lookup.waiting(), SelectionLookup::MaxWaitMs * 3);
    QCOMPARE(w.lookedUp.size(), 0);

    // The double-click is forgotten: the next tick reads what is selected at
    // once, and later selection changes look nothing up.
    w.lookup.tick();
    QCOMPARE(w.texts(), QStringList{u"лампа"_s});
    w.select(u"свет"_s);
    QCOMPARE(w.texts(), QStringList{u"лампа"_s});
}

QTEST_GUILESS_MAIN(tst_SelectionLookup)
#include "tst_selection_lookup.moc"
