/*
 * Fills the shade tables and the per-vertex shades. zeqlibInitShade moves each channel value
 * toward black by blend * level / 256 at every level. zeqlibCalcShadows sets each vertex's shade
 * to its normal dotted with the light vector scaled by gain.
 */
#include "shade.h"

#include <cmath>

#include "model.h"
#include "zeq/zeqlib.h"

namespace zeq {

ShadeTables g_shade{};

int32_t RoundShade(double s)
{
    constexpr double kLimit = 1073741824.0; // 2^30
    // Only NaN fails s == s; it shades as 0.
    if (!(s == s))
        return 0;
    // Half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double r = s >= 0 ? std::trunc(s + 0.5) : std::trunc(s - 0.5);
    if (r > kLimit)
        return int32_t(kLimit);
    if (r < -kLimit)
        return -int32_t(kLimit);
    return int32_t(r);
}

} // namespace zeq

// Truncated toward zero; a nonsensical blend strength cannot push the conversion out of range.
static int32_t TableValue(double v)
{
    if (!(v == v))
        return 0;
    if (v > 1e6)
        v = 1e6;
    if (v < -1e6)
        v = -1e6;
    return int32_t(v);
}

ZEQ_API void zeqlibInitShade(const ShadeParams* shade)
{
    // The blend colour is black.
    const double cr = 0, cg = 0, cb = 0;
    const double a = shade->blend;
    for (int level = 0; level < 256; ++level) {
        // This is the fraction of the way to the blend colour. With blend 1 and level 128, g is
        // 0.5, so red 40 becomes 20, stored as 20 << 11.
        const double g = a * level * 0.00390625;
        for (int j = 0; j < 64; ++j) {
            zeq::g_shade.r[level][j] = TableValue(j + g * (cr - j)) << 11;
            zeq::g_shade.g[level][j] = TableValue(j + g * (cg - j)) << 5;
            zeq::g_shade.b[level][j] = TableValue(j + g * (cb - j));
        }
    }
}

ZEQ_API int zeqlibCalcShadows(GlobeModel* handle, const ShadeParams* shade)
{
    GlobeModel* model = zeq::ModelOf(handle);
    if (!model)
        return 0;
    const double dx = shade->lightX * shade->gain * 16711680.0;
    const double dy = shade->lightY * shade->gain * 16711680.0;
    const double dz = shade->lightZ * shade->gain * 16711680.0;
    for (int32_t i = 0; i < model->vertexCount; ++i) {
        ModelVertex& v = model->vertices[i];
        v.shade = v.nx * dx + v.ny * dy + v.nz * dz;
    }
    return 1;
}
