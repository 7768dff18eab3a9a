/*
 * Runs a small Win32 demo: a frame window holds one child canvas that records mouse drags, shows a
 * cross at the mouse and moves a marker on a timer. Both window procedures share the single State
 * in g_state. Create resets it and stores the two window handles; Current returns it. The frame's
 * WM_SIZE keeps the canvas inset by 8 pixels. The canvas procedure updates the state from mouse
 * and timer messages and repaints the whole canvas from it on WM_PAINT.
 */
#include "demo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace wmdemo {
namespace {

State g_state;

void Dot(HDC dc, POINT p, int r, COLORREF c)
{
    // Each dot makes and deletes its own brush, so no brush outlives the call.
    HBRUSH b = CreateSolidBrush(c);
    // RECT right and bottom are exclusive, so +1 gives a square of 2r+1 pixels; r = 2 gives 5 by
    // 5.
    RECT rc{p.x - r, p.y - r, p.x + r + 1, p.y + r + 1};
    FillRect(dc, &rc, b);
    DeleteObject(b);
}

LRESULT CanvasProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    State& s = g_state;
    switch (m) {
    case WM_CREATE:
        SetTimer(h, kTimerId, kTimerMs, nullptr);
        return 0;
    case WM_LBUTTONDOWN:
        // Capture keeps moves arriving while dragging outside the canvas; the press point is
        // stored at once, so a click without movement still leaves a dot.
        SetCapture(h);
        s.captured = true;
        s.trail.push_back({GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE: {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        s.cursor = p;
        // Points are added only while this canvas holds capture; other moves only move the cross.
        if (GetCapture() == h)
            s.trail.push_back(p);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case WM_LBUTTONUP:
        if (GetCapture() == h)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        // The flag is cleared here rather than on button-up, so it also clears when capture is
        // lost some other way.
        s.captured = false;
        return 0;
    case WM_TIMER:
        if (w == kTimerId) {
            ++s.ticks;
            RECT c;
            GetClientRect(h, &c);
            // The marker steps 4 pixels and wraps within the client width minus its own 20; a
            // width of 100 gives 0, 4, ... 76, then 0. Canvases 20 pixels wide or less keep it at
            // 0.
            s.markerX = c.right > 20 ? (s.markerX + 4) % (c.right - 20) : 0;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers everything
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT c;
        GetClientRect(h, &c);
        HBRUSH back = CreateSolidBrush(kCanvasColour);
        FillRect(dc, &c, back);
        DeleteObject(back);
        for (size_t i = 0; i < s.trail.size(); ++i) {
            if (i > 0) { // join the points so a fast drag leaves a line
                POINT a = s.trail[i - 1], b = s.trail[i];
                // One dot per 2 pixels along the longer axis; 10 pixels to the right gives steps
                // 6, with dots at offsets 0, 1, 3, 5, 6, 8 and 10.
                int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 2 + 1;
                for (int k = 0; k <= steps; ++k)
                    Dot(dc, {a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps}, 2, kTrailColour);
            } else {
                Dot(dc, s.trail[i], 2, kTrailColour);
            }
        }
        // A negative x skips the cross.
        if (s.cursor.x >= 0) { // a cross at the mouse
            HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
            RECT hbar{s.cursor.x - 8, s.cursor.y, s.cursor.x + 9, s.cursor.y + 1};
            RECT vbar{s.cursor.x, s.cursor.y - 8, s.cursor.x + 1, s.cursor.y + 9};
            FillRect(dc, &hbar, b);
            FillRect(dc, &vbar, b);
            DeleteObject(b);
        }
        RECT marker{s.markerX, c.bottom - 14, s.markerX + 20, c.bottom - 4};
        HBRUSH mb = CreateSolidBrush(kMarkerColour);
        FillRect(dc, &marker, mb);
        DeleteObject(mb);
        char text[64];
        // snprintf cuts the status text to 63 characters.
        std::snprintf(text, sizeof text, "ticks %d  points %zu%s", s.ticks, s.trail.size(),
                      s.captured ? "  (capture)" : "");
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOut(dc, 6, 4, text, int(std::strlen(text)));
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_SIZE:
        // The check skips size messages that arrive before Create has made the canvas.
        if (g_state.canvas)
            MoveWindow(g_state.canvas, 8, 8, std::max(0, LOWORD(uintptr_t(l)) - 16),
                       std::max(0, HIWORD(uintptr_t(l)) - 16), TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

} // namespace

State* Create(int x, int y, int width, int height)
{
    // A new Create starts from a fresh state, dropping the trail and any old handles.
    g_state = State{};
    WNDCLASS wc;
    wc.lpfnWndProc = &FrameProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "WmDemoFrame";
    // When the class is already registered, GetClassInfo fills wc from that registration and
    // RegisterClass is skipped, so repeated calls reuse the class.
    if (!GetClassInfo(nullptr, wc.lpszClassName, &wc) && !RegisterClass(&wc))
        return nullptr;
    WNDCLASS cc;
    cc.style = CS_DBLCLKS;
    cc.lpfnWndProc = &CanvasProc;
    cc.hCursor = LoadCursor(nullptr, IDC_CROSS);
    cc.lpszClassName = "WmDemoCanvas";
    if (!GetClassInfo(nullptr, cc.lpszClassName, &cc) && !RegisterClass(&cc))
        return nullptr;
    g_state.frame = CreateWindowEx(0, "WmDemoFrame", "Window manager demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y,
                                   width, height, nullptr, nullptr, nullptr, nullptr);
    if (!g_state.frame)
        return nullptr;
    RECT c;
    GetClientRect(g_state.frame, &c);
    // The canvas is sized from the frame's client area with the same 8-pixel inset that WM_SIZE
    // keeps.
    g_state.canvas =
        CreateWindowEx(WS_EX_CLIENTEDGE, "WmDemoCanvas", "", WS_CHILD | WS_VISIBLE, 8, 8, c.right - 16, c.bottom - 16,
                       g_state.frame, reinterpret_cast<HMENU>(uintptr_t(100)), nullptr, nullptr);
    ShowWindow(g_state.frame, SW_SHOW);
    UpdateWindow(g_state.frame);
    // The pointer is to the one static state, the same one Current returns.
    return &g_state;
}

State* Current() { return &g_state; }

} // namespace wmdemo
