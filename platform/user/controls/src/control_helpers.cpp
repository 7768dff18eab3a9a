// Helpers shared by the standard controls and dialogs.
#include "control_helpers.h"

#include "platform/ansi.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace user::ctl {

// Sends synchronously, so the parent has handled the notification before this returns. The
// control's ID goes in the low word of wParam, `code` in the high word, and the control's handle
// in lParam. A control without a parent notifies no one.
void Notify(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(control)), code),
                    reinterpret_cast<LPARAM>(control));
}

// The stock font is never deleted by callers, so returning it as the fallback needs no ownership
// tracking.
HFONT FontOf(HFONT set) { return set ? set : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Defaults are set before the parent is asked, so any colours the parent sets on `dc` win. Edits
// and list boxes get the window colour; other controls get the button face. A parent that answers
// null, or no parent at all, falls back to the matching system brush.
HBRUSH ControlColors(HWND control, HDC dc, UINT message)
{
    bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    HWND parent = GetParent(control);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    if (!brush)
        brush = GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
    return brush;
}

// Draws two nested one-pixel frames: the outer one on `r`, the inner one inset by one. `sunken`
// swaps light and dark. For r = {0,0,10,10}, the outer top row fills y 0..1 across x 0..10, and
// the inner top row fills y 1..2 across x 1..9.
void Edge3D(HDC dc, const RECT& r, bool sunken)
{
    auto line = [&](int l, int t, int rr, int b, int color) { Fill(dc, RECT{l, t, rr, b}, color); };
    int outerTL = sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT,
        outerBR = sunken ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW;
    int innerTL = sunken ? COLOR_3DDKSHADOW : COLOR_3DLIGHT, innerBR = sunken ? COLOR_3DLIGHT : COLOR_BTNSHADOW;
    line(r.left, r.top, r.right, r.top + 1, outerTL);
    line(r.left, r.top, r.left + 1, r.bottom, outerTL);
    line(r.left, r.bottom - 1, r.right, r.bottom, outerBR);
    line(r.right - 1, r.top, r.right, r.bottom, outerBR);
    line(r.left + 1, r.top + 1, r.right - 1, r.top + 2, innerTL);
    line(r.left + 1, r.top + 1, r.left + 2, r.bottom - 1, innerTL);
    line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, innerBR);
    line(r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, innerBR);
}

// The high bit of GetKeyState is set while the key is down, as of the message being handled.
bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool ControlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// The code page's rules: accented letters sort beside their base letters, case is ignored.
int CompareNoCase(const std::string& a, const std::string& b) { return ansi::CollateNoCase(a, b); }

// The size test comes first so substr never cuts a string shorter than the prefix. Only the first
// prefix.size() bytes of `s` are compared.
bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && CompareNoCase(s.substr(0, prefix.size()), prefix) == 0;
}

} // namespace user::ctl
