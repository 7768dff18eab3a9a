/*
 * Checks the span fillers against a reference and against each other. The reference is
 * zeq_test::ReferenceSpan16 and it covers four shading modes. Each filler writes pixels x0 to x1-1
 * of one row. It steps 16.16 texel coordinates u and v, and a shade, linearly from their start
 * values to their end values. The shade level is s >> 16, so an in-range shade runs from 0 to
 * 0xFFFFFF. The Spans fixture rebuilds the global shade tables before each test, because every
 * filler and zeq::ShadeTexel read them. ShadeTables.Levels sets its own parameters.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine_fixture.h"
#include "shade.h"
#include "span.h"

namespace {

using zeq_test::RefMode;
using zeq_test::TestTile;

class Spans : public ::testing::Test {
protected:
    // Fixed shade parameters, so every Spans test compares against the same tables.
    void SetUp() override
    {
        const ShadeParams p{0, 0, 1, 0.7, 1};
        zeqlibInitShade(&p);
    }
};

// One span: pixels [x0, x1), 16.16 texel coordinates u and v at its start and end, and start and
// end shades.
struct SpanCase {
    int x0, x1, us, ue, vs, ve, ss, se;
};

// Random spans over a 40x30 tile: every start alignment, lengths from 1 to 70, coordinates inside
// the tile, shades inside the range (Gouraud) or anywhere (clamped).
std::vector<SpanCase> RandomSpans(bool shadesInRange, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<SpanCase> cases;
    for (int i = 0; i < 400; ++i) {
        SpanCase c{};
        // x0 runs from 0 to 8, which covers every start alignment. x1 stays at or below 78, inside
        // the 96-pixel test rows.
        c.x0 = int(rng() % 9);
        c.x1 = c.x0 + 1 + int(rng() % 70);
        // Gives a value in [0, size << 16), so the integer part always lands inside the tile.
        auto coord = [&](int size) { return int(rng() % uint32_t(size << 16)); };
        c.us = coord(40);
        c.ue = coord(40);
        c.vs = coord(30);
        c.ve = coord(30);
        if (shadesInRange) {
            c.ss = int(rng() % 0x1000000);
            c.se = int(rng() % 0x1000000);
        } else {
            // Runs from -0x1000000 to 0x1FFFFFF: one whole range below and one above the valid
            // shades.
            c.ss = int(rng() % 0x3000000) - 0x1000000;
            c.se = int(rng() % 0x3000000) - 0x1000000;
        }
        cases.push_back(c);
    }
    return cases;
}

TEST_F(Spans, SixteenBitFillersEqualTheReference)
{
    TestTile tile(40, 30, 11);
    const struct {
        zeq::SpanFiller fast;
        RefMode mode;
        bool inRange;
    } fillers[] = {
        {zeq::SpanCopy16, RefMode::Plain, false},
        {zeq::SpanFullShade16, RefMode::Full, false},
        {zeq::SpanGouraud16, RefMode::Gouraud, true},
        {zeq::SpanGouraudClamped16, RefMode::Clamped, false},
    };
    for (const auto& f : fillers) {
        for (const SpanCase& c : RandomSpans(f.inRange, 7)) {
            // Both rows start with the same sentinel, so a write outside [x0, x1) shows up as a
            // difference.
            std::vector<uint16_t> fast(96, 0x1234), ref(96, 0x1234);
            f.fast(reinterpret_cast<uint8_t*>(fast.data()), c.x0, c.x1, c.us, c.ue, c.vs, c.ve, c.ss, c.se,
                   tile.rows.data());
            zeq_test::ReferenceSpan16(ref.data(), c.x0, c.x1, c.us, c.ue, c.vs, c.ve, c.ss, c.se, tile.rows.data(),
                                      f.mode);
            ASSERT_EQ(fast, ref) << "mode " << int(f.mode) << " span " << c.x0 << ".." << c.x1;
        }
    }
}

// The filler sets of the other depths write the same (shaded) colours in their own format.
TEST_F(Spans, OtherDepthsConvertTheShadedTexel)
{
    TestTile tile(40, 30, 12);
    for (int bpp : {15, 24, 32}) {
        const zeq::FillerSet* set = zeq::FillerSetFor(bpp);
        ASSERT_NE(set, nullptr);
        // Index m is passed as RefMode(m), so this order must match the enum's. Only m == 2,
        // Gouraud, gets in-range shades.
        const zeq::SpanFiller fast[4] = {set->plain, set->full, set->gouraud, set->clamped};
        for (int m = 0; m < 4; ++m) {
            for (const SpanCase& c : RandomSpans(m == 2, 100 + uint32_t(m))) {
                std::vector<uint16_t> ref(96, 0);
                zeq_test::ReferenceSpan16(ref.data(), c.x0, c.x1, c.us, c.ue, c.vs, c.ve, c.ss, c.se, tile.rows.data(),
                                          RefMode(m));
                // The pixel size in bytes: 15 and 16 give 2, 24 gives 3, 32 gives 4.
                const int bytes = bpp == 15 ? 2 : bpp / 8;
                // The row is sized for the widest pixel. For untouched pixels only the first byte
                // is checked against the sentinel.
                std::vector<uint8_t> row(96 * 4, 0xEE);
                fast[m](row.data(), c.x0, c.x1, c.us, c.ue, c.vs, c.ve, c.ss, c.se, tile.rows.data());
                for (int x = 0; x < 96; ++x) {
                    const uint8_t* p = &row[size_t(x * bytes)];
                    if (x < c.x0 || x >= c.x1) {
                        ASSERT_EQ(p[0], 0xEE);
                        continue;
                    }
                    const uint16_t t = ref[size_t(x)];
                    // Splits the 565 reference texel. For example, 0xFFFF gives r5 31, g6 63 and
                    // b5 31.
                    const unsigned r5 = t >> 11, g6 = (t >> 5) & 63, b5 = t & 31;
                    if (bpp == 15) {
                        // 555 keeps the top five green bits. For 0xFFFF this gives 0x7FFF.
                        const uint16_t want = uint16_t(r5 << 10 | (g6 >> 1) << 5 | b5);
                        ASSERT_EQ(uint16_t(p[0] | p[1] << 8), want);
                    } else {
                        // Widens five bits to eight by repeating the high bits. b5 31 gives 255,
                        // and b5 16 gives 128 | 4 = 132.
                        ASSERT_EQ(p[0], (b5 << 3) | (b5 >> 2));
                        ASSERT_EQ(p[1], (g6 << 2) | (g6 >> 4));
                        ASSERT_EQ(p[2], (r5 << 3) | (r5 >> 2));
                        if (bpp == 32) {
                            // The fourth byte of a 32-bit pixel is written as zero.
                            ASSERT_EQ(p[3], 0);
                        }
                    }
                }
            }
        }
    }
    // Depths without a filler set give null.
    EXPECT_EQ(zeq::FillerSetFor(4), nullptr);
    EXPECT_EQ(zeq::FillerSetFor(1), nullptr);
}

// 8-bit surfaces: every filler of the set copies byte u >> 16 of texel row v >> 16, whatever the shades.
TEST_F(Spans, EightBitFillersCopyOneBytePerPixelAndIgnoreShades)
{
    TestTile tile(40, 30, 13);
    const zeq::FillerSet* set = zeq::FillerSetFor(8);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->plain, zeq::SpanCopy8);
    EXPECT_EQ(set->full, zeq::SpanCopy8);
    EXPECT_EQ(set->gouraud, zeq::SpanCopyShaded8);
    EXPECT_EQ(set->clamped, zeq::SpanCopyShaded8);
    // The 8-bit set has two fillers: plain and full share one, Gouraud and clamped share the
    // other. Both get out-of-range shades to show the shades are ignored.
    for (zeq::SpanFiller filler : {zeq::SpanCopy8, zeq::SpanCopyShaded8}) {
        for (const SpanCase& c : RandomSpans(false, 21)) {
            std::vector<uint8_t> row(96, 0xEE);
            filler(row.data(), c.x0, c.x1, c.us, c.ue, c.vs, c.ve, c.ss, c.se, tile.rows.data());
            const int n = c.x1 - c.x0;
            // Steps are taken in 64 bits, because ue - us can overflow int. For example, us 0, ue
            // 10 << 16 and n 5 give du = 2 << 16.
            const int du = int((int64_t(c.ue) - c.us) / n), dv = int((int64_t(c.ve) - c.vs) / n);
            int u = c.us, v = c.vs;
            for (int x = 0; x < 96; ++x) {
                if (x < c.x0 || x >= c.x1) {
                    ASSERT_EQ(row[size_t(x)], 0xEE) << x;
                    continue;
                }
                ASSERT_EQ(row[size_t(x)], tile.rows[size_t(v >> 16)][u >> 16]) << x;
                u += du;
                v += dv;
            }
        }
    }
}

TEST_F(Spans, ClampedSpanFallingThroughTheRangeHasThreeRuns)
{
    // A one-texel tile: every pixel shows how it was shaded.
    TestTile tile(1, 1, 1);
    tile.texels[0] = 0xFFFF;
    // full is the top shade level, 255.
    const uint16_t plain = 0xFFFF, full = zeq::ShadeTexel(0xFFFF, 255);
    std::vector<uint16_t> row(64);
    // From 0x1800000 down to -0x800000 over 32 pixels: 0x100000 a pixel.
    zeq::SpanGouraudClamped16(reinterpret_cast<uint8_t*>(row.data()), 0, 32, 0, 0, 0, 0, 0x1800000, -0x800000,
                              tile.rows.data());
    for (int x = 0; x < 32; ++x) {
        const int s = 0x1800000 - x * 0x100000;
        // Shades above 0xFFFFFF give full, and negative shades give plain. For example, x 8 has s
        // 0x1000000 and gives full. x 9 has s 0xF00000 and gives level 240. x 24 has s 0 and gives
        // level 0. x 25 has s -0x100000 and gives plain.
        const uint16_t want = s > 0xFFFFFF ? full : s < 0 ? plain : zeq::ShadeTexel(0xFFFF, s >> 16);
        EXPECT_EQ(row[size_t(x)], want) << x;
    }
    EXPECT_EQ(row[0], full);
    EXPECT_EQ(row[31], plain);
}

// A perspective run may end a little past the range of shades its polygon holds (its end value
// is extrapolated past the polygon's edge). Such Gouraud pixels take the nearest level: the plain
// texel below the range, the top level above it; never a level wrapped round to the other end.
TEST_F(Spans, GouraudShadesJustOutsideTheRangeTakeTheNearestLevel)
{
    TestTile tile(1, 1, 1);
    tile.texels[0] = 0xFFFF;
    const uint16_t plain = 0xFFFF, full = zeq::ShadeTexel(0xFFFF, 255);
    const struct {
        int s;
        uint16_t want;
    } cases[] = {
        {-1, plain},      {-0x30000, plain}, {-0x10000, plain}, {0, plain},
        {0xFFFFFF, full}, {0x1000000, full}, {0x1030000, full},
    };
    for (const auto& c : cases) {
        std::vector<uint16_t> row(2, 0x1234);
        // A one-pixel span with equal start and end shades. row[1] must keep its sentinel.
        zeq::SpanGouraud16(reinterpret_cast<uint8_t*>(row.data()), 0, 1, 0, 0, 0, 0, c.s, c.s, tile.rows.data());
        EXPECT_EQ(row[0], c.want) << c.s;
        EXPECT_EQ(row[1], 0x1234);
    }
}

TEST_F(Spans, RowIndexEqualToTheHeightReadsTheLastRow)
{
    TestTile tile(4, 3, 5);
    std::vector<uint16_t> row(4);
    // The tile has 3 rows, so v >> 16 here is 3.
    const int v = 3 << 16; // one past the last row
    zeq::SpanCopy16(reinterpret_cast<uint8_t*>(row.data()), 0, 1, 2 << 16, 2 << 16, v, v, 0, 0, tile.rows.data());
    // Row 2 is the last row, read at column u >> 16 = 2.
    EXPECT_EQ(row[0], tile.texels[2 * 4 + 2]);
}

TEST(ShadeTables, Levels)
{
    // With all-zero parameters, every level leaves the texel unchanged.
    ShadeParams p{0, 0, 0, 0, 0};
    zeqlibInitShade(&p);
    for (int level : {0, 100, 255})
        for (int t : {0, 0x1234, 0xFFFF, 0x8410})
            EXPECT_EQ(zeq::ShadeTexel(uint16_t(t), level), t);
    p.blend = 1;
    zeqlibInitShade(&p);
    // At blend 1, the top level takes red to 0, and level 0 keeps it at full, placed in the 565
    // red field.
    EXPECT_EQ(zeq::g_shade.r[255][31], 0);
    EXPECT_EQ(zeq::g_shade.r[0][31], 31 << 11);
    p.blend = 0.7;
    zeqlibInitShade(&p);
    // At blend 0.7, level 128 takes 0.35 of the channel away. Green 63 becomes 40, and blue 20
    // becomes 13.
    EXPECT_EQ(zeq::g_shade.g[128][63], 40 << 5);
    EXPECT_EQ(zeq::g_shade.b[128][20], int(20 - 20 * 0.35));
}

} // namespace
