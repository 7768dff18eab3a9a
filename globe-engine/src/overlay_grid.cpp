// The latitude/longitude graticule over a rendered globe.
#include <cmath>
#include <cstdint>

#include "model.h"
#include "overlay.h"
#include "platform/guarded.h"
#include "platform/memory.h"

namespace zeq {

namespace {

// kPoints is 101: the 100 segments of kGridSteps need 101 points, and every table holds this many
// entries.
constexpr double kPi = 3.14159265358979323846;
constexpr int kPoints = kGridSteps + 1;

// One line: each point transformed once, shared by the two segments that meet at it.
void DrawLine(const OverlayView& view, const double (*points)[3], OverlaySink& sink)
{
    sink.BeginLine();
    // Each point is transformed once and reused as the start of the next segment, so a line costs
    // 101 transforms rather than 200.
    OverlayPoint previous = MakeOverlayPoint(view, points[0]);
    for (int k = 1; k < kPoints; ++k) {
        const OverlayPoint current = MakeOverlayPoint(view, points[k]);
        POINT screen[2];
        if (VisibleSegment(view, previous, current, screen))
            sink.Polyline(screen, 2);
        previous = current;
    }
}

void Place(double* out, double cosLat, double sinLat, double cosLon, double sinLon, double lat, double lon,
           const GlobeModel* model, const FaceIndex* index)
{
    double r = 1.0;
    // Without a face index the radius stays 1. A lookup that finds no surface also leaves 1, so
    // the line falls back to the unit sphere there.
    if (index) {
        double found = 0;
        if (TerrainRadiusAt(index, model, lat, lon, &found))
            r = found;
    }
    out[0] = cosLat * cosLon * r;
    out[1] = cosLat * sinLon * r;
    out[2] = sinLat * r;
}

} // namespace

// Longitudes run from 0 to 2π in steps of 3.6 degrees, and full latitudes run from -π/2 to π/2 in
// steps of 1.8 degrees. Shortened latitudes run from g - π/2 at k = 0 to π/2 - g at k = 100; g =
// 0.1 gives about -1.471 to 1.471.
void FillGridTables(double* tables, double g)
{
    double* lonCos = tables;
    double* lonSin = tables + kPoints;
    double* fullCos = tables + 2 * kPoints;
    double* fullSin = tables + 3 * kPoints;
    double* shortCos = tables + 4 * kPoints;
    double* shortSin = tables + 5 * kPoints;
    for (int k = 0; k < kPoints; ++k) {
        const double lon = (2 * k) * kPi / 100;
        const double full = k * kPi / 100 - kPi / 2;
        const double shortened = k * (kPi - 2 * g) * 0.01 + g - kPi / 2;
        lonCos[k] = std::cos(lon);
        lonSin[k] = std::sin(lon);
        fullCos[k] = std::cos(full);
        fullSin[k] = std::sin(full);
        shortCos[k] = std::cos(shortened);
        shortSin[k] = std::sin(shortened);
    }
}

void DrawGraticule(const OverlayView& view, const double* tables, double g, const GlobeModel* model,
                   const FaceIndex* index, int parallels, int perQuadrant, OverlaySink& sink)
{
    const double* lonCos = tables;
    const double* lonSin = tables + kPoints;
    double points[kPoints][3];

    for (int line = 0; line < parallels; ++line) {
        // Parallels are spaced evenly strictly between the poles: five parallels lie at -60, -30,
        // 0, 30 and 60 degrees.
        const double lat = (line + 1) * kPi / (double(parallels) + 1) - kPi / 2;
        const double cosLat = std::cos(lat), sinLat = std::sin(lat);
        for (int k = 0; k < kPoints; ++k)
            Place(points[k], cosLat, sinLat, lonCos[k], lonSin[k], lat, (2 * k) * kPi / 100, model, index);
        const bool accent = line == parallels / 2;
        if (accent)
            sink.SelectPen(OverlaySink::AccentPen);
        DrawLine(view, points, sink);
        if (accent)
            sink.SelectPen(OverlaySink::LinePen);
    }

    // A zero or negative count draws no meridians, which also keeps the modulo below from dividing
    // by zero.
    if (perQuadrant <= 0)
        return;
    const int64_t meridians = 4 * int64_t(perQuadrant);
    for (int64_t i = 0; i < meridians; ++i) {
        const double lon = 2 * kPi * double(i) / double(meridians);
        const double cosLon = std::cos(lon), sinLon = std::sin(lon);
        // Every perQuadrant-th meridian is major: with perQuadrant = 3, i = 0, 3, 6 and 9 of 12,
        // at 0, 90, 180 and 270 degrees. Major meridians reach the poles, and minor ones stop g
        // short of each pole.
        const bool major = i % perQuadrant == 0;
        const double* latCos = tables + (major ? 2 : 4) * kPoints;
        const double* latSin = tables + (major ? 3 : 5) * kPoints;
        for (int k = 0; k < kPoints; ++k) {
            // This recomputes the latitude that the chosen table entry was built from, for the
            // terrain lookup only.
            const double lat = major ? k * kPi / 100 - kPi / 2 : k * (kPi - 2 * g) * 0.01 + g - kPi / 2;
            Place(points[k], latCos[k], latSin[k], cosLon, sinLon, lat, lon, model, index);
        }
        if (major)
            sink.SelectPen(OverlaySink::AccentPen);
        DrawLine(view, points, sink);
        if (major)
            sink.SelectPen(OverlaySink::LinePen);
    }
}

} // namespace zeq

