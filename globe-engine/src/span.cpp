#include "span.h"

#include <cstring>

#include "shade.h"

namespace zeq {

namespace {

enum class Mode { Plain, Full, Gouraud, Clamped };

inline uint16_t Fetch(RowTable rows, int u, int v) { return reinterpret_cast<const uint16_t*>(rows[v >> 16])[u >> 16]; }

// Linear stepping of u, v and s across a span: the step is the difference divided by the pixel
// count, truncated toward zero (computed wide so that no difference can overflow).
struct Stepper {
    int u, v, s, du, dv, ds;
    Stepper(int n, int us, int ue, int vs, int ve, int ss, int se)
        : u(us),
          v(vs),
          s(ss),
          du(int((int64_t(ue) - us) / n)),
          dv(int((int64_t(ve) - vs) / n)),
          ds(int((int64_t(se) - ss) / n))
    {}
    void Next()
    {
        u += du;
        v += dv;
        s += ds;
    }
};

// Produces the RGB565 value of each pixel of a span in order, by mode.
template <Mode M> struct Source {
    Stepper st;
    RowTable rows;
    // Clamped mode: 0 = leading run outside the range, 1 = inside, 2 = trailing run outside.
    int phase = 0;
    bool leadNegative = false;

    Source(int n, int us, int ue, int vs, int ve, int ss, int se, RowTable r)
        : st(n, us, ue, vs, ve, ss, se), rows(r), leadNegative(ss < 0)
    {}

    uint16_t Next()
    {
        const uint16_t t = Fetch(rows, st.u, st.v);
        uint16_t p;
        if constexpr (M == Mode::Plain) {
            p = t;
        } else if constexpr (M == Mode::Full) {
            p = ShadeTexel(t, 255);
        } else if constexpr (M == Mode::Gouraud) {
            // A perspective run's end can lie a little past the polygon's range of shades; such
            // pixels take the nearest level instead of one outside the tables.
            p = ShadeTexel(t, st.s < 0 ? 0 : st.s > 0xFFFFFF ? 255 : st.s >> 16);
        } else {
            const bool inside = st.s >= 0 && st.s <= 0xFFFFFF;
            if (phase == 0 && inside)
                phase = 1;
            if (phase == 1 && !inside)
                phase = 2;
            if (phase == 0)
                p = leadNegative ? t : ShadeTexel(t, 255);
            else if (phase == 1)
                p = ShadeTexel(t, st.s >> 16);
            else
                p = st.s < 0 ? t : ShadeTexel(t, 255);
        }
        st.Next();
        return p;
    }
};

inline uint16_t To555(uint16_t p) { return uint16_t(((p >> 1) & 0x7FE0) | (p & 0x1F)); }

inline void Expand565(uint16_t p, uint8_t& r, uint8_t& g, uint8_t& b)
{
    const unsigned r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
    r = uint8_t((r5 << 3) | (r5 >> 2));
    g = uint8_t((g6 << 2) | (g6 >> 4));
    b = uint8_t((b5 << 3) | (b5 >> 2));
}

// 16-bit surfaces: a lone first pixel up to a 4-byte boundary, then two pixels a store (the left
// one in the low half), then a lone last pixel.
template <Mode M, bool Is555>
void Fill16(uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se, RowTable rows)
{
    const int n = x1 - x0;
    if (n <= 0)
        return;
    Source<M> src(n, us, ue, vs, ve, ss, se, rows);
    auto next = [&] {
        const uint16_t p = src.Next();
        return Is555 ? To555(p) : p;
    };
    uint8_t* out = row + 2 * x0;
    int x = x0;
    if (reinterpret_cast<uintptr_t>(out) & 3) {
        const uint16_t p = next();
        std::memcpy(out, &p, 2);
        out += 2;
        ++x;
    }
    for (; x + 2 <= x1; x += 2, out += 4) {
        const uint32_t lo = next();
        const uint32_t hi = next();
        const uint32_t pair = lo | (hi << 16);
        std::memcpy(out, &pair, 4);
    }
    if (x < x1) {
        const uint16_t p = next();
        std::memcpy(out, &p, 2);
    }
}

template <Mode M, int Bytes>
void FillWide(uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se, RowTable rows)
{
    const int n = x1 - x0;
    if (n <= 0)
        return;
    Source<M> src(n, us, ue, vs, ve, ss, se, rows);
    uint8_t* out = row + Bytes * x0;
    for (int x = x0; x < x1; ++x, out += Bytes) {
        uint8_t r, g, b;
        Expand565(src.Next(), r, g, b);
        out[0] = b;
        out[1] = g;
        out[2] = r;
        if constexpr (Bytes == 4)
            out[3] = 0;
    }
}

// The plain 16-bit filler by its name: the perspective rasteriser knows it and copies such spans inline.
const FillerSet kSet8 = {SpanCopy8, SpanCopy8, SpanCopyShaded8, SpanCopyShaded8};
const FillerSet kSet16 = {SpanCopy16, Fill16<Mode::Full, false>, Fill16<Mode::Gouraud, false>,
                          Fill16<Mode::Clamped, false>};
const FillerSet kSet15 = {Fill16<Mode::Plain, true>, Fill16<Mode::Full, true>, Fill16<Mode::Gouraud, true>,
                          Fill16<Mode::Clamped, true>};
const FillerSet kSet24 = {FillWide<Mode::Plain, 3>, FillWide<Mode::Full, 3>, FillWide<Mode::Gouraud, 3>,
                          FillWide<Mode::Clamped, 3>};
const FillerSet kSet32 = {FillWide<Mode::Plain, 4>, FillWide<Mode::Full, 4>, FillWide<Mode::Gouraud, 4>,
                          FillWide<Mode::Clamped, 4>};

} // namespace

void SpanCopy16(uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se, RowTable rows)
{
    Fill16<Mode::Plain, false>(row, x0, x1, us, ue, vs, ve, ss, se, rows);
}
void SpanFullShade16(uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se, RowTable rows)
{
    Fill16<Mode::Full, false>(row, x0, x1, us, ue, vs, ve, ss, se, rows);
}
void SpanGouraud16(uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se, RowTable rows)
{
    Fill16<Mode::Gouraud, false>(row, x0, x1, us, ue, vs, ve, ss, se, rows);
}
void SpanGouraudClamped16(uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se, RowTable rows)
{
    Fill16<Mode::Clamped, false>(row, x0, x1, us, ue, vs, ve, ss, se, rows);
}

// An 8-bit surface holds palette indices: the texel row's byte u >> 16 is copied as it is.
void SpanCopy8(uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se, RowTable rows)
{
    const int n = x1 - x0;
    if (n <= 0)
        return;
    Stepper st(n, us, ue, vs, ve, ss, se);
    for (int x = x0; x < x1; ++x) {
        row[x] = rows[st.v >> 16][st.u >> 16];
        st.Next();
    }
}
// Shades have no meaning for palette indices: the shaded 8-bit filler copies as the plain one does.
void SpanCopyShaded8(uint8_t* row, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se, RowTable rows)
{
    SpanCopy8(row, x0, x1, us, ue, vs, ve, ss, se, rows);
}

const FillerSet* FillerSetFor(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 8:
        return &kSet8;
    case 16:
        return &kSet16;
    case 15:
        return &kSet15;
    case 24:
        return &kSet24;
    case 32:
        return &kSet32;
    default:
        return nullptr;
    }
}

} // namespace zeq
