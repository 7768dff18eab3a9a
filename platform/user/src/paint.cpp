// Painting: update regions, window device contexts, visible areas and scrolling of pixels.
#include "core.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// Uses the usual two calls: the first asks only for the size, the second fills a buffer of that
// size.
std::vector<RECT> RegionRects(HRGN region)
{
    std::vector<RECT> out;
    DWORD size = GetRegionData(region, 0, nullptr);
    // A size smaller than the header means the region could not be read, and the result stays
    // empty.
    if (size < sizeof(RGNDATAHEADER))
        return out;
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(region, size, data) == 0)
        return out;
    // The rectangle count is capped at what the buffer can hold after the header, so a count
    // larger than the data cannot read past the buffer.
    size_t count = std::min<size_t>(data->rdh.nCount, (size - sizeof(RGNDATAHEADER)) / sizeof(RECT));
    out.resize(count);
    if (count)
        std::memcpy(out.data(), buffer.data() + sizeof(RGNDATAHEADER), count * sizeof(RECT));
    return out;
}

} // namespace

// Converts a region's rectangles into a RectSet, shifted by dx and dy. The callers use this to
// move window-relative regions into top-level coordinates.
RectSet RegionSet(HRGN region, int dx, int dy)
{
    RectSet set;
    for (RECT r : RegionRects(region)) {
        OffsetRect(&r, dx, dy);
        set.Add(r);
    }
    return set;
}

namespace {

// The part of window `c` (in top-level coordinates, region applied) that covers what lies below it.
RectSet Footprint(const Window* c)
{
    // The rectangle has the window's size and sits at its top-level origin. A region is clipped to
    // that rectangle, so a region larger than the window covers no more than the window itself.
    POINT o = OriginInTopLevel(c);
    RECT r{o.x, o.y, o.x + (c->rect.right - c->rect.left), o.y + (c->rect.bottom - c->rect.top)};
    if (!c->region)
        return RectSet(r);
    RectSet set = RegionSet(c->region, o.x, o.y);
    set.Intersect(r);
    return set;
}

void SubtractSet(RectSet& from, const RectSet& what)
{
    for (const RECT& r : what.Rects())
        from.Subtract(r);
}

// A device context's view of a window: the target the graphics layer draws through.
class Target final : public gdi::WindowTarget {
public:
    // whole picks the whole window rather than its client area as the origin. The optional clip is
    // relative to that origin and is moved into bitmap coordinates only when the visible
    // rectangles are asked for.
    Target(HWND hwnd, bool whole, std::optional<RectSet> clip) : hwnd_(hwnd), whole_(whole), clip_(std::move(clip)) {}

    // Every window draws into its top-level window's backing bitmap. The result is null once the
    // window is gone.
    HBITMAP TargetBitmap() override
    {
        Window* top = TopLevelOf(W(hwnd_));
        return top ? top->backing : nullptr;
    }
    // Gives the offset of the window, or of its client area, within the backing bitmap, and zero
    // once the window is gone.
    POINT TargetOrigin() override
    {
        Window* w = W(hwnd_);
        if (!w)
            return {};
        POINT o = OriginInTopLevel(w);
        if (!whole_) {
            o.x += w->client.left;
            o.y += w->client.top;
        }
        return o;
    }
    // Visible rectangles are worked out again on each call, so a window that moved or was covered
    // after the context was made still draws only where it shows. A destroyed window draws
    // nothing.
    std::vector<RECT> TargetVisibleRects() override
    {
        Window* w = W(hwnd_);
        if (!w)
            return {};
        RectSet vis = VisibleRects(w, whole_);
        if (clip_) {
            RectSet clip = *clip_;
            POINT o = TargetOrigin();
            clip.Offset(o.x, o.y);
            vis.Intersect(clip);
        }
        return vis.Rects();
    }
    // The changed bitmap area goes to the composer first and then to the backend, each only while
    // the top-level window exists.
    void TargetChanged(const RECT& bitmapRect) override
    {
        Window* top = TopLevelOf(W(hwnd_));
        if (top)
            S().composer.PixelsChanged(top, bitmapRect);
        if (top && S().backend)
            S().backend->TopLevelPixelsChanged(top->handle, bitmapRect);
    }
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_;
    bool whole_;
    std::optional<RectSet> clip_;
};

// The state's dcs map owns the target for as long as the device context lives. If the graphics
// layer cannot make a context, the target is freed when the function returns.
HDC MakeDC(HWND hwnd, bool whole, std::optional<RectSet> clip)
{
    auto target = std::make_unique<Target>(hwnd, whole, std::move(clip));
    HDC dc = gdi::CreateWindowDC(target.get());
    if (!dc)
        return nullptr;
    S().dcs[dc] = std::move(target);
    return dc;
}

// Only contexts made by MakeDC are deleted. Any other handle returns 0 and is left alone.
int FreeDC(HDC dc)
{
    auto it = S().dcs.find(dc);
    if (it == S().dcs.end())
        return 0;
    DeleteDC(dc);
    S().dcs.erase(it);
    return 1;
}

// Gives the graphics layer client-area device contexts for windows, made and freed through the
// same map as the others.
class Provider final : public gdi::WindowDCProvider {
public:
    HDC GetWindowDC(HWND window) override
    {
        if (!W(window))
            return nullptr;
        return MakeDC(window, false, std::nullopt);
    }
    int ReleaseWindowDC(HWND, HDC dc) override { return FreeDC(dc); }
};

// The flag is cleared before WM_NCPAINT is sent, so a handler that marks the frame stale again
// keeps that mark.
void PaintNonClientNow(Window* w)
{
    if (!w->ncPaint)
        return;
    w->ncPaint = false;
    Send(w, WM_NCPAINT, 1, 0);
}

} // namespace

