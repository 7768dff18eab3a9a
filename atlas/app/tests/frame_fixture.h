// The atlas program on the headless screen: a scratch machine (C: and D: drives, save folder under
// a scratch XDG data home), the application object, and helpers to start it on a layout text.
#pragma once

#include "atlas/atlas_app.h"
#include "atlas/main_frame.h"
#include "atlas_fixture.h"
#include "panes/ctrl_palette_view.h"
#include "platform/html_recording.h"
#include "platform/mfc.h"
#include "platform/user_headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

class AtlasFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        user::headless::Start(1024, 768);
        std::string xdg = machine_.machine().root() + "/xdg";
        std::filesystem::create_directories(xdg);
        ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        saveFolder_ = xdg + "/oklamo/orvisto";
    }
    void TearDown() override
    {
        user::SetModalDialogHook({});
        mfc::ResetState();
        user::headless::Stop();
        ::unsetenv("XDG_DATA_HOME");
    }

    // Writes the layout on the CD and runs start-up: TRUE when the frame was made.
    BOOL Start(const std::string& layout)
    {
        AtlasMachine::Write(machine_.dDrive(), "LAYOUT.TXT", layout);
        return app_.InitInstance();
    }
    CMainFrame* Frame() const { return DYNAMIC_DOWNCAST(CMainFrame, app_.m_pMainWnd); }
    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& record : user::headless::MessageBoxes())
            texts.push_back(record.text);
        return texts;
    }
    // Sends a command as a menu would.
    void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }
    // Presses keys as a user does (Ctrl held around them when asked) and runs them through the
    // application's own loop: pre-translation, the dialog keys and the accelerators.
    void PressKeys(std::initializer_list<int> keys, bool control = false)
    {
        if (control)
            user::headless::KeyDown(VK_CONTROL);
        for (int vk : keys) {
            user::headless::KeyDown(vk);
            user::headless::KeyUp(vk);
        }
        if (control)
            user::headless::KeyUp(VK_CONTROL);
        PumpApp();
    }
    // Dispatches what is queued through the application's loop, without its idle pass.
    void PumpApp()
    {
        MSG peek;
        for (int guard = 0; guard < 10000 && ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE) && peek.message != WM_QUIT;
             ++guard)
            app_.PumpMessage();
    }
    // Runs the idle pass as the application's loop does once its queue is empty.
    void Idle()
    {
        user::headless::Pump();
        for (LONG count = 0; app_.OnIdle(count); ++count) {}
    }

    AtlasMachine machine_;
    CAtlasApp app_;
    std::string saveFolder_;
};

// The addresses an HTML view's browser went to (after its navigation filter), in order.
inline std::vector<std::string> Navigations(CCtrlPaletteView* view)
{
    std::vector<std::string> urls;
    if (html::RecordingHost* host = view ? html::RecordingHost::From(view->GetHost()) : nullptr) {
        for (const html::NavigateRequest& request : host->Navigations())
            urls.push_back(request.url);
    }
    return urls;
}

// What one update request for a command sets.
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        enabled = on;
        enableSet = true;
    }
    void SetCheck(int value) override { check = value; }
    void SetText(LPCSTR value) override { text = value ? value : ""; }
    BOOL enabled = FALSE;
    bool enableSet = false;
    int check = -1;
    std::string text;
};

inline RecordingCmdUI Update(CCmdTarget* target, UINT id)
{
    RecordingCmdUI ui;
    ui.m_nID = id;
    target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui;
}
