// What the desktop does to the program's windows on its own, fed back by a display backend: a
// window placed, minimised or maximised by the desktop's window manager or a tool from outside, a
// changed screen or work area; and the program's title as the desktop shows it.
#pragma once

#include "platform/winuser.h"

#include <string>

// Sent to every top-level window when the screen's size changed: wParam the bits per pixel,
// lParam the new width (low word) and height (high word).
constexpr UINT WM_DISPLAYCHANGE = 0x007E;

namespace user {

// The desktop placed a top-level window itself: the window manager takes the new window
// rectangle as SetWindowPos does, so the window hears WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE.
// A maximised window placed elsewhere is restored first. Queued, in order with the input.
void QueueNativePlacement(HWND topLevel, const RECT& windowRect);
// The desktop minimised, maximised or restored a top-level window (SC_MINIMIZE, SC_MAXIMIZE or
// SC_RESTORE): it becomes the window's WM_SYSCOMMAND, as a click on its caption box would.
void QueueNativeSystemCommand(HWND topLevel, UINT command);
// The part of the screen a maximised window takes (the desktop's panels left out); an empty
// rectangle (the default) is the whole screen. Takes effect at once for later maximising.
void SetWorkArea(const RECT& workArea);
// The screen or the work area changed: queued; when reached the screen metrics follow the
// backend's screen size, every top-level window gets WM_DISPLAYCHANGE (when the size changed), and
// maximised windows take the work area.
void QueueDisplayChange();

// The program's title as the desktop shows it for top-level windows without a caption of their
// own (a task bar's text); empty: each window's own text.
void SetApplicationTitle(const std::string& title);
std::string ApplicationTitleNow();

} // namespace user
