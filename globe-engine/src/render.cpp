#include "render.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>
#include <type_traits>

#include "platform/memory.h"
#include "row_handover.h"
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

template <class Outcode, class Stage> int ClipStages(ClipVertex* poly, int count, Outcode outcode, Stage stage)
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

void BuildBucketBounds(const double* thresholds, BucketBounds* bounds)
{
    for (int b = 0; b < kDepthBuckets; ++b) {
        double low = -HUGE_VAL, high = NAN;
        bool numbers = true;
        const double* level = thresholds;
        for (int k = 0; k < kDepthLevels; ++k) {
            const double t = level[b >> (kDepthLevels - k)];
            numbers &= t == t;
            if ((b >> (kDepthLevels - 1 - k)) & 1)
                low = std::max(low, t);
            else
                high = high == high ? std::min(high, t) : t;
            level += 1 << k;
        }
        bounds->low[b] = numbers ? low : NAN;
        bounds->high[b] = high;
    }
}

namespace {

struct FrameSettings {
    bool shading;
    bool perspective;
    double nearValue;
    double hw, hh; // half the surface size less half a pixel
    int width, height;
    const FillerSet* fillers;
};

// Below this many polygons, ordering them and filing them into bands takes less time than
// waking the workers would: the calling thread does every piece itself, in the same pieces.
constexpr size_t kPolygonsWorthSharing = 4096;

// Runs work(worker, piece) for piece = 0 .. pieces - 1, each piece on whichever worker takes it first.
template <class Work> void ShareOutOn(int threads, int pieces, const Work& work)
{
    std::atomic<int> next{0};
    RunOnWorkers(std::min(threads, pieces), [&](int worker) {
        for (int p = next++; p < pieces; p = next++)
            work(worker, p);
    });
}

template <class Work> void ShareOut(int threads, int pieces, const Work& work)
{
    ShareOutOn(threads, pieces, [&](int, int piece) { work(piece); });
}

inline int OutcodeOrtho(double x, double y, double z)
{
    return (x < -1 ? 1 : 0) | (x > 1 ? 2 : 0) | (y < -1 ? 4 : 0) | (y > 1 ? 8 : 0) | (z > 0 ? 16 : 0) |
           (z < -1 ? 32 : 0);
}

inline int OutcodePerspective(double x, double y, double z, double nearValue)
{
    return (x < z ? 1 : 0) | (x > -z ? 2 : 0) | (y < z ? 4 : 0) | (y > -z ? 8 : 0) | (z > nearValue ? 16 : 0) |
           (z < -1 ? 32 : 0);
}

// The planes of the clipper's first stage for a polygon whose outcodes OR to `any`: depth, then
// x, then y. A polygon with every corner beyond one of those planes is dropped by that stage.
inline int FirstStagePlanes(int any)
{
    if (any & (16 | 32))
        return 16 | 32;
    if (any & (1 | 2))
        return 1 | 2;
    return 4 | 8;
}

// Stage 1: every vertex through the view block once. Vertices inside the view volume are also
// projected, since the faces around them need no clipping and share the result.
void TransformVertices(RenderContext& ctx, const GlobeModel* model, const double* m, const FrameSettings& f,
                       int32_t begin, int32_t end)
{
    FrameVertex* out = ctx.frameVertices.Data();
    for (int32_t i = begin; i < end; ++i) {
        const ModelVertex& mv = model->vertices[i];
        FrameVertex& t = out[i];
        t.x = m[0] * mv.x + m[1] * mv.y + m[2] * mv.z + m[3];
        t.y = m[4] * mv.x + m[5] * mv.y + m[6] * mv.z + m[7];
        t.z = m[8] * mv.x + m[9] * mv.y + m[10] * mv.z + m[11];
        t.shade = mv.shade;
        t.outcode = f.perspective ? OutcodePerspective(t.x, t.y, t.z, f.nearValue) : OutcodeOrtho(t.x, t.y, t.z);
        if (t.outcode != 0)
            continue;
        if (f.perspective) {
            t.sx = (1 - t.x / t.z) * f.hw + 0.5;
            t.sy = (t.y / t.z + 1) * f.hh + 0.5;
            t.w = 1.0 / t.z;
        } else {
            t.sx = (t.x + 1) * f.hw + 0.5;
            t.sy = (1 - t.y) * f.hh + 0.5;
            t.w = 0;
        }
        t.rounded = f.shading ? RoundShade(t.shade) : 0;
    }
}

inline bool FacesViewer(const FrameVertex& t0, const FrameVertex& t1, const FrameVertex& t2, bool perspective)
{
    if (perspective) {
        const double ax = t1.x - t0.x, ay = t1.y - t0.y, az = t1.z - t0.z;
        const double bx = t2.x - t0.x, by = t2.y - t0.y, bz = t2.z - t0.z;
        const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        return nx * t0.x + ny * t0.y + nz * t0.z <= 0;
    }
    return (t1.y - t0.y) * (t2.x - t0.x) - (t1.x - t0.x) * (t2.y - t0.y) <= 0;
}

inline void NoteShade(ScreenPolygon& poly, int32_t s)
{
    if (uint32_t(s) & 0xFF000000u)
        poly.outOfRange = true;
    if (s < 0)
        ++poly.negativeCount;
    if (s > 0xFFFFFF)
        ++poly.overCount;
}

// Projects a clipped polygon into the pool; false when a vertex is not a number on the surface.
bool ProjectClipped(const ClipVertex* clip, int count, const FrameSettings& f, ScreenPolygon& poly, ScreenVertex* out)
{
    bool onSurface = true;
    for (int i = 0; i < count; ++i) {
        const ClipVertex& cv = clip[i];
        ScreenVertex& sv = out[i];
        if (f.perspective) {
            sv.x = (1 - cv.c[0] / cv.c[2]) * f.hw + 0.5;
            sv.y = (cv.c[1] / cv.c[2] + 1) * f.hh + 0.5;
        } else {
            sv.x = (cv.c[0] + 1) * f.hw + 0.5;
            sv.y = (1 - cv.c[1]) * f.hh + 0.5;
        }
        sv.u = cv.c[3];
        sv.v = cv.c[4];
        sv.z = cv.c[2];
        sv.s = 0;
        // Clipping keeps every vertex on the surface; only non-numbers (a degenerate view block
        // or near value) end up elsewhere, and such a polygon is not drawn.
        if (!(sv.x >= 0 && sv.x <= f.width && sv.y >= 0 && sv.y <= f.height))
            onSurface = false;
        if (f.shading) {
            const int32_t s = RoundShade(cv.c[5]);
            sv.s = s;
            NoteShade(poly, s);
        }
    }
    return onSurface;
}

// A polygon as `polys` keeps it: whole, or as one thread draws it.
inline const ScreenPolygon& Kept(const ScreenPolygon& poly, const ScreenPolygon*) { return poly; }
inline DrawRecord Kept(const ScreenPolygon& poly, const DrawRecord*)
{
    return DrawRecord{poly.vertexCount,
                      poly.firstVertex,
                      poly.texture.tile,
                      poly.yTop,
                      poly.yBottom,
                      poly.topVertex,
                      int16_t(poly.negativeCount),
                      int16_t(poly.overCount),
                      poly.outOfRange};
}

// Stage 2: cull, classify by the corners' outcodes, clip only the faces that cross the view
// volume's planes, project, and keep one polygon per face that shows, in `polys`: the chunk's
// polygons or its draw records (the other is left empty).
template <class Record>
void SetUpFaces(const RenderContext& ctx, const GlobeModel* model, const FrameSettings& f, int32_t begin, int32_t end,
                FaceChunk& chunk, GrowBuffer<Record>& polys)
{
    auto& pool = chunk.vertices;
    chunk.polygons.Clear();
    chunk.records.Clear();
    pool.Clear();
    chunk.ok = false;
    chunk.firstKey = 0;
    chunk.smallest = HUGE_VAL;
    chunk.largest = -HUGE_VAL;
    const size_t faces = size_t(end - begin);
    chunk.depthKeys.Clear();
    if (!polys.Reserve(faces) || !pool.Reserve(faces * 3) || !chunk.depthKeys.Reserve(faces))
        return;
    const FrameVertex* fv = ctx.frameVertices.Data();
    const FaceCorners* faceCorners = ctx.faceCorners.Data();
    const FaceTexture* faceTextures = ctx.faceTextures.Data();
    ClipVertex clip[kMaxClipVertices];
    constexpr bool kRecords = std::is_same_v<Record, DrawRecord>;
    const int extra = f.shading ? 3 : 2;
    for (int32_t fi = begin; fi < end; ++fi) {
        const int32_t* corner = faceCorners[fi].corner;
        const FrameVertex* corners[3] = {&fv[corner[0]], &fv[corner[1]], &fv[corner[2]]};
        if (!FacesViewer(*corners[0], *corners[1], *corners[2], f.perspective))
            continue;
        // One thread reads the face's compact copy; threaded frames, which measured no faster with
        // it, the model's record. Only the one a frame reads is loaded.
        const FaceTexture& copy = faceTextures[fi];
        const ModelFace& record = model->faces[fi];
        // Faces that can never be drawn are skipped here, before they reach the tile cache.
        if (kRecords ? !copy.drawable : !record.drawable)
            continue;
        const int any = corners[0]->outcode | corners[1]->outcode | corners[2]->outcode;
        const int all = corners[0]->outcode & corners[1]->outcode & corners[2]->outcode;
        if (all & FirstStagePlanes(any))
            continue;
        const int32_t tu[3] = {kRecords ? copy.u[0] : record.texture.u0, kRecords ? copy.u[1] : record.texture.u1,
                               kRecords ? copy.u[2] : record.texture.u2};
        const int32_t tv[3] = {kRecords ? copy.v[0] : record.texture.v0, kRecords ? copy.v[1] : record.texture.v1,
                               kRecords ? copy.v[2] : record.texture.v2};

        // Field by field rather than zeroed whole, which compiles to a slow block store on every
        // visible face. The rows are filled once the vertices are known.
        ScreenPolygon poly;
        poly.vertexCount = 0;
        poly.firstVertex = int32_t(pool.Size());
        poly.vertices = nullptr;
        poly.outOfRange = false;
        poly.negativeCount = 0;
        poly.overCount = 0;
        // The model's block as the tile cache finds it: linked, with nothing filled in yet.
        if constexpr (kRecords)
            poly.texture = TextureBlock{copy.tile, tu[0], tv[0], tu[1], tv[1], tu[2], tv[2], 0, 0, 0, 0, 1, nullptr};
        else
            poly.texture = record.texture;
        int count = 3;
        bool onSurface = true;
        if (any == 0) {
            // Wholly inside: the clipper would hand the corners back unchanged.
            if (!pool.Reserve(pool.Size() + 3))
                return;
            ScreenVertex* out = pool.Data() + pool.Size();
            for (int c = 0; c < 3; ++c) {
                const FrameVertex& t = *corners[c];
                ScreenVertex& sv = out[c];
                sv.x = t.sx;
                sv.y = t.sy;
                const double u = double(tu[c] * 65536 + 32768), v = double(tv[c] * 65536 + 32768);
                const double s = f.shading ? double(t.rounded) : 0.0;
                if (f.perspective) {
                    // The perspective rasterisers interpolate u, v and s divided by depth.
                    sv.u = u * t.w;
                    sv.v = v * t.w;
                    sv.s = f.shading ? s * t.w : 0.0;
                    sv.z = t.w;
                } else {
                    sv.u = u;
                    sv.v = v;
                    sv.s = s;
                    sv.z = t.z;
                }
                if (!(sv.x >= 0 && sv.x <= f.width && sv.y >= 0 && sv.y <= f.height))
                    onSurface = false;
                if (f.shading)
                    NoteShade(poly, t.rounded);
            }
        } else {
            for (int c = 0; c < 3; ++c) {
                clip[c].c[0] = corners[c]->x;
                clip[c].c[1] = corners[c]->y;
                clip[c].c[2] = corners[c]->z;
                clip[c].c[3] = double(tu[c] * 65536 + 32768);
                clip[c].c[4] = double(tv[c] * 65536 + 32768);
                clip[c].c[5] = f.shading ? corners[c]->shade : 0.0;
            }
            count =
                f.perspective ? ClipPolygonPerspective(clip, 3, extra, f.nearValue) : ClipPolygonOrtho(clip, 3, extra);
            if (count < 3)
                continue;
            if (!pool.Reserve(pool.Size() + size_t(count)))
                return;
            onSurface = ProjectClipped(clip, count, f, poly, pool.Data() + pool.Size());
        }
        if (!onSurface)
            continue;
        ScreenVertex* v = pool.Data() + pool.Size();
        if (f.perspective && any != 0) {
            for (int i = 0; i < count; ++i) {
                const double w = 1.0 / v[i].z;
                v[i].z = w;
                v[i].u *= w;
                v[i].v *= w;
                if (f.shading)
                    v[i].s *= w;
            }
        }
        poly.vertexCount = count;
        // Found while the vertices are in cache: the rasteriser reaches them much later, in draw order.
        const PolygonRows rows = RowsOfOnSurface(v, count);
        poly.yTop = rows.yTop;
        poly.yBottom = rows.yBottom;
        poly.topVertex = rows.top;
        pool.Resize(pool.Size() + size_t(count));
        const double depthKey = std::max(corners[0]->z, std::max(corners[1]->z, corners[2]->z));
        if (polys.Size() == 0)
            chunk.firstKey = depthKey;
        chunk.smallest = std::min(chunk.smallest, depthKey);
        chunk.largest = std::max(chunk.largest, depthKey);
        if (!polys.Push(Kept(poly, polys.Data())) || !chunk.depthKeys.Push(depthKey))
            return;
    }
    chunk.ok = true;
}

// The range of depth keys over every chunk, as one pass over all polygons in face order would
// give it: the first key, then the smallest and largest with every later key.
bool DepthRange(const RenderContext& ctx, int chunks, double* smallest, double* largest)
{
    bool first = true;
    *smallest = *largest = 0;
    for (int c = 0; c < chunks; ++c) {
        const FaceChunk& chunk = ctx.chunks[c];
        if (!chunk.ok)
            return false;
        if (chunk.depthKeys.Size() == 0)
            continue;
        if (first) {
            *smallest = *largest = chunk.firstKey;
            first = false;
        }
        *smallest = std::min(*smallest, chunk.smallest);
        *largest = std::max(*largest, chunk.largest);
    }
    return true;
}

// One thread with one chunk draws the chunk's draw records where set-up left them, by their
// indices in draw order (DrawInOrder); otherwise the polygons are copied into draw order for the
// bands.
inline bool DrawsByIndex(int threads, int chunks) { return threads == 1 && chunks == 1; }

// Stage 3: the chunks' polygons copied into draw order, far to near by depth bucket; within a
// bucket later faces come first. Every later pass then reads them one after another. Each chunk
// is bucketed and then copied on its own, into the places its buckets' counts give it. One thread
// (one chunk) draws its draw records where they are: only their indices are put in draw order, in
// ctx.drawOrder.
bool OrderByDepth(RenderContext& ctx, int chunks, int threads, double smallest, double largest)
{
    size_t n = 0;
    for (int c = 0; c < chunks; ++c)
        n += ctx.chunks[c].depthKeys.Size();
    auto& sorted = ctx.polygons;
    sorted.Clear();
    const bool indices = DrawsByIndex(threads, chunks);
    if (indices ? !ctx.drawOrder.Reserve(n) : !sorted.Reserve(n))
        return false;
    for (int c = 0; c < chunks; ++c) {
        if (!ctx.chunks[c].buckets.Reserve(ctx.chunks[c].depthKeys.Size()))
            return false;
    }
    const int sharing = n >= kPolygonsWorthSharing ? threads : 1;
    double thresholds[kDepthThresholds];
    BuildDepthThresholds(thresholds, smallest, largest, kDepthLevels);
    BucketBounds bounds;
    BuildBucketBounds(thresholds, &bounds);
    const double scale = kDepthBuckets / (largest - smallest);
    ShareOut(sharing, chunks, [&](int c) {
        FaceChunk& chunk = ctx.chunks[c];
        int32_t* count = chunk.bucketPlace;
        std::fill(count, count + kDepthBuckets, 0);
        const double* keys = chunk.depthKeys.Data();
        uint8_t* buckets = chunk.buckets.Data();
        for (size_t i = 0; i < chunk.depthKeys.Size(); ++i) {
            const int b = GuessedDepthBucket(thresholds, bounds, keys[i], smallest, scale);
            buckets[i] = uint8_t(b);
            ++count[b];
        }
    });
    // Bucket by bucket, the later chunks' polygons first.
    int32_t at = 0;
    for (int b = 0; b < kDepthBuckets; ++b) {
        for (int c = chunks; c-- > 0;) {
            int32_t& place = ctx.chunks[c].bucketPlace[b];
            const int32_t count = place;
            place = at;
            at += count;
        }
    }
    if (indices) {
        FaceChunk& chunk = ctx.chunks[0];
        int32_t* place = chunk.bucketPlace;
        int32_t* order = ctx.drawOrder.Data();
        const uint8_t* buckets = chunk.buckets.Data();
        for (size_t i = chunk.depthKeys.Size(); i-- > 0;)
            order[place[buckets[i]]++] = int32_t(i);
        ctx.drawOrder.Resize(n);
        return true;
    }
    ScreenPolygon* out = sorted.Data();
    ShareOut(sharing, chunks, [&](int c) {
        FaceChunk& chunk = ctx.chunks[c];
        int32_t* place = chunk.bucketPlace;
        const uint8_t* buckets = chunk.buckets.Data();
        for (size_t i = chunk.polygons.Size(); i-- > 0;) {
            const ScreenPolygon& poly = chunk.polygons[i];
            ScreenPolygon& placed = out[place[buckets[i]]++];
            placed = poly;
            placed.vertices = chunk.vertices.Data() + poly.firstVertex;
        }
    });
    sorted.Resize(n);
    return true;
}

// Bands of rows that the workers draw independently. Band b holds the rows
// BandTop(b) <= y < BandTop(b + 1); the outer bands reach past the surface.
struct Bands {
    int count;
    int rows; // rows per band

