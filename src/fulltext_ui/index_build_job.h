// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include "store/open_set.h"

class QThread;

// Builds a set's full-text index on a thread of its own (QThread::create and
// its finished signal, as the word index preload does). Progress and the end
// arrive as signals on the thread that made the job. Destroying the job
// cancels the build and waits for it; a cancelled build leaves no index.
class IndexBuildJob final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndexBuildJob)

public:
    IndexBuildJob(SetLocation set, QString indexPath, QObject *parent = nullptr);
    ~IndexBuildJob() override;

    const QString &indexPath() const { return m_indexPath; }
    void start();

Q_SIGNALS:
    // 0..100, in order.
    void progress(int percent);
    // built: the index is in place; otherwise error says why (empty when
    // the build was cancelled).
    void finished(bool built, const QString &error);

private:
    void onThreadFinished();

    SetLocation m_set;
    QString m_indexPath;
    std::atomic<bool> m_cancelled{false};
    std::unique_ptr<QThread> m_thread;
    // Written by the building thread, read once it has finished.
    bool m_built = false;
    QString m_error;
};
