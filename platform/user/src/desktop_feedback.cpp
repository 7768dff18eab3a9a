// What the desktop does to the program's windows on its own: a window placed by the desktop's
// window manager or a tool from outside, a changed screen or work area, and the program's title for
// windows without a caption.
#include "platform/desktop_feedback.h"

#include "core.h"
#include "platform/gdi.h"
#include "platform/user_backend.h"

#include <vector>

namespace user {

RECT MaximizedRect()
{
    State& s = S();
    if (!IsRectEmpty(&s.workArea))
        return s.workArea;
    SIZE size = s.backend ? s.backend->ScreenSize() : SIZE{1024, 768};
    return {0, 0, size.cx, size.cy};
}

void SetWorkArea(const RECT& workArea) { S().workArea = workArea; }

void ApplyNativePlacement(HWND topLevel, const RECT& r)
{
    Window* w = W(topLevel);
    if (!w || !IsTopLevel(w) || w->minimized)
        return;
    if (EqualRect(&w->rect, &r))
        return; // the desktop echoes a placement of our own
    if (w->maximized) {
        // Placed elsewhere by the desktop: no longer maximised, and restoring keeps the new place.
        w->maximized = false;
        w->style &= ~WS_MAXIMIZE;
        w->restore = r;
    }
    SetWindowPos(topLevel, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ApplyDisplayChange()
{
    State& s = S();
    if (!s.backend)
        return;
    SIZE size = s.backend->ScreenSize();
    gdi::ScreenSettings screen = gdi::Screen();
    bool resized = screen.width != size.cx || screen.height != size.cy;
    if (resized) {
        screen.width = size.cx;
        screen.height = size.cy;
        gdi::SetScreen(screen);
        UpdateScreenMetrics();
    }
    RECT area = MaximizedRect();
    std::vector<HWND> tops;
    for (Window* top : s.desktop.children)
        tops.push_back(top->handle);
    for (HWND h : tops) {
        Window* w = W(h);
        if (!w)
            continue;
        if (w->maximized && !EqualRect(&w->rect, &area))
            SetWindowPos(h, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        if (resized && (w = W(h)))
            Send(w, WM_DISPLAYCHANGE, WPARAM(screen.bitsPerPixel), MAKELPARAM(WORD(size.cx), WORD(size.cy)));
    }
}

void SetApplicationTitle(const std::string& title)
{
    State& s = S();
    if (s.applicationTitle == title)
        return;
    s.applicationTitle = title;
    if (!s.backend)
        return;
    std::vector<HWND> tops;
    for (Window* top : s.desktop.children)
        tops.push_back(top->handle);
    for (HWND h : tops)
        if (W(h))
            s.backend->TopLevelChanged(h);
}

std::string ApplicationTitleNow() { return S().applicationTitle; }

} // namespace user
