// The start-up program: run mode, application, the black form, message loop.
#include "startup/startup_form.h"

#include "platform/run_mode.h"
#include "platform/vcl/float_convert.h"

int main(int argc, char** argv)
{
    if (int status = user::runmode::Start(argc, argv, "introreel"))
        return status;
    Application->Initialize(argc, argv);
    startup::StartUpSettings settings;
    settings.programPath = Application->ExeName();
    settings.decimalSeparator = LocaleDecimalSeparator();
    auto* form = new startup::TStartUpForm(Application, settings);
    Application->SetMainForm(form);
    form->DoCreate();
    Application->Run();
    ResetApplication();
    user::runmode::Stop();
    return 0;
}
