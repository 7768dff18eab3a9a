// Running the application object under the run modes.
#include "platform/mfc/entry.h"

#include "platform/mfc/app.h"
#include "platform/mfc/exception.h"
#include "platform/mfc/wnd.h"
#include "platform/run_mode.h"
#include "state.h"

#include <string>

namespace {

// Runs the application object once. It stores the program name and command line in the shared
// state, so the pointers given to the application outlive this function's locals, and installs a
// close action for requests from outside. It then calls InitApplication and InitInstance and, if
// both succeed, Run; otherwise ExitInstance gives the exit code.
std::string& ExeName() { return AfxState().exeName; }

std::string& CommandLine() { return AfxState().commandLine; }

} // namespace

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    if (argc > 0 && argv && argv[0]) {
        std::string path = argv[0];
        size_t slash = path.find_last_of("/\\");
        ExeName() = slash == std::string::npos ? path : path.substr(slash + 1);
        app->m_pszExeName = ExeName().c_str();
    }
    CommandLine().clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            CommandLine() += ' ';
        CommandLine() += argv[i];
    }
    // The arguments after the program name are joined with single spaces, so an argument that
    // contains a space reads back as two.
    app->m_lpCmdLine = CommandLine().data();

    // Closing from outside (input script, screenshot, SIGTERM) closes the main window as Exit does.
    user::runmode::SetCloseAction([] {
        CWnd* main = AfxGetMainWnd();
        if (main && ::IsWindow(main->m_hWnd))
            main->PostMessage(WM_CLOSE);
        else
            ::PostQuitMessage(0);
    });

    int result = 0;
    try {
        if (!app->InitApplication() || !app->InitInstance()) {
            result = app->ExitInstance();
        } else {
            result = app->Run();
        }
    } catch (CException* e) {
        AfxReportException(e);
        e->Delete();
        result = app->ExitInstance();
        // A run that ended in an exception never exits with 0, even when ExitInstance returns 0.
        if (result == 0)
            result = 1;
    }
    user::runmode::SetCloseAction({});
    return result;
}
