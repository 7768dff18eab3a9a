// The run loop of a one-to-one copy between two pixel layouts: the bytes as they are when the
// layouts agree, a whole-run depth conversion for the pairs that have one. BitBlt's whole-run path
// and PreparedCopy both take it from here, so they choose alike.
#pragma once

#include "pixel_rows.h"

#include <cstring>
#include <optional>

namespace gdi {

struct RowCopy {
    RowConverter convert = nullptr; // null: the layouts agree and bytes are copied as they are
    int srcBytes = 0;               // bytes per source pixel
    int dstBytes = 0;               // bytes per destination pixel

    // Copies `count` pixels from pixel `sx` of `srcRow` to pixel `dx` of `dstRow`.
    void Run(const BYTE* srcRow, int sx, BYTE* dstRow, int dx, int count) const
    {
        const BYTE* from = srcRow + ptrdiff_t(sx) * srcBytes;
        BYTE* to = dstRow + ptrdiff_t(dx) * dstBytes;
        if (convert)
            convert(from, to, count);
        else
            std::memcpy(to, from, size_t(count) * size_t(dstBytes));
    }
};

// The run loop of a SRCCOPY from `src` to `dst` pixels, or nothing when the pair is converted a
// pixel at a time (other layouts, palettes that differ, depths below 8 bits).
std::optional<RowCopy> FindRowCopy(const PixelFormat& src, const PixelFormat& dst);

// Whether two palettes hold the same colours in the same order.
bool SamePalette(const PixelFormat& a, const PixelFormat& b);

} // namespace gdi
