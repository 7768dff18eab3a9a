// The render pipeline: transform, cull, clip, project, bucket by depth and draw far to near.
#pragma once

#include <algorithm>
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

// The keys DepthBucketIndex(thresholds, key, kDepthLevels) leads into each bucket: those at or above
// `low`, the largest threshold on the bucket's path that the descent goes right of, and not at or
// above `high`, the smallest it goes left of (not a number: none, which every key passes). With a
// threshold that is not a number, `low` is not one either: every key then fails the bounds.
struct BucketBounds {
    double low[kDepthBuckets];
    double high[kDepthBuckets];
};
void BuildBucketBounds(const double* thresholds, BucketBounds* bounds);

// DepthBucketIndex(thresholds, key, kDepthLevels), found from a guess. The thresholds lie at about
// the odd multiples of (largest - smallest) / 2^(level + 1) above the smallest key, so the bucket is
// about the part of 2^levels equal parts that the key falls in. The guess is checked against that
// bucket's bounds; the descent itself runs only when the guess is wrong. `scale` is
// kDepthBuckets / (largest - smallest).
inline int GuessedDepthBucket(const double* thresholds, const BucketBounds& bounds, double key, double smallest,
                              double scale)
{
    // Held inside the buckets before the conversion; a key that is not a number guesses 0.
    const double part = std::min(double(kDepthBuckets - 1), std::max(0.0, (key - smallest) * scale));
    const int guess = int(part);
    if (key >= bounds.low[guess] && !(key >= bounds.high[guess]))
        return guess;
    return DepthBucketIndex(thresholds, key, kDepthLevels);
}

class RowHandover;

// One frame on a locked surface: transform, set up the faces, order them by depth, draw. 1 when
// drawn, 0 when nothing could be (no memory, a pixel depth without fillers). The work may be
// spread over the engine's worker threads; the pixels are the same with any number of them.
int RenderModelLocked(GlobeModel* model, const SurfaceLockInfo& lock, const ShadeParams* shade,
                      const ViewTransform* view, int perspective, double nearValue, RowExtents* extents);
// The same, passing rows to `handover`: bands drawn on the workers as rows to draw just before
// they are first drawn into (RowHandover::PrepareBand, or PrepareRest for all rows before a frame
// drawn on one thread), and those of the frame's last batch as rows drawn as they are done
// (PassBand). The caller passes the rest (PrepareRest, and PassRest once it returns 1).
int RenderModelHandingOver(GlobeModel* model, const SurfaceLockInfo& lock, const ShadeParams* shade,
                           const ViewTransform* view, int perspective, double nearValue, RowExtents* extents,
                           RowHandover& handover);

// Frees the model's frame buffers kept between renders (tests; a long-lived client never needs it).
void ReleaseRenderScratch(GlobeModel* model);

} // namespace zeq
