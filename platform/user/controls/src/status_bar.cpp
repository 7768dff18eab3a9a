// The status bar: panes of text along its parent's bottom edge.
#include "control_helpers.h"

#include <algorithm>
#include <cstring>

namespace user::ctl {
namespace {

// Implements the status bar window procedure. Its Status state keeps pane right edges and one text
// per pane. It starts as a single pane reaching the right edge (-1), holding the creation text.
// SB_SETPARTS replaces the edge list and resizes the text list to match. SB_SETTEXT and WM_SETTEXT
// change texts. WM_PAINT walks the edges from left to right, framing each pane and drawing its
// text. WM_SIZE puts the bar back at its parent's bottom edge at full width, where
// CreateStatusWindow first places it with a fixed 20-pixel height.
struct Status {
    // parts and texts always have the same length, which the pane loop in WM_PAINT indexes by.
    std::vector<int> parts{-1};
    std::vector<std::string> texts{std::string()};
    HFONT font = nullptr;
};

} // namespace

LRESULT StatusProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Status* s = StateOf<Status>(h);
    if (m == WM_NCCREATE) {
        s = new Status;
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        // Only a name pointer at or above 0x10000 is read as text.
        if (cs && cs->lpszName && reinterpret_cast<uintptr_t>(cs->lpszName) >= 0x10000)
            s->texts[0] = cs->lpszName;
        SetState(h, s);
        return DefWindowProc(h, m, wp, lp);
    }
    if (!s)
        return DefWindowProc(h, m, wp, lp);
    switch (m) {
    case WM_NCDESTROY:
        return FreeState(h, s, m, wp, lp);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE: {
        // The bar keeps to the bottom of its parent, full width.
        HWND parent = GetParent(h);
        RECT pc, r;
        GetClientRect(parent, &pc);
        GetWindowRect(h, &r);
        int height = r.bottom - r.top;
        POINT at{r.left, r.top};
        ScreenToClient(parent, &at);
        // The bar moves only when out of place, so the WM_SIZE caused by MoveWindow finds it in
        // position and stops.
        if (at.x != 0 || at.y != pc.bottom - height || r.right - r.left != pc.right)
            MoveWindow(h, 0, pc.bottom - height, pc.right, height, TRUE);
        return 0;
    }
    case SB_SETPARTS: {
        // The count is clamped to 1..256, and lp must point to that many ints; panes that remain
        // keep their text, and new panes start empty.
        int n = std::clamp(int(wp), 1, 256);
        if (!lp)
            return FALSE;
        const int* edges = reinterpret_cast<const int*>(lp);
        s->parts.assign(edges, edges + n);
        s->texts.resize(size_t(n));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        int n = int(s->parts.size());
        // Copies at most wp edges but always returns the full count.
        if (lp)
            for (int i = 0; i < std::min(n, int(wp)); ++i)
                reinterpret_cast<int*>(lp)[i] = s->parts[size_t(i)];
        return n;
    }
    case SB_SETTEXT: {
        // Only the low byte selects the pane; higher bits of wp are ignored.
        size_t part = wp & 0xFF;
        if (part >= s->texts.size())
            return FALSE;
        s->texts[part] = lp ? reinterpret_cast<const char*>(lp) : "";
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXT: {
        size_t part = wp & 0xFF;
        if (part >= s->texts.size())
            return 0;
        if (lp)
            std::memcpy(reinterpret_cast<char*>(lp), s->texts[part].c_str(), s->texts[part].size() + 1);
        return LRESULT(s->texts[part].size());
    }
    case SB_GETTEXTLENGTH: {
        size_t part = wp & 0xFF;
        return part < s->texts.size() ? LRESULT(s->texts[part].size()) : 0;
    }
    case WM_SETTEXT:
        // The default procedure stores the window text, and pane 0 mirrors it.
        DefWindowProc(h, m, wp, lp);
        s->texts[0] = lp ? reinterpret_cast<const char*>(lp) : "";
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT c;
        GetClientRect(h, &c);
        Fill(dc, c, COLOR_BTNFACE);
        HGDIOBJ old = SelectObject(dc, FontOf(s->font));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        int left = 0;
        for (size_t i = 0; i < s->parts.size(); ++i) {
            // A negative edge reaches the client's right edge, and larger edges are cut to it.
            // Parts {100, 200, -1} in a bar 300 wide give panes 0..98, 100..198 and 200..298.
            int right = s->parts[i] < 0 ? int(c.right) : std::min<int>(s->parts[i], c.right);
            RECT pane{left, 2, right - 2, c.bottom};
            // A pane whose edge is not right of the previous one is skipped, but `left` still
            // advances to its edge.
            if (pane.right > pane.left) {
                FrameRect(dc, &pane, GetSysColorBrush(COLOR_BTNSHADOW));
                RECT tr{pane.left + 3, pane.top + 1, pane.right - 2, pane.bottom - 1};
                DrawTextAligned(dc, s->texts[i], tr, Align::Left);
            }
            left = right;
        }
        SelectObject(dc, old);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

} // namespace user::ctl

HWND CreateStatusWindow(LONG style, LPCSTR text, HWND parent, UINT id)
{
    RECT pc{};
    GetClientRect(parent, &pc);
    // The bar starts at a fixed height at the parent's bottom edge; WS_CHILD is always added to
    // the given style.
    int height = 20;
    return CreateWindowEx(0, STATUSCLASSNAME, text, DWORD(style) | WS_CHILD, 0, pc.bottom - height, pc.right, height,
                          parent, reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
}
