#include "render.h"

#include <cmath>
#include <cstring>
#include <algorithm>

#include "scratch.h"
#include "shade.h"
#include "span.h"

namespace zeq {

namespace {

enum Region { Below, Inside, Above };

inline void Lerp(ClipVertex& out, const ClipVertex& p, const ClipVertex& v, double t, int comps)
{
    for (int i = 0; i < comps; ++i)
        out.c[i] = p.c[i] + t * (v.c[i] - p.c[i]);
}

// One Sutherland-Hodgman pass against both bounds of a slab. `dist` gives, for a vertex,
// the signed distances to the lower bound (c - lo, negative below) and the upper bound (hi - c,
// negative above); `cross` the parameter where the edge P->V meets a bound.
template <class Classify, class Cross>
int ClipSlab(ClipVertex* dst, const ClipVertex* src, int count, int comps, Classify classify, Cross cross)
{
    int out = 0;
    auto emit = [&](const ClipVertex& v) {
        if (out < kMaxClipVertices)
            dst[out] = v;
        ++out;
    };
    auto emitCut = [&](const ClipVertex& p, const ClipVertex& v, bool upper) {
        ClipVertex cut;
        Lerp(cut, p, v, cross(p, v, upper), comps);
        std::memset(cut.c + comps, 0, sizeof(double) * size_t(6 - comps));
        emit(cut);
    };
    const ClipVertex* p = &src[count - 1];
    int pr = classify(*p).region;
    for (int i = 0; i < count; ++i) {
        const ClipVertex& v = src[i];
        const auto cv = classify(v);
        switch (pr) {
        case Below:
            if (cv.region == Below) {
            } else if (cv.region == Inside) {
                if (!cv.atLo)
                    emitCut(*p, v, false);
                emit(v);
            } else {
                emitCut(*p, v, false);
                emitCut(*p, v, true);
            }
            break;
        case Inside:
            if (cv.region == Inside)
                emit(v);
            else if (cv.region == Above)
                emitCut(*p, v, true);
            else
                emitCut(*p, v, false);
            break;
        default: // Above
            if (cv.region == Above) {
            } else if (cv.region == Inside) {
                if (!cv.atHi)
                    emitCut(*p, v, true);
                emit(v);
            } else {
                emitCut(*p, v, true);
                emitCut(*p, v, false);
            }
            break;
        }
        pr = cv.region;
        p = &v;
    }
    return out > kMaxClipVertices ? 0 : out;
}

struct Class {
    int region;
    bool atLo;
    bool atHi;
};

} // namespace

int ClipPolygonRange(ClipVertex* dst, const ClipVertex* src, int count, double lo, double hi, int extra, int coord)
{
    auto classify = [&](const ClipVertex& v) {
        const double c = v.c[coord];
        return Class{c < lo ? Below : c > hi ? Above : Inside, c == lo, c == hi};
    };
    auto cross = [&](const ClipVertex& p, const ClipVertex& v, bool upper) {
        const double b = upper ? hi : lo;
        return (b - p.c[coord]) / (v.c[coord] - p.c[coord]);
    };
    return ClipSlab(dst, src, count, 3 + extra, classify, cross);
}

int ClipPolygonFrustumSides(ClipVertex* dst, const ClipVertex* src, int count, int extra, int coord)
{
    auto classify = [&](const ClipVertex& v) {
        const double c = v.c[coord], z = v.c[2];
        return Class{c < z ? Below : c > -z ? Above : Inside, c == z, c == -z};
    };
    auto cross = [&](const ClipVertex& p, const ClipVertex& v, bool upper) {
        const double cp = p.c[coord], zp = p.c[2], cv = v.c[coord], zv = v.c[2];
        if (upper)
            return (cp + zp) / ((cp + zp) - (cv + zv));
        return (cp - zp) / ((cp - zp) - (cv - zv));
    };
    return ClipSlab(dst, src, count, 3 + extra, classify, cross);
}

namespace {

template <class Outcode, class Stage>
int ClipStages(ClipVertex* poly, int count, Outcode outcode, Stage stage)
{
    int all = 0;
    for (int i = 0; i < count; ++i)
        all |= outcode(poly[i]);
    if (all == 0)
        return count;
    ClipVertex scratch[kMaxClipVertices];
    ClipVertex* cur = poly;
    ClipVertex* other = scratch;
    const int masks[3] = {16 | 32, 1 | 2, 4 | 8};
    for (int s = 0; s < 3; ++s) {
        if (!(all & masks[s]))
            continue;
        count = stage(s, other, cur, count);
        if (count < 3)
            return 0;
        ClipVertex* t = cur;
        cur = other;
        other = t;
    }
    if (cur != poly)
        std::memcpy(poly, cur, sizeof(ClipVertex) * size_t(count));
    return count;
}

} // namespace

int ClipPolygonOrtho(ClipVertex* poly, int count, int extra)
{
    auto outcode = [](const ClipVertex& v) {
        const double x = v.c[0], y = v.c[1], z = v.c[2];
        return (x < -1 ? 1 : 0) | (x > 1 ? 2 : 0) | (y < -1 ? 4 : 0) | (y > 1 ? 8 : 0) | (z > 0 ? 16 : 0) |
               (z < -1 ? 32 : 0);
    };
    auto stage = [extra](int s, ClipVertex* dst, const ClipVertex* src, int n) {
        if (s == 0)
            return ClipPolygonRange(dst, src, n, -1.0, 0.0, extra, 2);
        return ClipPolygonRange(dst, src, n, -1.0, 1.0, extra, s == 1 ? 0 : 1);
    };
    return ClipStages(poly, count, outcode, stage);
}

int ClipPolygonPerspective(ClipVertex* poly, int count, int extra, double nearValue)
{
    auto outcode = [nearValue](const ClipVertex& v) {
        const double x = v.c[0], y = v.c[1], z = v.c[2];
        return (x < z ? 1 : 0) | (x > -z ? 2 : 0) | (y < z ? 4 : 0) | (y > -z ? 8 : 0) | (z > nearValue ? 16 : 0) |
               (z < -1 ? 32 : 0);
    };
    auto stage = [extra, nearValue](int s, ClipVertex* dst, const ClipVertex* src, int n) {
        if (s == 0)
            return ClipPolygonRange(dst, src, n, -1.0, nearValue, extra, 2);
        return ClipPolygonFrustumSides(dst, src, n, extra, s == 1 ? 0 : 1);
    };
    return ClipStages(poly, count, outcode, stage);
}

void BuildDepthThresholds(double* thresholds, double smallest, double largest, int levels)
{
    int at = 0;
    for (int k = 0; k < levels; ++k) {
        const int values = 1 << k;
        const double delta = (largest - smallest) / values;
        double t = smallest + delta / 2;
        for (int i = 0; i < values; ++i) {
            thresholds[at++] = t;
            t += delta;
        }
    }
}

int DepthBucketIndex(const double* thresholds, double key, int levels)
{
    int b = 0;
    const double* level = thresholds;
    for (int k = 0; k < levels; ++k) {
        b = key >= level[b] ? 2 * b + 1 : 2 * b;
        level += 1 << k;
    }
    return b;
}

namespace {

struct ScreenPolygon {
    int32_t vertexCount;
    int32_t firstVertex; // index into the frame's vertex pool
    bool outOfRange;
    int32_t negativeCount;
    int32_t overCount;
    int32_t faceIndex;
    double depthKey;
    int32_t next; // next polygon of the same bucket, -1 at the end
};

// Grow-only buffers reused from frame to frame: a large mesh would otherwise pay an allocation of
// every polygon's record on each frame.
struct FrameScratch {
    GrowBuffer<ScreenPolygon> polygons;
    GrowBuffer<ScreenVertex> vertices;
    GrowBuffer<TransformedVertex> transformed;
};

FrameScratch g_scratch;

} // namespace

void ReleaseRenderScratch()
{
    g_scratch.polygons.Release();
    g_scratch.vertices.Release();
    g_scratch.transformed.Release();
}

int RenderFaces(GlobeModel* model, const SurfaceLockInfo& lock, bool shading, bool perspective, double nearValue,
                const TransformedVertex* tv, RowExtents* extents)
{
    const FillerSet* fillers = FillerSetFor(lock.bitsPerPixel);
    if (!fillers)
        return 0;
    const double hw = (lock.width - 1) * 0.5, hh = (lock.height - 1) * 0.5;
    const int extra = shading ? 3 : 2;

    // Every allocation happens before the first pixel is written: a failure draws nothing.
    auto& polys = g_scratch.polygons;
    auto& pool = g_scratch.vertices;
    if (!polys.Reserve(size_t(model->faceCount)) || !pool.Reserve(size_t(model->faceCount) * 3))
        return 0;
    polys.Clear();
    pool.Clear();

    double smallest = 0, largest = 0;
    ClipVertex clip[kMaxClipVertices];
    for (int32_t fi = 0; fi < model->faceCount; ++fi) {
        const ModelFace& face = model->faces[fi];
        const TransformedVertex& t0 = tv[face.corner[0]];
        const TransformedVertex& t1 = tv[face.corner[1]];
        const TransformedVertex& t2 = tv[face.corner[2]];
        if (perspective) {
            const double ax = t1.x - t0.x, ay = t1.y - t0.y, az = t1.z - t0.z;
            const double bx = t2.x - t0.x, by = t2.y - t0.y, bz = t2.z - t0.z;
            const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            if (!(nx * t0.x + ny * t0.y + nz * t0.z <= 0))
                continue;
        } else {
            if (!((t1.y - t0.y) * (t2.x - t0.x) - (t1.x - t0.x) * (t2.y - t0.y) <= 0))
                continue;
        }
        // Faces that can never be drawn are skipped here, before they reach the tile cache.
        if (!face.drawable)
            continue;
        const TransformedVertex* corners[3] = {&t0, &t1, &t2};
        const int32_t tu[3] = {face.texture.u0, face.texture.u1, face.texture.u2};
        const int32_t tvv[3] = {face.texture.v0, face.texture.v1, face.texture.v2};
        for (int c = 0; c < 3; ++c) {
            clip[c].c[0] = corners[c]->x;
            clip[c].c[1] = corners[c]->y;
            clip[c].c[2] = corners[c]->z;
            clip[c].c[3] = double(tu[c] * 65536 + 32768);
            clip[c].c[4] = double(tvv[c] * 65536 + 32768);
            clip[c].c[5] = shading ? corners[c]->shade : 0.0;
        }
        const int count = perspective ? ClipPolygonPerspective(clip, 3, extra, nearValue) : ClipPolygonOrtho(clip, 3, extra);
        if (count < 3)
            continue;

        ScreenPolygon poly{};
        poly.vertexCount = count;
        poly.firstVertex = int32_t(pool.Size());
        poly.faceIndex = fi;
        bool onSurface = true;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& cv = clip[i];
            ScreenVertex sv;
            if (perspective) {
                sv.x = (1 - cv.c[0] / cv.c[2]) * hw + 0.5;
                sv.y = (cv.c[1] / cv.c[2] + 1) * hh + 0.5;
            } else {
                sv.x = (cv.c[0] + 1) * hw + 0.5;
                sv.y = (1 - cv.c[1]) * hh + 0.5;
            }
            sv.u = cv.c[3];
            sv.v = cv.c[4];
            sv.z = cv.c[2];
            sv.s = 0;
            // Clipping keeps every vertex on the surface; only non-numbers (a degenerate view
            // block or near value) end up elsewhere, and such a polygon is not drawn.
            if (!(sv.x >= 0 && sv.x <= lock.width && sv.y >= 0 && sv.y <= lock.height))
                onSurface = false;
            if (shading) {
                const int32_t s = RoundShade(cv.c[5]);
                sv.s = s;
                if (uint32_t(s) & 0xFF000000u)
                    poly.outOfRange = true;
                if (s < 0)
                    ++poly.negativeCount;
                if (s > 0xFFFFFF)
                    ++poly.overCount;
            }
            if (!pool.Push(sv))
                return 0;
        }
        if (!onSurface) {
            pool.Resize(size_t(poly.firstVertex));
            continue;
        }
        poly.depthKey = std::max(t0.z, std::max(t1.z, t2.z));
        if (polys.Size() == 0) {
            smallest = largest = poly.depthKey;
        } else {
            smallest = std::min(smallest, poly.depthKey);
            largest = std::max(largest, poly.depthKey);
        }
        if (!polys.Push(poly))
            return 0;
    }

