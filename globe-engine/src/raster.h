// Polygon rasterisers: walk the left and right edges row by row and hand each row's segment to a
// span filler; they also widen the caller's row extents.
#pragma once

#include <climits>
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

// The texel row tables of the tiles drawn lately, so that drawing back and forth between tiles
// (as the depth order does) does not rebuild them. A tile's table sits in the slot of its index
// modulo kRowTableSlots, its rows in a room shared by the slots: when the room runs out, every table
// is dropped and the room filled again. One per thread that draws: the tables are read while the
// rows are filled.
constexpr int32_t kRowTableSlots = 64;
// Two tables of the tallest tile: a table always fits once the room is emptied.
constexpr int32_t kRowTableRoom = 2 * (kMaxTileEdge + 2);

struct RowTableCache {
    struct Slot {
        const uint16_t* texels = nullptr;
        int32_t height = -1;
        int32_t pitch = -1;
        const uint8_t** rows = nullptr;
    };
    Slot slots[kRowTableSlots];
    int32_t used = 0; // entries of `room` holding tables
    const uint8_t* room[kRowTableRoom];
};

struct RasterTarget {
    uint8_t* topRow;
    int32_t pitch;
    int32_t width;
    int32_t height;
    RowExtents* extents; // null to skip
    // Only the rows bandTop <= y < bandBottom are written; the edges are still walked from the
    // polygon's top row, so every row drawn gets exactly the values of an unbanded walk.
    int32_t bandTop = INT32_MIN;
    int32_t bandBottom = INT32_MAX;
    RowTableCache* rowTables = nullptr; // null: the calling thread's own
};

// Row table for a completed texture block (height 1 to kMaxTileEdge), kept in `cache` (null: the
// calling thread's own) until the room it takes is needed again.
RowTable TileRowTable(const TextureBlock& tex, RowTableCache* cache = nullptr);

// The rows a rasteriser walks for a polygon: top (inclusive) and bottom (exclusive), and the
// vertex its edges start from.
struct PolygonRows {
    int yTop, yBottom, top;
};
PolygonRows RowsOf(const ScreenVertex* v, int n);

// RowsOf for vertices on the surface (every y a number from 0 to the height), without a branch per
// vertex: a row there is y's integer part, and the top vertex is the first in the highest row.
inline PolygonRows RowsOfOnSurface(const ScreenVertex* v, int n)
{
    PolygonRows rows{int(v[0].y), int(v[0].y), 0};
    for (int j = 1; j < n; ++j) {
        const int y = int(v[j].y);
        rows.top = y < rows.yTop ? j : rows.top;
        rows.yTop = y < rows.yTop ? y : rows.yTop;
        rows.yBottom = y > rows.yBottom ? y : rows.yBottom;
    }
    return rows;
}

// `rows`, when given, must be RowsOf(v, n): a caller that has it already (found while the vertices
// were still in cache) spares the rasteriser a second search of them.
void RasterizeAffine(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                     SpanFiller filler, const PolygonRows* rows = nullptr);
void RasterizeShadedAffine(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                           const FillerSet& fillers, bool noClamp, const PolygonRows* rows = nullptr);
void RasterizePerspective(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                          SpanFiller filler, const PolygonRows* rows = nullptr);
// RasterizePerspective with triangles walked as any other polygon: the triangle walk must give
// its very pixels and row extents.
void RasterizePerspectiveGeneral(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                                 SpanFiller filler, const PolygonRows* rows = nullptr);
void RasterizeShadedPerspective(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                                const FillerSet& fillers, bool noClamp, const PolygonRows* rows = nullptr);

} // namespace zeq
