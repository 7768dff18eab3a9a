// The geometry of one frame as the atlas sets it up: a camera above a point of the globe, north up,
// as the engine's view block and as the 4x4 matrices of the globe library's label drawing.
#pragma once

#include <cmath>

#include "vornik/vornik.h"
#include "zeq/camera.h"

namespace sample {

// The atlas's frame geometry for a camera above (lat, lon) at `height` metres, north up: the
// engine's view block (model scaled by the radius) and the 4x4 matrices of the label drawing.
struct FrameView {
    double mv[16], mvUnit[16], p[16], viewport[4];
    ViewTransform block{};
    double nearValue = 0;

    FrameView(int w, int h, double lat, double lon, double height, double radius)
    {
        const double projDistance = 0.05, screenSpan = 0.035, nearDepth = -300, farDepth = -200000000;
        const double k = screenSpan / h;
        const double winW = w * k, winH = h * k;
        const Vec3 dir{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
        const double e = radius + height;
        const Vec3 eye{dir.x * e, dir.y * e, dir.z * e};
        const Vec3 z{0, 0, 1};
        Vec3 east, up;
        Vec3Cross(&east, &dir, &z);
        Vec3Cross(&up, &east, &dir);
        BuildViewTransformCentered(block.m, block.inverse, &eye, &dir, &up, winW, winH, projDistance, nearDepth,
                                   farDepth, 1);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                block.m[4 * r + c] *= radius;
        for (double& v : block.inverse)
            v /= radius;
        LookAt(mvUnit, eye, dir, up, projDistance);
        for (int i = 0; i < 16; ++i)
            mv[i] = i < 12 ? mvUnit[i] * radius : mvUnit[i];
        for (double& v : p)
            v = 0;
        p[0] = 2 * projDistance / winW;
        p[5] = 2 * projDistance / winH;
        p[10] = -(2 * projDistance - nearDepth - farDepth) / (nearDepth - farDepth);
        p[11] = -1;
        p[14] = -2 * (projDistance - nearDepth) * (projDistance - farDepth) / (nearDepth - farDepth);
        viewport[0] = 0, viewport[1] = 0, viewport[2] = w, viewport[3] = h;
        nearValue = -150 * (projDistance - nearDepth) / (projDistance - farDepth);
    }

    static Vec3 Unit(Vec3 v)
    {
        const double l = Vec3Length(&v);
        return {v.x / l, v.y / l, v.z / l};
    }

    static void LookAt(double* out, Vec3 eye, Vec3 look, Vec3 up, double offset)
    {
        Vec3 s, v;
        Vec3Cross(&s, &up, &look);
        s = Unit(s);
        Vec3Cross(&v, &look, &s);
        v = Unit(v);
        const Vec3 l = Unit(look);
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
};

} // namespace sample
