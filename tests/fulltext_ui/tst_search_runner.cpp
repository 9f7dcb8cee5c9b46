// SPDX-License-Identifier: GPL-3.0-or-later
// The search window's background queries: the newest wins. A query
// superseded while it runs is cancelled and its outcome never delivered,
// whether or not it heeds the cancellation; one superseded while it waits
// never runs.

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include "event_wait.h"
#include "fulltext_ui/search_runner.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace {

// Both parses a query for the runner and gives the expected terms that delivered queries are
// compared against.
FullTextQuery queryOf(const QString &word)
{
    return parseFullTextQuery(word);
}

// A query whose work runs until it is released or, when it heeds it, until
// it is cancelled; what it saw is recorded.
struct SlowWork
{
    // Copied into the work lambda by value. If it is true, the work throws once it sees the cancel
    // flag; if it is false, the work keeps running until released.
    bool heedsCancel = true;
    // Shared pointers, so the lambda running on the runner's thread and the test thread see the
    // same flags even after the work is moved. The flags are atomics because one thread writes
    // them while the other reads.
    std::shared_ptr<std::atomic<bool>> started = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> sawCancel = std::make_shared<std::atomic<bool>>(false);

    // The returned work spins until released. Each time round it records a seen cancellation, and
    // throws if heedsCancel is set. It yields the thread between checks. When released, it returns
    // one hit carrying the given headword, so the test can tell whose outcome was delivered.
    SearchRunner::Work work(const QString &headword) const
    {
        return [headword, heeds = heedsCancel, started = started, released = released,
                sawCancel = sawCancel](const FullTextQuery &, const std::atomic<bool> &cancelled) {
            started->store(true);
            while (!released->load()) {
                if (cancelled.load()) {
                    sawCancel->store(true);
                    if (heeds)
                        throw Exception(u"cancelled"_s);
                }
                QThread::yieldCurrentThread();
            }
            SearchOutcome outcome;
            FullTextHit hit;
            hit.headword = headword;
            outcome.hits.append(hit);
            outcome.count = 1;
            return outcome;
        };
    }
};

// Returns at once with one hit named by headword. When a counter is given, it is bumped on every
// run; by default it is null and nothing is counted.
SearchRunner::Work quickWork(const QString &headword, std::shared_ptr<std::atomic<int>> runs = {})
{
    return [headword, runs](const FullTextQuery &, const std::atomic<bool> &) {
        if (runs)
            ++*runs;
        SearchOutcome outcome;
        FullTextHit hit;
        hit.headword = headword;
        outcome.hits.append(hit);
        outcome.count = 1;
        return outcome;
    };
}

// One element per finished emission: argument 1 is the SearchOutcome, and its first hit's headword
// is taken, or an empty string if there are no hits.
QStringList deliveredHeadwords(const QSignalSpy &spy)
{
    QStringList headwords;
    for (const QList<QVariant> &args : spy) {
        const auto outcome = args.at(1).value<SearchOutcome>();
        headwords.append(outcome.hits.isEmpty() ? QString() : outcome.hits.first().headword);
    }
    return headwords;
}

} // namespace

class tst_SearchRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void supersededWhileRunning_neverDelivered_data();
    void supersededWhileRunning_neverDelivered();
    void supersededWhileWaiting_neverRuns();
    void cancel_deliversNothing();
    void destroyedWhileRunning_cancelsAndWaits();
    void workError_deliveredAsError();
};

void tst_SearchRunner::supersededWhileRunning_neverDelivered_data()
{
    QTest::addColumn<bool>("heedsCancel");
    // A query that stops when cancelled, and one that runs to its end anyway
    // (it was past its last step): neither is shown.
    QTest::newRow("stops when cancelled") << true;
    QTest::newRow("ends regardless") << false;
}

