// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/termination_signal.h"

#include <QSocketNotifier>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Global because a signal handler can reach no object. Index 0 is the read end, watched by the
// notifier; index 1 is the write end, written by the handler.
int g_pipe[2] = {-1, -1};
constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signalNumber)
{
    // The signal numbers listed are small enough for one byte; readPipe turns the byte back into
    // an int.
    const auto byte = static_cast<unsigned char>(signalNumber);
    // write is async-signal-safe. Because the write end is non-blocking, a full pipe drops the
    // byte instead of stalling the handler.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent)
    : QObject(parent)
{
    // The pipe and notifier exist before any handler is installed, so the handler never writes to
    // -1.
    if (::pipe(g_pipe) != 0)
        return; // without the pipe the signals keep their default action
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::readPipe);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int s : Signals)
        ::sigaction(s, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    if (!m_notifier)
        return;
    // Default actions come back before the pipe is closed, so a late signal can't write to a
    // closed descriptor.
    for (int s : Signals)
        std::signal(s, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignal::readPipe()
{
    unsigned char byte = 0;
    // Drains every byte waiting in the pipe, emitting once for each signal. The non-blocking read
    // then fails, which ends the loop.
    while (::read(g_pipe[0], &byte, 1) == 1)
        Q_EMIT received(int(byte));
}

#else

TerminationSignal::TerminationSignal(QObject *parent)
    : QObject(parent)
{
}

TerminationSignal::~TerminationSignal() = default;

void TerminationSignal::readPipe() { }

#endif
