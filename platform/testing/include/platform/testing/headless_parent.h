// A fresh headless screen with one visible top-level window on it, for the control, view or HTML
// host under test to live in as its child. Needs platform_user.
#pragma once

#include "platform/user_headless.h"
#include "platform/winuser.h"

namespace testing_support {

// The parent window a test asks for: its class (registered with `proc` and `background`) and its
// place on the screen.
struct ParentWindow {
    const char* className = "TestParent";
    RECT rect{0, 0, 320, 240};
    WNDPROC proc = DefWindowProc;
    HBRUSH background = nullptr; // a brush, or a system colour index + 1
};

// Starts the headless backend on a `width` x `height` screen (the window manager as new) and
// creates the parent as a visible popup window; null when it cannot be made. user::headless::Stop
// ends it with the screen.
inline HWND StartScreenWithParent(int width, int height, const ParentWindow& parent)
{
    user::headless::Start(width, height);
    WNDCLASS wc;
    wc.lpfnWndProc = parent.proc;
    wc.lpszClassName = parent.className;
    wc.hbrBackground = parent.background;
    RegisterClass(&wc);
    const RECT& r = parent.rect;
    return CreateWindowEx(0, parent.className, "", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
}

} // namespace testing_support
