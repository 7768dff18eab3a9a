// The engine's render path before its staging and threading, kept for bit-identity checks.
#pragma once

#include "raster.h"
#include "zeq/zeqlib.h"

struct GlobeModel;

namespace zeq_reference {

void RasterizeAffine(const zeq::ScreenVertex* v, int n, const zeq::RasterTarget& target, const TextureBlock& tex,
                     zeq::SpanFiller filler);
void RasterizeShadedAffine(const zeq::ScreenVertex* v, int n, const zeq::RasterTarget& target, const TextureBlock& tex,
                           const zeq::FillerSet& fillers, bool noClamp);
void RasterizePerspective(const zeq::ScreenVertex* v, int n, const zeq::RasterTarget& target, const TextureBlock& tex,
                          zeq::SpanFiller filler);
void RasterizeShadedPerspective(const zeq::ScreenVertex* v, int n, const zeq::RasterTarget& target,
                                const TextureBlock& tex, const zeq::FillerSet& fillers, bool noClamp);

// Transforms, culls, clips, buckets and draws one frame, one polygon after another.
int RenderModelLocked(GlobeModel* model, const SurfaceLockInfo& lock, const ShadeParams* shade,
                      const ViewTransform* view, int perspective, double nearValue, RowExtents* extents);
void ReleaseRenderScratch();

} // namespace zeq_reference
