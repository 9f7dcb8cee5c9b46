// SPDX-License-Identifier: GPL-3.0-or-later
// glossa, the program every start runs first. Where a window already runs on
// the working folder, it hands the request over and ends: it links Qt Core,
// DBus and Network only, so a second start loads none of the libraries of a
// window, whose web engine alone takes most of a process's start. Where none
// runs, it becomes the window program (glossa-window, beside it) with the
// same command line, in the folder it was started in.

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/start_request.h"
#include "platform/command_line.h"

#ifdef _WIN32
#include <QProcess>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef _WIN32
const QString windowProgramName = u"glossa-window.exe"_s;
#else
const QString windowProgramName = u"glossa-window"_s;
#endif

// Runs the window program in this process's place; returns only on failure,
// with the system's reason.
QString becomeWindowProgram(const QString &program, int argc, char *argv[])
{
#ifdef _WIN32
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (QProcess::startDetached(program, QCoreApplication::arguments().mid(1)))
        std::exit(0);
    return u"the system refused to start it"_s;
#else
    const QByteArray path = QFile::encodeName(program);
    std::vector<char *> arguments(argv, argv + argc);
    arguments[0] = const_cast<char *>(path.constData());
    arguments.push_back(nullptr);
    execv(path.constData(), arguments.data());
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    // The window program reads the command line again, --folder included,
    // from the same place.
    const QString startFolder = QDir::currentPath();
    StartRequest start;
    if (const std::optional<int> status = readStartRequest(argc, argv, start))
        return *status;
    // A copy: the application object may take its own options out of argv.
    std::vector<char *> arguments(argv, argv + argc);
    QCoreApplication app(argc, argv);
    if (const std::optional<int> status = handOverToRunningWindow(start.request))
        return *status;

    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(windowProgramName);
    QDir::setCurrent(startFolder);
    markHandOverOffered();
    const QString reason = becomeWindowProgram(program, int(arguments.size()), arguments.data());
    ConsoleStreams console;
    printError(console.err, u"glossa"_s,
               u"cannot start the window program %1: %2"_s.arg(QDir::toNativeSeparators(program), reason));
    return 1;
}