    int Top(int b) const { return b == 0 ? INT32_MIN : b * rows; }
    int Bottom(int b) const { return b == count - 1 ? INT32_MAX : (b + 1) * rows; }
    int Of(int y) const { return y < 0 ? 0 : y / rows >= count ? count - 1 : y / rows; }
};

Bands ChooseBands(int threads, int height)
{
    if (threads <= 1)
        return {1, height > 0 ? height : 1};
    // More bands than threads, so that a worker done with a light band takes another.
    int count = threads * kBandsPerThread;
    if (count > height)
        count = height > 0 ? height : 1;
    return {count, (height + count - 1) / count};
}

// The first draw position of range r of `ranges` over n draw positions (n, one polygon at most a
// face, is a face count), split as the faces are into chunks.
inline size_t RangeStart(size_t n, int r, int ranges) { return size_t(ChunkStart(int32_t(n), r, ranges)); }

// Completes the texture blocks of draw positions begin..end-1 from their tiles and notes, for each
// tile used, its last draw position there, with `slots` (every entry -1, and left so). Whether the
// tiles are resident is only known once every range is done: a frame with a tile missing goes
// through the tile cache one polygon after another, which completes every block again.
void NoteTileUses(RenderContext& ctx, const GlobeModel* model, size_t begin, size_t end, int32_t* slots,
                  RangeTiles& range)
{
    TileUse* uses = ctx.tileUses.Data() + range.first;
    int32_t used = 0;
    bool resident = true;
    for (size_t p = begin; p < end; ++p) {
        TextureBlock& tex = ctx.polygons[p].texture;
        resident &= CompleteBlock(model, &tex);
        int32_t& slot = slots[tex.tile];
        if (slot < 0) {
            slot = used;
            uses[used++] = TileUse{tex.tile, int32_t(p)};
        } else {
            uses[slot].last = int32_t(p);
        }
    }
    for (int32_t u = 0; u < used; ++u)
        slots[uses[u].tile] = -1;
    range.count = used;
    range.resident = resident;
}

// Stage 4: every polygon's draw position filed under the bands its rows touch, in draw order.
// The draw positions are split into ranges, each counted and then filed on its own, into the
// places its counts give it: within a band, the earlier ranges' entries first. The counting pass
// also notes the tiles each range uses (NoteTileUses). Returns the number of ranges, 0 when the
// memory cannot be had.
int FileIntoBands(RenderContext& ctx, const GlobeModel* model, const Bands& bands, int threads)
{
    const size_t n = ctx.polygons.Size();
    constexpr size_t kPolygonsPerRange = 512;
    const int ranges = int(std::clamp(n / kPolygonsPerRange, size_t(1), size_t(4 * threads)));
    const size_t bandCount = size_t(bands.count);
    const int sharing = n >= kPolygonsWorthSharing ? threads : 1;
    if (!ctx.bandFirst.Reserve(bandCount + 1) || !ctx.bandCursor.Reserve(bandCount) ||
        !ctx.bandPlace.Reserve(size_t(ranges) * bandCount) || !ctx.rangeTiles.Reserve(size_t(ranges)))
        return 0;
    auto rangeStart = [n, ranges](int r) { return RangeStart(n, r, ranges); };
    // A range uses at most as many tiles as it has polygons.
    const size_t tiles = size_t(model->tileCount);
    size_t uses = 0;
    for (int r = 0; r < ranges; ++r) {
        ctx.rangeTiles[size_t(r)].first = int32_t(uses);
        uses += std::min(tiles, rangeStart(r + 1) - rangeStart(r));
    }
    if (!ctx.tileUses.Reserve(uses))
        return 0;
    for (int w = 0; w < sharing; ++w) {
        GrowBuffer<int32_t>& slots = ctx.workers[w].tileSlots;
        if (slots.Size() < tiles) {
            if (!slots.Reserve(tiles))
                return 0;
            std::fill(slots.Data() + slots.Size(), slots.Data() + tiles, -1);
            slots.Resize(tiles);
        }
    }
    // Calls file(p, b) for every band b that draw position p touches.
    auto eachBand = [&](size_t p, auto file) {
        const ScreenPolygon& poly = ctx.polygons[p];
        if (poly.yTop >= poly.yBottom)
            return;
        const int b0 = bands.Of(poly.yTop), b1 = bands.Of(poly.yBottom - 1);
        for (int b = b0; b <= b1; ++b)
            file(b);
    };
    ShareOutOn(sharing, ranges, [&](int worker, int r) {
        int32_t* count = ctx.bandPlace.Data() + size_t(r) * bandCount;
        std::fill(count, count + bandCount, 0);
        for (size_t p = rangeStart(r); p < rangeStart(r + 1); ++p)
            eachBand(p, [count](int b) { ++count[b]; });
        NoteTileUses(ctx, model, rangeStart(r), rangeStart(r + 1), ctx.workers[worker].tileSlots.Data(),
                     ctx.rangeTiles[size_t(r)]);
    });
    // Band by band, the earlier ranges first.
    int32_t* first = ctx.bandFirst.Data();
    int32_t at = 0;
    for (size_t b = 0; b < bandCount; ++b) {
        first[b] = at;
        for (int r = 0; r < ranges; ++r) {
            int32_t& place = ctx.bandPlace[size_t(r) * bandCount + b];
            const int32_t count = place;
            place = at;
            at += count;
        }
    }
    first[bandCount] = at;
    if (!ctx.bandEntries.Reserve(size_t(at)))
        return 0;
    int32_t* entries = ctx.bandEntries.Data();
    ShareOut(sharing, ranges, [&](int r) {
        int32_t* place = ctx.bandPlace.Data() + size_t(r) * bandCount;
        for (size_t p = rangeStart(r); p < rangeStart(r + 1); ++p)
            eachBand(p, [&](int b) { entries[place[b]++] = int32_t(p); });
    });
    int32_t* cursor = ctx.bandCursor.Data();
    for (size_t b = 0; b < bandCount; ++b)
        cursor[b] = first[b];
    return ranges;
}

// Every polygon's use stamped as the tile cache would stamp it, one after another in draw order
// (the use clock counts every polygon, a tile keeps the stamp of its last use), from the ranges'
// notes. Every tile used must be resident.
void StampFromNotes(const RenderContext& ctx, GlobeModel* model, int ranges)
{
    const uint64_t clock = model->useClock;
    // The later ranges' uses come after the earlier ones': the last write is the last use.
    for (int r = 0; r < ranges; ++r) {
        const RangeTiles& range = ctx.rangeTiles[size_t(r)];
        for (int32_t u = 0; u < range.count; ++u) {
            const TileUse& use = ctx.tileUses[size_t(range.first + u)];
            model->tiles[use.tile].stamp = clock + uint64_t(use.last);
        }
    }
    model->useClock = clock + ctx.polygons.Size();
}

bool AllResident(const RenderContext& ctx, int ranges)
{
    for (int r = 0; r < ranges; ++r) {
        if (!ctx.rangeTiles[size_t(r)].resident)
            return false;
    }
    return true;
}

// Carries out a planned tile's job on a worker: its JPEG bytes are read into the worker's own
// buffer and decoded with the worker's decompressor, acquired on first use.
void RunDecodeJob(const DecodeJob& job, const GlobeModel* model, WorkerState& worker, bool* acquired)
{
    ClearTexels(job);
    const uint8_t* jpeg = ReadJobBytes(job, model, &worker.bytes);
    if (!jpeg)
        return; // the bytes could not be read: the tile stays black
    if (!*acquired && AcquireTileDecoder(worker.decoder) != 0)
        return; // no decompressor: the tile stays black
    *acquired = true;
    DecodeTile(worker.decoder, jpeg, job.size, job.texels, job.pitchTexels, job.flags, job.width, job.height);
}

// Makes the tiles of draw positions from..n-1 resident in draw order, as drawing them one by one
// would, and stops before a tile whose load would first evict: what is planned is drawn before
// anything is evicted. Returns the end of the batch. The tiles are planned on this thread, in
// order; from the first tile that needs decoding on, the workers read and decode each tile as
// soon as it is planned, while the rest are being planned. Frames whose tiles are all resident
// wake nobody.
size_t PlanAndDecodeTiles(RenderContext& ctx, GlobeModel* model, size_t from, int threads)
{
    const size_t n = ctx.polygons.Size();
    auto& jobs = ctx.jobs; // room for every tile: no job moves while the workers read them
    size_t p = from;
    for (; p < n && jobs.Size() == 0; ++p) {
        TextureBlock& tex = ctx.polygons[p].texture;
        if (p > from && TileLoadWouldEvict(model, tex))
            return p;
        if (!PlanTile(model, &tex, &jobs))
            tex.texels = nullptr;
    }
    if (jobs.Size() == 0)
        return p;
    size_t end = n;
    std::atomic<size_t> published{jobs.Size()}, next{0};
    std::atomic<bool> planned{false};
    RunOnWorkers(threads, [&](int worker) {
        if (worker == 0) {
            for (; p < n; ++p) {
                TextureBlock& tex = ctx.polygons[p].texture;
                if (TileLoadWouldEvict(model, tex)) {
                    end = p;
                    break;
                }
                if (!PlanTile(model, &tex, &jobs))
                    tex.texels = nullptr;
                published.store(jobs.Size(), std::memory_order_release);
            }
            planned.store(true, std::memory_order_release);
        }
        WorkerState& state = ctx.workers[worker];
        bool acquired = false;
        for (;;) {
            // `planned` first: once it is set, `published` is final.
            const bool last = planned.load(std::memory_order_acquire);
            const size_t have = published.load(std::memory_order_acquire);
            size_t j = next.load(std::memory_order_relaxed);
            if (j >= have) {
                if (last)
                    break;
                std::this_thread::yield();
                continue;
            }
            if (next.compare_exchange_weak(j, j + 1, std::memory_order_relaxed))
                RunDecodeJob(jobs[j], model, state, &acquired);
        }
        if (acquired)
            ReleaseTileDecoder(state.decoder);
    });
    jobs.Clear();
    return end;
}

// Carries out every job in ctx.jobs on the workers, each taking the next as it comes free, and
// empties the list; then, when `ranges` is not 0, completes the blocks of every range of the
// frame's draw positions that used a tile missing: a block needs only its tile's place, not its
// texels, so a worker out of jobs goes on to the ranges while the others still decode.
void DecodeJobsOnWorkers(RenderContext& ctx, const GlobeModel* model, int threads, int ranges = 0)
{
    const size_t count = ctx.jobs.Size();
    const size_t n = ctx.polygons.Size();
    const int participants =
        ranges > 0 && n >= kPolygonsWorthSharing ? threads : int(std::clamp<size_t>(count, 1, size_t(threads)));
    std::atomic<size_t> next{0};
    std::atomic<int> nextRange{0};
    RunOnWorkers(participants, [&](int worker) {
        WorkerState& state = ctx.workers[worker];
        bool acquired = false;
        for (size_t j = next++; j < count; j = next++)
            RunDecodeJob(ctx.jobs[j], model, state, &acquired);
        if (acquired)
            ReleaseTileDecoder(state.decoder);
        for (int r = nextRange++; r < ranges; r = nextRange++) {
            if (ctx.rangeTiles[size_t(r)].resident)
                continue;
            for (size_t p = RangeStart(n, r, ranges); p < RangeStart(n, r + 1, ranges); ++p)
                CompleteBlock(model, &ctx.polygons[p].texture);
        }
    });
    ctx.jobs.Clear();
}

// A frame with tiles missing whose loads evict nothing (the held bytes stay within the limit with
// every missing tile added): the missing tiles are placed in the order of their first use, as the
// one-by-one loads would place them, then read and decoded on the workers, and every block is
// completed alongside. The ranges' notes give that order: the ranges in draw order, each listing
// its tiles in the order it first used them. False when a load would evict (nothing is placed
// then) or the memory cannot be had (the tiles placed before are decoded); the batches then take
// the frame from its start.
bool PlaceMissingTiles(RenderContext& ctx, GlobeModel* model, int ranges, int threads)
{
    auto& missing = ctx.missingTiles;
    missing.Clear();
    if (!missing.Reserve(size_t(model->tileCount)))
        return false;
    int32_t* seen = ctx.workers[0].tileSlots.Data(); // every entry -1 between uses
    uint64_t held = model->heldBytes;
    for (int r = 0; r < ranges; ++r) {
        const RangeTiles& range = ctx.rangeTiles[size_t(r)];
        for (int32_t u = 0; u < range.count; ++u) {
            const int32_t tile = ctx.tileUses[size_t(range.first + u)].tile;
            const ModelTile& t = model->tiles[tile];
            if (t.texels || seen[tile] >= 0)
                continue;
            seen[tile] = 0;
            missing.Push(tile);
            held += TileTexelBytes(t);
        }
    }
    for (size_t i = 0; i < missing.Size(); ++i)
        seen[missing[i]] = -1;
    if (held > model->memoryLimit)
        return false;
    for (size_t i = 0; i < missing.Size(); ++i) {
        if (!PlaceMissingTile(model, missing[i], &ctx.jobs)) {
            // The tiles placed so far are resident: they are decoded before the batches find them.
            DecodeJobsOnWorkers(ctx, model, threads);
            return false;
        }
    }
    DecodeJobsOnWorkers(ctx, model, threads, ranges);
    return true;
}

// Draws a polygon (a ScreenPolygon or DrawRecord) with its completed texture block.
template <class Record>
void DrawPolygon(const Record& poly, const TextureBlock& tex, const ScreenVertex* v, const FrameSettings& f,
                 const RasterTarget& target)
{
    // A polygon within one row boundary has no row to walk: every rasteriser would draw nothing.
    if (!tex.texels || poly.yBottom == poly.yTop)
        return;
    const int n = poly.vertexCount;
    const FillerSet& fillers = *f.fillers;
    const PolygonRows rows{poly.yTop, poly.yBottom, poly.topVertex};
    const auto plainRaster = f.perspective ? RasterizePerspective : RasterizeAffine;
    const auto shadedRaster = f.perspective ? RasterizeShadedPerspective : RasterizeShadedAffine;
    if (!f.shading)
        plainRaster(v, n, target, tex, fillers.plain, &rows);
    else if (!poly.outOfRange)
        shadedRaster(v, n, target, tex, fillers, true, &rows);
    else if (poly.negativeCount == n)
        plainRaster(v, n, target, tex, fillers.plain, &rows);
    else if (poly.overCount == n)
        plainRaster(v, n, target, tex, fillers.full, &rows);
    else
        shadedRaster(v, n, target, tex, fillers, false, &rows);
}

constexpr int32_t kRecordsAhead = 8;
constexpr int32_t kVerticesAhead = 4;

inline void PrefetchLines(const void* start, size_t bytes)
{
    const auto* p = static_cast<const char*>(start);
    for (size_t at = 0; at < bytes; at += 64)
        __builtin_prefetch(p + at);
    __builtin_prefetch(p + bytes - 1);
}

// Draws the draw positions before `end` that the bands have not drawn yet, band by band. Where the
// bands are shared out to the workers, each band is passed to `handover` by the worker that draws
// it: as rows to draw just before the frame's first batch draws into it, and as rows drawn as soon
// as the frame's last batch (`lastBatch`) is done with it, while its rows are in that core's cache.
void RasteriseBands(RenderContext& ctx, const Bands& bands, size_t from, size_t end, int threads,
                    const SurfaceLockInfo& lock, const FrameSettings& f, RowExtents* extents, RowHandover* handover,
                    bool lastBatch)
{
    std::atomic<int> next{0};
    // A batch with few rows to walk (the cache evicting within the frame) is not worth waking
    // threads for: one thread draws all the bands, which gives the same pixels. Rows, not
    // polygons, measure the work: a close-up is a few dozen polygons that fill the surface.
    constexpr int64_t kRowsWorthSharing = 64;
    int participants = threads < bands.count ? threads : bands.count;
    int64_t rows = 0;
    for (size_t p = from; p < end && rows < kRowsWorthSharing; ++p) {
        const ScreenPolygon& poly = ctx.polygons[p];
        const int top = std::max(poly.yTop, 0), bottom = std::min(poly.yBottom, lock.height);
        if (bottom > top)
            rows += bottom - top;
    }
    if (rows < kRowsWorthSharing)
        participants = 1;
    // One thread gains nothing from passing band by band: the rows go before and after.
    const bool prepareBands = handover && from == 0 && participants > 1 && handover->WantsToDraw();
    const bool passBands = handover && lastBatch && participants > 1 && handover->WantsDrawn();
    if (handover && !prepareBands)
        handover->PrepareRest();
    RunOnWorkers(participants, [&](int worker) {
        RasterTarget target{lock.topRow, lock.pitch, lock.width, lock.height, extents};
        target.rowTables = &ctx.workers[worker].rowTables;
        for (int b = next++; b < bands.count; b = next++) {
            if (bands.count > 1) {
                target.bandTop = bands.Top(b);
                target.bandBottom = bands.Bottom(b);
            }
            if (prepareBands)
                handover->PrepareBand(b, bands.Top(b), bands.Bottom(b));
            // The cursors of neighbouring bands share cache lines: kept in a local while drawing.
            int32_t cursor = ctx.bandCursor[size_t(b)];
            const int32_t last = ctx.bandFirst[size_t(b) + 1];
            const int32_t* entries = ctx.bandEntries.Data();
            const ScreenPolygon* polygons = ctx.polygons.Data();
            for (; cursor < last && size_t(entries[cursor]) < end; ++cursor) {
                // A band's polygons lie scattered over the draw order, and their vertices over the
                // set-up chunks: both are fetched ahead, the record first, its vertices once the
                // record is there to say where they are.
                if (cursor + kRecordsAhead < last)
                    PrefetchLines(&polygons[entries[cursor + kRecordsAhead]], sizeof(ScreenPolygon));
                if (cursor + kVerticesAhead < last) {
                    const ScreenPolygon& next = polygons[entries[cursor + kVerticesAhead]];
                    PrefetchLines(next.vertices, sizeof(ScreenVertex) * size_t(next.vertexCount));
                }
                const ScreenPolygon& poly = polygons[entries[cursor]];
                DrawPolygon(poly, poly.texture, poly.vertices, f, target);
            }
            ctx.bandCursor[size_t(b)] = cursor;
            if (passBands)
                handover->PassBand(b, bands.Top(b), bands.Bottom(b));
        }
    });
}

// One thread: each polygon's tile is made resident (and decoded) right before the polygon is
// drawn, one after another, with no bands. The polygons are the one chunk's draw records, in
// ctx.drawOrder.
void DrawInOrder(RenderContext& ctx, GlobeModel* model, const SurfaceLockInfo& lock, const FrameSettings& f,
                 RowExtents* extents)
{
    WorkerState& worker = ctx.workers[0];
    RasterTarget target{lock.topRow, lock.pitch, lock.width, lock.height, extents};
    target.rowTables = &worker.rowTables;
    bool acquired = false;
    FaceChunk& chunk = ctx.chunks[0];
    const DrawRecord* records = chunk.records.Data();
    const ScreenVertex* vertices = chunk.vertices.Data();
    const int32_t* order = ctx.drawOrder.Data();
    const size_t n = ctx.drawOrder.Size();
    for (size_t p = 0; p < n; ++p) {
        // The records lie in runs in the chunk, their vertices anywhere in it: both fetched ahead.
        if (p + kRecordsAhead < n)
            PrefetchLines(&records[order[p + kRecordsAhead]], sizeof(DrawRecord));
        if (p + kVerticesAhead < n) {
            const DrawRecord& next = records[order[p + kVerticesAhead]];
            PrefetchLines(vertices + next.firstVertex, sizeof(ScreenVertex) * size_t(next.vertexCount));
        }
        const DrawRecord& poly = records[order[p]];
        TextureBlock tex{};
        tex.tile = poly.tile;
        if (!PlanTile(model, &tex, &ctx.jobs))
            continue;
        if (ctx.jobs.Size() != 0) {
            const DecodeJob& job = ctx.jobs[0];
            RunDecodeJob(job, model, worker, &acquired);
            ctx.jobs.Clear();
        }
        DrawPolygon(poly, tex, vertices + poly.firstVertex, f, target);
    }
    if (acquired)
        ReleaseTileDecoder(worker.decoder);
}

// The rest of a frame once the vertices are transformed (in ctx.frameVertices): set up and cull
// the faces, order them by depth, draw them. `threads` and `chunks` are the frame's split.
int RenderFaces(GlobeModel* model, const SurfaceLockInfo& lock, const FrameSettings& f, RenderContext& context,
                int threads, int chunks, RowExtents* extents, RowHandover* handover)
{
    RenderContext* ctx = &context;
    auto rangeStart = [chunks](int32_t count, int c) { return ChunkStart(count, c, chunks); };
    const bool byIndex = DrawsByIndex(threads, chunks);
    ShareOut(threads, chunks, [&](int c) {
        FaceChunk& chunk = ctx->chunks[c];
        const int32_t begin = rangeStart(model->faceCount, c), end = rangeStart(model->faceCount, c + 1);
        if (byIndex)
            SetUpFaces(*ctx, model, f, begin, end, chunk, chunk.records);
        else
            SetUpFaces(*ctx, model, f, begin, end, chunk, chunk.polygons);
    });
    double smallest = 0, largest = 0;
    if (!DepthRange(*ctx, chunks, &smallest, &largest) || !OrderByDepth(*ctx, chunks, threads, smallest, largest))
        return 0;
    if (!ctx->jobs.Reserve(size_t(model->tileCount) + 1) || !ReserveTileBytes(*ctx, model, threads))
        return 0;
    if (byIndex) {
        if (handover)
            handover->PrepareRest();
        DrawInOrder(*ctx, model, lock, f, extents);
        return 1;
    }
    const Bands bands = ChooseBands(threads, lock.height);
    const int ranges = FileIntoBands(*ctx, model, bands, threads);
    if (ranges == 0)
        return 0;

    const size_t n = ctx->polygons.Size();
    if (AllResident(*ctx, ranges) || PlaceMissingTiles(*ctx, model, ranges, threads)) {
        StampFromNotes(*ctx, model, ranges);
        RasteriseBands(*ctx, bands, 0, n, threads, lock, f, extents, handover, true);
        return 1;
    }
    // Batches: the tiles of a batch are planned one after another and read and decoded side by side,
    // then the batch is drawn. A frame needs more than one only when its tiles do not fit the memory limit.
    for (size_t from = 0; from < n;) {
        const size_t end = PlanAndDecodeTiles(*ctx, model, from, threads);
        // Only the last batch's bands are final when drawn.
        RasteriseBands(*ctx, bands, from, end, threads, lock, f, extents, handover, end == n);
        from = end;
    }
    return 1;
}

} // namespace

