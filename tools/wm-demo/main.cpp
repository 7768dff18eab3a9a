// wm-demo: shows the window manager at work on the Qt backend.
//
//   wm-demo [--display qt|offscreen|headless] [--screenshot FILE] [--scribble] [--open dialog|menu|colours]
//
// The frame has a menu bar (File, View) with accelerators; File > Add Place opens a dialog and
// File > Colours an owner-drawn popup of swatches in two columns. --open shows one of them at
// start (the menu by a synthetic click on the menu bar).
// --scribble draws a figure with synthetic mouse input (pressed, so the canvas holds the capture
// and follows it outside its own window). The display, --screenshot, the dialog log and the input
// script are the run modes every program has (see docs/architecture.md); a screenshot of the
// scribble is taken by an input script line such as "1200 screenshot FILE".
#include "demo.h"
#include "demo_controls.h"

#include "platform/clock.h"
#include "cli/cli.h"
#include "platform/run_mode.h"
#include "platform/user_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A loop drawn with the button held, ending outside the window.
void Scribble(HWND canvas)
{
    POINT o{0, 0};
    ClientToScreen(canvas, &o);
    RECT c;
    GetClientRect(canvas, &c);
    int cx = o.x + c.right / 2, cy = o.y + c.bottom / 2, r = std::min(c.right, c.bottom) / 3;
    uint64_t t = GetTickCount64() + 200;
    user::QueueMouseMoveAt(t, {cx + r, cy});
    user::QueueMouseButtonAt(t, user::MouseButton::Left, true, {cx + r, cy});
    for (int i = 1; i <= 60; ++i) {
        double a = i * 2 * 3.14159265358979 / 48;
        user::QueueMouseMoveAt(t + uint64_t(i) * 10, {cx + int(r * std::cos(a) * (1 + i / 60.0)),
                                                      cy + int(r * std::sin(a) * (1 + i / 40.0))});
    }
    user::QueueMouseButtonAt(t + 620, user::MouseButton::Left, false, {cx + 2 * r, cy + 2 * r});
}

} // namespace

// Answered before the display starts and before any data is read.
const cli::Tool kStandardOptions = {
    "wm-demo",
    "wm-demo [--display MODE] [--screenshot FILE] [--scribble] [--open dialog|menu|colours]\n"
    "  --scribble        draws a figure with synthetic mouse input\n"
    "  --open WHAT       shows the dialog, the menu or the colour popup at start\n"
    "  --display MODE    qt (the desktop, default), offscreen or headless (also ATLAS_DISPLAY)\n"
    "  --screenshot FILE the screen as PNG once the program is idle, then it closes\n"
    "  --help, --version this text, or the version; nothing else is read or shown"};

int main(int argc, char** argv)
{
    if (cli::HandleStandardOptions(kStandardOptions, argc, argv))
        return 0;
    if (int status = user::runmode::Start(argc, argv, "wm-demo"))
        return status;
    bool scribble = false;
    std::string open;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--scribble")
            scribble = true;
        else if (a == "--open" && i + 1 < argc)
            open = argv[++i];
        else {
            std::fprintf(stderr, "usage: wm-demo [--display qt|offscreen|headless] [--screenshot FILE] [--scribble] "
                                 "[--open dialog|menu|colours]\n");
            user::runmode::Stop();
            return 2;
        }
    }
    wmdemo::State* s = wmdemo::Create(60, 50, 480, 360);
    if (!s) {
        std::fprintf(stderr, "wm-demo: cannot create the window\n");
        return 1;
    }
    if (!wmdemo::AddMenusAndDialog(s->frame)) {
        std::fprintf(stderr, "wm-demo: cannot add the menus\n");
        return 1;
    }
    HWND frame = s->frame;
    user::runmode::SetCloseAction([frame] { PostMessage(frame, WM_CLOSE, 0, 0); });
    if (scribble)
        Scribble(s->canvas);
    if (open == "dialog")
        PostMessage(s->frame, WM_COMMAND, wmdemo::kCmdPlace, 0);
    else if (open == "colours")
        PostMessage(s->frame, WM_COMMAND, wmdemo::kCmdSwatches, 0);
    else if (open == "menu") {
        POINT bar{0, 0};
        ClientToScreen(s->frame, &bar);
        POINT at{bar.x + 14, bar.y - GetSystemMetrics(SM_CYMENU) / 2};
        uint64_t t = GetTickCount64() + 300;
        user::QueueMouseMoveAt(t, at);
        user::QueueMouseButtonAt(t, user::MouseButton::Left, true, at);
        user::QueueMouseButtonAt(t + 20, user::MouseButton::Left, false, at);
        user::QueueMouseMoveAt(t + 200, {at.x + 10, at.y + 30});
    }
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        if (IsWindow(s->frame) && TranslateAccelerator(s->frame, wmdemo::Accelerators(), &m))
            continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    user::runmode::Stop();
    return int(m.wParam);
}
