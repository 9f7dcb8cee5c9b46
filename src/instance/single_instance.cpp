// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/single_instance.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QtEndian>

#include <atomic>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The path and interface a starter calls and a holder exports; the interface must equal
// InstanceBusObject's "D-Bus Interface" class info, or the call would not reach its slot.
constexpr auto ObjectPath = "/ru/glossa/Glossa";
constexpr auto InterfaceName = "ru.glossa.Glossa.Instance";
// How long a starter gives a running window to answer, and how often it
// looks whether a closing one has gone.
constexpr int AnswerTimeoutMs = 10000;
// With the default closing wait of 20000 ms this is at most about 400 looks before a starter gives
// up.
constexpr auto ClosingPoll = 50ms;
// A connection that has not sent its whole request by then is dropped.
constexpr int SocketRequestTimeoutMs = 5000;

// Runs a local event loop rather than sleeping, so the thread's timers and queued calls keep
// running while it waits; the timer is tied to the loop and ends with it.
void waitFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// canonicalFilePath is empty for a folder that does not exist; the cleaned absolute path then
// still gives every spelling of one folder the same key, e.g. "a/../b" from /home/u gives
// /home/u/b.
QString canonicalFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

// A folder of the user's runtime folder that only the user may enter; empty
// when there is none, or when what is there is not ours alone.
QString privateRuntimeFolder()
{
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
#ifdef Q_OS_UNIX
    // Without a runtime folder, one in the temporary folder named for the
    // user; the check below refuses it when someone else made it.
    const QString folder = base.isEmpty() ? QString(QDir::tempPath() + u"/glossa-"_s + QString::number(::geteuid()))
                                          : QString(base + u"/glossa"_s);
#else
    const QString folder = QString(base.isEmpty() ? QDir::tempPath() : base) + u"/glossa"_s;
#endif
#ifdef Q_OS_UNIX
    // An existing entry is accepted here and judged by lstat below.
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat status
    {
    };
    // lstat does not follow a link, so a link put in the folder's place fails the directory test;
    // the owner must be this effective user and the permission bits exactly 0700.
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & 0777) != 0700)
        return {};
#else
    // Here the folder is only made, with no check of its owner or mode.
    if (!QDir().mkpath(folder))
        return {};
#endif
    return folder;
}

} // namespace

// The object a holder puts on the bus: one method, HandOver(ay) -> u.
class InstanceBusObject final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ru.glossa.Glossa.Instance")

public:
    explicit InstanceBusObject(SingleInstance *owner)
        : m_owner(owner)
    {
    }

public Q_SLOTS:
    // The one-byte answer widens to the bus's unsigned 32-bit reply.
    Q_SCRIPTABLE uint HandOver(const QByteArray &request) { return m_owner->answer(request); }

