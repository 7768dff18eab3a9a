// The application's message loop: posted messages come before the idle pass, the idle counts rise
// until OnIdle says no more, once per idle period, and loops other than the application's own
// (modal dialogs, loops that pump the queue themselves) never run the idle pass.
#include "mfc_fixture.h"

namespace mfctest {
namespace {

using IdleTest = MfcTest;

TEST_F(IdleTest, PostedMessagesRunBeforeTheIdlePassWhichRunsOncePerIdlePeriod)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    PumpApp(); // the frame's own start messages
    Log().clear();
    frame->PostMessage(WM_TEST, 1);
    frame->PostMessage(WM_TEST, 2);
    bool posted = false;
    app.onIdle = [&](LONG count) {
        // A message posted during an idle pass starts a new idle period after it has run.
        if (count == 1 && !posted) {
            posted = true;
            frame->PostMessage(WM_TEST, 3);
        }
    };
    app.Run(); // ends when nothing can arrive any more
    app.onIdle = nullptr;
    EXPECT_EQ(Log(), (std::vector<std::string>{"msg 1", "msg 2", "idle 0", "idle 1", "msg 3", "idle 0", "idle 1"}));
}

TEST_F(IdleTest, TheLoopEndsWithTheQuitCode)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    g_onTestMessage = [](WPARAM) { ::PostQuitMessage(5); };
    frame->PostMessage(WM_TEST, 1);
    EXPECT_EQ(app.Run(), 5);
    EXPECT_EQ(user::headless::DryRuns(), 0);
}

TEST_F(IdleTest, AMouseMoveToTheSamePlaceDoesNotStartANewIdlePeriod)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    PumpApp();
    Log().clear();
    user::headless::MouseMove(50, 80);
    user::headless::MouseMove(50, 80);
    frame->PostMessage(WM_TEST, 1);
    app.Run();
    // The first move ends the idle state; the repeated one and the paint it causes do not add a
    // second idle period of their own.
    int periods = 0;
    for (const std::string& e : Log())
        periods += e == "idle 0";
    EXPECT_EQ(periods, 1);
    EXPECT_EQ(Log().back(), "idle 1");
}

class IdleDialog : public CDialog {
public:
    IdleDialog() : CDialog(300) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        Log().push_back("dialog open");
        // Give the dialog's loop something to run and then an empty queue to wait on.
        AfxGetMainWnd()->PostMessage(WM_TEST, 10);
        return TRUE;
    }
};

TEST_F(IdleTest, NeitherModalDialogsNorLoopsThatPumpThemselvesRunTheIdlePass)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    DialogTemplate t;
    t.cx = 100;
    t.cy = 40;
    t.caption = "Modal";
    t.items.push_back({WC_BUTTON, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 40, 14});
    mfc::RegisterDialog(300, t);
    PumpApp();
    Log().clear();
    g_onTestMessage = [&](WPARAM which) {
        if (which == 1) {
            IdleDialog dialog;
            // The dialog's loop runs dry and waits for a timer, which closes it.
            user::SetModalDialogHook([](HWND dlg) {
                ::SetTimer(dlg, 7, 500, [](HWND d, UINT, UINT_PTR, DWORD) {
                    ::KillTimer(d, 7);
                    ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
                });
            });
            INT_PTR r = dialog.DoModal();
            Log().push_back("dialog closed " + std::to_string(r));
            frame->PostMessage(WM_TEST, 2);
        } else if (which == 2) {
            // A loop that pumps the queue itself, as the globe's drags and animations do.
            frame->PostMessage(WM_TEST, 20);
            frame->PostMessage(WM_TEST, 21);
            MSG msg;
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
            Log().push_back("pump loop done");
        }
    };
    frame->PostMessage(WM_TEST, 1);
    app.Run();
    std::vector<std::string> expected = {"msg 1",  "dialog open", "msg 10",         "dialog closed 2", "msg 2",
                                         "msg 20", "msg 21",      "pump loop done", "idle 0",          "idle 1"};
    EXPECT_EQ(Log(), expected);
}

} // namespace
} // namespace mfctest
