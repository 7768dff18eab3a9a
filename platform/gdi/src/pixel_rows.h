// Whole-run pixel loops for the transfers drawn on every frame: 16-bit pixels widened to 32 or 24
// bits, and runs filled with one value. They give the bytes the pixel-by-pixel path gives
// (PixelFormat's truncation and bit repetition). The conversions have a plain loop and, where the
// processor has them, SSE2 and AVX2 loops, chosen once at run time; ATLAS_GDI_LOOPS=plain (or
// sse2) in the environment holds them to the plain (or SSE2) loops, so both can be tested.
#pragma once

#include "pixel_format.h"

#include <cstdint>

namespace gdi {

// Converts `count` pixels starting at `src` into `dst` (rows do not overlap).
using RowConverter = void (*)(const BYTE* src, BYTE* dst, int count);

// The loop for a plain copy from `src` to `dst` layout, or null when the pair has none (the
// caller converts pixel by pixel). Pairs: 16-bit 5-6-5 and 5-5-5 to 32-bit and 24-bit 8-8-8.
RowConverter FindRowConverter(const PixelFormat& src, const PixelFormat& dst);

// Writes `value` (a pixel of `bpp` bits, 8 to 32) to `count` pixels of `row` from pixel `x`.
void FillRow(BYTE* row, int x, int count, int bpp, uint32_t value);

enum class RowLoops { Plain, Sse2, Avx2 };

// The loops in use: the best the processor has, unless the environment holds them lower.
RowLoops ActiveRowLoops();

} // namespace gdi