void ReleaseRenderScratch(GlobeModel* model) { FreeRenderContext(model); }

namespace {

int RenderFrame(GlobeModel* model, const SurfaceLockInfo& lock, const ShadeParams* shade, const ViewTransform* view,
                int perspective, double nearValue, RowExtents* extents, RowHandover* handover)
{
    RenderContext* ctx = ContextOf(model);
    if (!ctx || !ctx->frameVertices.Reserve(size_t(model->vertexCount)) || !FillFaceCorners(*ctx, *model))
        return 0;
    FrameSettings f{};
    f.shading = shade != nullptr;
    f.perspective = perspective != 0;
    f.nearValue = nearValue;
    f.hw = (lock.width - 1) * 0.5;
    f.hh = (lock.height - 1) * 0.5;
    f.width = lock.width;
    f.height = lock.height;
    f.fillers = FillerSetFor(lock.bitsPerPixel);
    if (!f.fillers)
        return 0;

    // Every allocation happens before the first pixel is written: a failure draws nothing.
    const int threads = RenderThreadCount();
    // Vertices and faces are split into contiguous ranges that the workers take as they come free;
    // a small model is not worth waking threads for. The ranges depend only on the model and the
    // thread count, so the polygons come out the same whoever sets them up.
    constexpr int32_t kFacesWorthSharing = 2048;
    constexpr int32_t kFacesPerChunk = 1024;
    int chunks = 1;
    if (threads > 1 && model->faceCount >= kFacesWorthSharing)
        chunks = std::clamp(model->faceCount / kFacesPerChunk, threads, std::min(8 * threads, kMaxFaceChunks));
    auto rangeStart = [chunks](int32_t count, int c) { return ChunkStart(count, c, chunks); };
    LendChunkRoom(*ctx, model, chunks);
    // A model worth sharing out is shared at every stage: the helpers stay up until the frame ends.
    const WorkerBurst burst(chunks > 1 ? threads : 1);
    ShareOut(threads, chunks, [&](int c) {
        TransformVertices(*ctx, model, view->m, f, rangeStart(model->vertexCount, c),
                          rangeStart(model->vertexCount, c + 1));
    });
    return RenderFaces(model, lock, f, *ctx, threads, chunks, extents, handover);
}

} // namespace

int RenderModelLocked(GlobeModel* model, const SurfaceLockInfo& lock, const ShadeParams* shade,
                      const ViewTransform* view, int perspective, double nearValue, RowExtents* extents)
{
    return RenderFrame(model, lock, shade, view, perspective, nearValue, extents, nullptr);
}

int RenderModelHandingOver(GlobeModel* model, const SurfaceLockInfo& lock, const ShadeParams* shade,
                           const ViewTransform* view, int perspective, double nearValue, RowExtents* extents,
                           RowHandover& handover)
{
    return RenderFrame(model, lock, shade, view, perspective, nearValue, extents, &handover);
}

} // namespace zeq
