// The shorter great-circle arc between two points, drawn in XOR so that a second drawing of the
// same arc restores the picture.
#include <cmath>
#include <cstring>

#include "overlay.h"
#include "platform/guarded.h"
#include "zeq/camera.h"

namespace zeq {

namespace {

constexpr int kArcBufferPoints = 200;

// Consecutive segments that meet are drawn as one polyline; a gap (a hidden or clipped stretch)
// starts a new one.
class PolylineBuffer {
public:
    explicit PolylineBuffer(OverlaySink& sink) : sink_(sink) {}
    void Append(const POINT* segment)
    {
        if (count_ > 0 && (points_[count_ - 1].x != segment[0].x || points_[count_ - 1].y != segment[0].y ||
                           count_ == kArcBufferPoints)) {
            Flush();
        }
        if (count_ == 0)
            points_[count_++] = segment[0];
        points_[count_++] = segment[1];
    }
    void Flush()
    {
        if (count_ > 0)
            sink_.Polyline(points_, count_);
        count_ = 0;
    }

private:
    OverlaySink& sink_;
    POINT points_[kArcBufferPoints];
    int count_ = 0;
};

} // namespace

void DrawArcPath(const OverlayView& view, double lon1, double lat1, double lon2, double lat2, OverlaySink& sink)
{
    const Vec3 p1{std::cos(lat1) * std::cos(lon1), std::cos(lat1) * std::sin(lon1), std::sin(lat1)};
    const Vec3 p2{std::cos(lat2) * std::cos(lon2), std::cos(lat2) * std::sin(lon2), std::sin(lat2)};
    double dot = Vec3Dot(&p1, &p2);
    dot = dot < -1 ? -1 : dot > 1 ? 1 : dot;
    const double theta = std::acos(dot);

    Vec3 axis;
    Vec3Cross(&axis, &p1, &p2);
    if (Vec3Dot(&axis, &axis) < 1e-36) {
        // Equal or opposite points: any great circle through p1 will do.
        if (p1.y * p1.y + p1.z * p1.z >= 1e-36)
            axis = Vec3{0, p1.z, -p1.y};
        else
            axis = Vec3{-p1.z, 0, p1.x};
    }
    double step[12];
    Mat34RotateAxis(Mat34Identity(step), &axis, 0.017453292519943295);

    // Angles that are not numbers give no arc at all.
    const double degrees = std::ceil(theta * 57.29577951308232);
    const int segments = degrees >= 0 && degrees <= 360 ? int(degrees) : 0;
    PolylineBuffer buffer(sink);
    double current[3] = {p1.x, p1.y, p1.z};
    OverlayPoint currentPoint = MakeOverlayPoint(view, current);
    for (int i = 0; i < segments; ++i) {
        double next[3];
        if (i < segments - 1) {
            Vec3 v{current[0], current[1], current[2]};
            Mat34TransformVector(step, &v);
            next[0] = v.x;
            next[1] = v.y;
            next[2] = v.z;
        } else {
            next[0] = p2.x;
            next[1] = p2.y;
            next[2] = p2.z;
        }
        const OverlayPoint nextPoint = MakeOverlayPoint(view, next);
        POINT screen[2];
        if (VisibleSegment(view, currentPoint, nextPoint, screen))
            buffer.Append(screen);
        std::memcpy(current, next, sizeof current);
        currentPoint = nextPoint;
    }
    buffer.Flush();
}

} // namespace zeq

ZEQ_API int zeqlibDrawArc(Surface* surface, int penWidth, double lon1, double lat1, double lon2, double lat2,
                          const ViewTransform* view, int perspective, double nearValue)
{
    SurfaceLockInfo lock;
    if (zeqlibLockSurface(surface, &lock) != 1)
        return -1;
    HDC dc = zeqlibGetDC(surface);
    if (!dc) {
        zeqlibUnlockSurface(surface);
        return -2;
    }
    // Without a pen of its own the arc still draws, with the context's current pen.
    HPEN pen = CreatePen(PS_SOLID, penWidth < 1 ? 1 : penWidth, RGB(255, 255, 255));
    HGDIOBJ previousPen = pen ? SelectObject(dc, pen) : nullptr;
    SetROP2(dc, R2_XORPEN);
    zeqlibUnlockSurface(surface);

    const bool drawn = platform::Guarded(false, [&] {
        const zeq::OverlayView overlayView(view, lock.width, lock.height, perspective, nearValue);
        zeq::DcSink sink(dc, nullptr, nullptr);
        zeq::DrawArcPath(overlayView, lon1, lat1, lon2, lat2, sink);
        return true;
    });

    if (pen) {
        SelectObject(dc, previousPen);
        DeleteObject(pen);
    }
    zeqlibReleaseDC(surface);
    return drawn ? 0 : -4;
}
