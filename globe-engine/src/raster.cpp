#include "raster.h"

#include "span_steps.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeq {

namespace {

// Truncation toward zero that cannot overflow: out-of-range values saturate, non-numbers give 0.
inline int Trunc(double d)
{
#if defined(__SSE2__)
    // The processor's truncation gives INT_MIN for everything it cannot represent; only then
    // does the value need a second look.
    const int t = _mm_cvttsd_si32(_mm_set_sd(d));
    if (t != INT_MIN) [[likely]]
        return t;
    return d > 0 ? INT_MAX : d == d ? INT_MIN : 0;
#else
    if (d >= 2147483647.0)
        return 2147483647;
    if (d <= -2147483648.0)
        return -2147483647 - 1;
    if (!(d == d))
        return 0;
    return int(d);
#endif
}

struct TexelBounds {
    int uMax; // last texel column, in 16.16
    int vMax; // the row index may reach the height (a guard row), never beyond
};

inline int Clamp(int value, int hi) { return value < 0 ? 0 : value > hi ? hi : value; }

// Interpolated coordinates stay between the corners' values, which the loader keeps inside the
// tile, but a full perspective run ends on values extrapolated up to a pixel past the polygon's
// edge, which may lie outside the tile while every pixel the run draws reads inside it. So the
// span is handed on as it is whenever its first and last pixels read inside the tile (the steps
// are linear, so all the others do too); otherwise it is drawn a pixel at a time, each pixel's own
// coordinates held inside the tile.
template <class Filler>
inline void Fill(Filler filler, uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se,
                 RowTable rows, const TexelBounds& b)
{
    auto inside = [](int64_t c, int hi) { return c >= 0 && c <= hi; };
    // Every pixel's coordinates lie between the span's ends: ends inside the tile need no steps.
    if (inside(us, b.uMax) && inside(ue, b.uMax) && inside(vs, b.vMax) && inside(ve, b.vMax)) {
        filler(row, x0, x1, us, ue, vs, ve, ss, se, rows);
        return;
    }
    const int n = x1 - x0;
    const int64_t du = (int64_t(ue) - us) / n, dv = (int64_t(ve) - vs) / n;
    const int64_t uLast = us + (n - 1) * du, vLast = vs + (n - 1) * dv;
    if (inside(us, b.uMax) && inside(uLast, b.uMax) && inside(vs, b.vMax) && inside(vLast, b.vMax)) {
        filler(row, x0, x1, us, ue, vs, ve, ss, se, rows);
        return;
    }
    const int64_t ds = (int64_t(se) - ss) / n;
    for (int k = 0; k < n; ++k) {
        // Each value lies between the span's two ends, so it fits.
        const int u = Clamp(int(us + k * du), b.uMax), v = Clamp(int(vs + k * dv), b.vMax);
        const int s = int(ss + k * ds);
        filler(row, x0 + k, x0 + k + 1, u, u, v, v, s, s, rows);
    }
}

inline void Widen(const RasterTarget& t, int y, int x0, int x1)
{
    if (t.extents) {
        RowExtents& e = t.extents[y];
        if (x0 < e.left)
            e.left = x0;
        if (x1 > e.right)
            e.right = x1;
    }
}

inline SpanFiller ChooseFiller(const FillerSet& f, bool noClamp, int ss, int se)
{
    if (noClamp)
        return f.gouraud;
    const bool sIn = ss >= 0 && ss <= 0xFFFFFF, eIn = se >= 0 && se <= 0xFFFFFF;
    if (sIn && eIn)
        return f.gouraud;
    if (ss < 0 && se < 0)
        return f.plain;
    if (ss > 0xFFFFFF && se > 0xFFFFFF)
        return f.full;
    return f.clamped;
}

using Extent = PolygonRows;

Extent FindExtent(const ScreenVertex* v, int n)
{
    Extent e{Trunc(v[0].y), Trunc(v[0].y), 0};
    for (int j = 1; j < n; ++j) {
        if (v[j].y < double(e.yTop)) {
            e.yTop = Trunc(v[j].y);
            e.top = j;
        } else if (v[j].y > double(e.yBottom)) {
            e.yBottom = Trunc(v[j].y);
        }
    }
    return e;
}

// An edge of double values (x first), walked forward (+1) or backward (-1) from the top vertex.
template <int K> struct FloatEdge {
    int index;
    int step;
    int endRow;
    double value[K];
    double inc[K];

    // Leaves every vertex whose row is at or above y, then sets the per-row increments toward the
    // vertex reached. False if the polygon is malformed (no vertex below y).
    template <class Get> bool Advance(int y, const ScreenVertex* v, int n, Get get)
    {
        double next[K] = {};
        int guard = 0;
        while (endRow <= y) {
            if (++guard > n)
                return false;
            get(index, value);
            index += step;
            if (index == n)
                index = 0;
            else if (index < 0)
                index = n - 1;
            get(index, next);
            endRow = Trunc(v[index].y);
        }
        const double dy = double(endRow - y);
        for (int k = 0; k < K; ++k)
            inc[k] = (next[k] - value[k]) / dy;
        return true;
    }
    void Step()
    {
        for (int k = 0; k < K; ++k)
            value[k] += inc[k];
    }
};

// The row loop of every rasteriser: from the polygon's top row, an edge whose rows have run out
// is advanced to the next vertex (`advance(edge, y)`, false for a malformed polygon, which ends
// the walk), each row inside the band is handed to `draw(row, y)`, then both edges are stepped.
template <class Edge, class Advance, class Draw>
void WalkEdges(const Extent& ext, const RasterTarget& target, Edge& left, Edge& right, Advance advance, Draw draw)
{
    uint8_t* row = target.topRow + ptrdiff_t(ext.yTop) * target.pitch;
    int y = ext.yTop;
    while (y < ext.yBottom) {
        if (left.endRow <= y && !advance(left, y))
            return;
        if (right.endRow <= y && !advance(right, y))
            return;
        const int stop = left.endRow < right.endRow ? left.endRow : right.endRow;
        for (; y < stop; ++y) {
            if (y >= target.bandBottom)
                return;
            if (y >= target.bandTop)
                draw(row, y);
            left.Step();
            right.Step();
            row += target.pitch;
        }
    }
}

} // namespace

