// The distance tool's state and arithmetic: the points set by clicks (radians), whether clicks are
// still collected, the sum of the segments, and the rubber-band arc's end while the mouse moves.
// The view draws the arcs and tells the measure tool's page; this class only keeps and sums.
#pragma once

#include "platform/windef.h"

#include <cstdint>
#include <vector>

struct MeasurePoint {
    double lon = 0; // radians
    double lat = 0;
};

class MeasureTool {
public:
    // Great-circle distance between two points (radians) on a sphere of `radius`; the cosine is
    // kept within [-1, 1] so that rounding never gives a NaN.
    static double GreatCircleDistance(double lon1, double lat1, double lon2, double lat2, double radius);

    // measuredDistance := the sum of the segments between the points, in order.
    void RecomputeDistance(double radius);
    // The measured distance plus the segment from the last point to (lon, lat); needs a point.
    double DistanceWith(double lon, double lat, double radius) const;

    BOOL measuring = FALSE, collecting = FALSE;
    double measuredDistance = 0;
    std::vector<MeasurePoint> measurePoints;
    BOOL rubberShown = FALSE;
    double rubberLon = 0, rubberLat = 0;
    int32_t arcPenWidth = 1;
};