    double thresholds[31];
    int32_t heads[32];
    BuildDepthThresholds(thresholds, smallest, largest, kDepthLevels);
    for (int32_t& h : heads)
        h = -1;
    for (size_t i = 0; i < polys.Size(); ++i) {
        const int b = DepthBucketIndex(thresholds, polys[i].depthKey, kDepthLevels);
        polys[i].next = heads[b];
        heads[b] = int32_t(i);
    }

    const RasterTarget target{lock.topRow, lock.pitch, lock.width, lock.height, extents};
    for (int b = 0; b < 32; ++b) {
        for (int32_t pi = heads[b]; pi >= 0; pi = polys[size_t(pi)].next) {
            const ScreenPolygon& poly = polys[size_t(pi)];
            TextureBlock tex = model->faces[poly.faceIndex].texture;
            if (!LoadTile(model, &tex))
                continue;
            ScreenVertex* v = pool.Data() + poly.firstVertex;
            const int n = poly.vertexCount;
            if (perspective) {
                for (int i = 0; i < n; ++i) {
                    const double w = 1.0 / v[i].z;
                    v[i].z = w;
                    v[i].u *= w;
                    v[i].v *= w;
                    if (shading)
                        v[i].s *= w;
                }
            }
            const auto plainRaster = perspective ? RasterizePerspective : RasterizeAffine;
            const auto shadedRaster = perspective ? RasterizeShadedPerspective : RasterizeShadedAffine;
            if (!shading)
                plainRaster(v, n, target, tex, fillers->plain);
            else if (!poly.outOfRange)
                shadedRaster(v, n, target, tex, *fillers, true);
            else if (poly.negativeCount == n)
                plainRaster(v, n, target, tex, fillers->plain);
            else if (poly.overCount == n)
                plainRaster(v, n, target, tex, fillers->full);
            else
                shadedRaster(v, n, target, tex, *fillers, false);
        }
    }
    return 1;
}

int RenderModelLocked(GlobeModel* model, const SurfaceLockInfo& lock, const ShadeParams* shade,
                      const ViewTransform* view, int perspective, double nearValue, RowExtents* extents)
{
    auto& tv = g_scratch.transformed;
    if (!tv.Reserve(size_t(model->vertexCount)))
        return 0;
    const double* m = view->m;
    for (int32_t i = 0; i < model->vertexCount; ++i) {
        const ModelVertex& mv = model->vertices[i];
        TransformedVertex& t = tv[size_t(i)];
        t.x = m[0] * mv.x + m[1] * mv.y + m[2] * mv.z + m[3];
        t.y = m[4] * mv.x + m[5] * mv.y + m[6] * mv.z + m[7];
        t.z = m[8] * mv.x + m[9] * mv.y + m[10] * mv.z + m[11];
        t.shade = mv.shade;
    }
    return RenderFaces(model, lock, shade != nullptr, perspective != 0, nearValue, tv.Data(), extents);
}

} // namespace zeq
