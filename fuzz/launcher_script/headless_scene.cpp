#include "headless_scene.h"

#include "launcher/main_form.h"

#include "platform/user_headless.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"

namespace {

// Every form-class dialog is answered at once, with its cancel button where it has one.
void AnswerWithCancel()
{
    SetModalAnswerer(
        [](const TModalDialogInfo& info) { return info.cancelButton >= 0 ? info.cancelButton : info.defaultButton; });
}

} // namespace

void StartHeadlessScene()
{
    user::headless::Start(320, 240);
    user::headless::SetWaitLimit(1000);
    launcher::InstallFormTimerFactory();
    AnswerWithCancel();
}

void PlayUserAndClock()
{
    user::headless::MouseMove(40, 40);
    user::headless::MouseDown(user::MouseButton::Left, 60, 50);
    user::headless::Advance(250);
    user::headless::MouseMove(200, 150);
    user::headless::MouseUp(user::MouseButton::Left, 200, 150);
    user::headless::Click(user::MouseButton::Right, 10, 10);
    user::headless::Advance(100);
}

void EndHeadlessScene()
{
    user::headless::Pump();
    // The reset starts the form classes afresh, answerer included; the next input needs one too.
    ResetApplication();
    AnswerWithCancel();
}
