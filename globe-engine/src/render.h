// The render pipeline: transform, cull, clip, project, bucket by depth and draw far to near.
#pragma once

#include <cstdint>

#include "model.h"
#include "raster.h"
#include "zeq/zeqlib.h"

namespace zeq {

constexpr int kMaxClipVertices = 32; // a triangle never exceeds 24 after three two-sided stages

// x', y', z', u, v, s: clipping interpolates the first 3 + extra components.
struct ClipVertex {
    double c[6];
};

struct TransformedVertex {
    double x, y, z, shade;
};

int ClipPolygonRange(ClipVertex* dst, const ClipVertex* src, int count, double lo, double hi, int extra, int coord);
int ClipPolygonFrustumSides(ClipVertex* dst, const ClipVertex* src, int count, int extra, int coord);
int ClipPolygonOrtho(ClipVertex* poly, int count, int extra);
int ClipPolygonPerspective(ClipVertex* poly, int count, int extra, double nearValue);

constexpr int kDepthLevels = 5;
void BuildDepthThresholds(double* thresholds, double smallest, double largest, int levels);
int DepthBucketIndex(const double* thresholds, double key, int levels);

// The core, with the surface locked. 1 when drawn, 0 when nothing could be.
int RenderFaces(GlobeModel* model, const SurfaceLockInfo& lock, bool shading, bool perspective, double nearValue,
                const TransformedVertex* transformed, RowExtents* extents);

// Transforms the vertices by the view block and runs RenderFaces on a locked surface.
int RenderModelLocked(GlobeModel* model, const SurfaceLockInfo& lock, const ShadeParams* shade,
                      const ViewTransform* view, int perspective, double nearValue, RowExtents* extents);

// Frees the frame buffers kept between renders (tests; a long-lived client never needs it).
void ReleaseRenderScratch();

} // namespace zeq
