// Cursors: a standard cursor's handle is its resource number.
#include "frame.h"

#include <algorithm>
#include <cstring>

namespace user {

// Opposite edges and opposite corners share one two-headed cursor; the caption, the client area,
// HTERROR and any other code get the arrow. The default procedure uses this for WM_SETCURSOR
// outside the client area.
HCURSOR CursorFor(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return LoadCursor(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM:
        return LoadCursor(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return LoadCursor(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return LoadCursor(nullptr, IDC_SIZENESW);
    default:
        return LoadCursor(nullptr, IDC_ARROW);
    }
}

} // namespace user

using namespace user;

// Only standard cursors are supported: any instance, or an identifier outside 32512 to 32650,
// yields null.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (instance || id < 32512 || id > 32650)
        return nullptr;
    return reinterpret_cast<HCURSOR>(id);
}

// Only the application icon with no instance is supported; it is returned as the fixed handle
// value 32512.
HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    if (instance || name != IDI_APPLICATION)
        return nullptr;
    return reinterpret_cast<HICON>(uintptr_t(32512));
}

// The backend is told only when the cursor actually changes; the previous cursor is returned
// either way.
HCURSOR SetCursor(HCURSOR cursor)
{
    State& s = S();
    HCURSOR old = s.currentCursor;
    if (old != cursor) {
        s.currentCursor = cursor;
        if (s.backend)
            s.backend->CursorChanged(cursor);
    }
    return old;
}

HCURSOR GetCursor() { return S().currentCursor; }

int ShowCursor(BOOL show)
{
    State& s = S();
    // A plain counter with no clamping; it can go below zero, and its new value is returned.
    s.cursorCount += show ? 1 : -1;
    return s.cursorCount;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = S().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    S().cursor = {x, y};
    // Queued as a mouse move so that windows see the jump as ordinary pointer motion.
    QueueMouseMove({x, y});
    return TRUE;
}
