// Polygon rasterisers: walk the left and right edges row by row and hand each row's segment to a
// span filler; they also widen the caller's row extents.
#pragma once

#include <cstdint>

#include "model.h"
#include "span.h"
#include "zeq/zeqlib.h"

namespace zeq {

// Screen x, y; texel coordinates u, v (16.16); depth z'; shade. The perspective rasterisers take
// u, v and s multiplied by w = 1/z' and z replaced by w.
struct ScreenVertex {
    double x, y, u, v, z, s;
};

struct RasterTarget {
    uint8_t* topRow;
    int32_t pitch;
    int32_t width;
    int32_t height;
    RowExtents* extents; // null to skip
};

// Row table for a completed texture block (rebuilt only when the tile changes).
RowTable TileRowTable(const TextureBlock& tex);

void RasterizeAffine(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                     SpanFiller filler);
void RasterizeShadedAffine(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                           const FillerSet& fillers, bool noClamp);
void RasterizePerspective(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                          SpanFiller filler);
void RasterizeShadedPerspective(const ScreenVertex* v, int n, const RasterTarget& target,
                                const TextureBlock& tex, const FillerSet& fillers, bool noClamp);

} // namespace zeq
