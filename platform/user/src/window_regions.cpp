// Window regions: the shape a window takes on screen.
#include "core.h"

namespace user {

HRGN WindowRegion(HWND hwnd)
{
    Window* w = W(hwnd);
    return w ? w->region : nullptr;
}

} // namespace user

using namespace user;

// The window takes over region and deletes the shape it held before. Returns 1 for any live window
// and repaints only when redraw is set and the window is visible.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    Window* w = W(hwnd);
    if (!w)
        return 0;
    RECT oldRect = w->rect;
    if (w->region)
        DeleteObject(w->region);
    w->region = region;
    NotifyChanged(w);
    if (redraw && IsVisibleChain(w)) {
        if (!IsTopLevel(w))
            ExposeParent(w, oldRect);
        InvalidateWhole(w);
    }
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region)
{
    Window* w = W(hwnd);
    if (!w || !w->region || !region)
        return ERROR;
    // Copies the shape into the caller's region and returns CombineRgn's result; ERROR when there
    // is no window, no shape or no target.
    return CombineRgn(region, w->region, nullptr, RGN_COPY);
}
