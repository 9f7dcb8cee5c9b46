// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "app/dark_page.h"
#include "app/icons.h"
#include "app/instance_requests.h"
#include "app/lookup_choices.h"
#include "app/main_window.h"
#include "app/start_request.h"
#include "app/viewer_main.h"
#include "app/viewer_options.h"
#include "app/web_engine_process.h"
#include "instance/single_instance.h"
#include "platform/command_line.h"
#include "platform/termination_signal.h"
#include "platform_gui/display_check.h"
#include "view/right_button_filter.h"

using namespace Qt::StringLiterals;

namespace {

// Where the word index's cache files lie: the user's cache folder, shared by
// the windows of every dictionary folder. None where the system has none.
QString wordIndexCacheFolder()
{
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return caches.isEmpty() ? QString() : QDir(caches).filePath(u"glossa/word-index"_s);
}

} // namespace

int runViewer(int argc, char *argv[], const ViewerHooks &hooks)
{
    StartRequest start;
    if (const std::optional<int> status = readStartRequest(argc, argv, start))
        return *status;
    const ViewerOptions &options = start.options;
    const InstanceRequest &request = start.request;
    // A window already running on this folder takes the request: this start
    // ends before any window, display connection or web engine is made. The
    // starter has asked already when it became this program.
    if (!takeHandOverOffered()) {
        QCoreApplication starter(argc, argv);
        if (const std::optional<int> status = handOverToRunningWindow(request))
            return *status;
    }
    // Qt would abort with its plugin message and a core dump.
    if (graphicalSessionMissing(QProcessEnvironment::systemEnvironment())) {
        ConsoleStreams console;
        console.err << noGraphicalSessionMessage() << Qt::endl;
        return 1;
    }
    prepareWebEngineProcess();
    const bool dark = prepareDarkPage(options);
    QApplication app(argc, argv);
    // Another start may have come first meanwhile: it takes the request then.
    SingleInstance instance(QDir::currentPath());
    switch (instance.claimOrHandOver(request)) {
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::Failed: {
        ConsoleStreams console;
        printError(console.err, u"glossa"_s, instance.errorString());
        return 1;
    }
    case SingleInstance::Start::RunWindow:
        if (!instance.errorString().isEmpty()) {
            ConsoleStreams console;
            printError(console.err, u"glossa"_s,
                       instance.errorString() + u"; this window takes no words from later starts"_s);
        }
        break;
    }
    if (dark)
        applyDarkPalette();
    app.setWindowIcon(programIcon());
    installRightButtonFilter();

    int result = 0;
    {
        MainWindow window(nullptr, wordIndexCacheFolder());
        window.lookupChoices() = LookupChoices::chosenBy(options);
        // Ended from outside (a session's end, kill, Ctrl+C): close as the
        // user would, so that the history is written.
        TerminationSignal termination;
        QObject::connect(&termination, &TerminationSignal::received, &window, &MainWindow::closeAsUser);
        InstanceRequests requests(std::make_unique<MainWindowLookups>(window), &instance);
        requests.showAtStartup(request);
        if (hooks.windowMade)
            hooks.windowMade(window);
        window.show();
        result = app.exec();
    }
    // The history is written: a start waiting for this window may go on.
    instance.releaseName();

    removeRightButtonFilter();
    return result;
}
