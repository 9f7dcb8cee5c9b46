// SPDX-License-Identifier: GPL-3.0-or-later
// glossa, the starter: it hands a request to the window running on the
// folder and ends, or becomes the window program beside it in its own
// process, with the command line it was given, in the folder it was started
// in. A copy of it runs beside a stand-in window program that records how it
// was started; the running window is the instance library's helper.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "event_wait.h"

using namespace Qt::StringLiterals;

namespace {

// Records its process id, working folder, whether the starter offered the
// request already, and its arguments in $RECORD; ends with 7.
const char standInWindowProgram[] = R"sh(#!/bin/sh
{ echo "pid=$$"; echo "cwd=$(pwd -P)"; echo "offered=$GLOSSA_HANDOVER_OFFERED"; for a in "$@"; do echo "arg=$a"; done; } > "$RECORD"
exit 7
)sh";

// Default values tell failures apart: exitCode stays -1 if the starter did not start, did not
// finish in time or crashed, and pid stays 0 if it never started.
struct Run
{
    int exitCode = -1;
    qint64 pid = 0;
    QString err;
};

} // namespace

class tst_Starter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs once to lay out the folders and environment; init and cleanup run around
    // every test.
    void initTestCase();
    void init();
    void cleanup();

    void noWindowRunning_becomesWindowProgram_data();
    void noWindowRunning_becomesWindowProgram();
    void windowRunning_handsOverAndEnds_data();
    void windowRunning_handsOverAndEnds();
    void windowProgramMissing_saysSo();
    void answersItself_data();
    void answersItself();
    void linksNoLibraryOfAWindow();

private:
    Run runStarter(const QString &workingFolder, const QStringList &arguments);
    QStringList recorded() const;

    // The temporary root holds the programs folder, the record file, the working folder and the
    // runtime folder, and is removed with the test object.
    QTemporaryDir m_root;
    QString m_programs;
    QString m_starter;
    QString m_record;
    QString m_folder;
    QProcessEnvironment m_environment;
};