RowTable TileRowTable(const TextureBlock& tex, RowTableCache* cache)
{
    if (!cache) {
        thread_local RowTableCache own;
        cache = &own;
    }
    RowTableCache::Slot& slot = cache->slots[uint32_t(tex.tile) % uint32_t(kRowTableSlots)];
    if (tex.texels != slot.texels || tex.height != slot.height || tex.pitch != slot.pitch) [[unlikely]] {
        const int32_t entries = tex.height + 2;
        if (cache->used > kRowTableRoom - entries) {
            for (RowTableCache::Slot& s : cache->slots)
                s = RowTableCache::Slot{};
            cache->used = 0;
        }
        const uint8_t** rows = cache->room + cache->used;
        cache->used += entries;
        const auto* base = reinterpret_cast<const uint8_t*>(tex.texels);
        for (int32_t i = 0; i < tex.height; ++i)
            rows[i] = base + size_t(i) * size_t(tex.pitch);
        rows[tex.height] = rows[tex.height + 1] = base + size_t(tex.height - 1) * size_t(tex.pitch);
        slot.texels = tex.texels;
        slot.height = tex.height;
        slot.pitch = tex.pitch;
        slot.rows = rows;
    }
    return slot.rows;
}

PolygonRows RowsOf(const ScreenVertex* v, int n) { return FindExtent(v, n); }

namespace {

TexelBounds BoundsOf(const TextureBlock& tex)
{
    return {int((tex.width - 1) * 65536 + 65535), int(tex.height * 65536 + 65535)};
}

// The row loop shared by the double-valued rasterisers. K values per edge: x first. `span` is
// called for each row with the two edges' current values.
template <int K, class Get, class Span>
void WalkRows(const ScreenVertex* v, int n, const RasterTarget& target, const PolygonRows* rows, Get get, Span span)
{
    const Extent ext = rows ? *rows : FindExtent(v, n);
    FloatEdge<K> left{}, right{};
    left.index = right.index = ext.top;
    left.step = 1;
    right.step = -1;
    left.endRow = right.endRow = ext.yTop;
    WalkEdges(
        ext, target, left, right, [&](FloatEdge<K>& e, int y) { return e.Advance(y, v, n, get); },
        [&](uint8_t* row, int y) { span(row, y, left.value, right.value); });
}

} // namespace

