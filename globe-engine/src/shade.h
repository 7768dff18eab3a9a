// Shade tables: an RGB565 texel and a level 0..255 become the shaded pixel by three loads and
// two additions.
#pragma once

#include <cstdint>

namespace zeq {

struct ShadeTables {
    int32_t r[256][64]; // red, already at bits 11-15
    int32_t g[256][64]; // green, at bits 5-10
    int32_t b[256][64]; // blue, at bits 0-4
};

extern ShadeTables g_shade;

inline uint16_t ShadeTexel(uint16_t t, int level)
{
    return uint16_t(g_shade.r[level][t >> 11] + g_shade.g[level][(t >> 5) & 63] + g_shade.b[level][t & 31]);
}

// Rounds a vertex shade half away from zero and keeps it where the span arithmetic cannot
// overflow (values beyond 2^30 draw exactly as 0xFFFFFF + 1 would: at the top level).
int32_t RoundShade(double s);

} // namespace zeq
