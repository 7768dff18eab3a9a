// Span fillers: write the pixels x0 <= x < x1 of one destination row from a tile's texels,
// stepping 16.16 fixed-point texel coordinates and an 8.16 shade linearly across the span.
#pragma once

#include <cstdint>

namespace zeq {

// Texel row addresses of a tile: rows 0..height-1, then two guard entries repeating the last row.
using RowTable = const uint8_t* const*;

using SpanFiller = void (*)(uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se,
                            RowTable rows);

struct FillerSet {
    SpanFiller plain;
    SpanFiller full;
    SpanFiller gouraud;
    SpanFiller clamped;
};

// Filler set for a surface depth: 8, 16 (RGB565), 15 (5-5-5), 24 or 32 bits per pixel. Texels are
// RGB565; the 15-, 24- and 32-bit fillers convert the (shaded) texel to the surface's format; the
// 8-bit ones copy byte u >> 16 of the texel row and ignore shades. Null for any other depth.
const FillerSet* FillerSetFor(int bitsPerPixel);

// The 8-bit fillers by name: one byte per pixel, shades ignored.
void SpanCopy8(uint8_t*, int, int, int, int, int, int, int, int, RowTable);
void SpanCopyShaded8(uint8_t*, int, int, int, int, int, int, int, int, RowTable);

// The 16-bit fillers by name.
void SpanCopy16(uint8_t*, int, int, int, int, int, int, int, int, RowTable);
void SpanFullShade16(uint8_t*, int, int, int, int, int, int, int, int, RowTable);
void SpanGouraud16(uint8_t*, int, int, int, int, int, int, int, int, RowTable);
void SpanGouraudClamped16(uint8_t*, int, int, int, int, int, int, int, int, RowTable);

} // namespace zeq
