// The measure tool: points set by clicks, great-circle arcs between them, and the running total
// handed to the measure tool's page.
#include "globeview/globe_view_core.h"

#include "globeview/globe_view_host.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <cmath>

namespace {

// Calls a page function as its default member: one double argument when `argument` is given.
// False when there is no such function or the call fails.
bool CallPageFunction(const char* name, const double* argument, VARIANT* result)
{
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
    HRESULT hr = function->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                                  nullptr, nullptr);
    function->Release();
    return SUCCEEDED(hr);
}

} // namespace

void GlobeViewCore::SetMeasuredDistance(double metres)
{
    VARIANT result;
    VariantInit(&result);
    CallPageFunction("SetMeasuredDistance", &metres, &result);
    VariantClear(&result);
}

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
    double g = std::cos(lat1) * std::cos(lon1) * std::cos(lat2) * std::cos(lon2) +
               std::cos(lat1) * std::sin(lon1) * std::cos(lat2) * std::sin(lon2) + std::sin(lat1) * std::sin(lat2);
    if (g > 1)
        g = 1;
    if (g < -1)
        g = -1;
    return std::acos(g) * camera.radius;
}

void GlobeViewCore::RecomputeMeasuredDistance()
{
    measuredDistance = 0;
    for (size_t i = 1; i < measurePoints.size(); ++i) {
        const MeasurePoint& a = measurePoints[i - 1];
        const MeasurePoint& b = measurePoints[i];
        measuredDistance += GreatCircleDistance(a.lon, a.lat, b.lon, b.lat);
    }
}

void GlobeViewCore::StartMeasureTool()
{
    measuring = TRUE;
    ResetMeasureTool();
}

void GlobeViewCore::ResetMeasureTool()
{
    if (!measurePoints.empty()) {
        measurePoints.clear();
        Render(scene.surface.get());
    }
    measuredDistance = 0;
    SetMeasuredDistance(0);
    rubberShown = FALSE;
    collecting = TRUE;
    Blit();
}

void GlobeViewCore::StopMeasureTool()
{
    measuring = FALSE;
    ResetMeasureTool();
}

void GlobeViewCore::DrawArc(Surface* s, const MeasurePoint& from, double toLon, double toLat) const
{
    HDC dc = zeqlibGetDC(s);
    if (!dc)
        return;
    SurfaceLockInfo info{};
    if (zeqlibLockSurface(s, &info)) {
        LabelCanvas canvas{info.width, info.height, info.pitch, info.topRow, info.bitsPerPixel, dc};
        zeqlibDrawArc(&canvas, arcPenWidth, from.lon, from.lat, toLon, toLat, &viewBlock, perspective, nearValue);
        zeqlibUnlockSurface(s);
    }
    zeqlibReleaseDC(s);
}

void GlobeViewCore::MeasureClick(POINT point)
{
    double lon = 0;
    double lat = 0;
    if (!ScreenToLatLon(point.x, point.y, &lon, &lat))
        return;
    if (collecting) {
        measurePoints.push_back({lon, lat});
        rubberShown = FALSE;
        RecomputeMeasuredDistance();
        SetMeasuredDistance(measuredDistance);
        if (measurePoints.size() >= 2 && !IsMultiSegmentMeasure())
            collecting = FALSE;
        return;
    }
    ResetMeasureTool();
    measurePoints.push_back({lon, lat});
    measuredDistance = 0;
    rubberShown = FALSE;
    SetMeasuredDistance(0);
}

void GlobeViewCore::MeasureRubberBand(POINT point)
{
    if (!measuring || !collecting || measurePoints.empty())
        return;
    const MeasurePoint& last = measurePoints.back();
    if (rubberShown) {
        rubberShown = FALSE;
        DrawArc(scene.surface.get(), last, rubberLon, rubberLat);
        Blit();
    }
    if (ScreenToLatLon(point.x, point.y, &rubberLon, &rubberLat)) {
        SetMeasuredDistance(measuredDistance + GreatCircleDistance(last.lon, last.lat, rubberLon, rubberLat));
        rubberShown = TRUE;
        DrawArc(scene.surface.get(), last, rubberLon, rubberLat);
        Blit();
    } else {
        SetMeasuredDistance(measuredDistance);
    }
}

void GlobeViewCore::DrawMeasureOverlay(Surface* s)
{
    for (size_t i = 1; i < measurePoints.size(); ++i)
        DrawArc(s, measurePoints[i - 1], measurePoints[i].lon, measurePoints[i].lat);
    const MeasurePoint& last = measurePoints.back();
    if (collecting && ScreenToLatLon(mousePoint.x, mousePoint.y, &rubberLon, &rubberLat)) {
        SetMeasuredDistance(measuredDistance + GreatCircleDistance(last.lon, last.lat, rubberLon, rubberLat));
        rubberShown = TRUE;
        DrawArc(s, last, rubberLon, rubberLat);
    } else {
        rubberShown = FALSE;
        SetMeasuredDistance(measuredDistance);
    }
}