void RasterizeAffine(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                     SpanFiller filler, const PolygonRows* known)
{
    const RowTable rows = TileRowTable(tex, target.rowTables);
    const TexelBounds b = BoundsOf(tex);
    auto get = [v](int i, double* out) {
        out[0] = v[i].x;
        out[1] = v[i].u;
        out[2] = v[i].v;
    };
    WalkRows<3>(v, n, target, known, get, [&](uint8_t* row, int y, const double* l, const double* r) {
        const int x0 = Trunc(l[0]), x1 = Trunc(r[0]);
        if (x1 > x0) {
            Fill(filler, row, x0, x1, Trunc(l[1]), Trunc(r[1]), Trunc(l[2]), Trunc(r[2]), 0, 0, rows, b);
            Widen(target, y, x0, x1);
        }
    });
}

namespace {

// Integer edge of the shaded affine rasteriser: x steps exactly by floor(k*dx/dy); u, v and s
// by a truncated integer increment.
struct IntEdge {
    int index, step, endRow;
    int x, u, v, s;
    int q, r, dy, error;
    int du, dv, ds;

    void Step();
};

bool AdvanceIntEdge(IntEdge& e, int y, const ScreenVertex* v, int n)
{
    int guard = 0;
    while (e.endRow <= y) {
        if (++guard > n)
            return false;
        const ScreenVertex& from = v[e.index];
        e.x = Trunc(from.x);
        e.u = Trunc(from.u);
        e.v = Trunc(from.v);
        e.s = Trunc(from.s);
        e.index = (e.index + e.step + n) % n;
        e.endRow = Trunc(v[e.index].y);
    }
    const ScreenVertex& to = v[e.index];
    const int dx = Trunc(to.x) - e.x;
    e.dy = e.endRow - y;
    e.q = (dx < 0 ? dx - (e.dy - 1) : dx) / e.dy;
    e.r = dx - e.q * e.dy;
    e.error = e.dy - e.r - 1;
    e.du = Trunc(to.u - double(e.u)) / e.dy;
    e.dv = Trunc(to.v - double(e.v)) / e.dy;
    e.ds = Trunc(to.s - double(e.s)) / e.dy;
    return true;
}

inline void IntEdge::Step()
{
    if (error < 0) {
        x += q + 1;
        error += dy - r;
    } else {
        x += q;
        error -= r;
    }
    u += du;
    v += dv;
    s += ds;
}

} // namespace

void RasterizeShadedAffine(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                           const FillerSet& fillers, bool noClamp, const PolygonRows* known)
{
    const RowTable rows = TileRowTable(tex, target.rowTables);
    const TexelBounds b = BoundsOf(tex);
    const Extent ext = known ? *known : FindExtent(v, n);
    IntEdge left{}, right{};
    left.index = right.index = ext.top;
    left.step = 1;
    right.step = -1;
    left.endRow = right.endRow = ext.yTop;
    WalkEdges(
        ext, target, left, right, [&](IntEdge& e, int y) { return AdvanceIntEdge(e, y, v, n); },
        [&](uint8_t* row, int y) {
            const int x0 = left.x, x1 = right.x;
            if (x1 > x0) {
                Fill(ChooseFiller(fillers, noClamp, left.s, right.s), row, x0, x1, left.u, right.u, left.v, right.v,
                     left.s, right.s, rows, b);
                Widen(target, y, x0, x1);
            }
        });
}

