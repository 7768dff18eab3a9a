// The default window procedure: non-client messages, the frame's mouse handling, system commands,
// colours and the defaults every window class relies on.
#include "frame.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// Values from 1 to kSysColorCount are system colour indices plus one, as RegisterControlClass
// stores them; for example COLOR_BTNFACE + 1 becomes GetSysColorBrush(COLOR_BTNFACE). Any other
// value is used as a real brush, and null means no erasing.
HBRUSH ClassBrush(const Window* w)
{
    HBRUSH b = w->cls->wc.hbrBackground;
    uintptr_t v = reinterpret_cast<uintptr_t>(b);
    if (v > 0 && v <= uintptr_t(kSysColorCount))
        return GetSysColorBrush(int(v) - 1); // a system colour index + 1
    return b;
}

} // namespace
} // namespace user

using namespace user;

// A handle that names no window gets 0, as does every message without a case below.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = W(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // A name below 0x10000 is an ordinal rather than text, so the window text stays empty.
        if (cs && cs->lpszName && reinterpret_cast<uintptr_t>(cs->lpszName) >= 0x10000)
            w->text = cs->lpszName;
        // Scroll bar visibility is seeded from the styles here so that WM_NCCALCSIZE, which
        // follows, reserves their space.
        w->vbar.shown = (w->style & WS_VSCROLL) != 0;
        w->hbar.shown = (w->style & WS_HSCROLL) != 0;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // With wParam set, lParam is an NCCALCSIZE_PARAMS whose first rectangle holds the proposed
        // window rectangle; otherwise it is a bare RECT. Either way it is overwritten with the
        // client rectangle in the same coordinates.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (r) {
            *r = DefaultClientRect(w->style, w->exStyle, *r, w->hbar, w->vbar, (w->style & WS_CHILD) != 0);
            // The menu bar row comes off the top, clamped so that top never passes bottom.
            r->top = std::min(r->bottom, r->top + LONG(MenuBarHeight(w)));
        }
        return 0;
    }
    case WM_NCHITTEST:
        return HitTest(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        DrawNonClient(w);
        return 0;
    case WM_NCACTIVATE:
        // Only captioned windows mark their frame for repainting, since only the caption shows the
        // active state.
        if (CaptionHeight(w->style, w->exStyle)) {
            w->ncPaint = true;
        }
        return TRUE;
    case WM_ERASEBKGND: {
        HBRUSH brush = ClassBrush(w);
        if (!brush)
            return 0;
        // The client area from its own origin: client width by client height.
        RECT c{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        FillRect(reinterpret_cast<HDC>(wParam), &c, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Begin and end with nothing drawn, which validates the update region so WM_PAINT is not
        // sent again.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT:
        // A null lParam clears the text.
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (CaptionHeight(w->style, w->exStyle))
            w->ncPaint = true;
        NotifyChanged(w);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        // wParam is the buffer size including the terminator: with a buffer of 5 and text
        // "window", 4 characters ("wind") are copied and 4 is returned.
        size_t n = std::min(size_t(wParam) - 1, w->text.size());
        std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before matching.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            if (!SystemCloseAllowed(w))
                return 0; // Close greyed in the window's system menu
            Send(w, WM_CLOSE, 0, 0);
            return 0;
        case SC_MOVE:
        case SC_SIZE: {
            // SC_SIZE carries the edge in its low four bits as the hit code minus HTLEFT plus 1,
            // as WM_NCLBUTTONDOWN encodes it below; HTRIGHT is sent as 2 and decoded back to
            // HTRIGHT here.
            LRESULT hit = (wParam & 0xFFF0) == SC_MOVE ? HTCAPTION : LRESULT(wParam & 0x000F) + HTLEFT - 1;
            TrackMoveSize(hwnd, hit, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    case WM_NCLBUTTONDOWN:
        switch (wParam) {
        case HTCAPTION:
            // Dragging the caption goes through WM_SYSCOMMAND, so a window procedure that handles
            // SC_MOVE can take the drag over.
            Send(w, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            return 0;
        case HTVSCROLL:
        case HTHSCROLL:
            TrackScrollBar(w, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case HTCLOSE:
        case HTMAXBUTTON:
        case HTMINBUTTON:
            TrackCaptionBox(hwnd, LRESULT(wParam));
            return 0;
        case HTMENU:
            TrackMenuBar(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
            // A maximised window cannot be resized by dragging its frame.
            if (!w->maximized)
                Send(w, WM_SYSCOMMAND, SC_SIZE | WPARAM(wParam - HTLEFT + 1), lParam);
            return 0;
        default:
            return 0;
        }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTMENU) { // a quick second click on the bar opens the menu again
            TrackMenuBar(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        // A caption double-click toggles maximise only for a sizable top-level window that has a
        // maximise box.
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX) && IsTopLevel(w) && (w->style & WS_THICKFRAME))
            Send(w, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, lParam);
        else if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            return DefWindowProc(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
        return 0;
    case WM_SETCURSOR: {
        // A child lets its parent set the cursor first; a non-zero answer ends the search.
        if ((w->style & WS_CHILD) && w->parent) {
            if (Send(w->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
            // The parent's procedure may have destroyed this window (and itself).
            w = W(hwnd);
            if (!w)
                return TRUE;
        }
        // The low word is a signed hit code, and HTERROR is negative, so the SHORT cast keeps its
        // sign.
        LRESULT hit = LRESULT(SHORT(LOWORD(uintptr_t(lParam))));
        if (hit == HTCLIENT) {
            if (w->cls->wc.hCursor) {
                SetCursor(w->cls->wc.hCursor);
                return TRUE;
            }
            // Returning FALSE with no class cursor leaves the current cursor unchanged.
            return FALSE;
        }
        if (hit == HTERROR) {
            // The high word holds the mouse message; only button presses on an error area beep.
            WORD msg = HIWORD(uintptr_t(lParam));
            if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN)
                MessageBeep(0);
        }
        SetCursor(CursorFor(hit));
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
        // The parent chain decides activation first, and its non-zero answer is passed back.
        if ((w->style & WS_CHILD) && w->parent) {
            LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
        // Wheel messages bubble up to the parent; a top-level window leaves them unhandled.
        if ((w->style & WS_CHILD) && w->parent)
            return Send(w->parent, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        if (!(pos->flags & SWP_NOMOVE))
            Send(w, WM_MOVE, 0, MAKELPARAM(WORD(w->rect.left + w->client.left), WORD(w->rect.top + w->client.top)));
        // W is looked up again because the WM_MOVE handler may have destroyed the window. WM_SIZE
        // also follows SWP_FRAMECHANGED, since a frame change can alter the client size.
        if ((w = W(hwnd)) && (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)))
            Send(w, WM_SIZE,
                 w->maximized   ? SIZE_MAXIMIZED
                 : w->minimized ? SIZE_MINIMIZED
                                : SIZE_RESTORED,
                 MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
        return 0;
    }
    case WM_ACTIVATE:
        // Activation moves focus to this window unless focus already lies inside this window's
        // top-level window.
        if (LOWORD(wParam) != WA_INACTIVE && !w->minimized) {
            HWND focus = GetFocus();
            if (!focus || TopLevelOf(W(focus)) != w)
                SetFocus(hwnd);
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 goes through SC_CLOSE so that SystemCloseAllowed still applies; every other
        // system key goes to the top-level window's menu bar.
        if (wParam == WPARAM(VK_F4) && (GetKeyState(VK_MENU) & 0x8000)) {
            if (Window* top = TopLevelOf(w))
                Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (Window* top = TopLevelOf(w)) {
            MenuBarKey(top, wParam);
        }
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        // Edit and list fields get the window colour, scroll bars the scroll bar colour, and
        // everything else the button face; this brush is what ControlColors receives from a parent
        // that uses this procedure.
        int back = field ? COLOR_WINDOW : message == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : COLOR_BTNFACE;
        SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(back));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
    }
    case WM_GETMINMAXINFO: {
        auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
        if (mm) {
            // A window may be maximised and tracked up to the full screen, but no smaller than the
            // system minimum.
            gdi::ScreenSettings screen = gdi::Screen();
            mm->ptMaxSize = {screen.width, screen.height};
            mm->ptMaxTrackSize = {screen.width, screen.height};
            mm->ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
        }
        return 0;
    }
    case WM_GETDLGCODE:
        // The dialog code is kept per class.
        return LRESULT(w->cls->dialogCode);
    default:
        return 0;
    }
}
