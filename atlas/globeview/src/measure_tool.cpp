// The distance tool's arithmetic.
#include "globeview/measure_tool.h"

#include <cmath>

double MeasureTool::GreatCircleDistance(double lon1, double lat1, double lon2, double lat2, double radius)
{
    // g is the dot product of the two unit vectors from the angles in radians; clamping keeps
    // rounding just past ±1 from making acos return NaN, e.g. equal points give g = 1 and distance
    // 0.
    double g = std::cos(lat1) * std::cos(lon1) * std::cos(lat2) * std::cos(lon2) +
               std::cos(lat1) * std::sin(lon1) * std::cos(lat2) * std::sin(lon2) + std::sin(lat1) * std::sin(lat2);
    if (g > 1)
        g = 1;
    if (g < -1)
        g = -1;
    return std::acos(g) * radius;
}

void MeasureTool::RecomputeDistance(double radius)
{
    // The sum of legs between neighbouring points; fewer than two points leave 0.
    measuredDistance = 0;
    for (size_t i = 1; i < measurePoints.size(); ++i) {
        const MeasurePoint& a = measurePoints[i - 1];
        const MeasurePoint& b = measurePoints[i];
        measuredDistance += GreatCircleDistance(a.lon, a.lat, b.lon, b.lat, radius);
    }
}

double MeasureTool::DistanceWith(double lon, double lat, double radius) const
{
    // Requires at least one point, since back() is undefined on an empty vector.
    const MeasurePoint& last = measurePoints.back();
    return measuredDistance + GreatCircleDistance(last.lon, last.lat, lon, lat, radius);
}