namespace {

// Perspective spans: exact values every N pixels, linear in between. K = 4 (x, uw, vw, w) or 5 (+ sw).
// `plain` is the filler of unshaded spans: a SpanFiller, or a filler object called directly.
template <int N, bool Shaded, class Plain>
void PerspectiveSpan(uint8_t* row, const double* l, const double* r, const FillerSet* fillers, Plain plain,
                     bool noClamp, RowTable rows, const TexelBounds& b, int x0, int x1)
{
    constexpr int W = 3; // index of w
    const double span = r[0] - l[0];
    const double duw = (r[1] - l[1]) * N / span;
    const double dvw = (r[2] - l[2]) * N / span;
    const double dw = (r[W] - l[W]) * N / span;
    const double dsw = Shaded ? (r[4] - l[4]) * N / span : 0.0;
    double auw = l[1], avw = l[2], aw = l[W], asw = Shaded ? l[4] : 0.0;
    int c = x0;
    auto pick = [&](int ss, int se) {
        if constexpr (Shaded)
            return ChooseFiller(*fillers, noClamp, ss, se);
        else
            return plain;
    };
    if (x0 + N <= x1) {
        int us = Trunc(auw / aw), vs = Trunc(avw / aw), ss = Shaded ? Trunc(asw / aw) : 0;
        while (c + N <= x1) {
            auw += duw;
            avw += dvw;
            aw += dw;
            if (Shaded)
                asw += dsw;
            const int ue = Trunc(auw / aw), ve = Trunc(avw / aw), se = Shaded ? Trunc(asw / aw) : 0;
            Fill(pick(ss, se), row, c, c + N, us, ue, vs, ve, ss, se, rows, b);
            us = ue;
            vs = ve;
            ss = se;
            c += N;
        }
    }
    if (c < x1) {
        const int us = Trunc(auw / aw), vs = Trunc(avw / aw), ss = Shaded ? Trunc(asw / aw) : 0;
        const int ue = Trunc(r[1] / r[W]), ve = Trunc(r[2] / r[W]), se = Shaded ? Trunc(r[4] / r[W]) : 0;
        Fill(pick(ss, se), row, c, x1, us, ue, vs, ve, ss, se, rows, b);
    }
}

// SpanCopy16's pixels, called directly: the common filler of the perspective rasteriser, which
// then steps and fetches inline instead of through a call per span.
struct Copy16 {
    void operator()(uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int, int, RowTable rows) const
    {
        int du, dv;
        SpanSteps(x1 - x0, us, ue, vs, ve, &du, &dv);
        Copy(row + 2 * x0, x1 - x0, us, vs, du, dv, rows);
    }

    // n pixels from (u, v) on, stepping by (du, dv).
    static void Copy(uint8_t* out, int n, int u, int v, int du, int dv, RowTable rows)
    {
        auto put = [&] {
            const uint16_t p = reinterpret_cast<const uint16_t*>(rows[v >> 16])[u >> 16];
            std::memcpy(out, &p, 2);
        };
        put();
        for (int k = 1; k < n; ++k) {
            u += du;
            v += dv;
            out += 2;
            put();
        }
    }
};

// How WalkPerspectivePairs walks a triangle: with a row loop of its own, or with the general walk
// of any polygon (which the triangle walk must match value for value). Without SSE2 every polygon
// takes the one scalar walk.
enum class TriangleWalk { Fitted, General };

#if !defined(__SSE2__)
template <class Plain>
void WalkPerspective(const ScreenVertex* v, int n, const RasterTarget& target, const PolygonRows* known, RowTable rows,
                     const TexelBounds& b, Plain filler)
{
    auto get = [v](int i, double* out) {
        out[0] = v[i].x;
        out[1] = v[i].u;
        out[2] = v[i].v;
        out[3] = v[i].z;
    };
    WalkRows<4>(v, n, target, known, get, [&](uint8_t* row, int y, const double* l, const double* r) {
        const int x0 = Trunc(l[0]), x1 = Trunc(r[0]);
        if (x1 > x0) {
            PerspectiveSpan<32, false>(row, l, r, nullptr, filler, false, rows, b, x0, x1);
            Widen(target, y, x0, x1);
        }
    });
}
#else
// One edge of WalkPerspectivePairs: its values in two pairs, (u*w, v*w) and (x, w), and their
// increments per row, so that each edge is set and stepped in whole registers.
struct PairEdge {
    int index;
    int step; // the direction of the walk
    int endRow;
    __m128d uv, xw;
    __m128d duv, dxw;

