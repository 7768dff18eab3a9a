// Window scroll bars: their geometry and drawing, tracking them by mouse with the repeat timer,
// and the scroll bar calls.
#include "frame.h"
#include "platform/run_mode.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// Scroll bar geometry along its axis.
struct ScrollGeometry {
    RECT bar{}; // window coordinates
    bool vertical = true;
    int length = 0; // along the axis
    int arrow = 0;
    int track = 0;      // length between the arrows
    int thumbStart = 0; // from the bar's start
    int thumbLen = 0;
    bool hasThumb = false;
    bool enabled = false;
};

// The highest position the thumb's start can take. With a page of p items, the last p-1 positions
// cannot be a start: min 0, max 99, page 10 gives 99-9 = 90. With no page the result is max, and
// it is never below min.
int MaxPos(const ScrollBar& sb)
{
    int span = sb.page ? int(sb.page) - 1 : 0;
    return std::max(sb.min, sb.max - span);
}

// Builds the layout from the window's current scroll bar state, so it must be rebuilt after any
// change. An empty bar rectangle returns with only vertical and bar filled in, and enabled false.
ScrollGeometry Geometry(const Window* w, int bar)
{
    ScrollGeometry g;
    g.vertical = bar == SB_VERT;
    g.bar = g.vertical ? VScrollRect(w) : HScrollRect(w);
    if (IsRectEmpty(&g.bar))
        return g;
    const ScrollBar& sb = g.vertical ? w->vbar : w->hbar;
    g.length = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    // The two arrows share the bar. When the bar is shorter than twice kScroll, each arrow takes
    // length/2, which leaves a track of 0 or 1.
    g.arrow = std::min(kScroll, g.length / 2);
    g.track = g.length - 2 * g.arrow;
    // The range counts both ends. It is computed in 64 bits so that max - min cannot overflow int
    // when the bounds lie far apart.
    long long range = (long long)sb.max - sb.min + 1;
    // The bar is enabled only when there is something to scroll: a range of more than one item,
    // and a page, if one is set, that is smaller than the range.
    g.enabled = sb.max > sb.min && (sb.page == 0 || (long long)sb.page < range);
    if (!g.enabled || g.track <= 0)
        return g;
    // The thumb takes the page's share of the track, but is at least kMinThumb long. With no page
    // it is kScroll long. Track 100, page 10 and range 100 give 10, or kMinThumb if that is
    // larger.
    g.thumbLen = sb.page ? int(std::max<long long>(kMinThumb, g.track * (long long)sb.page / range)) : kScroll;
    // A thumb longer than the track leaves hasThumb false, so the bar draws only its arrows and a
    // click in the track hits nothing.
    if (g.thumbLen > g.track)
        return g;
    g.hasThumb = true;
    int maxPos = MaxPos(sb);
    // During a drag the thumb follows trackPos, the position not yet committed, instead of pos.
    int pos = sb.tracking ? sb.trackPos : sb.pos;
    pos = std::clamp(pos, sb.min, maxPos);
    int free = g.track - g.thumbLen;
    // Maps pos linearly into the free part of the track. Free 90, min 0, maxPos 90 and pos 45 put
    // the thumb 45 pixels past the first arrow. When maxPos equals min, the thumb stays at the
    // start, which also avoids dividing by zero.
    g.thumbStart = g.arrow + (maxPos > sb.min ? int((long long)free * (pos - sb.min) / (maxPos - sb.min)) : 0);
    return g;
}

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

Part PartAt(const ScrollGeometry& g, POINT windowPt)
{
    if (!PtInRect(&g.bar, windowPt) && true) {
        // Outside the bar sideways still counts along the axis while tracking.
    }
    // Only the distance along the axis is tested. Arrows are checked before the thumb, so they are
    // hit even when there is no thumb. A point before or past the bar, or in a track without a
    // thumb, gives None.
    int along = g.vertical ? windowPt.y - g.bar.top : windowPt.x - g.bar.left;
    if (along < 0 || along >= g.length)
        return Part::None;
    if (along < g.arrow)
        return Part::LineUp;
    if (along >= g.length - g.arrow)
        return Part::LineDown;
    if (!g.hasThumb)
        return Part::None;
    if (along < g.thumbStart)
        return Part::PageUp;
    if (along >= g.thumbStart + g.thumbLen)
        return Part::PageDown;
    return Part::Thumb;
}