void InstallDCProvider()
{
    // The provider is static so it lives as long as the program after it is installed.
    static Provider provider;
    gdi::SetWindowDCProvider(&provider);
}

// Deletes every context still held, for example when everything is being reset.
void ReleaseAllDCs()
{
    auto& dcs = S().dcs;
    for (auto& [dc, target] : dcs)
        DeleteDC(dc);
    dcs.clear();
}

void ForgetDCsOf(Window*)
{
    // DCs of a destroyed window stay valid handles that draw nothing until released.
}

// Works in top-level coordinates. It starts from the window or client rectangle and applies the
// window's own region, except on top-level windows. Under WS_CLIPCHILDREN it removes visible
// children that are not minimized. It then walks up the parents, cutting to each one's client area
// and region, and removing earlier siblings wherever WS_CLIPSIBLINGS is set. A window hidden
// anywhere up its chain gets nothing.
RectSet VisibleRects(Window* w, bool wholeWindow)
{
    if (!IsVisibleChain(w))
        return {};
    POINT o = OriginInTopLevel(w);
    // The whole-window rectangle starts at 0,0 and w->client is relative to the window, so both
    // move by the same top-level origin.
    RECT base = wholeWindow ? RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top} : w->client;
    OffsetRect(&base, o.x, o.y);
    RectSet vis(base);
    if (w->region && !IsTopLevel(w))
        vis.Intersect(RegionSet(w->region, o.x, o.y));
    if (w->style & WS_CLIPCHILDREN)
        for (Window* c : w->children)
            if ((c->style & WS_VISIBLE) && !c->minimized)
                SubtractSet(vis, Footprint(c));
    for (Window* c = w; !IsTopLevel(c); c = c->parent) {
        Window* p = c->parent;
        POINT po = OriginInTopLevel(p);
        RECT pc = p->client;
        OffsetRect(&pc, po.x, po.y);
        vis.Intersect(pc);
        if (p->region && !IsTopLevel(p))
            vis.Intersect(RegionSet(p->region, po.x, po.y));
        if (c->style & WS_CLIPSIBLINGS) {
            for (Window* sib : p->children) {
                if (sib == c)
                    break; // siblings after it lie below
                if (sib->style & WS_VISIBLE)
                    SubtractSet(vis, Footprint(sib));
            }
        }
        // Once nothing is left, the ancestors cannot add anything back, so the walk stops early.
        if (vis.Empty())
            break;
    }
    return vis;
}

