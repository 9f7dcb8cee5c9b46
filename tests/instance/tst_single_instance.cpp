// SPDX-License-Identifier: GPL-3.0-or-later
// One window per working folder: the request's wire form, and whole starts
// of a stand-in viewer (instance_helper) on the channel the suite runs with:
// the session bus under dbus-run-session, the local socket with no bus.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "event_wait.h"
#include "instance/single_instance.h"

using namespace Qt::StringLiterals;

namespace {

// A first window: the helper serving a folder.
class Window
{
public:
    // Starts the helper in serve mode and returns at once; a test waits for "claimed" plus the
    // channel name through printed() before it relies on the claim.
    Window(const QProcessEnvironment &environment, const QString &folder)
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(INSTANCE_HELPER_PATH), {u"serve"_s, folder});
    }
    // A helper still running is killed and reaped, so no claim on a folder outlives the test that
    // made it.
    ~Window()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Reads what the helper printed so far; true once `line` is among it.
    bool printed(const QString &line)
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output.split(u'\n').contains(line);
    }
    // Every request line printed since the helper started, in order; the "request " prefix keeps
    // the "claimed" and "closing" lines out.
    QStringList requests()
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output.split(u'\n').filter(QRegularExpression(u"^request "_s));
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QString m_output;
};

// One start-mode run: exitCode stays -1 when the helper does not finish in 60 s or does not exit
// normally, so a crash never reads as 0, 1 or 3.
struct Started
{
    int exitCode = -1;
    QString output;
};

} // namespace

// The request, token and bus-name tests run in this process; the whole-start tests run the helper
// as separate processes sharing m_environment.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void request_roundTrip_data();
    void request_roundTrip();
    void request_damagedBytes_refused_data();
    void request_damagedBytes_refused();
    void activationToken_fromEnvironment_data();
    void activationToken_fromEnvironment();
    void instanceKey_letterBeforeHash();

    void secondStart_sameFolder_handsOverAndExits0_data();
    void secondStart_sameFolder_handsOverAndExits0();
    void secondStart_otherFolder_runsItsOwnWindow();
    void killedWindow_leavesNothingThatStopsTheNext();
    void closingWindow_starterWaitsThenRunsItsOwn();
    void socketFolderOpenToOthers_notUsed();

private:
    // Runs the helper in start mode to completion with m_environment, where a name in extra
    // replaces the suite's value.
    Started start(const QString &folder, const QStringList &words = {},
                  const QProcessEnvironment &extra = QProcessEnvironment());
    QString expectedChannel() const;

    QTemporaryDir m_root;
    QString m_folderA, m_folderB, m_linkToA;
    // The system environment with XDG_RUNTIME_DIR moved into m_root and both activation-token
    // variables removed, so a helper's token is empty unless a test passes one.
    QProcessEnvironment m_environment;
};

void tst_SingleInstance::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_folderA = m_root.filePath(u"a"_s);
    m_folderB = m_root.filePath(u"b"_s);
    m_linkToA = m_root.filePath(u"link-to-a"_s);
    QVERIFY(QDir().mkpath(m_folderA));
    QVERIFY(QDir().mkpath(m_folderB));
    QVERIFY(QFile::link(m_folderA, m_linkToA));
    // A runtime folder of the suite's own, so that no socket of the user's is met.
    const QString runtime = m_root.filePath(u"runtime"_s);
    QVERIFY(QDir().mkpath(runtime));
    // Owner-only, as the XDG base directory rules ask of a runtime folder.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    m_environment.remove(u"XDG_ACTIVATION_TOKEN"_s);
    m_environment.remove(u"DESKTOP_STARTUP_ID"_s);
    // Without GLOSSA_TEST_CHANNEL set to bus or socket no test could know which "claimed" line to
    // wait for, so the suite stops here.
    QVERIFY2(!expectedChannel().isEmpty(), "GLOSSA_TEST_CHANNEL must be bus or socket");
}

QString tst_SingleInstance::expectedChannel() const
{
    const QString channel = qEnvironmentVariable("GLOSSA_TEST_CHANNEL");
    return channel == u"bus"_s || channel == u"socket"_s ? channel : QString();
}

Started tst_SingleInstance::start(const QString &folder, const QStringList &words, const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = m_environment;
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(INSTANCE_HELPER_PATH), QStringList{u"start"_s, folder} + words);
    Started started;
    if (!process.waitForFinished(60000))
        return started;
    started.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Trimmed, so a helper that printed nothing compares equal to an empty string.
    started.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return started;
}

void tst_SingleInstance::request_roundTrip_data()
{
    // Rows use brace order: word, selection, clipboard, popup, activation token, and a sixth field
    // set only in the full-text search row.
    QTest::addColumn<InstanceRequest>("request");

    QTest::newRow("plain start") << InstanceRequest{};
    QTest::newRow("word") << InstanceRequest{u"по ходу"_s, false, false, false, {}};
    QTest::newRow("selection in a popup")
        << InstanceRequest{{}, true, false, true, u"gnome-shell/glossa/1234-0-host_TIME5678"_s};
    QTest::newRow("clipboard") << InstanceRequest{{}, false, true, false, {}};
    QTest::newRow("long word") << InstanceRequest{QString(10000, u'я'), false, false, false, {}};
    QTest::newRow("full-text search") << InstanceRequest{u"белая лошадь"_s, false, false, false, u"x_TIME7"_s, true};
}

