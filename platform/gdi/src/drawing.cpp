// Pens, brushes, lines and rectangles.
#include "device_context.h"
#include "pixel_rows.h"
#include "raster_op.h"

#include "platform/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gdi {

// Each stock pen is made once, on the first call, and flagged stock; WHITE_PEN and NULL_PEN pick
// theirs, and every other index gets the black pen.
Pen* StockPen(int index)
{
    static Pen* white = [] {
        Pen* p = MakeObject<Pen>(PS_SOLID, 0, RGB(255, 255, 255));
        p->stock = true;
        return p;
    }();
    static Pen* black = [] {
        Pen* p = MakeObject<Pen>(PS_SOLID, 0, RGB(0, 0, 0));
        p->stock = true;
        return p;
    }();
    static Pen* none = [] {
        Pen* p = MakeObject<Pen>(PS_NULL, 0, RGB(0, 0, 0));
        p->stock = true;
        return p;
    }();
    switch (index) {
    case WHITE_PEN:
        return white;
    case NULL_PEN:
        return none;
    default:
        return black;
    }
}

Brush* StockBrush(int index)
{
    auto make = [](UINT style, COLORREF c) {
        Brush* b = MakeObject<Brush>(style, c);
        b->stock = true;
        return b;
    };
    // The six brushes follow the stock indices WHITE_BRUSH (0) through NULL_BRUSH (5): white,
    // three greys, black and a null brush, made once on the first call; an index outside 0..5 gets
    // the white brush.
    static Brush* brushes[6] = {make(BS_SOLID, RGB(255, 255, 255)), make(BS_SOLID, RGB(192, 192, 192)),
                                make(BS_SOLID, RGB(128, 128, 128)), make(BS_SOLID, RGB(64, 64, 64)),
                                make(BS_SOLID, RGB(0, 0, 0)),       make(BS_NULL, RGB(0, 0, 0))};
    return index >= 0 && index < 6 ? brushes[index] : brushes[0];
}

