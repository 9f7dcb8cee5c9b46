#include <QApplication>

#include "app/MainForm.h"
#include "app/dark_page.h"
#include "app/icons.h"
#include "app/program_state.h"
#include "app/viewer_options.h"
#include "app/web_engine_process.h"
#include "app/word_forms_choice.h"
#include "platform/command_line.h"
#include "platform/display_check.h"
#include "platform/termination_signal.h"
#include "view/WbPopup.h"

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
    applyWordFormsChoice(options);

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