void tst_SingleInstance::request_roundTrip()
{
    QFETCH(InstanceRequest, request);
    // serialise then deserialise must give an equal request, so each field a row sets survives the
    // wire form.
    const std::optional<InstanceRequest> back = InstanceRequest::deserialise(request.serialise());
    QVERIFY(back);
    QVERIFY(*back == request);
}

void tst_SingleInstance::request_damagedBytes_refused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // One valid request that each row below damages in one way; the positions follow the row
    // names: magic from byte 0, version at 4, flags at 5, six header bytes.
    const QByteArray good = InstanceRequest{u"свет"_s, true, false, false, u"token"_s}.serialise();
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("cut short") << good.left(good.size() - 3);
    QTest::newRow("header only") << good.left(6);
    QTest::newRow("bytes after it") << good + "x";
    QByteArray magic = good;
    magic[0] = 'X';
    QTest::newRow("other magic") << magic;
    QByteArray version = good;
    version[4] = 2;
    QTest::newRow("other version") << version;
    QByteArray flags = good;
    flags[5] = char(0x80);
    QTest::newRow("unknown flag") << flags;
    // The word's length prefix claims 2 GiB.
    QByteArray huge = good.left(6);
    // Only four bytes follow that length.
    huge += QByteArray::fromHex("7ffffffe") + "abcd";
    QTest::newRow("length beyond the bytes") << huge;
    // MaxBytes letters cannot fit in MaxBytes bytes once the header is added, whatever width each
    // letter takes.
    QTest::newRow("larger than a request may be")
        << InstanceRequest{QString(InstanceRequest::MaxBytes, u'я'), false, false, false, {}}.serialise();
}

void tst_SingleInstance::request_damagedBytes_refused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!InstanceRequest::deserialise(bytes));
}

void tst_SingleInstance::activationToken_fromEnvironment_data()
{
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("token");

    // Columns: the Wayland token, the X11 startup id, the token expected; with both set, the
    // Wayland one wins.
    QTest::newRow("none") << QString() << QString() << QString();
    QTest::newRow("Wayland") << u"w1"_s << QString() << u"w1"_s;
    QTest::newRow("X11") << QString() << u"x1_TIME42"_s << u"x1_TIME42"_s;
    QTest::newRow("both: Wayland's") << u"w1"_s << u"x1_TIME42"_s << u"w1"_s;
}

void tst_SingleInstance::activationToken_fromEnvironment()
{
    QFETCH(QString, wayland);
    QFETCH(QString, x11);
    QFETCH(QString, token);
    // Starts from an empty environment, so only the variables a row sets are seen; an empty cell
    // sets nothing.
    QProcessEnvironment environment;
    if (!wayland.isEmpty())
        environment.insert(u"XDG_ACTIVATION_TOKEN"_s, wayland);
    if (!x11.isEmpty())
        environment.insert(u"DESKTOP_STARTUP_ID"_s, x11);
    QCOMPARE(activationTokenFrom(environment), token);
}

void tst_SingleInstance::instanceKey_letterBeforeHash()
{
    // A D-Bus name element may not begin with a digit, so a letter follows the fixed prefix; names
    // stay within the 255-character limit and differ for folders differing only by a trailing "2".
    const QString name = SingleInstance::busName(u"/home/reader/glossa"_s);
    QVERIFY(name.startsWith(u"ru.glossa.Glossa.f"_s));
    QVERIFY(name.size() <= 255);
    QVERIFY(name != SingleInstance::busName(u"/home/reader/glossa2"_s));
}

void tst_SingleInstance::secondStart_sameFolder_handsOverAndExits0_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("received");

    // Each row gives the words passed to start, whether folder a is named through the link, and
    // the one request line the window must print; token=tok comes from DESKTOP_STARTUP_ID set
    // below.
    QTest::newRow("word") << QStringList{u"свет"_s} << false
                          << u"request word=свет selection=0 clipboard=0 popup=0 token=tok"_s;
    QTest::newRow("plain start raises") << QStringList{} << false
                                        << u"request word= selection=0 clipboard=0 popup=0 token=tok"_s;
    QTest::newRow("the folder named through a link")
        << QStringList{u"по ходу"_s} << true << u"request word=по ходу selection=0 clipboard=0 popup=0 token=tok"_s;
}

void tst_SingleInstance::secondStart_sameFolder_handsOverAndExits0()
{
    QFETCH(QStringList, words);
    QFETCH(bool, throughLink);
    QFETCH(QString, received);
    Window window(m_environment, m_folderA);
    WAIT_VERIFY_WITH_TIMEOUT(window.printed(u"claimed "_s + expectedChannel()), 20000);

    QProcessEnvironment token;
    token.insert(u"DESKTOP_STARTUP_ID"_s, u"tok"_s);
    const Started second = start(throughLink ? m_linkToA : m_folderA, words, token);

    QCOMPARE(second.exitCode, 0);
    // A hand-over prints nothing: the helper speaks only on failure or when it would run its own
    // window.
    QCOMPARE(second.output, QString());
    // The request line can reach the window's output after the starter has already ended.
    WAIT_COMPARE(window.requests(), QStringList{received});
}

