// Shared pieces of the overlay tests: a recording sink and hand-made view blocks.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "overlay.h"

namespace zeq_test {

constexpr double kPi = 3.14159265358979323846;

// Every line, pen change and polyline the overlays hand out.
class RecordingSink : public zeq::OverlaySink {
public:
    struct Polyline {
        int line; // index of the graticule line it belongs to (-1 outside lines)
        Pen pen;
        std::vector<POINT> points;
    };
    void BeginLine() override { ++lines; }
    void SelectPen(Pen p) override { pen = p; }
    void Polyline(const POINT* points, int count) override
    {
        polylines.push_back({lines - 1, pen, std::vector<POINT>(points, points + count)});
    }
    std::vector<const struct Polyline*> OfLine(int line) const
    {
        std::vector<const struct Polyline*> out;
        for (const auto& p : polylines)
            if (p.line == line)
                out.push_back(&p);
        return out;
    }

    int lines = 0;
    Pen pen = LinePen;
    std::vector<struct Polyline> polylines;
};

// Orthographic view looking at the globe from +x: screen right is east (+y), screen up is north
// (+z); x' = y / s, y' = z / s, z' = 0.1 x - 0.5, so m[11] = -0.5 and the minor meridians' polar
// gap is 0.1 radians. The inverse maps back exactly, its third column along +x.
inline ViewTransform OrthoFromPlusX(double s = 1.1)
{
    ViewTransform v{};
    const double m[12] = {0, 1 / s, 0, 0, 0, 0, 1 / s, 0, 0.1, 0, 0, -0.5};
    const double n[12] = {0, 0, 10, 5, s, 0, 0, 0, 0, s, 0, 0};
    std::memcpy(v.m, m, sizeof m);
    std::memcpy(v.inverse, n, sizeof n);
    return v;
}

// Orthographic view looking from the direction at longitude `lon` on the equator.
inline ViewTransform OrthoFromLongitude(double lon, double s = 1.1)
{
    // Camera frame: z toward the eye (cos, sin, 0), x east (-sin, cos, 0), y north.
    const double c = std::cos(lon), sn = std::sin(lon);
    ViewTransform v{};
    const double m[12] = {-sn / s, c / s, 0, 0, 0, 0, 1 / s, 0, 0.1 * c, 0.1 * sn, 0, -0.5};
    // Inverse: world = x' s * east + y' s * north + (10 z' + 5) * view axis.
    const double n[12] = {-sn * s, 0, 10 * c, 5 * c, c * s, 0, 10 * sn, 5 * sn, 0, s, 0, 0};
    std::memcpy(v.m, m, sizeof m);
    std::memcpy(v.inverse, n, sizeof n);
    return v;
}

// Orthographic view looking from the direction at (lat0, lon0), north up; same depth mapping.
// `s` is the half width of the window in model units, `sy` its half height (0: the same).
inline ViewTransform OrthoFrom(double lat0, double lon0, double s = 1.1, double sy = 0)
{
    if (sy == 0)
        sy = s;
    const double view[3] = {std::cos(lat0) * std::cos(lon0), std::cos(lat0) * std::sin(lon0), std::sin(lat0)};
    const double east[3] = {-std::sin(lon0), std::cos(lon0), 0};
    const double north[3] = {-std::sin(lat0) * std::cos(lon0), -std::sin(lat0) * std::sin(lon0), std::cos(lat0)};
    ViewTransform v{};
    for (int i = 0; i < 3; ++i) {
        v.m[i] = east[i] / s;
        v.m[4 + i] = north[i] / sy;
        v.m[8 + i] = 0.1 * view[i];
        v.inverse[4 * i] = east[i] * s;
        v.inverse[4 * i + 1] = north[i] * sy;
        v.inverse[4 * i + 2] = 10 * view[i];
        v.inverse[4 * i + 3] = 5 * view[i];
    }
    v.m[11] = -0.5;
    return v;
}

// Screen point of r times the direction (lat, lon) under an orthographic view block, on a
// 201 x 201 surface.
inline POINT ScreenOf(const ViewTransform& v, double lat, double lon, double r = 1.0)
{
    const double p[3] = {std::cos(lat) * std::cos(lon) * r, std::cos(lat) * std::sin(lon) * r, std::sin(lat) * r};
    const double x = v.m[0] * p[0] + v.m[1] * p[1] + v.m[2] * p[2] + v.m[3];
    const double y = v.m[4] * p[0] + v.m[5] * p[1] + v.m[6] * p[2] + v.m[7];
    return POINT{int(100 * (x + 1) + 0.5), int(100 * (1 - y) + 0.5)};
}

// Perspective view from the eye at (e, 0, 0) looking at the centre: x' = y k, y' = z k,
// z' = (x - e) k2 with the projection centre at the eye. Visible points have z' <= near < 0.
inline ViewTransform PerspectiveFromPlusX(double e, double focal)
{
    // Clip x' / -z' = focal * y / (e - x): choose z' = (x - e) * 0.001, x' = focal * y * 0.001.
    ViewTransform v{};
    const double k = 0.001;
    const double m[12] = {0, focal * k, 0, 0, 0, 0, focal * k, 0, k, 0, 0, -e * k};
    const double n[12] = {0, 0, 1 / k, e, 1 / (focal * k), 0, 0, 0, 0, 1 / (focal * k), 0, 0};
    std::memcpy(v.m, m, sizeof m);
    std::memcpy(v.inverse, n, sizeof n);
    return v;
}

// Screen point of a direction (times r) under OrthoFromPlusX on a 201 x 201 surface.
inline POINT OrthoScreen(double lat, double lon, double r = 1.0, double s = 1.1)
{
    const double y = std::cos(lat) * std::sin(lon) * r, z = std::sin(lat) * r;
    return POINT{int(100 * (y / s + 1) + 0.5), int(100 * (1 - z / s) + 0.5)};
}

} // namespace zeq_test
