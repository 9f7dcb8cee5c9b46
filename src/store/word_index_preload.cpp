// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/word_index_preload.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <utility>

#include "platform/thread_priority.h"

namespace {

// Nice 10 against 0: about a tenth of a core's time where both want it.
constexpr int PreloadPriorityDrop = 10;

} // namespace

WordIndexPreload::WordIndexPreload(const QString &path, Load load)
    : m_path(path)
    , m_stamp(stampOf(path))
    , m_load(std::move(load))
{
    m_thread.reset(QThread::create([this] {
        // The web engine starts meanwhile, and the first article waits for
        // it; the load takes the processor time the engine leaves.
        lowerCurrentThreadPriority(PreloadPriorityDrop);
        try {
            m_load(m_words, m_path);
        } catch (...) {
            m_failure = std::current_exception();
        }
    }));
    m_thread->start();
    // A thread the system refused is neither running nor finished, and would
    // never send its finished signal.
    if (!m_thread->isRunning() && !m_thread->isFinished())
        m_thread.reset();
}

WordIndexPreload::~WordIndexPreload()
{
    if (m_thread)
        m_thread->wait();
}

bool WordIndexPreload::isDone() const
{
    return !m_thread || m_thread->isFinished();
}

WordIndexPreload::Stamp WordIndexPreload::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

void WordIndexPreload::loadFile(WordIndex &words, const QString &path)
{
    words.loadFromFile(path);
}

void WordIndexPreload::waitForLoad()
{
    if (!m_thread)
        return;
    QEventLoop loop;
    // Connected before the check: a thread not finished by then sends its
    // signal later, queued to this thread, and the signal quits the loop.
    QObject::connect(m_thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    if (!m_thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // At once after the signal; where no application object runs the loop,
    // this is the wait.
    m_thread->wait();
}

void WordIndexPreload::takeInto(WordIndex &words)
{
    waitForLoad();
    if (!m_thread || m_taken || stampOf(m_path) != m_stamp) {
        m_load(words, m_path);
        return;
    }
    m_taken = true;
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    words = std::move(m_words);
}