    // FloatEdge::Advance. Each lane takes the very operations of the scalar walk, so every value is
    // the same. Without `Increments` the edge is only placed, for a row that is the polygon's last.
    template <bool Increments = true> bool Advance(int y, const ScreenVertex* v, int n)
    {
        __m128d nextUv = _mm_setzero_pd(), nextXw = _mm_setzero_pd();
        int guard = 0;
        while (endRow <= y) {
            if (++guard > n)
                return false;
            uv = _mm_loadu_pd(&v[index].u);
            xw = _mm_set_pd(v[index].z, v[index].x);
            int i = index + step;
            if (i == n)
                i = 0;
            else if (i < 0)
                i = n - 1;
            index = i;
            nextUv = _mm_loadu_pd(&v[i].u);
            nextXw = _mm_set_pd(v[i].z, v[i].x);
            endRow = Trunc(v[i].y);
        }
        if constexpr (Increments) {
            const __m128d dy = _mm_set1_pd(double(endRow - y));
            duv = _mm_div_pd(_mm_sub_pd(nextUv, uv), dy);
            dxw = _mm_div_pd(_mm_sub_pd(nextXw, xw), dy);
        }
        return true;
    }
    // Places the edge on `from` and sets its increments toward `to`, `rows` rows below: the values
    // and increments Advance gives a segment that starts at `from`.
    void Start(const ScreenVertex& from, const ScreenVertex& to, int rows)
    {
        uv = _mm_loadu_pd(&from.u);
        xw = _mm_set_pd(from.z, from.x);
        const __m128d dy = _mm_set1_pd(double(rows));
        duv = _mm_div_pd(_mm_sub_pd(_mm_loadu_pd(&to.u), uv), dy);
        dxw = _mm_div_pd(_mm_sub_pd(_mm_set_pd(to.z, to.x), xw), dy);
    }
    void Step()
    {
        uv = _mm_add_pd(uv, duv);
        xw = _mm_add_pd(xw, dxw);
    }
};

// The span of one row of WalkPerspectivePairs, from the two edges' values there. Ends shorter
// than a run come from two packed divisions.
template <class Plain> struct PairRow {
    static constexpr int N = 32;
    const RasterTarget& target;
    RowTable rows;
    const TexelBounds& b;
    Plain filler;
    // The texel coordinates us, vs, ue, ve inside the tile are those below these.
    __m128i insideBelow;

    PairRow(const RasterTarget& t, RowTable r, const TexelBounds& bounds, Plain f)
        : target(t),
          rows(r),
          b(bounds),
          filler(f),
          insideBelow(_mm_set_epi32(bounds.vMax + 1, bounds.uMax + 1, bounds.vMax + 1, bounds.uMax + 1))
    {}

    void operator()(uint8_t* row, int y, const PairEdge& left, const PairEdge& right) const
    {
        const __m128d x = _mm_unpacklo_pd(left.xw, right.xw);
        const __m128i xt = _mm_cvttpd_epi32(x);
        int x0 = _mm_cvtsi128_si32(xt), x1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(xt, 1));
        if (x0 == INT_MIN || x1 == INT_MIN) [[unlikely]] {
            x0 = Trunc(_mm_cvtsd_f64(x));
            x1 = Trunc(_mm_cvtsd_f64(_mm_unpackhi_pd(x, x)));
        }
        if (x1 > x0) {
            if (x0 + N > x1) {
                // One piece, from the left edge's coordinates to the right edge's.
                const __m128d l = _mm_div_pd(left.uv, _mm_unpackhi_pd(left.xw, left.xw));
                const __m128d r = _mm_div_pd(right.uv, _mm_unpackhi_pd(right.xw, right.xw));
                const __m128i q = _mm_unpacklo_epi64(_mm_cvttpd_epi32(l), _mm_cvttpd_epi32(r));
                alignas(16) int c[4]; // us, vs, ue, ve
                _mm_store_si128(reinterpret_cast<__m128i*>(c), q);
                // Both ends inside the tile (most spans): Fill would hand the span on as it is.
                const __m128i inside =
                    _mm_and_si128(_mm_cmpgt_epi32(q, _mm_set1_epi32(-1)), _mm_cmplt_epi32(q, insideBelow));
                if (_mm_movemask_epi8(inside) == 0xFFFF) [[likely]] {
                    if constexpr (std::is_same_v<Plain, Copy16>) {
                        const __m128i steps = PackedSpanSteps(x1 - x0, q);
                        Copy16::Copy(row + 2 * x0, x1 - x0, _mm_cvtsi128_si32(q),
                                     _mm_cvtsi128_si32(_mm_shuffle_epi32(q, 1)), _mm_cvtsi128_si32(steps),
                                     _mm_cvtsi128_si32(_mm_shuffle_epi32(steps, 1)), rows);
                    } else {
                        filler(row, x0, x1, c[0], c[2], c[1], c[3], 0, 0, rows);
                    }
                } else {
                    if (_mm_movemask_epi8(_mm_cmpeq_epi32(q, _mm_set1_epi32(INT_MIN))) != 0) {
                        alignas(16) double d[4];
                        _mm_store_pd(d, l);
                        _mm_store_pd(d + 2, r);
                        for (int i = 0; i < 4; ++i)
                            c[i] = Trunc(d[i]);
                    }
                    Fill(filler, row, x0, x1, c[0], c[2], c[1], c[3], 0, 0, rows, b);
                }
            } else {
                alignas(16) double l[4], r[4];
                _mm_store_pd(l, left.xw);
                _mm_store_pd(l + 2, left.uv);
                _mm_store_pd(r, right.xw);
                _mm_store_pd(r + 2, right.uv);
                const double lv[4] = {l[0], l[2], l[3], l[1]};
                const double rv[4] = {r[0], r[2], r[3], r[1]};
                PerspectiveSpan<N, false>(row, lv, rv, nullptr, filler, false, rows, b, x0, x1);
            }
            Widen(target, y, x0, x1);
        }
    }
};