private:
    SingleInstance *m_owner;
};

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(canonicalFolder(folder))
{
    // Each object gets its own named bus connection, so the name and the object it registers
    // belong to that connection alone and go with it.
    static std::atomic<int> connections{0};
    m_connectionName = u"glossa-instance-"_s + QString::number(++connections);
    const QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    if (bus.isConnected()) {
        m_channel = Channel::SessionBus;
    } else {
        m_channel = Channel::LocalSocket;
        // A failed named connection stays known under its name until it is disconnected; the
        // channel chosen here holds for the object's whole life.
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

SingleInstance::~SingleInstance()
{
    // Done while the named connection still exists, since releasing the bus name needs it.
    releaseName();
    if (m_channel == Channel::SessionBus)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QString SingleInstance::instanceKey(const QString &canonicalFolder)
{
    // A bus name's element may not begin with a digit: a letter goes first.
    const QByteArray hash = QCryptographicHash::hash(canonicalFolder.toUtf8(), QCryptographicHash::Sha256);
    // The first 16 bytes of the SHA-256 as 32 hex digits after 'f': every key is 33 characters,
    // whatever the folder's length.
    return u'f' + QString::fromLatin1(hash.left(16).toHex());
}

QString SingleInstance::busName(const QString &canonicalFolder)
{
    return u"ru.glossa.Glossa."_s + instanceKey(canonicalFolder);
}

QString SingleInstance::socketPath(const QString &canonicalFolder)
{
    const QString folder = privateRuntimeFolder();
    // Every call repeats the folder's creation and checks, so a folder removed meanwhile is made
    // again.
    return folder.isEmpty() ? QString() : folder + u'/' + instanceKey(canonicalFolder);
}

SingleInstance::HandOver SingleInstance::handOver(const InstanceRequest &request, std::chrono::milliseconds closingWait)
{
    const QByteArray bytes = request.serialise();
    // The deadline starts before the first attempt, so the attempt's own time counts against
    // closingWait.
    const QDeadlineTimer deadline(closingWait);
    for (;;) {
        // Each outcome but Closing returns at once, so the loop body runs once.
        const Attempt attempt = m_channel == Channel::SessionBus ? handOverOnBus(bytes) : handOverOnSocket(bytes);
        switch (attempt) {
        case Attempt::Accepted:
            return HandOver::Accepted;
        case Attempt::NoneRunning:
            return HandOver::NoneRunning;
        case Attempt::Failed:
            return HandOver::Failed;
        case Attempt::Closing:
            break;
        }
        // The window is writing its history: wait until it lets go.
        while (m_channel == Channel::SessionBus ? heldOnBus() : heldOnSocket()) {
            if (deadline.hasExpired()) {
                m_error = u"the window closing in this folder does not end"_s;
                return HandOver::Failed;
            }
            waitFor(ClosingPoll);
        }
        // The holder has let go: the caller may now claim the name itself.
        return HandOver::NoneRunning;
    }
}

SingleInstance::Attempt SingleInstance::handOverOnBus(const QByteArray &bytes)
{
    const QDBusConnection bus(m_connectionName);
    QDBusMessage call = QDBusMessage::createMethodCall(busName(m_folder), QString::fromLatin1(ObjectPath),
                                                       QString::fromLatin1(InterfaceName), u"HandOver"_s);
    // Without this the bus could try to start a service for the name instead of reporting that no
    // one holds it.
    call.setAutoStartService(false);
    call << bytes;
    const QDBusMessage reply = bus.call(call, QDBus::Block, AnswerTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
        return attemptFor(reply.arguments().constFirst().toUInt());
    }
    const QString error = reply.errorName();
    if (error == u"org.freedesktop.DBus.Error.ServiceUnknown"_s
        || error == u"org.freedesktop.DBus.Error.NameHasNoOwner"_s)
        return Attempt::NoneRunning;
    // The holder ended between its name's check and the answer.
    if (!heldOnBus())
        return Attempt::NoneRunning;
    // Any other failure, such as the answer timing out while the name is still held.
    m_error = u"the window running in this folder does not answer: "_s + reply.errorMessage();
    return Attempt::Failed;
}

SingleInstance::Attempt SingleInstance::handOverOnSocket(const QByteArray &bytes)
{
    const QString path = socketPath(m_folder);
    if (path.isEmpty())
        return Attempt::NoneRunning;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(AnswerTimeoutMs)) {
        const QLocalSocket::LocalSocketError error = socket.error();
        // Nothing there, or a socket left by a killed window.
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            return Attempt::NoneRunning;
        m_error = u"the window running in this folder does not answer: "_s + socket.errorString();
        return Attempt::Failed;
    }
    QByteArray frame(4, Qt::Uninitialized);
    // The frame is the request's length as four big-endian bytes, then the request: a 30-byte
    // request goes out as 00 00 00 1E and its 30 bytes.
    qToBigEndian<quint32>(quint32(bytes.size()), frame.data());
    frame += bytes;
    socket.write(frame);
    // The answer is a single byte; nothing else is read.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(AnswerTimeoutMs)) {
            // A holder that hangs up without an answer is on its way out.
            if (socket.state() == QLocalSocket::UnconnectedState && socket.bytesAvailable() < 1)
                return Attempt::Closing;
            m_error = u"the window running in this folder does not answer: "_s + socket.errorString();
            return Attempt::Failed;
        }
    }
    char answer = 0;
    socket.getChar(&answer);
    // Through quint8 so a byte such as 2 maps to AnswerRefused and not a negative value.
    return attemptFor(quint8(answer));
}

SingleInstance::Attempt SingleInstance::attemptFor(uint answer)
{
    switch (answer) {
    case AnswerAccepted:
        return Attempt::Accepted;
    case AnswerClosing:
        return Attempt::Closing;
    // AnswerRefused and any byte this version does not know end up here.
    default:
        m_error = u"the window running in this folder refused the request"_s;
        return Attempt::Failed;
    }
}

bool SingleInstance::isHeld()
{
    return m_channel == Channel::SessionBus ? heldOnBus() : heldOnSocket();
}

bool SingleInstance::heldOnBus()
{
    const QDBusConnection bus(m_connectionName);
    const QDBusReply<bool> held = bus.interface()->isServiceRegistered(busName(m_folder));
    // A reply that failed counts as not held.
    return held.isValid() && held.value();
}

bool SingleInstance::heldOnSocket()
{
    const QString path = socketPath(m_folder);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    // A holder accepts at once; the connection it sees carries no data and is dropped by its
    // request timeout.
    const bool connected = socket.waitForConnected(AnswerTimeoutMs);
    socket.abort();
    return connected;
}

SingleInstance::Claim SingleInstance::claim()
{
    // Repeated calls keep the name already held instead of registering again.
    if (m_claimed)
        return Claim::Claimed;
    const Claim claim = m_channel == Channel::SessionBus ? claimOnBus() : claimOnSocket();
    m_claimed = claim == Claim::Claimed;
    return claim;
}

