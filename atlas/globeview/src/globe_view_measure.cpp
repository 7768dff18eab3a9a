// The measure tool: points set by clicks, great-circle arcs between them, and the running total
// handed to the measure tool's page.
#include "globeview/globe_view_core.h"

#include "globeview/globe_view_host.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace {

// Calls a page function as its default member: one double argument when `argument` is given.
// False when there is no such function or the call fails.
bool CallPageFunction(const char* name, const double* argument, VARIANT* result)
{
    // The function object is released after the call, so this call owns the reference the host
    // hands over.
    IDispatch* function = GetGlobeViewHost().GetMeasurePageFunction(name);
    if (!function)
        return false;
    VARIANT arg;
    VariantInit(&arg);
    DISPPARAMS params;
    if (argument) {
        arg.vt = VT_R8;
        arg.dblVal = *argument;
        params.rgvarg = &arg;
        params.cArgs = 1;
    }
    // DISPID_VALUE with DISPATCH_METHOD calls the page's function object itself rather than a
    // named member of it.
    HRESULT hr = function->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                                  nullptr, nullptr);
    function->Release();
    return SUCCEEDED(hr);
}

} // namespace

// Failure, including a page without the function, is ignored; the result is cleared without being
// read.
void GlobeViewCore::SetMeasuredDistance(double metres)
{
    VARIANT result;
    VariantInit(&result);
    CallPageFunction("SetMeasuredDistance", &metres, &result);
    VariantClear(&result);
}

// Gives FALSE unless the page function exists, the call succeeds and its result converts to a true
// VT_BOOL, e.g. VARIANT_TRUE (-1) or any nonzero number.
BOOL GlobeViewCore::IsMultiSegmentMeasure()
{
    VARIANT result;
    VariantInit(&result);
    BOOL multi = FALSE;
    if (CallPageFunction("MultiSegmentMeasurements", nullptr, &result)) {
        VARIANT truth;
        VariantInit(&truth);
        if (SUCCEEDED(VariantChangeType(&truth, &result, 0, VT_BOOL)))
            multi = truth.boolVal != 0 ? TRUE : FALSE;
        VariantClear(&truth);
    }
    VariantClear(&result);
    return multi;
}

double GlobeViewCore::GreatCircleDistance(double lon1, double lat1, double lon2, double lat2) const
{
    return MeasureTool::GreatCircleDistance(lon1, lat1, lon2, lat2, camera.radius);
}

void GlobeViewCore::RecomputeMeasuredDistance() { measure.RecomputeDistance(camera.radius); }

void GlobeViewCore::StartMeasureTool()
{
    measure.measuring = TRUE;
    ResetMeasureTool();
}

void GlobeViewCore::ResetMeasureTool()
{
    // Re-renders only when arcs were drawn, to take them off the surface. The page is always told
    // zero, and the next click starts a new path.
    if (!measure.measurePoints.empty()) {
        measure.measurePoints.clear();
        Render(scene.surface.get());
    }
    measure.measuredDistance = 0;
    SetMeasuredDistance(0);
    measure.rubberShown = FALSE;
    measure.collecting = TRUE;
    Blit();
}

void GlobeViewCore::StopMeasureTool()
{
    measure.measuring = FALSE;
    ResetMeasureTool();
}

void GlobeViewCore::DrawArc(Surface* s, const MeasurePoint& from, double toLon, double toLat) const
{
    // Once obtained, the DC is released on every path; when the lock fails, nothing is drawn.
    HDC dc = zeqlibGetDC(s);
    if (!dc)
        return;
    SurfaceLockInfo info{};
    if (zeqlibLockSurface(s, &info)) {
        LabelCanvas canvas{info.width, info.height, info.pitch, info.topRow, info.bitsPerPixel, dc};
        zeqlibDrawArc(&canvas, measure.arcPenWidth, from.lon, from.lat, toLon, toLat, &viewBlock, perspective,
                      nearValue);
        zeqlibUnlockSurface(s);
    }
    zeqlibReleaseDC(s);
}

void GlobeViewCore::MeasureClick(POINT point)
{
    double lon = 0;
    double lat = 0;
    // Clicks off the globe are ignored.
    if (!ScreenToLatLon(point.x, point.y, &lon, &lat))
        return;
    // While collecting, each click adds a point and the page gets the new total. After the second
    // point, collection ends unless the page asks for multi-segment measuring.
    if (measure.collecting) {
        measure.measurePoints.push_back({lon, lat});
        measure.rubberShown = FALSE;
        RecomputeMeasuredDistance();
        SetMeasuredDistance(measure.measuredDistance);
        if (measure.measurePoints.size() >= 2 && !IsMultiSegmentMeasure())
            measure.collecting = FALSE;
        return;
    }
    // A click after collection has ended starts a fresh measurement, with this point as its first.
    ResetMeasureTool();
    measure.measurePoints.push_back({lon, lat});
    measure.measuredDistance = 0;
    measure.rubberShown = FALSE;
    SetMeasuredDistance(0);
}

void GlobeViewCore::MeasureRubberBand(POINT point)
{
    // Nothing follows the mouse outside measuring, after collection has ended, or before the first
    // point.
    if (!measure.measuring || !measure.collecting || measure.measurePoints.empty())
        return;
    const MeasurePoint& last = measure.measurePoints.back();
    // The arc drawn on the last move is drawn once more, with the same ends, before the new
    // position is used.
    if (measure.rubberShown) {
        measure.rubberShown = FALSE;
        DrawArc(scene.surface.get(), last, measure.rubberLon, measure.rubberLat);
        frameDamage.DrewUntracked();
        Blit();
    }
    // On the globe, the page shows the total plus the leg to the cursor; off it, only the
    // committed total.
    if (ScreenToLatLon(point.x, point.y, &measure.rubberLon, &measure.rubberLat)) {
        SetMeasuredDistance(measure.DistanceWith(measure.rubberLon, measure.rubberLat, camera.radius));
        measure.rubberShown = TRUE;
        DrawArc(scene.surface.get(), last, measure.rubberLon, measure.rubberLat);
        frameDamage.DrewUntracked();
        Blit();
    } else {
        SetMeasuredDistance(measure.measuredDistance);
    }
}

void GlobeViewCore::DrawMeasureOverlay(Surface* s)
{
    // With n points, n-1 arcs are drawn, each from one point to the next.
    for (size_t i = 1; i < measure.measurePoints.size(); ++i)
        DrawArc(s, measure.measurePoints[i - 1], measure.measurePoints[i].lon, measure.measurePoints[i].lat);
    const MeasurePoint& last = measure.measurePoints.back();
    // While collecting, the rubber arc follows the last known mouse point, and the page's figure
    // is set to match whichever state is drawn.
    if (measure.collecting && ScreenToLatLon(mousePoint.x, mousePoint.y, &measure.rubberLon, &measure.rubberLat)) {
        SetMeasuredDistance(measure.DistanceWith(measure.rubberLon, measure.rubberLat, camera.radius));
        measure.rubberShown = TRUE;
        DrawArc(s, last, measure.rubberLon, measure.rubberLat);
    } else {
        measure.rubberShown = FALSE;
        SetMeasuredDistance(measure.measuredDistance);
    }
}
