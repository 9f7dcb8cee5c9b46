// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext_ui/index_build_job.h"

#include <QThread>

#include <utility>

#include "fulltext/index_builder.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

IndexBuildJob::IndexBuildJob(SetLocation set, QString indexPath, QObject *parent)
    : QObject(parent)
    , m_set(std::move(set))
    , m_indexPath(std::move(indexPath))
{
}

// The flag is set first so that the builder, polling callbacks.cancelled, stops early; the wait
// keeps the thread from touching this object after it is gone.
IndexBuildJob::~IndexBuildJob()
{
    m_cancelled = true;
    if (m_thread)
        m_thread->wait();
}

void IndexBuildJob::start()
{
    if (m_thread)
        return;
    IndexBuildCallbacks callbacks;
    // Through this object's queue: a job destroyed meanwhile gets none.
    callbacks.progress = [this](int percent) {
        QMetaObject::invokeMethod(
            this, [this, percent] { Q_EMIT progress(percent); }, Qt::QueuedConnection);
    };
    // Polled from the building thread, hence atomic.
    callbacks.cancelled = [this] { return m_cancelled.load(); };
    m_thread.reset(QThread::create([this, callbacks] {
        try {
            m_built = buildFullTextIndex(m_set, m_indexPath, callbacks) == IndexBuildResult::Built;
        } catch (const Exception &e) {
            m_error = e.message();
        } catch (const std::exception &e) {
            m_error = QString::fromLocal8Bit(e.what());
        }
    }));
    // finished is emitted on the new thread; the slot runs queued on this object's thread.
    connect(m_thread.get(), &QThread::finished, this, &IndexBuildJob::onThreadFinished);
    m_thread->start();
    // A thread that neither runs nor has finished never started; the failure is still reported as
    // a queued signal, after start() returns.
    if (!m_thread->isRunning() && !m_thread->isFinished()) {
        m_thread.reset();
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(false, u"The system gave no thread for the index build"_s); },
            Qt::QueuedConnection);
    }
}

void IndexBuildJob::onThreadFinished()
{
    // finished is emitted before the thread has fully ended; waiting makes m_built and m_error
    // final before they are read.
    m_thread->wait();
    Q_EMIT finished(m_built, m_error);
}
