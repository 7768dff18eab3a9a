// Window and client rectangles in screen coordinates, and mapping points between windows.
#include "core.h"

#include "platform/winerror.h"

namespace user {

// A window's rect is relative to its parent's client area. A child is offset by the parent's
// client origin on screen, which recurses upward. A window whose parent is the desktop already
// holds screen coordinates.
RECT ScreenWindowRect(const Window* w)
{
    RECT r = w->rect;
    if (w->parent && w->parent != &S().desktop) {
        RECT pc = ScreenClientRect(w->parent);
        OffsetRect(&r, pc.left, pc.top);
    }
    return r;
}

// The desktop's client area is the backend's screen size, or 1024x768 without a backend. Otherwise
// client is relative to the window's own rect: a window at (100,50) with client at (4,22) has its
// client origin at (104,72) on screen.
RECT ScreenClientRect(const Window* w)
{
    if (w == &S().desktop) {
        SIZE sz = S().backend ? S().backend->ScreenSize() : SIZE{1024, 768};
        return {0, 0, sz.cx, sz.cy};
    }
    RECT wr = ScreenWindowRect(w);
    RECT c = w->client;
    OffsetRect(&c, wr.left, wr.top);
    return c;
}

// Adds each level's rect offset and its parent's client offset until it reaches the top-level
// window, giving w's origin in that window's coordinates.
POINT OriginInTopLevel(const Window* w)
{
    POINT p{0, 0};
    while (w && !IsTopLevel(w)) {
        p.x += w->rect.left + w->parent->client.left;
        p.y += w->rect.top + w->parent->client.top;
        w = w->parent;
    }
    return p;
}

} // namespace user

using namespace user;

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    // The desktop is matched by handle before W is asked.
    Window* w = hwnd == S().desktop.handle ? &S().desktop : W(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = w == &S().desktop ? ScreenClientRect(w) : ScreenWindowRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    Window* w = hwnd == S().desktop.handle ? &S().desktop : W(hwnd);
    if (!w || !rect)
        return FALSE;
    RECT c = w == &S().desktop ? ScreenClientRect(w) : w->client;
    *rect = {0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    Window* w = W(hwnd);
    if (!w || !point)
        return FALSE;
    RECT c = ScreenClientRect(w);
    point->x += c.left;
    point->y += c.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    Window* w = W(hwnd);
    if (!w || !point)
        return FALSE;
    RECT c = ScreenClientRect(w);
    point->x -= c.left;
    point->y -= c.top;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    // A null or desktop handle stands for screen coordinates, with origin (0,0).
    if (from && from != S().desktop.handle && !ClientToScreen(from, &a))
        return 0;
    if (to && to != S().desktop.handle && !ClientToScreen(to, &b))
        return 0;
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(0);
    // The offset is packed into two 16-bit words. Clearing the last error lets a caller tell a
    // zero offset from a failure.
    return int(MAKELONG(WORD(dx), WORD(dy)));
}

// Measures the frame by laying out a 1000x1000 probe with the default non-client code, then grows
// rect by the margins found. A client of (4,23)-(996,996) widens rect by 4 left, 23 top, 4 right
// and 4 bottom. Scroll bar styles are removed first, so their width is not added.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // The frame the default non-client code draws around a client rectangle at the origin.
    RECT probe{0, 0, 1000, 1000};
    ScrollBar none;
    RECT c = DefaultClientRect(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, probe, none, none, (style & WS_CHILD) != 0);
    rect->left -= c.left;
    rect->top -= c.top;
    rect->right += probe.right - c.right;
    rect->bottom += probe.bottom - c.bottom;
    if (menu)
        rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }
