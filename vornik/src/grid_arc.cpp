// The graticule (through GDI pens on the surface's device context) and great-circle arcs
// (inverted straight in the locked pixels, so that drawing the same arc again restores them).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "canvas.h"
#include "label_volume.h"
#include "projection.h"

namespace vornik {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
// Tropic and polar-circle latitudes in radians, drawn with the third pen when tropics is set.
constexpr double kTropic = 23.4365 * kDegree;
constexpr double kPolarCircle = 66.5635 * kDegree;

// Size of the bitmap selected into the device context, else the viewport's.
void TargetSize(HDC dc, const double* viewport, int* width, int* height)
{
    *width = int(viewport[2]);
    *height = int(viewport[3]);
    // For a DIB section, GetObject fills the whole DIBSECTION and returns its size. For other
    // bitmaps it returns less and the viewport size stays. biHeight is negative for top-down DIBs,
    // hence abs.
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    DIBSECTION ds{};
    if (bitmap && GetObject(bitmap, sizeof ds, &ds) == int(sizeof ds) && ds.dsBmih.biWidth > 0) {
        *width = ds.dsBmih.biWidth;
        *height = std::abs(ds.dsBmih.biHeight);
    }
}

// Draws a line of the globe given as samples of unit points; hidden runs break it.
void DrawSampled(HDC dc, const View& view, const std::vector<std::array<double, 3>>& points)
{
    // A hidden or unprojectable sample lifts the pen, so the next visible sample starts a new run
    // instead of a chord across the hidden part.
    bool penDown = false;
    for (const auto& p : points) {
        double x = 0, y = 0;
        if (!view.Facing(p.data()) || !view.Project(p.data(), &x, &y)) {
            penDown = false;
            continue;
        }
        // floor, unlike truncation, sends x = -0.3 to -1 rather than 0, so points just off the
        // left or top edge stay off the canvas.
        const int ix = int(std::floor(x)), iy = int(std::floor(y));
        if (penDown) {
            LineTo(dc, ix, iy);
        } else {
            MoveToEx(dc, ix, iy, nullptr);
            penDown = true;
        }
    }
}

// 361 one-degree samples; the last repeats the first so the circle closes.
std::vector<std::array<double, 3>> Parallel(double lat)
{
    std::vector<std::array<double, 3>> out;
    for (int i = 0; i <= 360; ++i) {
        std::array<double, 3> p;
        LatLonToUnit(lat, i * kDegree, p.data());
        out.push_back(p);
    }
    return out;
}

// 181 one-degree samples from the south pole to the north pole, which is half a great circle.
std::vector<std::array<double, 3>> Meridian(double lon)
{
    std::vector<std::array<double, 3>> out;
    for (int i = -90; i <= 90; ++i) {
        std::array<double, 3> p;
        LatLonToUnit(i * kDegree, lon, p.data());
        out.push_back(p);
    }
    return out;
}

} // namespace

