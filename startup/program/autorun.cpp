// The autorun program: run mode, application, the form that starts the product or its setup.
#include "startup/autorun_form.h"

#include "platform/run_mode.h"

int main(int argc, char** argv)
{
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
