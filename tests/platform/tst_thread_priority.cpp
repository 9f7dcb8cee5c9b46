// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <QThread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/thread_priority.h"

namespace {

// On Linux, PRIO_PROCESS with a thread id returns that one thread's nice value.
int niceOfThread(pid_t thread)
{
    return getpriority(PRIO_PROCESS, id_t(thread));
}

pid_t currentThreadId()
{
    // The kernel's id for the calling thread, which getpriority accepts above.
    return pid_t(syscall(SYS_gettid));
}

} // namespace

class TestThreadPriority : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lowersTheCallingThreadAlone_data();
    void lowersTheCallingThreadAlone();
};

void TestThreadPriority::lowersTheCallingThreadAlone_data()
{
    QTest::addColumn<QList<int>>("calls");
    QTest::addColumn<int>("raisedBy");

    QTest::newRow("once") << QList<int>{10} << 10;
    // 10 + 15 would give 25, but nice stops at 19; the check below also caps before plus raisedBy
    // at 19.
    QTest::newRow("twice, up to 19 at most") << QList<int>{10, 15} << 19;
}

// The rest of the process, the window's thread above all, keeps its share.
void TestThreadPriority::lowersTheCallingThreadAlone()
{
    QFETCH(QList<int>, calls);
    QFETCH(int, raisedBy);
    // The main thread's value, read before the worker runs, to prove afterwards that it was left
    // alone.
    const int mainBefore = niceOfThread(currentThreadId());
    int before = 0;
    int after = 0;
    QThread *thread = QThread::create([&] {
        before = niceOfThread(currentThreadId());
        for (const int steps : calls)
            lowerCurrentThreadPriority(steps);
        after = niceOfThread(currentThreadId());
    });
    thread->start();
    // The worker must finish within 10 s before before and after are read.
    QVERIFY(thread->wait(10'000));
    delete thread;
    // min keeps the expectation within 19 even when the thread already started above 0.
    QCOMPARE(after, std::min(before + raisedBy, 19));
    QCOMPARE(niceOfThread(currentThreadId()), mainBefore);
    // The query with id 0 still reports the same value as before.
    QCOMPARE(getpriority(PRIO_PROCESS, 0), mainBefore);
}

QTEST_GUILESS_MAIN(TestThreadPriority)
#include "tst_thread_priority.moc"