// A small filled triangle pointing along `dir` (0 up, 1 down, 2 left, 3 right).
void Arrow(HDC dc, RECT box, int dir, int color)
{
    // Draws n one-pixel rows, or columns for left and right. Each is 2*half+1 pixels wide and
    // centred on the box. n is a quarter of the box's smaller side, and at least 1.
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    int n = std::max(1, std::min(box.right - box.left, box.bottom - box.top) / 4);
    for (int i = 0; i < n; ++i) {
        // Up and left arrows grow from the tip, so row i has half-width i. Down and right arrows
        // shrink toward it. With n 4, a down arrow has rows 7, 5, 3 and 1 pixels wide.
        int half = (dir == 0 || dir == 2) ? i : n - 1 - i;
        if (dir <= 1)
            FillSysColor(dc, {cx - half, cy - n / 2 + i, cx + half + 1, cy - n / 2 + i + 1}, color);
        else
            FillSysColor(dc, {cx - n / 2 + i, cy - half, cx - n / 2 + i + 1, cy + half + 1}, color);
    }
}

} // namespace

// Draws in window coordinates: the background, both arrow buttons, then the thumb on top when
// there is one. The arrows stay raised when the bar is disabled, but their glyphs turn grey.
void DrawScrollBar(HDC dc, const Window* w, int bar)
{
    ScrollGeometry g = Geometry(w, bar);
    if (IsRectEmpty(&g.bar))
        return;
    FillSysColor(dc, g.bar, COLOR_SCROLLBAR);
    // Both boxes start as the whole bar and are cut down to the arrow box at each end.
    RECT first = g.bar, second = g.bar;
    if (g.vertical) {
        first.bottom = first.top + g.arrow;
        second.top = second.bottom - g.arrow;
    } else {
        first.right = first.left + g.arrow;
        second.left = second.right - g.arrow;
    }
    int glyph = g.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
    RaisedBox(dc, first);
    Arrow(dc, first, g.vertical ? 0 : 2, glyph);
    RaisedBox(dc, second);
    Arrow(dc, second, g.vertical ? 1 : 3, glyph);
    if (g.hasThumb) {
        RECT t = g.bar;
        if (g.vertical) {
            t.top = g.bar.top + g.thumbStart;
            t.bottom = t.top + g.thumbLen;
        } else {
            t.left = g.bar.left + g.thumbStart;
            t.right = t.left + g.thumbLen;
        }
        RaisedBox(dc, t);
    }
}

// The position travels in the high word of wParam, so values outside 0..65535 arrive truncated.
// GetScrollInfo with SIF_TRACKPOS gives the full value. Nothing is sent once the handle no longer
// names a window.
void SendScroll(HWND h, int bar, WORD code, int pos)
{
    if (Window* w = W(h))
        Send(w, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(pos)), 0);
}

// Places the bar just right of the client rectangle, as tall as it is, in window coordinates. The
// bar is dropped when InnerRect is narrower than kScroll.
RECT VScrollRect(const Window* w)
{
    if (!w->vbar.shown)
        return {};
    RECT inner = InnerRect(w);
    if (inner.right - inner.left < kScroll)
        return {};
    return {w->client.right, w->client.top, w->client.right + kScroll, w->client.bottom};
}

// Places the bar just below the client rectangle, as wide as it is. The bar is dropped when
// InnerRect is shorter than kScroll.
RECT HScrollRect(const Window* w)
{
    if (!w->hbar.shown)
        return {};
    RECT inner = InnerRect(w);
    if (inner.bottom - inner.top < kScroll)
        return {};
    return {w->client.left, w->client.bottom, w->client.right, w->client.bottom + kScroll};
}

