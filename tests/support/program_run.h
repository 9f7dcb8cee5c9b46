// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// What a program run printed and how it ended; exitCode -1 when it crashed
// or did not end within two minutes.
struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end, in workDir where one is given, with the
// variables of extraEnvironment over the test's own environment; where
// given, childSetup runs in the child before the program (limits, signals).
inline ProgramRun runProgram(const QString &program, const QStringList &args, const QString &workDir = {},
                             const QProcessEnvironment &extraEnvironment = {},
                             const std::function<void()> &childSetup = {})
{
    QProcess p;
    if (childSetup)
        p.setChildProcessModifier(childSetup);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    if (!extraEnvironment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extraEnvironment);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
