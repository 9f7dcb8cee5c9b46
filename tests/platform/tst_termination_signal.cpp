// SPDX-License-Identifier: GPL-3.0-or-later
// A request to end the program from outside arrives as a signal on the event
// loop, so that the program can close the way its user would.

#include <QSignalSpy>
#include <QTest>

#include <csignal>

#include "event_wait.h"
#include "platform/termination_signal.h"

class TestTerminationSignal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signal_arrivesOnTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signal_arrivesOnTheEventLoop()
    {
        QFETCH(int, signalNumber);
        TerminationSignal termination;
        QSignalSpy received(&termination, &TerminationSignal::received);
        QCOMPARE(std::raise(signalNumber), 0);
        // The handler only wrote into the pipe; nothing runs until the loop does.
        QCOMPARE(received.size(), 0);
        WAIT_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), signalNumber);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignal)
#include "tst_termination_signal.moc"