// Waiting for "started" makes sure the old query is running, not queued, when it is superseded.
// busy() stays true while it still spins. Only after the cancel has been seen is it released, so
// both rows test a superseded query that then ends. Only NEW is delivered, and argument 0 of
// finished carries NEW's query.
void tst_SearchRunner::supersededWhileRunning_neverDelivered()
{
    QFETCH(bool, heedsCancel);
    SearchRunner runner;
    QSignalSpy delivered(&runner, &SearchRunner::finished);
    SlowWork slow;
    slow.heedsCancel = heedsCancel;

    runner.run(queryOf(u"л"_s), slow.work(u"OLD"_s));
    WAIT_VERIFY(slow.started->load());
    runner.run(queryOf(u"лошадь"_s), quickWork(u"NEW"_s));
    QVERIFY(runner.busy());
    WAIT_VERIFY(slow.sawCancel->load());
    slow.released->store(true);

    WAIT_VERIFY(!runner.busy());
    QCOMPARE(deliveredHeadwords(delivered), QStringList{u"NEW"_s});
    QCOMPARE(delivered.first().at(0).value<FullTextQuery>().terms, queryOf(u"лошадь"_s).terms);
}

// FIRST ignores cancellation and keeps running, so MIDDLE can only wait. LAST replaces it before
// FIRST is released. MIDDLE's counter staying at 0 shows that a replaced waiting query is dropped,
// not run and then discarded.
void tst_SearchRunner::supersededWhileWaiting_neverRuns()
{
    SearchRunner runner;
    QSignalSpy delivered(&runner, &SearchRunner::finished);
    SlowWork slow;
    slow.heedsCancel = false;
    auto middleRuns = std::make_shared<std::atomic<int>>(0);

    runner.run(queryOf(u"л"_s), slow.work(u"FIRST"_s));
    WAIT_VERIFY(slow.started->load());
    runner.run(queryOf(u"ло"_s), quickWork(u"MIDDLE"_s, middleRuns));
    runner.run(queryOf(u"лош"_s), quickWork(u"LAST"_s));
    slow.released->store(true);

    WAIT_VERIFY(!runner.busy());
    QCOMPARE(deliveredHeadwords(delivered), QStringList{u"LAST"_s});
    QCOMPARE(middleRuns->load(), 0);
}

void tst_SearchRunner::cancel_deliversNothing()
{
    SearchRunner runner;
    QSignalSpy delivered(&runner, &SearchRunner::finished);
    SlowWork slow;
    slow.heedsCancel = false;

    runner.run(queryOf(u"л"_s), slow.work(u"OLD"_s));
    WAIT_VERIFY(slow.started->load());
    runner.cancel();
    // The cancel flag may already be seen when cancel() returns, or only later on the worker
    // thread, so both are accepted.
    QVERIFY(slow.sawCancel->load() || waitUntil([&] { return slow.sawCancel->load(); }));
    slow.released->store(true);
    WAIT_VERIFY(!runner.busy());
    QVERIFY(delivered.isEmpty());

    // The next query is delivered as usual.
    runner.run(queryOf(u"дом"_s), quickWork(u"ДОМ"_s));
    WAIT_COMPARE(deliveredHeadwords(delivered), QStringList{u"ДОМ"_s});
}

// The work is never released, and heedsCancel defaults to true, so it can end only by throwing on
// the cancel flag. "slow" outlives the runner, which keeps its flags readable after the runner's
// destructor returns.
void tst_SearchRunner::destroyedWhileRunning_cancelsAndWaits()
{
    SlowWork slow;
    {
        SearchRunner runner;
        runner.run(queryOf(u"л"_s), slow.work(u"OLD"_s));
        WAIT_VERIFY(slow.started->load());
    }
    // The runner waited for its query, which it had cancelled.
    QVERIFY(slow.sawCancel->load());
}

void tst_SearchRunner::workError_deliveredAsError()
{
    SearchRunner runner;
    QSignalSpy delivered(&runner, &SearchRunner::finished);
    // The explicit return type is needed because the body only throws. The thrown message must
    // come back as outcome.error in exactly one finished emission, with no hits.
    runner.run(queryOf(u"дом"_s), [](const FullTextQuery &, const std::atomic<bool> &) -> SearchOutcome {
        throw Exception(u"the disk is gone"_s);
    });
    WAIT_COMPARE(delivered.size(), 1);
    const auto outcome = delivered.first().at(1).value<SearchOutcome>();
    QCOMPARE(outcome.error, u"the disk is gone"_s);
    QVERIFY(outcome.hits.isEmpty());
}

QTEST_GUILESS_MAIN(tst_SearchRunner)
#include "tst_search_runner.moc"