// Holds capture in a modal loop until the button is released, capture moves elsewhere, the window
// goes away or no message comes. An arrow or page press scrolls once at once, then repeats on the
// timer while the pointer stays over that part. A thumb drag sends SB_THUMBTRACK on each change
// and SB_THUMBPOSITION at the end. SB_ENDSCROLL closes every press if the window survives.
void TrackScrollBar(Window* w, int bar, POINT screen)
{
    // Keeps the handle and looks the Window up again through W(h) after each sent message, because
    // the window procedure may destroy the window.
    HWND h = w->handle;
    ScrollGeometry g = Geometry(w, bar);
    if (!g.enabled)
        return;
    POINT wp = WindowPointFromScreen(w, screen);
    Part part = PartAt(g, wp);
    if (part == Part::None)
        return;
    ScrollBar& sb0 = bar == SB_VERT ? w->vbar : w->hbar;
    // The drag moves the thumb by the pointer's travel from the press, so the spot grabbed on the
    // thumb stays under the pointer.
    int pressAlong = g.vertical ? wp.y : wp.x;
    int thumbAtPress = g.thumbStart;
    if (part == Part::Thumb) {
        // Set before the loop so that Geometry places the thumb at trackPos, which starts equal to
        // pos.
        sb0.tracking = true;
        sb0.trackPos = sb0.pos;
    }
    auto code = [](Part p) -> WORD {
        switch (p) {
        case Part::LineUp:
            return SB_LINEUP;
        case Part::LineDown:
            return SB_LINEDOWN;
        case Part::PageUp:
            return SB_PAGEUP;
        // Also covers PageDown. The lambda is only called for the four parts that are not the
        // thumb.
        default:
            return SB_PAGEDOWN;
        }
    };
    SetCapture(h);
    if (part != Part::Thumb) {
        // The first step is sent at once. Repeating waits kScrollFirstDelay, and each tick then
        // re-arms the timer at kScrollRepeat.
        SendScroll(h, bar, code(part), 0);
        if (W(h))
            SetTimer(h, kScrollTimer, kScrollFirstDelay, nullptr);
    }
    POINT last = wp;
    MSG m;
    runmode::ModalLoop modal;
    while (W(h) && GetCapture() == h && ModalGetMessage(&m)) {
        if (m.hwnd == h && m.message == WM_TIMER && m.wParam == kScrollTimer) {
            Window* cur = W(h);
            ScrollGeometry now = Geometry(cur, bar);
            // Uses fresh geometry, because scrolling moves the thumb: a held page press stops
            // repeating once the thumb reaches the pointer.
            if (PartAt(now, last) == part)
                SendScroll(h, bar, code(part), 0);
            if (W(h))
                SetTimer(h, kScrollTimer, kScrollRepeat, nullptr);
            continue;
        }
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            // Mouse coordinates are relative to the client area of the message's own window. Going
            // through screen coordinates gives a point relative to h's window.
            POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            ClientToScreen(m.hwnd, &p);
            Window* cur = W(h);
            if (!cur)
                break;
            last = WindowPointFromScreen(cur, p);
            if (part == Part::Thumb) {
                ScrollGeometry now = Geometry(cur, bar);
                ScrollBar& sb = bar == SB_VERT ? cur->vbar : cur->hbar;
                int along = g.vertical ? last.y : last.x;
                // The new thumb start is the start at the press plus the pointer's travel, clamped
                // to the track. A thumb at 40, pressed at 50 and dragged to 70, moves to 60.
                int start =
                    std::clamp(thumbAtPress + along - pressAlong, now.arrow, now.arrow + now.track - now.thumbLen);
                int free = now.track - now.thumbLen;
                int maxPos = MaxPos(sb);
                // Inverts Geometry's mapping and rounds to the nearest position. Free 90, a span
                // of 180 and an offset of 45 give (45*180 + 45)/90 = 90. A track with no free room
                // pins the position to min.
                int pos = free > 0
                              ? sb.min + int(((long long)(start - now.arrow) * (maxPos - sb.min) + free / 2) / free)
                              : sb.min;
                // Only a change of position repaints the frame and sends SB_THUMBTRACK, so pixel
                // moves within one position send nothing.
                if (pos != sb.trackPos) {
                    sb.trackPos = pos;
                    cur->ncPaint = true;
                    SendScroll(h, bar, SB_THUMBTRACK, pos);
                }
            }
            if (m.message == WM_LBUTTONUP)
                break;
            continue;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (W(h))
        KillTimer(h, kScrollTimer);
    if (GetCapture() == h)
        ReleaseCapture();
    if (Window* cur = W(h)) {
        ScrollBar& sb = bar == SB_VERT ? cur->vbar : cur->hbar;
        if (part == Part::Thumb) {
            // The committed value is trackPos. The bar's own pos is not changed here; it stays as
            // it is unless the receiver sets it.
            int pos = sb.trackPos;
            SendScroll(h, bar, SB_THUMBPOSITION, pos);
            if ((cur = W(h))) {
                ScrollBar& again = bar == SB_VERT ? cur->vbar : cur->hbar;
                // tracking is cleared only after SB_THUMBPOSITION, so the receiver can still read
                // the drag position through SIF_TRACKPOS.
                again.tracking = false;
                cur->ncPaint = true;
            }
        }
        SendScroll(h, bar, SB_ENDSCROLL, 0);
    }
}

} // namespace user