SingleInstance::Start SingleInstance::claimOrHandOver(const InstanceRequest &request,
                                                      std::chrono::milliseconds closingWait)
{
    // Each round ends unless another start took the name between the two steps.
    constexpr int Rounds = 5;
    for (int round = 0; round < Rounds; ++round) {
        switch (claim()) {
        case Claim::Claimed:
            return Start::RunWindow;
        case Claim::Unavailable:
            // The window still runs; only hand-overs to it are lost.
            return Start::RunWindow;
        case Claim::HeldElsewhere:
            break;
        }
        switch (handOver(request, closingWait)) {
        case HandOver::Accepted:
            return Start::HandedOver;
        case HandOver::Failed:
            return Start::Failed;
        case HandOver::NoneRunning:
            break;
        }
    }
    m_error = u"the folder's name changes hands too often to be claimed"_s;
    return Start::Failed;
}

SingleInstance::Claim SingleInstance::claimOnBus()
{
    QDBusConnection bus(m_connectionName);
    // The object is registered once and kept across later rounds of claimOrHandOver.
    if (!m_busObject) {
        m_busObject = std::make_unique<InstanceBusObject>(this);
        if (!bus.registerObject(QString::fromLatin1(ObjectPath), m_busObject.get(),
                                QDBusConnection::ExportScriptableSlots)) {
            m_busObject.reset();
            m_error = u"cannot put the window's object on the session bus"_s;
            return Claim::Unavailable;
        }
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        busName(m_folder), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        m_error = u"cannot take a name on the session bus: "_s + reply.error().message();
        return Claim::Unavailable;
    }
    // Any answer but ServiceRegistered, such as the name already existing, means another process
    // holds it.
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Claim::Claimed : Claim::HeldElsewhere;
}

SingleInstance::Claim SingleInstance::claimOnSocket()
{
    const QString path = socketPath(m_folder);
    if (path.isEmpty()) {
        m_error = u"no folder of the user's own for the window's socket"_s;
        return Claim::Unavailable;
    }
    // Two starts that both find a stale socket must not remove each other's
    // fresh one: the check, the removal and the listen go under a lock.
    QLockFile lock(path + u".lock"_s);
    if (!lock.tryLock(AnswerTimeoutMs)) {
        m_error = u"cannot lock "_s + path + u".lock"_s;
        return Claim::Unavailable;
    }
    auto server = std::make_unique<QLocalServer>();
    if (!server->listen(path)) {
        // listen fails while the path exists; a connection that succeeds tells a living holder
        // from a stale file.
        if (heldOnSocket())
            return Claim::HeldElsewhere;
        // Left by a window that was killed: it refuses connections.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            m_error = u"cannot listen on "_s + path + u": "_s + server->errorString();
            return Claim::Unavailable;
        }
    }
    // Owned by this object from here on; releaseName closes and deletes it.
    m_server = server.release();
    m_server->setParent(this);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Several clients may wait at once; each pending one is served.
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serveSocket(socket);
    });
    return Claim::Claimed;
}

void SingleInstance::serveSocket(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The timer is tied to the socket, so it ends with the socket; a client that sends its request
    // in time is disconnected after its answer anyway.
    QTimer::singleShot(SocketRequestTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->bytesAvailable() < 4)
            return;
        char header[4];
        // peek leaves the header in the buffer, so later readyRead calls can still see it while
        // the body arrives.
        socket->peek(header, sizeof header);
        const quint32 size = qFromBigEndian<quint32>(header);
        // A length over MaxBytes is refused before the body is read: a header 00 01 00 01 asks for
        // 65537 bytes, one more than 65536.
        if (size > quint32(InstanceRequest::MaxBytes)) {
            socket->putChar(char(AnswerRefused));
            socket->disconnectFromServer();
            return;
        }
        // Waits for the whole frame; a 30-byte request needs 34 bytes available.
        if (socket->bytesAvailable() < 4 + qint64(size))
            return;
        socket->skip(4);
        const QByteArray bytes = socket->read(size);
        socket->putChar(char(answer(bytes)));
        socket->disconnectFromServer();
    });
}

quint8 SingleInstance::answer(const QByteArray &bytes)
{
    if (m_closing) {
        // Queued, so the signal's receivers run after the starter has its answer.
        QMetaObject::invokeMethod(this, &SingleInstance::closingAnswered, Qt::QueuedConnection);
        return AnswerClosing;
    }
    const std::optional<InstanceRequest> request = InstanceRequest::deserialise(bytes);
    // Bytes that are not one whole request of this version, flags included, are refused.
    if (!request)
        return AnswerRefused;
    // Answered first: the starter ends at once, the window works afterwards.
    QMetaObject::invokeMethod(
        this, [this, request = *request] { Q_EMIT requestReceived(request); }, Qt::QueuedConnection);
    return AnswerAccepted;
}

void SingleInstance::setClosing(bool closing)
{
    m_closing = closing;
}

void SingleInstance::releaseName()
{
    if (!m_claimed)
        return;
    // Cleared first, so a second call and the destructor do nothing.
    m_claimed = false;
    if (m_channel == Channel::SessionBus) {
        QDBusConnection bus(m_connectionName);
        // The name goes before the object, so no call routed by the name finds the object already
        // gone.
        bus.interface()->unregisterService(busName(m_folder));
        bus.unregisterObject(QString::fromLatin1(ObjectPath));
        m_busObject.reset();
    } else if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

#include "single_instance.moc"
