// What the graticule and the arc overlay share: outcodes, segment clipping against the view
// volume, the front test against the visible hemisphere, the screen mapping, and the sink that
// receives the pens and polylines (a device context, or a recorder in tests).
#pragma once

#include "platform/windef.h"
#include "platform/wingdi.h"
#include "zeq/zeqlib.h"

namespace zeq {

struct OverlayView {
    const double* m = nullptr;   // model -> clip
    const double* inv = nullptr; // clip -> world
    bool perspective = false;
    double nearValue = 0;
    int hw = 0; // truncate((W - 1) / 2)
    int hh = 0;
    double ref[3] = {}; // centre of projection (perspective) or view axis (orthographic)

    OverlayView(const ViewTransform* view, int width, int height, int perspectiveFlag, double nearValue);
};

// A point of a line: clip coordinates, outcode and front flag.
struct OverlayPoint {
    double c[3];
    int outcode;
    bool front;
};

int OutcodeOrtho(const double* c);
int OutcodePerspective(const double* c, double nearValue);
int Outcode(const OverlayView& view, const double* c);

// Liang-Barsky clip of start..end against the planes whose bits are set in `outcodeOr`. 1 with
// both points moved onto the visible part, 0 when nothing is visible.
int ClipSegmentPerspective(int outcodeOr, double* start, double* end, double nearValue);
int ClipSegmentOrtho(int outcodeOr, double* start, double* end);

// M x p.
void ToClip(const OverlayView& view, const double* p, double* clip);
// Front test of a world point against the view's reference.
bool InFront(const OverlayView& view, const double* world);
// A model point through M, then back through N to the world, tested; the clip point is kept.
OverlayPoint MakeOverlayPoint(const OverlayView& view, const double* p);

POINT ScreenPoint(const OverlayView& view, const double* c);

// Both points in front: rejects on shared outcode bits, clips, maps. False when not visible.
bool VisibleSegment(const OverlayView& view, const OverlayPoint& a, const OverlayPoint& b, POINT* out);

class OverlaySink {
public:
    enum Pen { LinePen, AccentPen };
    virtual ~OverlaySink() = default;
    // A new graticule line begins (recorders count lines with it).
    virtual void BeginLine() {}
    virtual void SelectPen(Pen pen) = 0;
    virtual void Polyline(const POINT* points, int count) = 0;
};

// Draws on a device context with the pens given (either may be null for "keep the current one").
class DcSink : public OverlaySink {
public:
    DcSink(HDC dc, HPEN line, HPEN accent) : dc_(dc), line_(line), accent_(accent) {}
    void SelectPen(Pen pen) override;
    void Polyline(const POINT* points, int count) override;

private:
    HDC dc_;
    HPEN line_;
    HPEN accent_;
};

} // namespace zeq
