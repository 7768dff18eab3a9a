// Showing, placing and ordering windows: show states, SetWindowPos with its messages, the z order
// of the topmost band and of owned windows, and recalculating the client area.
#include "core.h"

#include "platform/winerror.h"

#include <algorithm>

namespace user {
namespace {

// The front of a child list is the top of the z order, and desktop.children keeps every
// WS_EX_TOPMOST window ahead of all the others.
bool IsTopmostBand(const Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

// Owned windows stay above their owner.
void RaiseOwned(Window* owner)
{
    // Collects the owner's owned windows in their current z order, then relinks them starting from
    // the lowest. Each lands at the top of its band and their relative order is kept: with A above
    // B, B is linked first and then A, giving A, B on top.
    std::vector<Window*> owned;
    for (Window* c : S().desktop.children)
        if (c->owner == owner)
            owned.push_back(c);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        LinkTopLevelAtTop(*it);
}

// Moves w within its parent's list according to the insertAfter value given to SetWindowPos. For a
// top-level window the band follows the request: HWND_TOPMOST sets WS_EX_TOPMOST, HWND_NOTOPMOST
// clears it, and inserting after a window takes that window's band. For a child, both act as
// HWND_TOP.
void Reorder(Window* w, HWND after)
{
    Window* parent = w->parent;
    auto& list = parent->children;
    bool top = IsTopLevel(w);
    if (after == HWND_TOPMOST && top) {
        w->exStyle |= WS_EX_TOPMOST;
        LinkTopLevelAtTop(w);
    } else if (after == HWND_NOTOPMOST && top) {
        w->exStyle &= ~WS_EX_TOPMOST;
        LinkTopLevelAtTop(w);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        if (top) {
            LinkTopLevelAtTop(w);
        } else {
            list.erase(std::remove(list.begin(), list.end(), w), list.end());
            list.insert(list.begin(), w);
        }
    } else if (after == HWND_BOTTOM) {
        // A normal window goes to the end. A topmost one goes just above the first non-topmost
        // window: T1, T2, N1 with T1 sent to the bottom becomes T2, T1, N1.
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        auto at = list.end();
        if (top && IsTopmostBand(w)) // the bottom of the topmost band
            at = std::find_if(list.begin(), list.end(), [](Window* c) { return !IsTopmostBand(c); });
        list.insert(at, w);
    } else {
        Window* a = W(after);
        // An unknown handle, a window under another parent, or w itself returns at once, leaving
        // the order unchanged and owned windows unraised.
        if (!a || a->parent != parent || a == w)
            return;
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        // The anchor is found after w was erased, so the iterator is valid; the +1 places w
        // directly below it.
        auto at = std::find(list.begin(), list.end(), a);
        list.insert(at + 1, w);
        if (top) { // keep the bands apart
            if (IsTopmostBand(a))
                w->exStyle |= WS_EX_TOPMOST;
            else
                w->exStyle &= ~WS_EX_TOPMOST;
        }
    }
    // After any reorder of a top-level window, its owned windows are put back above it.
    if (top)
        RaiseOwned(w);
}

} // namespace

// Places a top-level window at the top of its band (topmost windows above all others).
void LinkTopLevelAtTop(Window* w)
{
    // A topmost window goes to the front; any other goes just after the last topmost one. For
    // example, T1, N1, N2 with N2 linked becomes T1, N2, N1.
    auto& list = S().desktop.children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    auto at = list.begin();
    if (!IsTopmostBand(w))
        while (at != list.end() && IsTopmostBand(*at))
            ++at;
    list.insert(at, w);
}

// Asks the window procedure for its client area. rgrc[0] and rgrc[1] start as the window rect in
// parent coordinates and rgrc[2] is the old client rect in those coordinates. An inverted answer
// is clamped to empty, and the result is stored relative to the window's top-left: window
// (100,50,400,350) with answer (103,72,397,347) gives client (3,22,297,297).
void RecalcClient(Window* w, WINDOWPOS* pos)
{
    NCCALCSIZE_PARAMS params{};
    RECT wr = w->rect;
    params.rgrc[0] = wr;
    params.rgrc[1] = wr;
    RECT oc = w->client;
    OffsetRect(&oc, wr.left, wr.top);
    params.rgrc[2] = oc;
    params.lppos = pos;
    HWND h = w->handle;
    Send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    // If the handler destroyed the window, nothing is stored.
    if (!(w = W(h)))
        return;
    RECT c = params.rgrc[0];
    c.right = std::max(c.left, c.right);
    c.bottom = std::max(c.top, c.bottom);
    OffsetRect(&c, -w->rect.left, -w->rect.top);
    w->client = c;
}

} // namespace user

using namespace user;

// Returns whether the window had WS_VISIBLE before the call. SW_HIDE on a hidden window returns
// FALSE without sending messages. Hiding sends WM_SHOWWINDOW, then hides through SetWindowPos,
// then passes activation and focus on.
BOOL ShowWindow(HWND hwnd, int command)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        Send(w, WM_SHOWWINDOW, FALSE, 0);
        if (!W(hwnd))
            return TRUE;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(w = W(hwnd)))
            return TRUE;
        State& s = S();
        if (s.active == hwnd) {
            Window* next = NextActive(w);
            if (next)
                ActivateWindow(next, WA_ACTIVE);
            else
                s.active = nullptr;
        }
        if ((w = W(hwnd)) && s.focus && InSubtree(s.focus, w))
            SetFocus(IsTopLevel(w) ? nullptr : H(w->parent));
        return TRUE;
    }
    // Only top-level windows without WS_EX_NOACTIVATE are activated, and only by commands outside
    // the non-activating group. A non-activating show also leaves the z order alone.
    bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE &&
                    command != SW_MINIMIZE && IsTopLevel(w) && !(w->exStyle & WS_EX_NOACTIVATE);
    bool wantMax = command == SW_SHOWMAXIMIZED;
    bool wantMin = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
    bool wantRestore = command == SW_RESTORE || command == SW_SHOWNORMAL;

    if (!wasVisible) {
        Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = W(hwnd)))
            return FALSE;
    }
    UINT flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | (activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER);
    RECT target = w->rect;
    // Maximizing saves the current rect in restore and moves to MaximizedRect. Only SW_RESTORE and
    // SW_SHOWNORMAL leave the maximized state; minimizing keeps restore and maximized as they are
    // and only flips the minimized flag, which IsVisibleChain treats as hidden.
    if (wantMax && !w->maximized && IsTopLevel(w)) {
        w->restore = w->rect;
        w->maximized = true;
        w->style |= WS_MAXIMIZE;
        target = MaximizedRect();
        flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    } else if ((wantRestore || wantMin) && w->maximized && !wantMin) {
        w->maximized = false;
        w->style &= ~WS_MAXIMIZE;
        target = w->restore;
        flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    }
    if (wantMin != w->minimized) {
        w->minimized = wantMin;
        if (wantMin)
            w->style |= WS_MINIMIZE;
        else
            w->style &= ~WS_MINIMIZE;
        NotifyChanged(w);
    }
    // Every show goes through SetWindowPos with HWND_TOP, which applies visibility, size and
    // activation and sends the position messages.
    SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 flags);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    // Checks WS_VISIBLE up to the desktop only; unlike IsVisibleChain, a minimized window still
    // counts as visible.
    for (; w && w != &S().desktop; w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL IsZoomed(HWND hwnd)
{
    Window* w = W(hwnd);
    return w && w->maximized;
}

BOOL IsIconic(HWND hwnd)
{
    Window* w = W(hwnd);
    return w && w->minimized;
}

// Order of work: unchanged values are filled in from the current rect, WM_WINDOWPOSCHANGING lets
// the handler edit wp, the size is clamped and compared, then the rect, visibility, z order,
// client area, repaint, backend notice and activation are applied, and WM_WINDOWPOSCHANGED reports
// the result.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = W(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = W(hwnd)))
            return FALSE;
    }
    // Clamped after WM_WINDOWPOSCHANGING, so even a handler's edit cannot produce a negative size.
    wp.cx = std::max(0, wp.cx);
    wp.cy = std::max(0, wp.cy);
    RECT old = w->rect;
    // Visibility before the change decides whether the parent must be repainted where the window
    // used to be.
    bool wasVisible = IsVisibleChain(w);
    RECT now{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool moved = now.left != old.left || now.top != old.top;
    bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    // A move to the same place counts as no move: the flags gain SWP_NOMOVE and SWP_NOSIZE, so
    // WM_WINDOWPOSCHANGED tells the handler what really changed.
    if (!moved)
        wp.flags |= SWP_NOMOVE;
    if (!sized)
        wp.flags |= SWP_NOSIZE;
    w->rect = now;
    // A top-level window keeps its place and size when no backing bitmap of the new size can be
    // made (above the bitmap limit): the call fails as the bitmap did.
    if (sized && IsTopLevel(w) && !EnsureBacking(w)) {
        // Only the rect has changed by now, so restoring it undoes the call; WM_WINDOWPOSCHANGED
        // is not sent.
        w->rect = old;
        return FALSE;
    }
    if (wp.flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    bool zChanged = false;
    if (!(wp.flags & SWP_NOZORDER)) {
        // A copy for comparison after Reorder: zChanged is true only when the order really moved,
        // so HWND_TOP on the top window leaves it false.
        auto before = w->parent->children;
        Reorder(w, wp.hwndInsertAfter);
        zChanged = before != w->parent->children;
    }
    if (sized || (wp.flags & SWP_FRAMECHANGED)) {
        RecalcClient(w, &wp);
        if (!(w = W(hwnd)))
            return FALSE;
    }
    bool top = IsTopLevel(w);
    bool nowVisible = IsVisibleChain(w);
    if (!(wp.flags & SWP_NOREDRAW)) {
        bool changed = moved || sized || zChanged || wasVisible != nowVisible || (wp.flags & SWP_FRAMECHANGED);
        // A child leaves a hole in its parent, so the old rect is exposed there when anything
        // changed and the window had been visible. The window itself is repainted whole when it
        // became visible, changed size or frame, or, for a child, moved or restacked.
        if (changed && !top && wasVisible)
            ExposeParent(w, old);
        if (nowVisible && (sized || (wp.flags & SWP_FRAMECHANGED) || (!top && changed) || (!wasVisible)))
            InvalidateWhole(w);
    }
    NotifyChanged(w);
    // A visible top-level window is activated only when it was shown or its z order was requested,
    // and neither SWP_NOACTIVATE nor WS_EX_NOACTIVATE holds; a plain move never activates.
    if (top && nowVisible && !(wp.flags & SWP_NOACTIVATE) &&
        (wp.flags & SWP_SHOWWINDOW || !(wp.flags & SWP_NOZORDER)) && !(w->exStyle & WS_EX_NOACTIVATE)) {
        ActivateWindow(w, WA_ACTIVE);
        if (!(w = W(hwnd)))
            return TRUE;
    }
    // WM_WINDOWPOSCHANGED carries the rect actually applied, after any edit by the
    // WM_WINDOWPOSCHANGING handler, together with the adjusted flags.
    WINDOWPOS done = wp;
    done.x = w->rect.left;
    done.y = w->rect.top;
    done.cx = w->rect.right - w->rect.left;
    done.cy = w->rect.bottom - w->rect.top;
    Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // Never changes z order or activation. A repaint of FALSE becomes SWP_NOREDRAW, which skips
    // both the parent exposure and the invalidation.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Without SWP_NOACTIVATE this also activates a top-level window, and it raises its owned windows
// through Reorder.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
