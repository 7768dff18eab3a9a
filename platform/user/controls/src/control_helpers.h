// Helpers shared by the standard controls and dialogs.
#pragma once

#include "platform/gdi.h"
#include "platform/user_look.h"
#include "platform/winctl.h"

#include <string>

namespace user::ctl {

// Every control keeps its state object in its class's first extra window slot.
template <typename T> T* StateOf(HWND h) { return reinterpret_cast<T*>(GetWindowLongPtr(h, 0)); }
template <typename T> void SetState(HWND h, T* state) { SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(state)); }

// WM_NCDESTROY of a control: its state goes with its window.
template <typename T> LRESULT FreeState(HWND h, T* state, UINT m, WPARAM wp, LPARAM lp)
{
    SetState<T>(h, nullptr);
    delete state;
    return DefWindowProc(h, m, wp, lp);
}

// The messages that buttons and static controls answer alike: no background erase (they paint it
// whole), their font, and a repaint when the text or the enabled state changes. True when `m` was
// one of them, with its result.
template <typename T> bool PlainControlMessage(HWND h, T& state, UINT m, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (m) {
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wp);
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, TRUE);
        result = 0;
        return true;
    case WM_GETFONT:
        result = reinterpret_cast<LRESULT>(state.font);
        return true;
    case WM_SETTEXT:
    case WM_ENABLE:
        result = DefWindowProc(h, m, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return true;
    default:
        return false;
    }
}

// WM_COMMAND to the parent (sent).
void Notify(HWND control, WORD code);
// The font set with WM_SETFONT, else the default GUI font.
HFONT FontOf(HFONT set);
// Asks the parent for the colours of a control (WM_CTLCOLOR...); returns the brush to fill with.
HBRUSH ControlColors(HWND control, HDC dc, UINT message);
inline void Fill(HDC dc, const RECT& r, int sysColor) { FillSysColor(dc, r, sysColor); }
// A classic raised or sunken 3-D edge, two pixels on each side.
void Edge3D(HDC dc, const RECT& r, bool sunken);
bool ShiftDown();
bool ControlDown();
int CompareNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& s, const std::string& prefix);

// Control procedures, one per class file.
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StatusProc(HWND, UINT, WPARAM, LPARAM);

} // namespace user::ctl