// Takes a rectangle in client coordinates (null for the whole client area), clips it to the client
// area and adds it to the update region. Hidden windows, windows with drawing turned off and empty
// results are skipped. Visible children under that area are invalidated too, frame included,
// unless the window clips its children and children was not asked for.
void InvalidateClient(Window* w, const RECT* clientRect, bool erase, bool children)
{
    if (!w || !IsVisibleChain(w) || !w->redraw)
        return;
    RECT all{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT r = all;
    if (clientRect && !IntersectRect(&r, clientRect, &all))
        return;
    if (IsRectEmpty(&r))
        return;
    w->update.Add(r);
    if (erase)
        w->erase = true;
    if (!children && (w->style & WS_CLIPCHILDREN))
        return;
    // Children over the invalid part are drawn over by the parent, so they draw again after it.
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT cr;
        // Both rectangles are in the parent's client coordinates. For example, r {0,0,50,50} and a
        // child at {10,10,110,60} with client offset {2,2} give {10,10,50,50}, which the offset
        // turns into {-2,-2,38,38}. The recursive call then clips that to {0,0,38,38}.
        if (!IntersectRect(&cr, &r, &c->rect))
            continue;
        c->ncPaint = true;
        OffsetRect(&cr, -c->rect.left - c->client.left, -c->rect.top - c->client.top);
        InvalidateClient(c, &cr, erase, children);
    }
}

// Marks the frame and the whole client area for painting with erase, then does the same for each
// visible child, down the whole tree.
void InvalidateWhole(Window* w)
{
    if (!w || !IsVisibleChain(w))
        return;
    w->ncPaint = true;
    InvalidateClient(w, nullptr, true, false);
    for (Window* c : w->children)
        if (c->style & WS_VISIBLE)
            InvalidateWhole(c);
}

// old is the window's former rectangle in its parent's client coordinates. The parent is
// invalidated there, and so is each visible sibling overlapping that area, with its frame and
// children, so what the window used to cover is drawn again. Top-level windows have no parent to
// expose and are skipped.
void ExposeParent(Window* w, const RECT& old)
{
    Window* p = w->parent;
    if (!p || p == &S().desktop)
        return;
    InvalidateClient(p, &old, true, false);
    for (Window* sib : p->children) {
        RECT i;
        if (sib == w || !(sib->style & WS_VISIBLE) || !IntersectRect(&i, &old, &sib->rect))
            continue;
        sib->ncPaint = true;
        OffsetRect(&i, -sib->rect.left - sib->client.left, -sib->rect.top - sib->client.top);
        InvalidateClient(sib, &i, true, true);
    }
}

namespace {
// Searches depth first, the window before its children, and skips hidden or minimized subtrees.
// Once the filter window is met, matched stays true, so its descendants count as well.
Window* FindIn(Window* w, HWND filter, bool matched)
{
    if (!(w->style & WS_VISIBLE) || w->minimized)
        return nullptr;
    matched = matched || !filter || w->handle == filter;
    if (matched && (!w->update.Empty() || w->ncPaint))
        return w;
    for (Window* c : w->children)
        if (Window* f = FindIn(c, filter, matched))
            return f;
    return nullptr;
}
} // namespace

// The thread-only filter never gets a paint message. The result is the first window whose client
// area needs painting. A window whose only stale part is its frame has the frame painted here, and
// the search then starts again.
Window* FindPaintWindow(HWND filter)
{
    if (filter == reinterpret_cast<HWND>(-1))
        return nullptr;
    for (;;) {
        Window* found = nullptr;
        for (Window* top : S().desktop.children)
            if ((found = FindIn(top, filter, false)))
                break;
        if (!found)
            return nullptr;
        if (!found->update.Empty())
            return found;
        HWND h = found->handle; // only the frame is out of date: draw it and look again
        PaintNonClientNow(found);
        // The frame flag is cleared again in case WM_NCPAINT set it without invalidating the
        // client area, so the next pass does not find the same window.
        if (Window* again = W(h); again && again->update.Empty())
            again->ncPaint = false;
    }
}

// True when any visible window anywhere needs its frame or client area painted.
bool PaintPending()
{
    for (Window* top : S().desktop.children)
        if (FindIn(top, nullptr, true))
            return true;
    return false;
}

void PaintAll()
{
    // The cap of 10000 rounds keeps a window that invalidates itself each time it paints from
    // holding this loop forever.
    for (int guard = 0; guard < 10000; ++guard) {
        Window* w = FindPaintWindow(nullptr);
        if (!w)
            return;
        UpdateWindow(w->handle);
    }
}

} // namespace user

