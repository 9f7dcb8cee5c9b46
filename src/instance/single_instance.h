// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

#include "instance/instance_request.h"

class QLocalServer;
class QLocalSocket;
class InstanceBusObject;

// One window per working folder. The first start on a folder claims the
// folder's name: a session bus name "ru.glossa.Glossa.f<hash of the folder's
// canonical path>" (the bus frees it when the process dies), or, where no
// session bus can be reached, a local socket of that name in a folder of
// $XDG_RUNTIME_DIR (or, without one, of the temporary folder) only the user
// may enter (a socket that refuses a
// connection is left over from a killed window: it is removed). A later
// start hands its request to the holder and ends.
//
// A window that is closing refuses hand-overs; the starter that meets it
// waits until it has let go of the name and then starts a window of its own.
//
// handOver() needs a QCoreApplication only, so a second start ends before any
// window or web engine is made; claim() is made by the process that goes on
// to show the window.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    enum class Channel { SessionBus, LocalSocket };
    enum class HandOver {
        Accepted, // the running window took the request
        NoneRunning, // no window holds the folder (any more): start one
        Failed, // a window holds it but did not answer; errorString() says why
    };
    enum class Claim {
        Claimed, // this process holds the folder's name
        HeldElsewhere, // another process got it first: hand over to it
        Unavailable, // neither channel can be used; errorString() says why
    };

    static constexpr std::chrono::milliseconds DefaultClosingWait{20000};

    // `folder`: the working folder; its canonical path names the instance.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Channel channel() const { return m_channel; }
    QString errorString() const { return m_error; }

    // The starter's side: gives the request to the window running on the
    // folder. A closing window is waited for, up to `closingWait`; once it
    // has let go the answer is NoneRunning.
    HandOver handOver(const InstanceRequest &request, std::chrono::milliseconds closingWait = DefaultClosingWait);

    // Whether some process holds the folder's name now.
    bool isHeld();

    // The window's side: takes the folder's name. Requests then arrive
    // through requestReceived().
    Claim claim();

    enum class Start {
        RunWindow, // this process holds the name (or none can be had): show the window
        HandedOver, // a window that started meanwhile took the request: end with 0
        Failed, // errorString() says why
    };
    // claim(), and where another process got the name first, handOver() to
    // it; a holder that closes meanwhile is waited for and the name claimed.
    Start claimOrHandOver(const InstanceRequest &request, std::chrono::milliseconds closingWait = DefaultClosingWait);
    // A closing window answers "closing" to every starter until releaseName().
    void setClosing(bool closing);
    bool closing() const { return m_closing; }
    // Lets go of the name (also done by the destructor).
    void releaseName();

    // The names for a folder's canonical path.
    static QString instanceKey(const QString &canonicalFolder);
    static QString busName(const QString &canonicalFolder);
    // The socket's path; empty when no private runtime folder can be had.
    static QString socketPath(const QString &canonicalFolder);

Q_SIGNALS:
    void requestReceived(const InstanceRequest &request);
    // A starter was told that this window is closing.
    void closingAnswered();

private:
    friend class InstanceBusObject;
    // The answers a holder gives to a hand-over.
    enum Answer : quint8 { AnswerAccepted = 0, AnswerClosing = 1, AnswerRefused = 2 };

    quint8 answer(const QByteArray &bytes);
    enum class Attempt { Accepted, Closing, NoneRunning, Failed };
    Attempt handOverOnBus(const QByteArray &bytes);
    Attempt handOverOnSocket(const QByteArray &bytes);
    // What the holder's one-number answer means; sets the error for a refusal.
    Attempt attemptFor(uint answer);
    bool heldOnBus();
    bool heldOnSocket();
    Claim claimOnBus();
    Claim claimOnSocket();
    void serveSocket(QLocalSocket *socket);

    QString m_folder;
    QString m_connectionName;
    Channel m_channel = Channel::LocalSocket;
    QString m_error;
    bool m_closing = false;
    bool m_claimed = false;
    std::unique_ptr<InstanceBusObject> m_busObject;
    QLocalServer *m_server = nullptr;
};
