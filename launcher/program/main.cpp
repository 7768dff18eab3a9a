// The launcher program: run mode, application, main form, message loop.
#include "launcher/interval_timer.h"
#include "launcher/main_form.h"
#include "launcher/script_paths.h"

#include "cli/cli.h"
#include "platform/run_mode.h"

#include <csignal>

namespace {
// SIGINT and SIGHUP close the program the way SIGTERM does.
void ForwardToTerm(int) { std::raise(SIGTERM); }
} // namespace

// Answered before the display starts and before any data is read.
const cli::Tool kStandardOptions = {
    "launcher",
    "launcher [--display MODE] [--screenshot FILE]\n"
    "  runs the launcher script beside the program\n"
    "  --display MODE    qt (the desktop, default), offscreen or headless (also ATLAS_DISPLAY)\n"
    "  --screenshot FILE the screen as PNG once the program is idle, then it closes\n"
    "  --help, --version this text, or the version; nothing else is read or shown"};

int main(int argc, char** argv)
{
    if (cli::HandleStandardOptions(kStandardOptions, argc, argv))
        return 0;
    if (int status = user::runmode::Start(argc, argv, "launcher"))
        return status;
    struct sigaction action {};
    action.sa_handler = &ForwardToTerm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    Application->Initialize(argc, argv);
    launcher::SetLauncherExePath(launcher::WindowsProgramPath(Application->ExeName()));
    launcher::InstallFormTimerFactory();
    Application->SetTitle(" ");
    Application->CreateForm<launcher::TMainForm>();
    Application->Run();
    // The main form and its interpreter go only now, after the loop has returned.
    ResetApplication();
    launcher::SetIntervalTimerFactory(nullptr);
    user::runmode::Stop();
    return 0;
}
