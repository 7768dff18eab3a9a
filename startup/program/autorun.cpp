// The autorun program: run mode, application, the form that starts the product or its setup.
#include "startup/autorun_form.h"

#include "cli/cli.h"
#include "platform/run_mode.h"

// Answered before the display starts and before any data is read.
const cli::Tool kStandardOptions = {
    "autorun",
    "autorun [--display MODE] [--screenshot FILE]\n"
    "  starts the installed product, or offers its setup\n"
    "  --display MODE    qt (the desktop, default), offscreen or headless (also ATLAS_DISPLAY)\n"
    "  --screenshot FILE the screen as PNG once the program is idle, then it closes\n"
    "  --help, --version this text, or the version; nothing else is read or shown"};

int main(int argc, char** argv)
{
    if (cli::HandleStandardOptions(kStandardOptions, argc, argv))
        return 0;
    if (int status = user::runmode::Start(argc, argv, "autorun"))
        return status;
    Application->Initialize(argc, argv);
    auto* form = new autorun::TStartUpForm(Application, Application->ExeName());
    Application->SetMainForm(form);
    form->DoCreate();
    Application->Run();
    ResetApplication();
    user::runmode::Stop();
    return 0;
}