// Scales the model-view by radius so that unit-globe samples lie on the drawn globe. It then draws
// parallels, meridians and optionally the tropics and polar circles with three temporary pens.
// Returns 1 once drawn, or 0 when an argument is missing, the target has no size or the matrix
// cannot be inverted.
int DrawGrid(HDC dc, const double* modelView, const double* projection, const double* viewport, int parallels,
             int meridiansPerQuadrant, int tropics, COLORREF base, COLORREF special, COLORREF special2, double radius)
{
    if (!dc || !modelView || !projection || !viewport || !std::isfinite(radius) || radius <= 0)
        return 0;
    int width = 0, height = 0;
    TargetSize(dc, viewport, &width, &height);
    if (width <= 0 || height <= 0)
        return 0;
    double mvr[16];
    std::copy(modelView, modelView + 16, mvr);
    // Scaling only the first three columns enlarges the globe about its centre; the translation
    // column stays.
    for (int i = 0; i < 12; ++i) // the three linear columns
        mvr[i] *= radius;
    const View view(mvr, projection, width, height);
    if (!view.Valid())
        return 0;
    // The caps keep lines at least a degree apart: 179 parallels are 1° apart, and 90 per quadrant
    // gives 360 meridians. A count of 0 skips those lines, so no division by zero occurs.
    parallels = std::clamp(parallels, 0, 179);
    meridiansPerQuadrant = std::clamp(meridiansPerQuadrant, 0, 90);

    HPEN basePen = CreatePen(PS_SOLID, 1, base);
    HPEN specialPen = CreatePen(PS_SOLID, 1, special);
    HPEN special2Pen = CreatePen(PS_SOLID, 1, special2);
    HGDIOBJ previous = SelectObject(dc, basePen);
    // Parallels spaced evenly between the poles: an odd count puts one on the equator.
    for (int i = 0; i < parallels; ++i) {
        // With 3 parallels, i = 0, 1, 2 gives -2, 0, 2 and latitudes -45°, 0° and 45°. Only the
        // equator, at 0, takes the special pen. An even count never reaches 0.
        const int twice = 2 * (i + 1) - (parallels + 1); // sign of the latitude, 0 on the equator
        SelectObject(dc, twice == 0 ? specialPen : basePen);
        DrawSampled(dc, view, Parallel(-kPi / 2 + kPi * (i + 1) / (parallels + 1)));
    }
    for (int k = 0; k < 4 * meridiansPerQuadrant; ++k) {
        // Meridians are 90°/meridiansPerQuadrant apart (two per quadrant gives 8, every 45°). Only
        // longitude 0 takes the special pen.
        SelectObject(dc, k == 0 ? specialPen : basePen);
        DrawSampled(dc, view, Meridian(k * (kPi / 2) / meridiansPerQuadrant));
    }
    if (tropics) {
        SelectObject(dc, special2Pen);
        for (double lat : {kTropic, -kTropic, kPolarCircle, -kPolarCircle})
            DrawSampled(dc, view, Parallel(lat));
    }
    // The old object must be selected back before the pens are deleted, because GDI will not
    // delete a pen still selected into a DC.
    SelectObject(dc, previous);
    DeleteObject(basePen);
    DeleteObject(specialPen);
    DeleteObject(special2Pen);
    // Pushes batched GDI drawing into the bitmap before its pixels are read or written directly.
    GdiFlush();
    return 1;
}