// Any polygon: both edges walked from the top vertex with WalkEdges, each advanced past the
// vertices whose rows it has left.
template <class Plain>
[[gnu::noinline]] void WalkPolygonPairs(const ScreenVertex* v, int n, const Extent& ext, const PairRow<Plain>& draw)
{
    const RasterTarget& target = draw.target;
    const __m128d zero = _mm_setzero_pd();
    // Each set on its own: a copy of one into the other would read back its fields in wider loads
    // than they were written with.
    PairEdge left{ext.top, 1, ext.yTop, zero, zero, zero, zero};
    PairEdge right{ext.top, -1, ext.yTop, zero, zero, zero, zero};
    const int y = ext.yTop;
    if (ext.yBottom == y + 1) {
        // One row (many small polygons): the walk would place each edge and draw it; the steps it
        // would also work out are never taken.
        if (y >= target.bandBottom || y < target.bandTop)
            return;
        if (left.Advance<false>(y, v, n) && right.Advance<false>(y, v, n))
            draw(target.topRow + ptrdiff_t(y) * target.pitch, y, left, right);
        return;
    }
    WalkEdges(
        ext, target, left, right, [&](PairEdge& e, int row) { return e.Advance(row, v, n); },
        [&](uint8_t* row, int y) { draw(row, y, left, right); });
}

// A triangle from its top corner, `l` the next corner down its left edge and `r` down its right,
// in rows leftRow and rightRow (neither above the top row, the lower one the bottom row). The
// general walk starts a segment on its corner's own values, with increments over the rows left
// to that segment's end, and steps every row by additions: so does this one, in one row loop in
// which the edge whose corner is reached first turns toward the other (from the start when that
// corner lies in the top row).
template <class Plain>
void WalkTrianglePairs(const ScreenVertex& top, const ScreenVertex& l, const ScreenVertex& r, int leftRow, int rightRow,
                       const Extent& ext, const PairRow<Plain>& draw)
{
    const RasterTarget& target = draw.target;
    int y = ext.yTop;
    if (ext.yBottom == y)
        return;
    const __m128d zero = _mm_setzero_pd();
    PairEdge left{0, 1, 0, zero, zero, zero, zero}, right{0, -1, 0, zero, zero, zero, zero};
    if (leftRow > y)
        left.Start(top, l, leftRow - y);
    if (rightRow > y)
        right.Start(top, r, rightRow - y);
    const int turn = leftRow < rightRow ? leftRow : rightRow;
    const int end = ext.yBottom < target.bandBottom ? ext.yBottom : target.bandBottom;
    uint8_t* row = target.topRow + ptrdiff_t(y) * target.pitch;
    for (; y < end; ++y) {
        if (y == turn) [[unlikely]] {
            if (leftRow < rightRow)
                left.Start(l, r, rightRow - y);
            else
                right.Start(r, l, leftRow - y);
        }
        if (y >= target.bandTop)
            draw(row, y, left, right);
        left.Step();
        right.Step();
        row += target.pitch;
    }
}