void tst_Starter::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_programs = m_root.filePath(u"programs"_s);
    QVERIFY(QDir().mkpath(m_programs));
    m_starter = m_programs + u"/glossa"_s;
    QVERIFY(QFile::copy(QStringLiteral(GLOSSA_STARTER_PATH), m_starter));
    QVERIFY(QFile::setPermissions(m_starter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_record = m_root.filePath(u"record"_s);
    QVERIFY(QDir().mkpath(m_root.filePath(u"folder"_s)));
    m_folder = QDir(m_root.filePath(u"folder"_s)).canonicalPath();
    // The socket channel in a runtime folder of the suite's own: no bus, no window of the user's.
    const QString runtime = m_root.filePath(u"runtime"_s);
    QVERIFY(QDir().mkpath(runtime));
    // The runtime folder is made owner-only, as the XDG base directory rules require of it.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    // A bus address that does not exist means no D-Bus session can be reached, so only the socket
    // channel is used.
    m_environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/glossa-no-bus"_s);
    m_environment.insert(u"RECORD"_s, m_record);
    // Both startup tokens are removed, so the requests the helper receives carry an empty token,
    // as the expected lines show.
    m_environment.remove(u"XDG_ACTIVATION_TOKEN"_s);
    m_environment.remove(u"DESKTOP_STARTUP_ID"_s);
}

void tst_Starter::init()
{
    QFile window(m_programs + u"/glossa-window"_s);
    QVERIFY(window.open(QIODevice::WriteOnly));
    window.write(standInWindowProgram);
    window.close();
    QVERIFY(window.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile::remove(m_record);
}

void tst_Starter::cleanup()
{
    QFile::remove(m_programs + u"/glossa-window"_s);
}

Run tst_Starter::runStarter(const QString &workingFolder, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(workingFolder);
    process.start(m_starter, arguments);
    Run run;
    if (!process.waitForStarted(30000))
        return run;
    run.pid = process.processId();
    if (!process.waitForFinished(60000))
        return run;
    // A crash counts as -1, so it never matches an expected exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QStringList tst_Starter::recorded() const
{
    QFile file(m_record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are dropped, so a missing or empty record gives an empty list.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void tst_Starter::noWindowRunning_becomesWindowProgram_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("a word") << QStringList{u"свет"_s};
    // After "--" the phrase is taken as the word even though it could look like an option.
    QTest::newRow("a phrase after --") << QStringList{u"--popup"_s, u"--"_s, u"по ходу"_s};
    // The window program enters the folder itself, from where the start was.
    QTest::newRow("a folder given relative") << QStringList{u"--folder"_s, u"folder"_s, u"свет"_s};
}

void tst_Starter::noWindowRunning_becomesWindowProgram()
{
    QFETCH(QStringList, arguments);
    const QString startFolder = QDir(m_root.path()).canonicalPath();

    const Run run = runStarter(startFolder, arguments);

    // The same process goes on as the window program, and its status is the
    // start's; the window program need not offer the request again.
    QCOMPARE(run.exitCode, 7);
    QStringList expected{u"pid=%1"_s.arg(run.pid), u"cwd="_s + startFolder, u"offered=1"_s};
    for (const QString &argument : arguments)
        expected << u"arg="_s + argument;
    QCOMPARE(recorded(), expected);
}

void tst_Starter::windowRunning_handsOverAndEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("received");

    QTest::newRow("a word") << QStringList{u"свет"_s} << u"request word=свет selection=0 clipboard=0 popup=0 token="_s;
    QTest::newRow("the popup for a phrase") << QStringList{u"--popup"_s, u"--"_s, u"по ходу"_s}
                                            << u"request word=по ходу selection=0 clipboard=0 popup=1 token="_s;
    QTest::newRow("a plain start raises the window")
        << QStringList{} << u"request word= selection=0 clipboard=0 popup=0 token="_s;
}

void tst_Starter::windowRunning_handsOverAndEnds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, received);
    QProcess window;
    window.setProcessEnvironment(m_environment);
    // The helper serves on the same folder as the starter and prints "claimed socket" once it is
    // ready to accept requests.
    window.start(QStringLiteral(INSTANCE_HELPER_PATH), {u"serve"_s, m_folder});
    QString printed;
    // readAllStandardOutput consumes what it returns, so the output is collected into printed and
    // split again on every call.
    const auto lines = [&] {
        printed += QString::fromUtf8(window.readAllStandardOutput());
        return printed.split(u'\n', Qt::SkipEmptyParts);
    };
    WAIT_VERIFY_WITH_TIMEOUT(lines().contains(u"claimed socket"_s), 20000);

    const Run run = runStarter(m_folder, arguments);

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // Exactly one request line, holding the word and flags the arguments produced.
    WAIT_COMPARE(lines().filter(QRegularExpression(u"^request "_s)), QStringList{received});
    QCOMPARE(recorded(), QStringList{}); // no window program was run
    // The helper runs until it is killed, so the test stops it and waits for it to end.
    window.kill();
    window.waitForFinished();
}

void tst_Starter::windowProgramMissing_saysSo()
{
    QFile::remove(m_programs + u"/glossa-window"_s);

    const Run run = runStarter(m_folder, {u"свет"_s});

    QCOMPARE(run.exitCode, 1);
    // The error names the full path the starter looked for, inside its own folder.
    QVERIFY2(run.err.contains(u"cannot start the window program "_s + m_programs + u"/glossa-window"_s),
             qPrintable(run.err));
}

void tst_Starter::answersItself_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("--version") << QStringList{u"--version"_s} << 0;
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0;
    // Usage errors end with 2, and the check below shows that no window program is started for
    // them.
    QTest::newRow("an unknown option") << QStringList{u"--no-such-option"_s} << 2;
    QTest::newRow("a folder that is not there") << QStringList{u"--folder"_s, u"/nonexistent/glossa"_s} << 2;
}

void tst_Starter::answersItself()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    const Run run = runStarter(m_folder, arguments);

    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(recorded(), QStringList{});
}

void tst_Starter::linksNoLibraryOfAWindow()
{
    QProcess readelf;
    // readelf's dynamic section lists the libraries the starter binary needs when it is loaded.
    readelf.start(u"readelf"_s, {u"--dynamic"_s, m_starter});
    if (!readelf.waitForStarted(10000))
        QSKIP("readelf is not at hand");
    QVERIFY(readelf.waitForFinished(30000));
    const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
    // Requiring Qt Core in the output shows it really lists the libraries, so the absence checks
    // below mean something.
    QVERIFY2(needed.contains(u"libQt6Core"_s), qPrintable(needed));
    for (const QString &library : {u"libQt6Gui"_s, u"libQt6Widgets"_s, u"libQt6WebEngine"_s, u"libhunspell"_s})
        QVERIFY2(!needed.contains(library), qPrintable(library + u" is loaded by the starter"_s));
}

// A GUI-less main with no GUI application object, because the starter tests drive other processes
// only.
QTEST_GUILESS_MAIN(tst_Starter)
#include "tst_starter.moc"
