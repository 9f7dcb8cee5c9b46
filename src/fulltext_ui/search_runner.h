// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "fulltext/full_text_index.h"
#include "fulltext/full_text_query.h"

class QThread;

// What one query found, or why it found nothing.
struct SearchOutcome
{
    QList<FullTextHit> hits;
    int64_t count = 0; // all the articles that match, not only those in hits
    QString error; // empty when the query ran
    bool damaged = false; // the index file turned out damaged
    bool preliminary = false; // a first answer; the ranked one is still to come
};

// Runs full-text queries off the GUI thread, one at a time, the newest
// winning: a query asked for while another runs cancels that one (its
// connection is interrupted through the flag the work is given), and only
// the outcome of the latest query asked for is ever delivered. A query asked
// for meanwhile waits for the cancelled one to end, so a connection is never
// used by two threads at once. Each query runs on a thread of its own
// (QThread::create and its finished signal).
class SearchRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchRunner)

public:
    // Runs on the query's thread; `cancelled` turns true when the query is
    // superseded or the runner goes.
    using Work = std::function<SearchOutcome(const FullTextQuery &query, const std::atomic<bool> &cancelled)>;

    explicit SearchRunner(QObject *parent = nullptr);
    // Cancels the running query and waits for it to end.
    ~SearchRunner() override;

    // Starts the work for a query; whatever was asked for before is
    // cancelled and never delivered.
    void run(const FullTextQuery &query, Work work);
    // Cancels what was asked for; nothing is delivered until the next run().
    void cancel();
    // A query is running or waiting.
    bool busy() const;

Q_SIGNALS:
    // The outcome of the latest query asked for.
    void finished(const FullTextQuery &query, const SearchOutcome &outcome);

private:
    struct Job
    {
        uint64_t ticket = 0;
        FullTextQuery query;
        Work work;
        std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
        SearchOutcome outcome;
    };

    void start(std::shared_ptr<Job> job);
    void onThreadFinished();

    uint64_t m_latest = 0;
    std::shared_ptr<Job> m_running;
    std::shared_ptr<Job> m_waiting;
    std::unique_ptr<QThread> m_thread;
};
