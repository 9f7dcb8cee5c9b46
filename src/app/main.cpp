// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "app/dark_page.h"
#include "app/icons.h"
#include "app/lookup_choices.h"
#include "app/main_window.h"
#include "app/viewer_options.h"
#include "app/web_engine_process.h"
#include "platform/command_line.h"
#include "platform/termination_signal.h"
#include "platform_gui/display_check.h"
#include "view/right_button_filter.h"

int main(int argc, char *argv[])
{
    // Before the application object: --help must answer without a display.
    ViewerOptions options;
    {
        ConsoleStreams console;
        options = parseViewerOptions(argumentsOf(argc, argv), console.out, console.err);
        if (options.exitStatus)
            return *options.exitStatus;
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
    if (dark)
        applyDarkPalette();
    app.setWindowIcon(programIcon());
    installRightButtonFilter();

    int result = 0;
    {
        MainWindow window;
        window.lookupChoices() = LookupChoices::chosenBy(options);
        // Ended from outside (a session's end, kill, Ctrl+C): close as the
        // user would, so that the history is written.
        TerminationSignal termination;
        QObject::connect(&termination, &TerminationSignal::received, &window, &MainWindow::closeAsUser);
        window.show();
        result = app.exec();
    }

    removeRightButtonFilter();
    return result;
}
