// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_request.h"

#include <QDir>
#include <QProcessEnvironment>

#include "instance/single_instance.h"
#include "platform/command_line.h"

using namespace Qt::StringLiterals;

namespace {

// Only whether the variable is set counts; its value is never read.
constexpr char handOverOfferedVariable[] = "GLOSSA_HANDOVER_OFFERED";

InstanceRequest instanceRequestFrom(const ViewerOptions &options)
{
    InstanceRequest request;
    request.word = options.word;
    request.selection = options.selection;
    request.clipboard = options.clipboard;
    request.popup = options.popup;
    request.fullText = options.fullText;
    // The token comes from this process's environment rather than the command line, and it travels
    // with the request to the window that takes it.
    request.activationToken = activationTokenFrom(QProcessEnvironment::systemEnvironment());
    return request;
}

} // namespace

std::optional<int> readStartRequest(int argc, char *argv[], StartRequest &start)
{
    // Before the application object: --help must answer without a display.
    {
        ConsoleStreams console;
        start.options = parseViewerOptions(argumentsOf(argc, argv), console.out, console.err);
        if (start.options.exitStatus)
            return *start.options.exitStatus;
    }
    // The folder is entered before the request is handed over, because the running window is
    // looked for by the current working folder.
    if (!start.options.folder.isEmpty() && !QDir::setCurrent(start.options.folder)) {
        ConsoleStreams console;
        printError(console.err, u"glossa"_s, u"cannot enter the folder given by --folder"_s);
        return 1;
    }
    start.request = instanceRequestFrom(start.options);
    return std::nullopt;
}

std::optional<int> handOverToRunningWindow(const InstanceRequest &request)
{
    // The current path here is the folder that --folder set, or else the one the start was made
    // in.
    SingleInstance running(QDir::currentPath());
    switch (running.handOver(request)) {
    case SingleInstance::HandOver::Accepted:
        return 0;
    case SingleInstance::HandOver::Failed: {
        ConsoleStreams console;
        printError(console.err, u"glossa"_s, running.errorString());
        return 1;
    }
    case SingleInstance::HandOver::NoneRunning:
        break;
    }
    return std::nullopt;
}

void markHandOverOffered()
{
    // qputenv changes this process's own environment, which execv passes on unchanged to the
    // window program.
    qputenv(handOverOfferedVariable, "1");
}

bool takeHandOverOffered()
{
    const bool offered = qEnvironmentVariableIsSet(handOverOfferedVariable);
    qunsetenv(handOverOfferedVariable);
    return offered;
}
