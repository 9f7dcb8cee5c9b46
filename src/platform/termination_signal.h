// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns a request to end the program from outside (SIGTERM, SIGINT, SIGHUP on
// POSIX: a session's end, a service manager, Ctrl+C in a terminal) into a
// signal on the event loop, so that the program can close as the user would
// close it. A signal handler may do almost nothing, so it only writes a byte
// into a pipe that the event loop watches. One instance at a time; on
// Windows it never fires.
class TerminationSignal final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignal)

public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
