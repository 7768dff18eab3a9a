/*
 * Shared helpers for the built-in controls: registering their window classes on demand, reporting
 * to the parent, measuring and drawing text, agreeing colours with the parent, drawing 3D edges,
 * reading modifier keys and comparing names regardless of case. RegisterSystemClassImpl looks a
 * class name up in a fixed table and hands the entry to RegisterControlClass, which does nothing
 * if the class already exists, so asking again for a registered class has no further effect.
 * Controls send their notifications upward through Notify as WM_COMMAND and ask the parent for a
 * brush through ControlColors, falling back to system colour brushes when the parent has none.
 */
#include "ctl_common.h"
#include "platform/ansi.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace user::ctl {

// Registers a global class only when GetClassInfo cannot find one under this name. Dialog classes
// get DLGWINDOWEXTRA extra bytes and every other class one LONG_PTR slot; the edit class gets the
// I-beam cursor and the rest the arrow.
void RegisterControlClass(LPCSTR name, WNDPROC proc, UINT style, int background)
{
    WNDCLASS wc;
    if (GetClassInfo(nullptr, name, &wc))
        return;
    // Zeroes every field not set below, such as the instance, icon, menu name and class extra
    // bytes.
    wc = WNDCLASS{};
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = proc == &DialogProc ? DLGWINDOWEXTRA : int(sizeof(LONG_PTR));
    wc.hCursor = LoadCursor(nullptr, proc == &EditProc ? IDC_IBEAM : IDC_ARROW);
    // A system colour index is stored as index + 1 so that index 0 is not a null brush; ClassBrush
    // in the default procedure subtracts the 1 again. A negative value means no class brush, so
    // the default WM_ERASEBKGND erases nothing.
    wc.hbrBackground = background < 0 ? nullptr : reinterpret_cast<HBRUSH>(intptr_t(background + 1));
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

bool RegisterSystemClassImpl(LPCSTR name)
{
    // Values below 0x10000 are integer identifiers rather than string pointers, so they are turned
    // away before CompareNoCase would read them as text.
    if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000)
        return false;
    struct Entry {
        LPCSTR name;
        WNDPROC proc;
        UINT style;
        int background;
    };
    // Each row gives the procedure, class style and background for one built-in class; a
    // background of -1 means no class brush.
    static const Entry entries[] = {
        {WC_EDIT, &EditProc, CS_DBLCLKS, -1},
        {WC_LISTBOX, &ListBoxProc, CS_DBLCLKS, -1},
        {WC_COMBOBOX, &ComboProc, CS_DBLCLKS, -1},
        {WC_BUTTON, &ButtonProc, CS_DBLCLKS, -1},
        {WC_STATIC, &StaticProc, 0, -1},
        {WC_DIALOG, &DialogProc, CS_SAVEBITS, COLOR_BTNFACE},
        {STATUSCLASSNAME, &StatusProc, 0, COLOR_BTNFACE},
        {"#32768", &MenuWindowProc, CS_SAVEBITS, COLOR_MENU},
    };
    for (const Entry& e : entries)
        if (CompareNoCase(e.name, name) == 0) {
            // Registers under the table's spelling of the name, not the caller's, which may differ
            // in case.
            RegisterControlClass(e.name, e.proc, e.style, e.background);
            return true;
        }
    return false;
}

// Packs the control's ID into the low word and the notification code into the high word of wParam,
// with the control's handle in lParam; a control with no parent sends nothing.
void Notify(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(control)), code),
                    reinterpret_cast<LPARAM>(control));
}

// A null font means the control has none set, so the stock GUI font is used.
HFONT FontOf(HFONT set) { return set ? set : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int LineHeight(HDC dc)
{
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    // Clamped to at least 1 so callers that step or divide by the line height never get zero.
    return std::max<int>(1, tm.tmHeight);
}

// Clamps the range to the string: for "hello" with from 3 and count 10, count becomes 2 and only
// "lo" is measured; a start at or past the end, or an empty range, gives 0 without measuring.
int TextWidth(HDC dc, const std::string& s, size_t from, size_t count)
{
    if (from >= s.size())
        return 0;
    count = std::min(count, s.size() - from);
    if (!count)
        return 0;
    SIZE size{};
    GetTextExtentPoint32(dc, s.data() + from, int(count), &size);
    return size.cx;
}

// Sets default colours first; the parent then gets the same message and may change them or return
// its own brush. Edit and list fields use the window colour, every other control the button face.
HBRUSH ControlColors(HWND control, HDC dc, UINT message)
{
    bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    HWND parent = GetParent(control);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(SendMessage(parent, message, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(control)));
    // A parent that returns no brush leaves the control with the system brush that matches the
    // background colour set above.
    if (!brush)
        brush = GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
    return brush;
}

void Fill(HDC dc, const RECT& r, int sysColor) { FillRect(dc, &r, GetSysColorBrush(sysColor)); }

// Draws two one-pixel rings, the outer on the rectangle's edge and the inner one pixel in. For r
// {0,0,10,10} the outer top line covers y 0, x 0 to 10, and the inner top line covers y 1, x 1 to
// 9. Sunken swaps the colours so that the shadows fall on the top and left.
void Edge3D(HDC dc, const RECT& r, bool sunken)
{
    auto line = [&](int l, int t, int rr, int b, int color) { Fill(dc, RECT{l, t, rr, b}, color); };
    int outerTL = sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT, outerBR = sunken ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW;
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

void DrawTextAligned(HDC dc, const std::string& text, const RECT& r, int align)
{
    int w = TextWidth(dc, text);
    int h = LineHeight(dc);
    int x = align == 1 ? (r.left + r.right - w) / 2 : align == 2 ? r.right - w : r.left;
    int y = (r.top + r.bottom - h) / 2;
    ExtTextOut(dc, x, y, ETO_CLIPPED, &r, text.c_str(), UINT(text.size()), nullptr);
}

// The high bit of GetKeyState is set while the key is held down.
bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool ControlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// The code page's rules: accented letters sort beside their base letters, case is ignored.
int CompareNoCase(const std::string& a, const std::string& b)
{
    return ansi::CollateNoCase(a, b);
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    // A string shorter than the prefix is rejected without collating; otherwise only its first
    // prefix.size() bytes are compared.
    return s.size() >= prefix.size() && CompareNoCase(s.substr(0, prefix.size()), prefix) == 0;
}

} // namespace user::ctl

namespace user {
// Public entry point, reached without the control namespace.
bool RegisterSystemClass(LPCSTR name) { return ctl::RegisterSystemClassImpl(name); }
} // namespace user