// Samples the great circle between the two points at most 0.25° apart by spherical interpolation.
// Visible samples are projected and joined into pixel runs, each pixel is stamped with a square
// pen, and each covered pixel is XORed once. Returns 1, or 0 for a missing or unusable canvas or
// view, or a non-finite coordinate.
int DrawArc(const LabelCanvas* canvas, int penWidth, double lon1, double lat1, double lon2, double lat2,
            const ViewTransform* view, int perspective, double nearValue)
{
    if (!canvas || !view || !UsableCanvas(*canvas))
        return 0;
    for (double v : {lon1, lat1, lon2, lat2})
        if (!std::isfinite(v))
            return 0;
    // Flushing first makes the XOR act on the finished GDI drawing and not on stale pixels.
    if (canvas->dc)
        GdiFlush();
    double a[3], b[3];
    LatLonToUnit(lat1, lon1, a);
    LatLonToUnit(lat2, lon2, b);
    // The clamp keeps rounding just outside [-1,1] from making acos return NaN.
    const double cosAngle = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0);
    const double angle = std::acos(cosAngle);
    // A 90° arc gives 360 steps; coinciding points give 1.
    const int steps = std::max(1, int(std::ceil(angle / (0.25 * kDegree))));
    const double sinAngle = std::sin(angle);

    const double* m = view->m;
    const double* inv = view->inverse;
    // m is read row by row (m[4*r+c]), so entries 3, 7 and 11 of the inverse are its translation.
    const double eye[3] = {inv[3], inv[7], inv[11]};      // projection centre (perspective)
    const double toViewer[3] = {inv[2], inv[6], inv[10]}; // clip +z, towards the viewer (orthographic)
    const double hw = (canvas->width - 1) * 0.5, hh = (canvas->height - 1) * 0.5;

    auto project = [&](const double* p, double* x, double* y) {
        if (perspective) {
            if (p[0] * (eye[0] - p[0]) + p[1] * (eye[1] - p[1]) + p[2] * (eye[2] - p[2]) <= 0)
                return false;
        } else if (p[0] * toViewer[0] + p[1] * toViewer[1] + p[2] * toViewer[2] <= 0) {
            return false;
        }
        double c[3];
        for (int r = 0; r < 3; ++r)
            c[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
        if (perspective) {
            // The negated comparisons also reject NaN. In front of the eye c[2] is negative, so 1
            // - c[0]/c[2] grows to the right and c[1]/c[2] + 1 grows downwards.
            if (!(c[2] < nearValue) || !(c[2] < 0))
                return false;
            *x = (1 - c[0] / c[2]) * hw + 0.5;
            *y = (c[1] / c[2] + 1) * hh + 0.5;
        } else {
            *x = (c[0] + 1) * hw + 0.5;
            *y = (1 - c[1]) * hh + 0.5;
        }
        // The 1e6 cap keeps the later int conversion and line lengths in range.
        return std::isfinite(*x) && std::isfinite(*y) && std::fabs(*x) < 1e6 && std::fabs(*y) < 1e6;
    };

    // Collect each covered pixel once, then invert them: the set depends only on the call, so the
    // same call again inverts the same pixels back.
    std::vector<int64_t> pixels;
    // The square spans -(w-1)/2 to w/2 around the point: width 3 gives -1..1, and width 4 gives
    // -1..2.
    const int w = std::clamp(penWidth, 1, 32);
    auto stamp = [&](int x, int y) {
        for (int dy = -(w - 1) / 2; dy <= w / 2; ++dy)
            for (int dx = -(w - 1) / 2; dx <= w / 2; ++dx) {
                const int sx = x + dx, sy = y + dy;
                if (sx >= 0 && sy >= 0 && sx < canvas->width && sy < canvas->height)
                    pixels.push_back(int64_t(sy) * canvas->width + sx);
            }
    };
    bool havePrevious = false;
    int px = 0, py = 0;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        double p[3];
        // When the points coincide or are opposite, the interpolation weights would divide by
        // about zero, so every sample is the first point.
        if (sinAngle < 1e-12) {
            std::copy(a, a + 3, p);
        } else {
            const double ka = std::sin((1 - t) * angle) / sinAngle, kb = std::sin(t * angle) / sinAngle;
            for (int r = 0; r < 3; ++r)
                p[r] = ka * a[r] + kb * b[r];
        }
        double fx = 0, fy = 0;
        if (!project(p, &fx, &fy)) {
            havePrevious = false;
            continue;
        }
        const int x = int(std::floor(fx)), y = int(std::floor(fy));
        if (!havePrevious) {
            stamp(x, y);
        } else {
            // A line between successive samples, one stamp per step of the longer axis.
            const int n = std::max(std::abs(x - px), std::abs(y - py));
            // A jump longer than 4*(width+height), for example 5600 on an 800x600 canvas, stamps
            // only its end instead of looping over a huge line.
            if (n > 4 * (canvas->width + canvas->height)) {
                stamp(x, y);
            } else {
                // s starts at 1 because the previous pixel is already stamped.
                for (int s = 1; s <= n; ++s)
                    stamp(px + int(std::lround(double(x - px) * s / n)), py + int(std::lround(double(y - py) * s / n)));
            }
        }
        havePrevious = true;
        px = x;
        py = y;
    }
    std::sort(pixels.begin(), pixels.end());
    // Overlapping stamps would otherwise invert a pixel twice and leave it unchanged, leaving gaps
    // in the line.
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    const uint32_t mask = ColourBits(canvas->bitsPerPixel);
    for (int64_t k : pixels) {
        const int x = int(k % canvas->width), y = int(k / canvas->width);
        // x ^ mask ^ mask == x, so repeating the call restores every pixel.
        WriteRaw(*canvas, x, y, ReadRaw(*canvas, x, y) ^ mask);
    }
    return 1;
}

} // namespace vornik
