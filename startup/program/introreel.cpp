// The start-up program: run mode, application, the black form, message loop.
#include "startup/startup_form.h"

#include "cli/cli.h"
#include "platform/run_mode.h"
#include "platform/vcl/float_convert.h"

// Answered before the display starts and before any data is read.
const cli::Tool kStandardOptions = {
    "introreel",
    "introreel [--display MODE] [--screenshot FILE]\n"
    "  shows the start-up reel and starts the product beside the program\n"
    "  --display MODE    qt (the desktop, default), offscreen or headless (also ATLAS_DISPLAY)\n"
    "  --screenshot FILE the screen as PNG once the program is idle, then it closes\n"
    "  --help, --version this text, or the version; nothing else is read or shown"};

// Standard options are answered before the run mode starts, and a nonzero status from the run mode
// ends the program with that status before the application is set up.
int main(int argc, char** argv)
{
    if (cli::HandleStandardOptions(kStandardOptions, argc, argv))
        return 0;
    if (int status = user::runmode::Start(argc, argv, "introreel"))
        return status;
    Application->Initialize(argc, argv);
    startup::StartUpSettings settings;
    settings.programPath = Application->ExeName();
    // The locale's separator reaches the version check, which reads registry version texts as
    // comma-decimal numbers.
    settings.decimalSeparator = LocaleDecimalSeparator();
    auto* form = new startup::TStartUpForm(Application, settings);
    Application->SetMainForm(form);
    // DoCreate runs FormCreate, so the control registration and the prerequisite checks happen
    // before Run shows the form.
    form->DoCreate();
    Application->Run();
    ResetApplication();
    user::runmode::Stop();
    return 0;
}
