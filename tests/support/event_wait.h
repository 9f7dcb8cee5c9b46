// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Waiting in a test for something the event loop brings about.
//
// QTest::qWaitFor() and the QTRY_ macros of Qt 6.4 sleep 10 ms between
// passes of the event loop. The web engine runs its browser side as a chain
// of short tasks posted to that loop, so every hop of a page load or a script
// call waits out a sleep: a page that loads in 20 ms takes seconds under them.
// waitUntil() blocks in the event loop instead and wakes on the next event; a
// short timer wakes it for conditions that no event announces.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <type_traits>

template<typename Predicate>
[[nodiscard]] bool waitUntil(Predicate predicate, int timeoutMs = 5000)
{
    if (predicate())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer wake;
    wake.start(5);
    do {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // What deleteLater() left for the loop that the test runs in.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (predicate())
            return true;
    } while (!deadline.hasExpired());
    return predicate();
}

// Lets the event loop run for a while, as runEventsFor() does, without sleeping.
inline void runEventsFor(int ms)
{
    (void)waitUntil([] { return false; }, ms);
}

namespace waitDetail {

// Equality as QCOMPARE judges it: floating-point values within its fuzziness.
template<typename A, typename B>
bool equalAsCompared(const A &actual, const B &expected)
{
    if constexpr (std::is_floating_point_v<A> && std::is_floating_point_v<B>)
        return qFuzzyCompare(actual, expected);
    else
        return actual == expected;
}

} // namespace waitDetail

// QTRY_VERIFY and QTRY_COMPARE over waitUntil(), with the same messages on failure.
#define WAIT_VERIFY_WITH_TIMEOUT(expr, timeoutMs)                                                                      \
    do {                                                                                                               \
        (void)waitUntil([&] { return bool(expr); }, timeoutMs);                                                        \
        QVERIFY(expr);                                                                                                 \
    } while (false)
#define WAIT_VERIFY(expr) WAIT_VERIFY_WITH_TIMEOUT(expr, 5000)
#define WAIT_VERIFY2_WITH_TIMEOUT(expr, message, timeoutMs)                                                            \
    do {                                                                                                               \
        (void)waitUntil([&] { return bool(expr); }, timeoutMs);                                                        \
        QVERIFY2(expr, message);                                                                                       \
    } while (false)
#define WAIT_VERIFY2(expr, message) WAIT_VERIFY2_WITH_TIMEOUT(expr, message, 5000)
#define WAIT_COMPARE_WITH_TIMEOUT(actual, expected, timeoutMs)                                                         \
    do {                                                                                                               \
        (void)waitUntil([&] { return waitDetail::equalAsCompared(actual, expected); }, timeoutMs);                     \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)
#define WAIT_COMPARE(actual, expected) WAIT_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