// WalkPerspective with each edge's values held in packed pairs: an edge is set up in two packed
// divisions and stepped in two packed additions. Triangles (every polygon inside the view) take
// their own walk unless `Walk` asks for the general one.
template <TriangleWalk Walk, class Plain>
void WalkPerspectivePairs(const ScreenVertex* v, int n, const RasterTarget& target, const PolygonRows* known,
                          RowTable rows, const TexelBounds& b, Plain filler)
{
    const Extent ext = known ? *known : FindExtent(v, n);
    const PairRow<Plain> draw(target, rows, b, filler);
    if (Walk == TriangleWalk::Fitted && n == 3) {
        // The left edge runs t -> a -> c, the right t -> c -> a.
        const int t = ext.top, a = t == 2 ? 0 : t + 1, c = t == 0 ? 2 : t - 1;
        const int rowA = Trunc(v[a].y), rowC = Trunc(v[c].y);
        // Rows below the top row that end at the bottom row; anything else (a corner that is not a
        // number) takes the general walk.
        if (rowA >= ext.yTop && rowC >= ext.yTop && (rowA > rowC ? rowA : rowC) == ext.yBottom) {
            WalkTrianglePairs(v[t], v[a], v[c], rowA, rowC, ext, draw);
            return;
        }
    }
    WalkPolygonPairs(v, n, ext, draw);
}
#endif

// The plain perspective rasteriser, triangles walked as `Walk` says.
template <TriangleWalk Walk>
void RasterizePlainPerspective(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                               SpanFiller filler, const PolygonRows* known)
{
    const RowTable rows = TileRowTable(tex, target.rowTables);
    const TexelBounds b = BoundsOf(tex);
#if defined(__SSE2__)
    if (filler == SpanCopy16)
        WalkPerspectivePairs<Walk>(v, n, target, known, rows, b, Copy16{});
    else
        WalkPerspectivePairs<Walk>(v, n, target, known, rows, b, filler);
#else
    if (filler == SpanCopy16)
        WalkPerspective(v, n, target, known, rows, b, Copy16{});
    else
        WalkPerspective(v, n, target, known, rows, b, filler);
#endif
}

} // namespace

void RasterizePerspective(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                          SpanFiller filler, const PolygonRows* known)
{
    RasterizePlainPerspective<TriangleWalk::Fitted>(v, n, target, tex, filler, known);
}

void RasterizePerspectiveGeneral(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                                 SpanFiller filler, const PolygonRows* known)
{
    RasterizePlainPerspective<TriangleWalk::General>(v, n, target, tex, filler, known);
}

void RasterizeShadedPerspective(const ScreenVertex* v, int n, const RasterTarget& target, const TextureBlock& tex,
                                const FillerSet& fillers, bool noClamp, const PolygonRows* known)
{
    const RowTable rows = TileRowTable(tex, target.rowTables);
    const TexelBounds b = BoundsOf(tex);
    auto get = [v](int i, double* out) {
        out[0] = v[i].x;
        out[1] = v[i].u;
        out[2] = v[i].v;
        out[3] = v[i].z;
        out[4] = v[i].s;
    };
    WalkRows<5>(v, n, target, known, get, [&](uint8_t* row, int y, const double* l, const double* r) {
        const int x0 = Trunc(l[0]), x1 = Trunc(r[0]);
        if (x1 > x0) {
            PerspectiveSpan<16, true>(row, l, r, &fillers, SpanFiller(nullptr), noClamp, rows, b, x0, x1);
            Widen(target, y, x0, x1);
        }
    });
}

} // namespace zeq
