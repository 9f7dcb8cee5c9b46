#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "platform/background_work.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

class tst_BackgroundWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventsFlowWhileWorkRuns();
    void workRunsOnAnotherThread();
    void failure_thrownToTheCaller();
    void instantWork_returns();
};

void tst_BackgroundWork::eventsFlowWhileWorkRuns()
{
    // The work waits for a timer of this thread: it ends only if this
    // thread's events are handled meanwhile.
    std::atomic<bool> fired = false;
    QTimer::singleShot(20, this, [&] { fired = true; });
    runBesideEventLoop([&] {
        for (int i = 0; i < 1000 && !fired; ++i)
            QThread::msleep(5);
    });
    QVERIFY(fired);
}

void tst_BackgroundWork::workRunsOnAnotherThread()
{
    QThread *worker = nullptr;
    runBesideEventLoop([&] { worker = QThread::currentThread(); });
    QVERIFY(worker);
    QVERIFY(worker != QThread::currentThread());
}

void tst_BackgroundWork::failure_thrownToTheCaller()
{
    try {
        runBesideEventLoop([] { throw EFOpenError(u"Cannot open file \"x\"."_s); });
        QFAIL("nothing was thrown");
    } catch (const EFOpenError &error) {
        QCOMPARE(error.message(), u"Cannot open file \"x\"."_s);
    }
}

void tst_BackgroundWork::instantWork_returns()
{
    // Work that ends before the wait begins must not leave the caller waiting.
    for (int i = 0; i < 50; ++i)
        runBesideEventLoop([] {});
}

QTEST_GUILESS_MAIN(tst_BackgroundWork)
#include "tst_background_work.moc"
