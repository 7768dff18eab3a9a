// The modal loops of the frame: moving and sizing a window by mouse, and the close box.
#include "frame.h"
#include "platform/run_mode.h"

#include <algorithm>
#include <cstring>

namespace user {

// Runs a modal loop with mouse capture that moves the window (HTCAPTION) or drags the edges named
// by the hit code. Each position is the starting rectangle plus the total offset from startScreen,
// not a sum of small steps. Button release applies the last position and ends the loop; Escape
// puts the starting rectangle back. Other messages are translated and dispatched as usual.
void TrackMoveSize(HWND h, LRESULT hit, POINT startScreen)
{
    Window* w = W(h);
    if (!w)
        return;
    RECT start = w->rect;
    SetCapture(h);
    Send(w, WM_ENTERSIZEMOVE, 0, 0);
    runmode::ModalLoop modal;
    MSG m;
    while (ModalGetMessage(&m)) {
        // The loop ends as soon as another window takes the capture or the window is destroyed by
        // a dispatched message.
        if (GetCapture() != h || !W(h))
            break;
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            // Mouse coordinates arrive relative to the client area of the capturing window and are
            // turned into screen coordinates to compare with startScreen.
            ClientToScreen(m.hwnd, &p);
            int dx = p.x - startScreen.x, dy = p.y - startScreen.y;
            RECT r = start;
            if (hit == HTCAPTION) {
                OffsetRect(&r, dx, dy);
            } else {
                if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
                    r.left = std::min(r.left + dx, r.right - GetSystemMetrics(SM_CXMIN) / 4);
                if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT)
                    r.right = std::max(r.right + dx, r.left + GetSystemMetrics(SM_CXMIN) / 4);
                if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
                    r.top = std::min(r.top + dy, r.bottom - GetSystemMetrics(SM_CYMIN));
                if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)
                    r.bottom = std::max(r.bottom + dy, r.top + GetSystemMetrics(SM_CYMIN));
            }
            SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
            if (m.message == WM_LBUTTONUP)
                break;
            continue;
        }
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            SetWindowPos(h, nullptr, start.left, start.top, start.right - start.left, start.bottom - start.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (GetCapture() == h)
        ReleaseCapture();
    // WM_EXITSIZEMOVE goes out only if the window still exists, and so pairs with the
    // WM_ENTERSIZEMOVE sent at the start.
    if (Window* again = W(h))
        Send(again, WM_EXITSIZEMOVE, 0, 0);
}

// Holds the capture from a press on a caption box until the button is released. The matching
// system command is sent only when the release lands inside the same box and the box is still
// enabled. Mouse moves are skipped, and no pressed look is drawn.
void TrackCaptionBox(HWND h, LRESULT box)
{
    SetCapture(h);
    runmode::ModalLoop modal;
    MSG m;
    bool inside = false;
    while (ModalGetMessage(&m)) {
        // If the capture is lost or the window is gone, the function returns without sending a
        // command and without touching the capture.
        if (GetCapture() != h || !W(h))
            return;
        if (m.message == WM_LBUTTONUP) {
            POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            ClientToScreen(m.hwnd, &p);
            Window* w = W(h);
            RECT r = CaptionBoxRect(w, box);
            inside = PtInRect(&r, WindowPointFromScreen(w, p)) != FALSE;
            break;
        }
        if (m.message == WM_MOUSEMOVE)
            continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (GetCapture() == h)
        ReleaseCapture();
    Window* w = W(h);
    if (!inside || !w || !CaptionBoxEnabled(w, box))
        return;
    // Any box other than close or minimize counts as the maximize box, which restores a maximized
    // window and maximizes any other.
    WPARAM command = box == HTCLOSE       ? SC_CLOSE
                     : box == HTMINBUTTON ? SC_MINIMIZE
                     : w->maximized       ? SC_RESTORE
                                          : SC_MAXIMIZE;
    Send(w, WM_SYSCOMMAND, command, 0);
}

} // namespace user
