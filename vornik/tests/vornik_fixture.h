// Shared fixtures: a view of the unit globe set up the way the atlas sets up a frame, and files
// written to a scratch folder.
#pragma once

#include <cmath>
#include <string>

#include "label_volume.h"
#include "vornik/vornik.h"
#include "zeq/camera.h"

namespace vornik_test {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// The atlas's 4x4 matrices (column-major, element 4 * column + row).
inline void LookAt(double* out, Vec3 eye, Vec3 look, Vec3 up, double offset)
{
    auto norm = [](Vec3 v) {
        const double l = Vec3Length(&v);
        return Vec3{v.x / l, v.y / l, v.z / l};
    };
    Vec3 s, v;
    Vec3Cross(&s, &up, &look);
    s = norm(s);
    Vec3Cross(&v, &look, &s);
    v = norm(v);
    const Vec3 l = norm(look);
    for (int i = 0; i < 16; ++i)
        out[i] = 0;
    out[0] = s.x, out[4] = s.y, out[8] = s.z;
    out[1] = v.x, out[5] = v.y, out[9] = v.z;
    out[2] = l.x, out[6] = l.y, out[10] = l.z;
    out[12] = -Vec3Dot(&s, &eye);
    out[13] = -Vec3Dot(&v, &eye);
    out[14] = -Vec3Dot(&l, &eye) - offset;
    out[15] = 1;
}

inline void Projection(double* out, double w, double h, double c, double n, double f, bool perspective)
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0;
    if (perspective) {
        out[0] = 2 * c / w;
        out[5] = 2 * c / h;
        out[10] = -(2 * c - n - f) / (n - f);
        out[11] = -1;
        out[14] = -2 * (c - n) * (c - f) / (n - f);
    } else {
        out[0] = 2 / w;
        out[5] = 2 / h;
        out[10] = -2 / (n - f);
        out[15] = 1;
    }
}

// A camera above (lat, lon) at `height` above the unit globe, north up, for a client area of
// w x h drawn on a surface of (w + 2) x (h + 2) whose full height spans the screen.
struct Camera {
    int w = 0, h = 0;
    static constexpr double kRadius = 6378000; // metres, as the atlas draws
    double mv[16], mvUnscaled[16], p[16], viewport[4];
    ViewTransform block{};
    double nearValue = 0;
    bool perspective = true;

    Camera(int width, int height, double lat, double lon, double eyeHeight, bool persp = true)
        : w(width), h(height), perspective(persp)
    {
        const double projDistance = 0.05, screenSpan = 0.035;
        const double k = persp ? screenSpan / h : eyeHeight * kRadius / projDistance * screenSpan / h;
        const double winW = w * k, winH = h * k;
        const Vec3 dir{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
        const double e = (1 + eyeHeight) * kRadius;
        const Vec3 eye{dir.x * e, dir.y * e, dir.z * e};
        Vec3 z{0, 0, 1}, up;
        Vec3 east;
        Vec3Cross(&east, &dir, &z);
        Vec3Cross(&up, &east, &dir);
        BuildViewTransformCentered(block.m, block.inverse, &eye, &dir, &up, winW, winH, projDistance, -300, -200000000,
                                   persp ? 1 : 0);
        // The frame's model transform scales the unit globe by the radius; the inverse half maps
        // back to the unit globe.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                block.m[4 * r + col] *= kRadius;
        for (double& v : block.inverse)
            v /= kRadius;
        LookAt(mvUnscaled, eye, dir, up, projDistance);
        for (int i = 0; i < 16; ++i)
            mv[i] = i < 12 ? mvUnscaled[i] * kRadius : mvUnscaled[i];
        Projection(p, winW, winH, projDistance, -300, -200000000, persp);
        viewport[0] = 0, viewport[1] = 0, viewport[2] = w, viewport[3] = h;
        nearValue = -150 * (projDistance + 300) / (projDistance + 200000000);
    }

    // The engine's pixel for a unit-globe point (not rounded).
    void EnginePixel(double lat, double lon, double* x, double* y) const
    {
        const double pt[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
        double c[3];
        for (int r = 0; r < 3; ++r)
            c[r] =
                block.m[4 * r] * pt[0] + block.m[4 * r + 1] * pt[1] + block.m[4 * r + 2] * pt[2] + block.m[4 * r + 3];
        const double hw = (w + 2 - 1) * 0.5, hh = (h + 2 - 1) * 0.5;
        if (perspective) {
            *x = (1 - c[0] / c[2]) * hw + 0.5;
            *y = (c[1] / c[2] + 1) * hh + 0.5;
        } else {
            *x = (c[0] + 1) * hw + 0.5;
            *y = (1 - c[1]) * hh + 0.5;
        }
    }
};

// The label data behind a volume handle (the volume must be live): tests look at what a draw kept.
vornik::LabelVolumeData& Data(LabelVolume* handle);

// A scratch folder of its own for each test program run.
std::string ScratchDir();
std::string WriteText(const std::string& name, const std::string& text);

} // namespace vornik_test
