// The render pipeline: transform, cull, clip, project, bucket by depth and draw far to near.
#pragma once

#include <cstdint>

#include "model.h"
#include "raster.h"
#include "render_context.h"
#include "zeq/zeqlib.h"

namespace zeq {

constexpr int kMaxClipVertices = 32; // a triangle never exceeds 24 after three two-sided stages

// x', y', z', u, v, s: clipping interpolates the first 3 + extra components.
struct ClipVertex {
    double c[6];
};

int ClipPolygonRange(ClipVertex* dst, const ClipVertex* src, int count, double lo, double hi, int extra, int coord);
int ClipPolygonFrustumSides(ClipVertex* dst, const ClipVertex* src, int count, int extra, int coord);
int ClipPolygonOrtho(ClipVertex* poly, int count, int extra);
int ClipPolygonPerspective(ClipVertex* poly, int count, int extra, double nearValue);

void BuildDepthThresholds(double* thresholds, double smallest, double largest, int levels);
int DepthBucketIndex(const double* thresholds, double key, int levels);

// One frame on a locked surface: transform, set up the faces, order them by depth, draw. 1 when
// drawn, 0 when nothing could be (no memory, a pixel depth without fillers). The work may be
// spread over the engine's worker threads; the pixels are the same with any number of them.
int RenderModelLocked(GlobeModel* model, const SurfaceLockInfo& lock, const ShadeParams* shade,
                      const ViewTransform* view, int perspective, double nearValue, RowExtents* extents);

// Frees the model's frame buffers kept between renders (tests; a long-lived client never needs it).
void ReleaseRenderScratch(GlobeModel* model);

} // namespace zeq
