/*
 * Maps overlay points to the screen and clips overlay segments against the view volume. An
 * OverlayView is built once per drawing from the view transform and the surface size.
 * MakeOverlayPoint then gives each point its clip coordinates, its outcode, and a front flag
 * tested on the world point that the inverse returns. VisibleSegment takes consecutive points,
 * rejects segments that are hidden or wholly outside one plane, clips the rest and maps both ends
 * to pixels. DcSink passes the resulting pens and polylines to GDI.
 */
#include "overlay_segment.h"

#include <cmath>

namespace zeq {

// hw and hh are half the last pixel index, truncated: a surface 640 pixels wide gives hw = 319.
OverlayView::OverlayView(const ViewTransform* view, int width, int height, int perspectiveFlag, double nearV)
    : m(view->m),
      inv(view->inverse),
      perspective(perspectiveFlag != 0),
      nearValue(nearV),
      hw(int((width - 1) * 0.5)),
      hh(int((height - 1) * 0.5))
{
    // The inverse's translation column is the centre of projection; its third column points
    // from the target toward the eye.
    const int column = perspective ? 3 : 2;
    // The matrices are read as 3x4 row-major, so column c of row r is at index 4r + c.
    ref[0] = inv[column];
    ref[1] = inv[4 + column];
    ref[2] = inv[8 + column];
}

int OutcodeOrtho(const double* c)
{
    const double x = c[0], y = c[1], z = c[2];
    return (x < -1 ? 1 : 0) | (x > 1 ? 2 : 0) | (y < -1 ? 4 : 0) | (y > 1 ? 8 : 0) | (z > 0 ? 16 : 0) |
           (z < -1 ? 32 : 0);
}

// No bit is set only where z <= x <= -z, z <= y <= -z and -1 <= z <= nearValue, so a kept point
// never has z above 0.
int OutcodePerspective(const double* c, double nearValue)
{
    const double x = c[0], y = c[1], z = c[2];
    return (x < z ? 1 : 0) | (x > -z ? 2 : 0) | (y < z ? 4 : 0) | (y > -z ? 8 : 0) | (z > nearValue ? 16 : 0) |
           (z < -1 ? 32 : 0);
}

int Outcode(const OverlayView& view, const double* c)
{
    return view.perspective ? OutcodePerspective(c, view.nearValue) : OutcodeOrtho(c);
}

namespace {

// Inside function of plane `bit` at a point (inside where >= 0).
double PlaneValue(int bit, const double* p, bool perspective, double nearValue)
{
    const double x = p[0], y = p[1], z = p[2];
    if (perspective) {
        switch (bit) {
        case 1:
            return x - z;
        case 2:
            return -x - z;
        case 4:
            return y - z;
        case 8:
            return -y - z;
        case 16:
            return nearValue - z;
        default:
            return z + 1;
        }
    }
    switch (bit) {
    case 1:
        return x + 1;
    case 2:
        return 1 - x;
    case 4:
        return y + 1;
    case 8:
        return 1 - y;
    case 16:
        return -z;
    default:
        return z + 1;
    }
}

int ClipSegment(int outcodeOr, double* start, double* end, bool perspective, double nearValue)
{
    double t0 = 0, t1 = 1;
    for (int bit = 1; bit <= 32; bit <<= 1) {
        if (!(outcodeOr & bit))
            continue;
        const double g0 = PlaneValue(bit, start, perspective, nearValue);
        const double dg = PlaneValue(bit, end, perspective, nearValue) - g0;
        if (dg == 0) {
            // Parallel to the plane: wholly on one side of it.
            if (g0 < 0)
                return 0;
            continue;
        }
        const double t = -g0 / dg;
        // A rising value enters the inside of the plane and raises t0, and a falling value leaves
        // it and lowers t1; crossing the other bound leaves nothing. For example, orthographic x
        // from 0 to 2 against bit 2 gives t = -1 / -2 = 0.5, so the end moves to x = 1.
        if (dg > 0) {
            if (t > t1)
                return 0;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return 0;
            if (t < t1)
                t1 = t;
        }
    }
    // Both new ends are computed from the start as it was, which is why it is copied before the
    // loop overwrites it.
    const double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    const double s[3] = {start[0], start[1], start[2]};
    for (int i = 0; i < 3; ++i) {
        start[i] = s[i] + t0 * d[i];
        end[i] = s[i] + t1 * d[i];
    }
    return 1;
}

// Screen coordinates are truncated toward zero; values that cannot be a pixel (a point at the
// centre of projection) are held to a range the drawing code handles.
int ToPixel(double v)
{
    // The test is written as !(v > -1e8) so that a NaN also maps to -1e8.
    if (!(v > -1e8))
        return -100000000;
    if (v > 1e8)
        return 100000000;
    return int(v);
}

} // namespace

int ClipSegmentPerspective(int outcodeOr, double* start, double* end, double nearValue)
{
    return ClipSegment(outcodeOr, start, end, true, nearValue);
}

int ClipSegmentOrtho(int outcodeOr, double* start, double* end) { return ClipSegment(outcodeOr, start, end, false, 0); }

void ToClip(const OverlayView& view, const double* p, double* clip)
{
    const double* m = view.m;
    for (int r = 0; r < 3; ++r)
        clip[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
}

bool InFront(const OverlayView& view, const double* w)
{
    const double* e = view.ref;
    if (view.perspective)
        return w[0] * (w[0] - e[0]) + w[1] * (w[1] - e[1]) + w[2] * (w[2] - e[2]) < 0;
    return w[0] * e[0] + w[1] * e[1] + w[2] * e[2] > 0;
}

OverlayPoint MakeOverlayPoint(const OverlayView& view, const double* p)
{
    OverlayPoint out;
    ToClip(view, p, out.c);
    double w[3];
    const double* n = view.inv;
    for (int r = 0; r < 3; ++r)
        w[r] = n[4 * r] * out.c[0] + n[4 * r + 1] * out.c[1] + n[4 * r + 2] * out.c[2] + n[4 * r + 3];
    out.front = InFront(view, w);
    out.outcode = Outcode(view, out.c);
    return out;
}

POINT ScreenPoint(const OverlayView& view, const double* c)
{
    // Adding 0.5 before truncation rounds non-negative values. In orthographic, x = -1 maps to
    // pixel 0, x = 1 maps to 2hw and y = 1 maps to row 0; in perspective, x/z = 1 maps to pixel 0.
    if (view.perspective)
        return POINT{ToPixel(view.hw * (1 - c[0] / c[2]) + 0.5), ToPixel(view.hh * (c[1] / c[2] + 1) + 0.5)};
    return POINT{ToPixel(view.hw * (c[0] + 1) + 0.5), ToPixel(view.hh * (1 - c[1]) + 0.5)};
}

bool VisibleSegment(const OverlayView& view, const OverlayPoint& a, const OverlayPoint& b, POINT* out)
{
    // If either end fails the front test, the whole segment is dropped. A bit shared by both
    // outcodes means both ends lie outside the same plane.
    if (!a.front || !b.front || (a.outcode & b.outcode))
        return false;
    double s[3] = {a.c[0], a.c[1], a.c[2]};
    double e[3] = {b.c[0], b.c[1], b.c[2]};
    const int either = a.outcode | b.outcode;
    if (either) {
        const int kept =
            view.perspective ? ClipSegmentPerspective(either, s, e, view.nearValue) : ClipSegmentOrtho(either, s, e);
        if (!kept)
            return false;
    }
    out[0] = ScreenPoint(view, s);
    out[1] = ScreenPoint(view, e);
    return true;
}

void DcSink::SelectPen(Pen pen)
{
    // A null pen leaves the context's current pen selected, which zeqlibDrawArc relies on when it
    // passes no pens.
    HPEN chosen = pen == AccentPen ? accent_ : line_;
    if (chosen)
        SelectObject(dc_, chosen);
}

void DcSink::Polyline(const POINT* points, int count) { ::Polyline(dc_, points, count); }

} // namespace zeq