namespace {

// The pixels one drawing call covers, in bitmap coordinates; each is changed once however often
// the figure passes over it, so that an XOR figure drawn twice restores every pixel.
class Coverage {
public:
    // Bounds is the union of the clip rectangles, a quick first test for Add; with no clip
    // rectangles it stays empty and Add keeps nothing. Coverage holds a reference to the canvas,
    // so it must not outlive it.
    explicit Coverage(const Canvas& canvas) : canvas_(canvas)
    {
        if (!canvas.clip.empty()) {
            bounds_ = canvas.clip.front();
            for (const RECT& r : canvas.clip)
                UnionRect(&bounds_, &bounds_, &r);
        }
    }
    const RECT& Bounds() const { return bounds_; }
    void Add(int bx, int by)
    {
        // Points inside the bounds but outside every clip rectangle are kept here and only dropped
        // by the exact test in Apply.
        if (bx >= bounds_.left && bx < bounds_.right && by >= bounds_.top && by < bounds_.bottom)
            points_.push_back(POINT{bx, by});
    }
    // Applies the mix mode with pen value p to every covered visible pixel once.
    void Apply(int rop2, uint32_t p)
    {
        // Sorting by row, then column, puts repeats side by side, so unique leaves one of each; a
        // pixel reached by two segments or by both ends of a closed outline is then mixed only
        // once.
        std::sort(points_.begin(), points_.end(),
                  [](const POINT& a, const POINT& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
        Bitmap& b = *canvas_.bitmap;
        uint32_t mask = b.Format().ValueMask();
        for (const POINT& pt : points_) {
            if (!canvas_.Visible(pt.x, pt.y))
                continue;
            // Masking to the format's value bits keeps a mix such as R2_NOT from setting bits the
            // pixel format does not hold.
            b.Put(pt.x, pt.y, Rop2(rop2, p, b.Get(pt.x, pt.y)) & mask);
        }
    }
    // The bounding box of every added pixel, visible or not, in bitmap coordinates; empty when
    // nothing was added. Pixels at (2, 3) and (5, 1) give {2, 1, 6, 4}.
    RECT Changed() const
    {
        RECT r{};
        for (const POINT& pt : points_) {
            RECT one{pt.x, pt.y, pt.x + 1, pt.y + 1};
            UnionRect(&r, &r, &one);
        }
        return r;
    }

private:
    const Canvas& canvas_;
    RECT bounds_{};
    std::vector<POINT> points_;
};

// A one-pixel line from a to b in bitmap coordinates, b itself excluded. Along the longer axis every
// pixel is set; the other coordinate is the exact one rounded, halves toward the start.
void CosmeticLine(Coverage& cov, POINT a, POINT b)
{
    long dx = long(b.x) - a.x, dy = long(b.y) - a.y;
    long adx = std::labs(dx), ady = std::labs(dy);
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    bool xMajor = adx >= ady;
    // n is both the major-axis length and the number of pixels, since the end point is left out: a
    // line from (0, 0) to (4, 3) is x-major with n = 4 and minor = 3.
    long n = xMajor ? adx : ady;
    if (n == 0)
        return;
    long minor = xMajor ? ady : adx;
    // Only steps whose major coordinate lies inside the clip bounds can show.
    const RECT& bounds = cov.Bounds();
    long start = xMajor ? a.x : a.y;
    int s = xMajor ? sx : sy;
    long lo = xMajor ? bounds.left : bounds.top, hi = (xMajor ? bounds.right : bounds.bottom) - 1;
    // first and last are the step numbers whose major coordinate lies in lo..hi, counted in the
    // line's own direction and then limited to 0..n-1. Stepping right from x = 10 with bounds
    // 0..19 gives steps 0..9.
    long first = s > 0 ? lo - start : start - hi;
    long last = s > 0 ? hi - start : start - lo;
    first = std::max(first, 0L);
    last = std::min(last, n - 1);
    for (long i = first; i <= last; ++i) {
        // In integers, this is i * minor / n rounded to nearest with halves going down. For (0, 0)
        // to (4, 3), step 2 is exactly 1.5 and gives (12 + 3) / 8 = 1, and step 3 is 2.25 and
        // gives (18 + 3) / 8 = 2.
        long offset = (2 * i * minor + n - 1) / (2 * n);
        if (xMajor)
            cov.Add(int(a.x + sx * i), int(a.y + sy * offset));
        else
            cov.Add(int(a.x + sx * offset), int(a.y + sy * i));
    }
}

// A wide line: every pixel within half the pen width of the segment (round ends). Even widths
// lie half a pixel up and left of the coordinates, so that a width of w covers w rows.
void WideLine(Coverage& cov, POINT a, POINT b, int width)
{
    double r = width / 2.0;
    // Width 2 at y = 0 centres on y = -0.5 and takes rows -1 and 0; width 3 has no shift and takes
    // rows -1, 0 and 1.
    double shift = (width % 2 == 0) ? 0.5 : 0.0;
    double ax = a.x - shift, ay = a.y - shift, bx = b.x - shift, by = b.y - shift;
    int reach = int(std::ceil(r)) + 1;
    RECT box{std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach + 1,
             std::max(a.y, b.y) + reach + 1};
    RECT area;
    // Only pixels in the segment's box, grown past the radius and cut to the clip bounds, are
    // tested.
    if (!IntersectRect(&area, &box, &cov.Bounds()))
        return;
    double vx = bx - ax, vy = by - ay;
    double length2 = vx * vx + vy * vy;
    for (int py = area.top; py < area.bottom; ++py)
        for (int px = area.left; px < area.right; ++px) {
            // t projects the pixel onto the segment, clamped to its ends, so the distance is to
            // the segment's nearest point and the ends come out round; a zero-length segment draws
            // a disc.
            double t = length2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / length2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            double cx = ax + t * vx - px, cy = ay + t * vy - py;
            if (cx * cx + cy * cy <= r * r)
                cov.Add(px, py);
        }
}

constexpr int kLimit = 1 << 27;
bool Sane(int v) { return v > -kLimit && v < kLimit; }

// Draws the polyline through pts (DC coordinates) with the DC's pen and mix mode.
void StrokePolyline(DeviceContext& dc, const POINT* pts, int count)
{
    Canvas canvas;
    // Fewer than two points, no pen, the null pen, or a DC without pixels draws nothing.
    if (count < 2 || !dc.pen || dc.pen->Null() || !dc.GetCanvas(&canvas))
        return;
    Coverage cov(canvas);
    std::vector<POINT> p(pts, pts + count);
    for (POINT& q : p) {
        q.x += canvas.origin.x;
        q.y += canvas.origin.y;
    }
    if (dc.pen->width <= 1) {
        for (int i = 0; i + 1 < count; ++i)
            CosmeticLine(cov, p[size_t(i)], p[size_t(i) + 1]);
    } else {
        for (int i = 0; i + 1 < count; ++i)
            WideLine(cov, p[size_t(i)], p[size_t(i) + 1], dc.pen->width);
    }
    // The mix is applied once after every segment is collected, so a joint shared by two segments
    // is not mixed twice.
    cov.Apply(dc.rop2, canvas.bitmap->Format().FromColour(dc.pen->colour));
    RECT changed = cov.Changed();
    // Canvas::Changed expects DC coordinates, so the box moves back by the origin.
    OffsetRect(&changed, -canvas.origin.x, -canvas.origin.y);
    canvas.Changed(changed);
}

// Fills a DC rectangle with the DC's brush through its mix mode.
void FillWithMix(DeviceContext& dc, RECT r)
{
    Canvas canvas;
    if (!dc.brush || dc.brush->Null() || r.left >= r.right || r.top >= r.bottom || !dc.GetCanvas(&canvas))
        return;
    OffsetRect(&r, canvas.origin.x, canvas.origin.y);
    Bitmap& b = *canvas.bitmap;
    uint32_t p = b.Format().FromColour(dc.brush->colour);
    uint32_t mask = b.Format().ValueMask();
    // Clip rectangles do not overlap, so filling each in turn mixes no pixel twice.
    for (const RECT& clip : canvas.clip) {
        RECT area;
        if (!IntersectRect(&area, &clip, &r))
            continue;
        for (int y = area.top; y < area.bottom; ++y) {
            // R2_COPYPEN ignores the old pixel, so whole rows are filled directly instead of read
            // and mixed one by one.
            if (dc.rop2 == R2_COPYPEN) {
                FillRow(b.Row(y), area.left, area.right - area.left, b.Bpp(), p & mask);
                continue;
            }
            for (int x = area.left; x < area.right; ++x)
                b.Put(x, y, Rop2(dc.rop2, p, b.Get(x, y)) & mask);
        }
    }
    // The whole requested rectangle, not just its clipped parts, is reported as changed.
    OffsetRect(&r, -canvas.origin.x, -canvas.origin.y);
    canvas.Changed(r);
}

// PATCOPY of one rectangle with a given brush, whatever the DC's brush.
BOOL PaintWithBrush(DeviceContext& dc, const RECT& r, Brush* brush)
{
    // The transfer paints with the DC's brush, so the given brush is swapped in for the call and
    // the old one put back; PATCOPY needs no source DC.
    Brush* kept = dc.brush;
    dc.brush = brush;
    BOOL ok = StretchTransfer(HandleOf(&dc), r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, 0, 0, 0, 0,
                              PATCOPY, false);
    dc.brush = kept;
    return ok;
}

} // namespace
} // namespace gdi

using gdi::DeviceContext;
using gdi::Lookup;

HPEN CreatePen(int style, int width, COLORREF colour)
{
    // Styles outside PS_SOLID..PS_INSIDEFRAME, widths outside 0..10000, and any call faults::Fail
    // reports failing give null.
    if (style < PS_SOLID || style > PS_INSIDEFRAME || width < 0 || width > 10000 || faults::Fail("CreatePen"))
        return nullptr;
    return gdi::HandleOf(gdi::MakeObject<gdi::Pen>(style, width, colour));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    return pen ? CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    if (faults::Fail("CreateSolidBrush"))
        return nullptr;
    return gdi::HandleOf(gdi::MakeObject<gdi::Brush>(BS_SOLID, colour));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL) || faults::Fail("CreateSolidBrush"))
        return nullptr;
    return gdi::HandleOf(gdi::MakeObject<gdi::Brush>(brush->lbStyle, brush->lbColor));
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d)
        return FALSE;
    // The position is stored without a range check; LineTo checks it before drawing.
    if (previous)
        *previous = d->position;
    d->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    // The stored position is checked too; on any failure it stays as it was.
    if (!d || !gdi::Sane(x) || !gdi::Sane(y) || !gdi::Sane(d->position.x) || !gdi::Sane(d->position.y))
        return FALSE;
    POINT pts[2] = {d->position, POINT{x, y}};
    gdi::StrokePolyline(*d, pts, 2);
    // The position moves even when nothing was drawn, as with a null pen or a DC without pixels.
    d->position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d || !points || count < 2)
        return FALSE;
    // Every point is checked before any drawing, so one bad point draws nothing; the current
    // position is neither used nor changed.
    for (int i = 0; i < count; ++i)
        if (!gdi::Sane(points[i].x) || !gdi::Sane(points[i].y))
            return FALSE;
    gdi::StrokePolyline(*d, points, count);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d)
        return FALSE;
    for (int v : {left, top, right, bottom})
        if (!gdi::Sane(v))
            return FALSE;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // A rectangle narrower or shorter than two pixels draws nothing but still succeeds.
    if (right - left < 2 || bottom - top < 2)
        return TRUE;
    bool pen = d->pen && !d->pen->Null();
    if (!pen) {
        // Without a pen the filled area ends one pixel short on the right and at the bottom.
        gdi::FillWithMix(*d, RECT{left, top, right - 1, bottom - 1});
        return TRUE;
    }
    if (d->pen->width <= 1) {
        // The outline runs along the last column and row inside the rectangle, and the fill stays
        // inside it: Rectangle(0, 0, 4, 3) fills x 1..2 on row 1 and outlines columns 0 and 3 and
        // rows 0 and 2.
        gdi::FillWithMix(*d, RECT{left + 1, top + 1, right - 1, bottom - 1});
        POINT outline[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        gdi::StrokePolyline(*d, outline, 5);
        return TRUE;
    }
    // A wide outline lies centred on the rectangle's edge pixels.
    gdi::FillWithMix(*d, RECT{left + 1, top + 1, right - 1, bottom - 1});
    POINT outline[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
    gdi::StrokePolyline(*d, outline, 5);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    gdi::Brush* b = Lookup<gdi::Brush>(brush);
    if (!d || !rect || !b)
        return 0;
    // An empty rectangle succeeds without drawing; the given brush is used, not the DC's.
    if (rect->left >= rect->right || rect->top >= rect->bottom)
        return 1;
    return gdi::PaintWithBrush(*d, *rect, b);
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    gdi::Brush* b = Lookup<gdi::Brush>(brush);
    if (!d || !rect || !b)
        return 0;
    const RECT& r = *rect;
    if (r.left >= r.right || r.top >= r.bottom)
        return 1;
    // Four one-pixel strips: top, bottom, left and right. The corners are painted twice, which
    // PATCOPY leaves unchanged, and the result of each strip is ignored.
    gdi::PaintWithBrush(*d, RECT{r.left, r.top, r.right, r.top + 1}, b);
    gdi::PaintWithBrush(*d, RECT{r.left, r.bottom - 1, r.right, r.bottom}, b);
    gdi::PaintWithBrush(*d, RECT{r.left, r.top, r.left + 1, r.bottom}, b);
    gdi::PaintWithBrush(*d, RECT{r.right - 1, r.top, r.right, r.bottom}, b);
    return 1;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    DeviceContext* d = Lookup<DeviceContext>(dc);
    if (!d || !rect)
        return FALSE;
    gdi::Canvas canvas;
    const RECT& r = *rect;
    if (r.left >= r.right || r.top >= r.bottom || !d->GetCanvas(&canvas))
        return TRUE;
    // A dotted outline, every other pixel inverted, so drawing it again removes it.
    gdi::Coverage cov(canvas);
    auto dot = [&](int x, int y) {
        // Dots are the pixels whose DC coordinates sum to an even number, so the pattern is tied
        // to the DC and not to the rectangle's corner.
        if (((x + y) & 1) == 0)
            cov.Add(x + canvas.origin.x, y + canvas.origin.y);
    };
    // Each side is limited to 2^20 pixels, which bounds how long the loops run for a huge
    // rectangle.
    int right = std::min<LONG>(r.right, r.left + (1 << 20)), bottom = std::min<LONG>(r.bottom, r.top + (1 << 20));
    for (int x = r.left; x < right; ++x) {
        dot(x, r.top);
        dot(x, bottom - 1);
    }
    for (int y = r.top; y < bottom; ++y) {
        dot(r.left, y);
        dot(right - 1, y);
    }
    // R2_NOT ignores the pen value and inverts each covered pixel once, corners included, so a
    // second call restores them.
    cov.Apply(R2_NOT, 0);
    canvas.Changed(r);
    return TRUE;
}
