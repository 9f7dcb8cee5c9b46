// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/search_runner.h"

#include <QThread>

#include <utility>

#include "platform/errors.h"

using namespace Qt::StringLiterals;

SearchRunner::SearchRunner(QObject *parent)
    : QObject(parent)
{
}

SearchRunner::~SearchRunner()
{
    cancel();
    if (m_thread)
        m_thread->wait();
}

void SearchRunner::run(const FullTextQuery &query, Work work)
{
    auto job = std::make_shared<Job>();
    job->ticket = ++m_latest;
    job->query = query;
    job->work = std::move(work);
    if (m_running) {
        m_running->cancelled->store(true);
        // Only the newest waits; an older one waiting is dropped unrun.
        m_waiting = std::move(job);
        return;
    }
    start(std::move(job));
}

void SearchRunner::cancel()
{
    ++m_latest;
    m_waiting.reset();
    if (m_running)
        m_running->cancelled->store(true);
}

bool SearchRunner::busy() const
{
    return m_running || m_waiting;
}

void SearchRunner::start(std::shared_ptr<Job> job)
{
    m_running = job;
    // The thread holds the job (and what its work holds, such as an index)
    // until it has run.
    m_thread.reset(QThread::create([job] {
        try {
            job->outcome = job->work(job->query, *job->cancelled);
        } catch (const Exception &e) {
            job->outcome = SearchOutcome{};
            job->outcome.error = e.message();
        } catch (const std::exception &e) {
            job->outcome = SearchOutcome{};
            job->outcome.error = QString::fromLocal8Bit(e.what());
        }
    }));
    connect(m_thread.get(), &QThread::finished, this, &SearchRunner::onThreadFinished);
    m_thread->start();
}

void SearchRunner::onThreadFinished()
{
    m_thread->wait();
    // Not from inside the thread's own signal.
    m_thread.release()->deleteLater();
    const std::shared_ptr<Job> done = std::exchange(m_running, nullptr);
    if (std::shared_ptr<Job> next = std::exchange(m_waiting, nullptr))
        start(std::move(next));
    if (done->ticket == m_latest && !done->cancelled->load())
        Q_EMIT finished(done->query, done->outcome);
}