ZEQ_API int zeqlibDrawGrid(Surface* surface, GlobeModel* modelHandle, int parallels, int perQuadrant, COLORREF colour,
                           COLORREF accent, const ViewTransform* view, int perspective, double nearValue)
{
    SurfaceLockInfo lock;
    // The lock only supplies the width and height for the view, and it is released before the
    // device context is taken. Failures return -1 (lock), -2 (context), -3 (face index), -4
    // (tables or drawing) and -5 (pens).
    if (zeqlibLockSurface(surface, &lock) != 1)
        return -1;
    zeqlibUnlockSurface(surface);
    HDC dc = zeqlibGetDC(surface);
    if (!dc)
        return -2;
    const zeq::FaceIndex* index = nullptr;
    // A model handle that names no model leaves no face index either.
    GlobeModel* model = modelHandle ? zeq::ModelOf(modelHandle) : nullptr;
    // A null handle draws on the unit sphere. A non-null handle must yield a face index, otherwise
    // the call returns -3; the index is built under Guarded, so a failure there gives a null
    // index.
    if (modelHandle) {
        if (model)
            index = platform::Guarded(static_cast<const zeq::FaceIndex*>(nullptr),
                                      [&] { return zeq::ModelFaceIndex(model); });
        if (!index) {
            zeqlibReleaseDC(surface);
            return -3;
        }
    }
    const zeq::OverlayView overlayView(view, lock.width, lock.height, perspective, nearValue);
    // The minor meridians stop this far short of each pole.
    const double g = -0.2 * view->m[11];

    auto* tables = static_cast<double*>(HeapAlloc(GetProcessHeap(), 0, sizeof(double) * zeq::kGridTableDoubles));
    if (!tables) {
        zeqlibReleaseDC(surface);
        return -4;
    }
    zeq::FillGridTables(tables, g);

    HPEN linePen = CreatePen(PS_SOLID, 1, colour);
    HPEN accentPen = CreatePen(PS_SOLID, 1, accent);
    if (!linePen || !accentPen) {
        if (linePen)
            DeleteObject(linePen);
        if (accentPen)
            DeleteObject(accentPen);
        HeapFree(GetProcessHeap(), 0, tables);
        zeqlibReleaseDC(surface);
        return -5;
    }
    HGDIOBJ previousPen = SelectObject(dc, linePen);

    const bool drawn = platform::Guarded(false, [&] {
        zeq::DcSink sink(dc, linePen, accentPen);
        zeq::DrawGraticule(overlayView, tables, g, model, index, parallels, perQuadrant, sink);
        return true;
    });

    // The previous pen is reselected before both pens are deleted, so neither pen is still
    // selected in the context when it is deleted.
    SelectObject(dc, previousPen);
    DeleteObject(linePen);
    DeleteObject(accentPen);
    HeapFree(GetProcessHeap(), 0, tables);
    zeqlibReleaseDC(surface);
    return drawn ? 0 : -4;
}