using namespace user;

namespace {
// Returns null for an unknown window and for any bar other than SB_HORZ or SB_VERT.
ScrollBar* Bar(HWND hwnd, int bar)
{
    Window* w = W(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return nullptr;
    return bar == SB_VERT ? &w->vbar : &w->hbar;
}
} // namespace

// Applies the masked fields in the order range, page, pos, then clamps so that min <= max, page <=
// range and min <= pos <= MaxPos. It returns the clamped position: range 0..99, page 10 and nPos
// 95 store and return 90.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    ScrollBar* sb = Bar(hwnd, bar);
    if (!sb || !info)
        return 0;
    if (info->fMask & SIF_RANGE) {
        sb->min = info->nMin;
        // A max below min is raised to min, which gives a one-item range instead of an inverted
        // one.
        sb->max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        sb->page = info->nPage;
    long long range = (long long)sb->max - sb->min + 1;
    if ((long long)sb->page > range)
        sb->page = UINT(range);
    if (info->fMask & SIF_POS)
        sb->pos = info->nPos;
    // Clamps even without SIF_POS, so a smaller range or a larger page pulls pos back inside.
    sb->pos = std::clamp(sb->pos, sb->min, MaxPos(*sb));
    int pos = sb->pos;
    // Visibility is checked again only when the range or page changed; setting only pos never
    // shows or hides the bar.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        // A window scroll bar with nothing to scroll goes away, unless asked to stay disabled.
        bool needed = sb->max > sb->min && (sb->page == 0 || (long long)sb->page < range);
        if (needed && !sb->shown)
            ShowScrollBar(hwnd, bar, TRUE);
        else if (!needed && sb->shown && !(info->fMask & SIF_DISABLENOSCROLL))
            ShowScrollBar(hwnd, bar, FALSE);
    }
    // redraw only marks the non-client area for painting.
    if (Window* w = W(hwnd); w && redraw)
        w->ncPaint = true;
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    ScrollBar* sb = Bar(hwnd, bar);
    if (!sb || !info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = sb->min;
        info->nMax = sb->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = sb->page;
    if (info->fMask & SIF_POS)
        info->nPos = sb->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = sb->tracking ? sb->trackPos : sb->pos;
    return TRUE;
}

// Returns the position from before the call, while SetScrollInfo returns the new, clamped one.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    ScrollBar* sb = Bar(hwnd, bar);
    if (!sb)
        return 0;
    int old = sb->pos;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    ScrollBar* sb = Bar(hwnd, bar);
    return sb ? sb->pos : 0;
}

// Goes through SIF_RANGE, so it may also show or hide the bar.
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw)
{
    if (!Bar(hwnd, bar))
        return FALSE;
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = min;
    si.nMax = max;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max)
{
    ScrollBar* sb = Bar(hwnd, bar);
    if (!sb || !min || !max)
        return FALSE;
    *min = sb->min;
    *max = sb->max;
    return TRUE;
}

// Takes SB_HORZ, SB_VERT or SB_BOTH, and keeps the WS_HSCROLL and WS_VSCROLL style bits in step
// with shown. Only a real change calls SetWindowPos with SWP_FRAMECHANGED.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window* w = W(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_BOTH || bar == SB_CTL)
        return FALSE;
    bool changed = false;
    auto apply = [&](ScrollBar& sb, DWORD styleBit) {
        if (sb.shown == bool(show))
            return;
        sb.shown = show != FALSE;
        if (show)
            w->style |= styleBit;
        else
            w->style &= ~styleBit;
        changed = true;
    };
    if (bar == SB_HORZ || bar == SB_BOTH)
        apply(w->hbar, WS_HSCROLL);
    if (bar == SB_VERT || bar == SB_BOTH)
        apply(w->vbar, WS_VSCROLL);
    if (changed)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}