using namespace user;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    // A null handle invalidates every top-level window and its visible children, with frames and
    // erase, and ignores rect and erase.
    if (!hwnd) { // the whole screen: every window
        for (Window* top : S().desktop.children)
            InvalidateWhole(top);
        return TRUE;
    }
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    // Children are not invalidated here unless the invalidation reaches them through the rules of
    // InvalidateClient.
    InvalidateClient(w, rect, erase != FALSE, false);
    return TRUE;
}

// The rectangle is in client coordinates, and null validates everything. The erase flag is dropped
// only once nothing is left to paint.
BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    if (!rect) {
        w->update.Clear();
        w->erase = false;
    } else {
        w->update.Subtract(*rect);
        if (w->update.Empty())
            w->erase = false;
    }
    return TRUE;
}

// Gives the bounds of the update region. When asked to erase and an erase is pending, it sends
// WM_ERASEBKGND now through a context clipped to that region. The update region itself stays, so a
// later WM_PAINT still comes. It returns FALSE when nothing is left, or when the window vanished
// during the erase.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update.Bounds();
    if (erase && w->erase && !w->update.Empty()) {
        w->erase = false;
        HDC dc = MakeDC(hwnd, false, w->update);
        Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        FreeDC(dc);
        if (!(w = W(hwnd)))
            return FALSE;
    }
    return w->update.Empty() ? FALSE : TRUE;
}

// Sends WM_PAINT straight to the window instead of queueing it. The update region is cleared
// afterwards even if the handler never called BeginPaint, so the window is not asked again. A
// window whose only stale part is its frame just gets its frame painted.
BOOL UpdateWindow(HWND hwnd)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    if (!IsVisibleChain(w))
        return TRUE;
    if (w->update.Empty()) {
        PaintNonClientNow(w);
        return TRUE;
    }
    Send(w, WM_PAINT, 0, 0);
    if ((w = W(hwnd))) {
        w->update.Clear();
        w->erase = false;
        w->ncPaint = false;
    }
    return TRUE;
}

// A region is reduced to its bounding box. The steps run in this order: invalidate, mark frame,
// validate, then paint now, so RDW_VALIDATE together with RDW_INVALIDATE cancels the invalidation.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    RECT box;
    const RECT* area = rect;
    if (!area && region && GetRgnBox(region, &box) != ERROR)
        area = &box;
    if (flags & RDW_INVALIDATE)
        InvalidateClient(w, area, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
    if (flags & RDW_FRAME)
        w->ncPaint = true;
    if (flags & RDW_VALIDATE)
        ValidateRect(hwnd, area);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow(hwnd);
        if ((flags & RDW_ALLCHILDREN) && (w = W(hwnd))) {
            // Handles are copied because painting may change the child list. With RDW_ALLCHILDREN
            // each child, and its children in turn, is painted at once.
            std::vector<HWND> kids;
            for (Window* c : w->children)
                kids.push_back(c->handle);
            for (HWND k : kids)
                RedrawWindow(k, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
    }
    return TRUE;
}

// Paints a stale frame first. It then takes the update region and clears it before anything is
// sent, so invalidation made during painting waits for the next round. The returned context is
// clipped to the region taken, and fErase is TRUE when WM_ERASEBKGND returned zero.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    Window* w = W(hwnd);
    if (!w || !ps)
        return nullptr;
    PaintNonClientNow(w);
    if (!(w = W(hwnd)))
        return nullptr;
    RectSet clip = w->update;
    bool erase = w->erase;
    w->update.Clear();
    w->erase = false;
    w->inPaint = true;
    *ps = PAINTSTRUCT{};
    ps->rcPaint = clip.Bounds();
    ps->hdc = MakeDC(hwnd, false, clip);
    if (erase && ps->hdc)
        ps->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) ? FALSE : TRUE;
    return ps->hdc;
}

// Marks the window as no longer painting, even when the context is already gone, and frees the
// context if there is one.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (Window* w = W(hwnd))
        w->inPaint = false;
    if (ps && ps->hdc)
        FreeDC(ps->hdc);
    return TRUE;
}

// Unlike the provider's contexts, this one covers the whole window, frame included, with no clip.
HDC GetWindowDC(HWND hwnd)
{
    if (!W(hwnd))
        return nullptr;
    return MakeDC(hwnd, true, std::nullopt);
}

