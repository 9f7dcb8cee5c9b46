#include <QApplication>

#include "app/MainForm.h"
#include "app/icons.h"
#include "app/program_state.h"
#include "app/viewer_options.h"
#include "app/word_forms_choice.h"
#include "platform/command_line.h"
#include "platform/termination_signal.h"
#include "view/WbPopup.h"
#include "view/embedded_wb.h"

#ifndef _WIN32
#include <unistd.h>
#endif

int main(int argc, char *argv[])
{
    // Before the application object: --help must answer without a display.
    {
        ConsoleStreams console;
        const ViewerOptions options = parseViewerOptions(argumentsOf(argc, argv), console.out, console.err);
        if (options.exitStatus)
            return *options.exitStatus;
    }
#ifndef _WIN32
    // The web engine refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    TEmbeddedWB::registerUrlScheme();
    QApplication app(argc, argv);
    app.setWindowIcon(programIcon());
    installRightButtonFilter();
    applyWordFormsChoice(app.arguments());

    int result = 0;
    {
        TForm1 form;
        // Ended from outside (a session's end, kill, Ctrl+C): close as the
        // user would, so that the history is written.
        TerminationSignal termination;
        QObject::connect(&termination, &TerminationSignal::received, &form, &TForm1::closeAsUser);
        form.show();
        result = app.exec();
    }

    resetProgramState();
    removeRightButtonFilter();
    return result;
}
