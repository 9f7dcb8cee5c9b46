// SPDX-License-Identifier: GPL-3.0-or-later
// Started where the platform needs a display and none can be had, the viewer
// says so in one sentence and ends with status 1, before Qt's platform
// plugin aborts; platforms without a display are left alone.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform_gui/display_check.h"

using namespace Qt::StringLiterals;

namespace {

// No X server listens here: not a number xvfb-run -a or a desktop takes.
const QString UnreachableDisplay = u":64999"_s;

QProcessEnvironment environmentWith(const QStringList &settings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(name);
    for (const QString &setting : settings)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    return environment;
}

} // namespace

class tst_NoDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missing_data();
    void missing();
    void viewerSaysSoAndEnds_data();
    void viewerSaysSoAndEnds();
};

void tst_NoDisplay::missing_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("missing");
    QTest::newRow("nothing") << QStringList() << true;
    QTest::newRow("empty DISPLAY") << QStringList{u"DISPLAY="_s} << true;
    QTest::newRow("unreachable DISPLAY") << QStringList{u"DISPLAY="_s + UnreachableDisplay} << true;
    QTest::newRow("xcb, unreachable DISPLAY")
        << QStringList{u"QT_QPA_PLATFORM=xcb"_s, u"DISPLAY="_s + UnreachableDisplay} << true;
    QTest::newRow("wayland, nothing") << QStringList{u"QT_QPA_PLATFORM=wayland"_s} << true;
    QTest::newRow("Wayland socket named") << QStringList{u"WAYLAND_DISPLAY=wayland-0"_s} << false;
    QTest::newRow("offscreen") << QStringList{u"QT_QPA_PLATFORM=offscreen"_s} << false;
    QTest::newRow("offscreen with options") << QStringList{u"QT_QPA_PLATFORM=offscreen:size=800x600"_s} << false;
    QTest::newRow("minimal") << QStringList{u"QT_QPA_PLATFORM=minimal"_s} << false;
    QTest::newRow("vnc") << QStringList{u"QT_QPA_PLATFORM=vnc"_s, u"DISPLAY="_s + UnreachableDisplay} << false;
}

void tst_NoDisplay::missing()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, missing);
    QCOMPARE(graphicalSessionMissing(environmentWith(environment)), missing);
}

void tst_NoDisplay::viewerSaysSoAndEnds_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("no DISPLAY, no WAYLAND_DISPLAY") << QStringList();
    QTest::newRow("DISPLAY unreachable") << QStringList{u"DISPLAY="_s + UnreachableDisplay};
}

void tst_NoDisplay::viewerSaysSoAndEnds()
{
    QFETCH(QStringList, environment);
    // A working directory with no set: had the check let it through, the
    // viewer would not find its files either.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess viewer;
    viewer.setProcessEnvironment(environmentWith(environment + QStringList{u"LC_ALL=C.UTF-8"_s}));
    viewer.setWorkingDirectory(dir.path());
    viewer.start(QStringLiteral(GLOSSA_VIEWER_PATH), {});
    QVERIFY2(viewer.waitForFinished(30000), "the viewer did not end");
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 1);
    const QString err = QString::fromUtf8(viewer.readAllStandardError());
    QCOMPARE(err, noGraphicalSessionMessage() + u'\n');
    QVERIFY(viewer.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(tst_NoDisplay)
#include "tst_no_display.moc"