// Moves pixels by dx and dy inside the part of the client area that lies within both scroll and
// clip, where null means the whole client area. If those areas do not meet, nothing happens and
// TRUE is still returned. Pixels move only in a 32-bit backing bitmap; otherwise the whole limit
// is invalidated instead.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    Window* w = W(hwnd);
    if (!w)
        return FALSE;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT area = client;
    if (scroll && !IntersectRect(&area, scroll, &client))
        return TRUE;
    RECT bounds = client;
    if (clip && !IntersectRect(&bounds, clip, &client))
        return TRUE;
    RECT limit;
    if (!IntersectRect(&limit, &area, &bounds))
        return TRUE;

    // Pixels move inside the visible part of the limit.
    Window* top = TopLevelOf(w);
    gdi::BitmapInfo bi;
    RectSet vis = VisibleRects(w, false);
    POINT o = OriginInTopLevel(w);
    o.x += w->client.left;
    o.y += w->client.top;
    RECT limitTl = limit;
    OffsetRect(&limitTl, o.x, o.y);
    // vis holds the visible part of the limit in bitmap coordinates, and both the copy and the
    // invalidation below use it.
    vis.Intersect(limitTl);
    RectSet moved;
    if (top && top->backing && gdi::DescribeBitmap(top->backing, &bi) && bi.bitsPerPixel == 32) {
        // Copy into a scratch picture first, so that overlapping moves read the old pixels.
        std::vector<uint32_t> old(size_t(bi.width) * size_t(bi.height));
        for (int y = 0; y < bi.height; ++y)
            std::memcpy(&old[size_t(y) * size_t(bi.width)], bi.bits + size_t(y) * size_t(bi.stride),
                        size_t(bi.width) * 4);
        // Each visible target pixel takes the old pixel dx and dy behind it, but only when that
        // source is also visible and both lie inside the bitmap. For example, with dy = -10 the
        // pixel at y 5 takes the old one at y 15.
        for (const RECT& v : vis.Rects()) {
            for (int y = v.top; y < v.bottom; ++y) {
                for (int x = v.left; x < v.right; ++x) {
                    POINT src{x - dx, y - dy};
                    if (!vis.Contains(src) || src.x < 0 || src.y < 0 || src.x >= bi.width || src.y >= bi.height ||
                        x < 0 || y < 0 || x >= bi.width || y >= bi.height)
                        continue;
                    reinterpret_cast<uint32_t*>(bi.bits + size_t(y) * size_t(bi.stride))[x] =
                        old[size_t(src.y) * size_t(bi.width) + size_t(src.x)];
                }
            }
        }
        // moved collects the visible target area: each visible rectangle shifted by dx and dy,
        // clipped to the limit and then to the visible rectangles.
        for (const RECT& v : vis.Rects()) {
            RECT r = v;
            OffsetRect(&r, dx, dy);
            RECT i;
            if (IntersectRect(&i, &r, &limitTl))
                for (const RECT& v2 : vis.Rects()) {
                    RECT j;
                    if (IntersectRect(&j, &i, &v2))
                        moved.Add(j);
                }
        }
        S().composer.PixelsChanged(top, limitTl);
        if (S().backend)
            S().backend->TopLevelPixelsChanged(top->handle, limitTl);
    }
    // What did not receive moved pixels is drawn anew; pending invalid parts move along.
    RectSet uncovered(limitTl);
    SubtractSet(uncovered, moved);
    // What received no pixels is turned back into client coordinates for InvalidateClient.
    uncovered.Offset(-o.x, -o.y);
    // Pending parts inside the limit are added again shifted by dx and dy. The old parts stay, so
    // a pending {0,0,10,10} with dy = 5 leaves both it and {0,5,10,15} pending.
    RectSet pending = w->update;
    pending.Intersect(limit);
    for (const RECT& r : pending.Rects()) {
        RECT m = r;
        OffsetRect(&m, dx, dy);
        w->update.Add(m);
    }
    for (const RECT& r : uncovered.Rects())
        InvalidateClient(w, &r, true, false);
    // With no scroll rectangle the children move by dx and dy and are drawn again whole. With one,
    // they stay where they are.
    if (!scroll) {
        for (Window* c : w->children) {
            RECT before = c->rect;
            OffsetRect(&c->rect, dx, dy);
            (void)before;
            InvalidateWhole(c);
        }
    }
    return TRUE;
}