void tst_SingleInstance::secondStart_otherFolder_runsItsOwnWindow()
{
    Window window(m_environment, m_folderA);
    WAIT_VERIFY_WITH_TIMEOUT(window.printed(u"claimed "_s + expectedChannel()), 20000);

    // Folder b has no window, so the starter must run its own (exit 3) and folder a's window must
    // hear nothing.
    const Started other = start(m_folderB, {u"свет"_s});

    QCOMPARE(other.exitCode, 3);
    QVERIFY(other.output.startsWith(u"own window"_s));
    QCOMPARE(window.requests(), QStringList{});
}

void tst_SingleInstance::killedWindow_leavesNothingThatStopsTheNext()
{
    {
        Window window(m_environment, m_folderA);
        WAIT_VERIFY_WITH_TIMEOUT(window.printed(u"claimed "_s + expectedChannel()), 20000);
        // Killed, the window gets no chance to release its name or socket.
        window.process().kill();
        QVERIFY(window.process().waitForFinished());
    }
    if (expectedChannel() == u"socket"_s) {
        // The socket file is still there, refusing connections.
        const QString runtime = m_environment.value(u"XDG_RUNTIME_DIR"_s);
        // The stale socket file sits under XDG_RUNTIME_DIR/glossa/, named by the instanceKey of
        // a's canonical path.
        QVERIFY(QFile::exists(runtime + u"/glossa/"_s
                              + SingleInstance::instanceKey(QFileInfo(m_folderA).canonicalFilePath())));
    }

    // A start must not take that leftover for a running window: exit 3, its own window.
    const Started next = start(m_folderA, {u"свет"_s});
    QCOMPARE(next.exitCode, 3);

    // And a window started after it holds the folder again.
    Window window(m_environment, m_folderA);
    WAIT_VERIFY_WITH_TIMEOUT(window.printed(u"claimed "_s + expectedChannel()), 20000);
    // The new window claims over the leftover, and a start then hands over with exit 0 and exactly
    // one request.
    QCOMPARE(start(m_folderA, {u"дом"_s}).exitCode, 0);
    WAIT_COMPARE(window.requests().size(), 1);
}

void tst_SingleInstance::closingWindow_starterWaitsThenRunsItsOwn()
{
    Window window(m_environment, m_folderA);
    WAIT_VERIFY_WITH_TIMEOUT(window.printed(u"claimed "_s + expectedChannel()), 20000);
    const QString marker = m_root.filePath(u"history-written"_s);
    QFile::remove(marker);

    // The window writes its history for a while before it lets go.
    window.process().write((u"close 500 "_s + marker + u'\n').toUtf8());
    // The helper answers "close 500 marker" by printing "closing"; 500 ms later it creates the
    // marker file, releases its name and quits.
    WAIT_VERIFY_WITH_TIMEOUT(window.printed(u"closing"_s), 20000);
    QProcessEnvironment markerName;
    markerName.insert(u"MARKER"_s, marker);
    // Started only after "closing" appears, so the starter meets a window that refuses hand-overs
    // but still holds the name.
    const Started starter = start(m_folderA, {u"свет"_s}, markerName);

    // The starter ran its own window only once the closing one was done.
    QCOMPARE(starter.exitCode, 3);
    // The marker's existence is read only once the starter has chosen its own window, so marker=1
    // shows it went on only after the closing window created the marker.
    QCOMPARE(starter.output, u"own window marker=1"_s);
    QVERIFY(window.process().waitForFinished());
    QCOMPARE(window.process().exitCode(), 0);
    QCOMPARE(window.requests(), QStringList{});
}

void tst_SingleInstance::socketFolderOpenToOthers_notUsed()
{
    if (expectedChannel() != u"socket"_s)
        QSKIP("the socket's folder matters without a session bus only");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QString open = runtime.filePath(u"glossa"_s);
    QVERIFY(QDir().mkpath(open));
    const QFile::Permissions openToAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // A glossa folder that group and others may read and enter must not be used.
    QVERIFY(QFile::setPermissions(open, openToAll));
    // SingleInstance here runs in this process, so the variable is changed for the process; the
    // guard puts the old value back at every exit.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", previous); });

    SingleInstance instance(m_folderA);
    QCOMPARE(instance.channel(), SingleInstance::Channel::LocalSocket);
    // Claim gives Unavailable and handOver NoneRunning; the folder stays empty and keeps every
    // permission bit it had, so nothing is created in it or changed.
    QCOMPARE(instance.claim(), SingleInstance::Claim::Unavailable);
    QCOMPARE(instance.handOver(InstanceRequest{}), SingleInstance::HandOver::NoneRunning);
    QCOMPARE(QDir(open).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{});
    QCOMPARE(QFileInfo(open).permissions() & openToAll, openToAll);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_single_instance.moc"
