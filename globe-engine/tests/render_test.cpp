#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/memory.h"
#include "raster.h"
#include "reference_render.h"
#include "render.h"
#include "shade.h"
#include "span_steps.h"

namespace {

using globe_writer::Model;
using globe_writer::Picture;
using zeq_test::RawSurface;
using zeq_test::TempDir;

Picture Gradient(int w, int h)
{
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x, y, uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t(((x * 7) ^ (y * 13)) & 255));
    return p;
}

// Orthographic block: x' = x, y' = y, z' = z - 0.5.
const double kOrtho[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.5};
// Perspective block with the plane z = 0 at z' = -0.5 and x'/z' = -x, so pixels match kOrtho's.
const double kPerspective[12] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, -0.5};
constexpr double kNear = -0.01;

uint16_t Texel(const GlobeModel* m, int tile, int x, int y)
{
    const ModelTile& t = m->tiles[tile];
    return t.texels[size_t(y) * size_t(zeq::TilePitch(t.width) / 2) + size_t(x)];
}

class Render : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (GlobeModel* m : models_)
            zeqlibDestroy(m);
        faults::DisarmAll();
    }
    GlobeModel* Load(const Model& model)
    {
        std::string name = "m";
        name += std::to_string(models_.size());
        GlobeModel* handle = zeq_test::LoadBytes(dir_, globe_writer::Serialize(model), name);
        EXPECT_NE(handle, nullptr);
        if (handle)
            models_.push_back(handle);
        return zeq::ModelOf(handle);
    }
    int Draw(GlobeModel* m, RawSurface& s, const double (&matrix)[12], bool perspective,
             const ShadeParams* shade = nullptr, RowExtents* extents = nullptr)
    {
        const ViewTransform view = zeq_test::MatrixView(matrix);
        SurfaceLockInfo lock = s.Lock();
        return zeq::RenderModelLocked(m, lock, shade, &view, perspective, kNear, extents);
    }

    TempDir dir_;
    std::vector<GlobeModel*> models_; // the handles of the models Load gave out
};

// A quad filling the clip square maps texel (x, y) to pixel (x, y); the last column and row stay
// untouched. Wide enough for perspective spans of several 32-pixel runs.
TEST_F(Render, QuadMapsTexelsToPixelsExactlyInBothProjections)
{
    const int W = 80, H = 24;
    GlobeModel* m = Load(globe_writer::FlatQuad(Gradient(W, H)));
    ASSERT_NE(m, nullptr);
    for (bool perspective : {false, true}) {
        RawSurface s(W, H, 16);
        ASSERT_EQ(Draw(m, s, perspective ? kPerspective : kOrtho, perspective), 1);
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t want = (x < W - 1 && y < H - 1) ? Texel(m, 0, x, y) : 0;
                wrong += s.Pixel(x, y) != want;
            }
        EXPECT_EQ(wrong, 0) << (perspective ? "perspective" : "orthographic");
        EXPECT_TRUE(s.GuardsIntact());
    }
}

TEST_F(Render, ReversedWindingDrawsNothing)
{
    GlobeModel* m = Load(globe_writer::FlatQuad(Gradient(16, 16)));
    ASSERT_NE(m, nullptr);
    // Mirrored in x: the faces turn their backs to the viewer and are culled.
    const double mirrorOrtho[12] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.5};
    const double mirrorPersp[12] = {-0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0, -0.5};
    RawSurface s(16, 16, 16);
    EXPECT_EQ(Draw(m, s, mirrorOrtho, false), 1);
    EXPECT_EQ(Draw(m, s, mirrorPersp, true), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(s.Pixel(x, y), 0u);
    // Handed straight to a rasteriser in the opposite order, the edges swap and no row has x1 > x0.
    zeq_test::TestTile tile(4, 4, 3);
    // Screen rows grow downward: top, bottom-left, bottom-right is the drawing order.
    const zeq::ScreenVertex drawn[3] = {
        {1.5, 1.5, 32768, 32768, -0.5, 0}, {1.5, 12.5, 32768, 32768, -0.5, 0}, {12.5, 12.5, 32768, 32768, -0.5, 0}};
    const zeq::ScreenVertex reversed[3] = {drawn[0], drawn[2], drawn[1]};
    SurfaceLockInfo lock = s.Lock();
    TextureBlock block = tile.Block();
    const zeq::RasterTarget target{lock.topRow, lock.pitch, lock.width, lock.height, nullptr};
    zeq::RasterizeAffine(reversed, 3, target, block, zeq::SpanCopy16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(s.Pixel(x, y), 0u);
    zeq::RasterizeAffine(drawn, 3, target, block, zeq::SpanCopy16);
    EXPECT_NE(s.Pixel(2, 11), 0u);
}

TEST_F(Render, RowExtentsWidenToTheSpansDrawn)
{
    const int W = 20, H = 10;
    GlobeModel* m = Load(globe_writer::FlatQuad(Gradient(W, H), 0.5));
    ASSERT_NE(m, nullptr);
    RawSurface s(W, H, 16);
    std::vector<RowExtents> ext(H + 2, RowExtents{10000, -10000});
    ASSERT_EQ(Draw(m, s, kOrtho, false, nullptr, ext.data()), 1);
    // The quad spans x' and y' in [-0.5, 0.5]: screen x from 0.25 W - 0.25 + 0.5 ...
    const double hw = (W - 1) * 0.5, hh = (H - 1) * 0.5;
    const int left = int(0.5 * hw + 0.5), right = int(1.5 * hw + 0.5);
    const int top = int(0.5 * hh + 0.5), bottom = int(1.5 * hh + 0.5);
    for (int y = 0; y < H + 2; ++y) {
        if (y >= top && y < bottom) {
            EXPECT_EQ(ext[size_t(y)].left, left) << y;
            EXPECT_EQ(ext[size_t(y)].right, right) << y;
        } else {
            EXPECT_EQ(ext[size_t(y)].left, 10000) << y;
            EXPECT_EQ(ext[size_t(y)].right, -10000) << y;
        }
    }
}

// Two quads of different colours; `first` is the model's first quad.
Model TwoQuads(double depthFirst, double depthSecond)
{
    Model m;
    auto addQuad = [&](double half, double depth, int id) {
        const int base = int(m.vertices.size());
        m.vertices.push_back({-half, half, depth});
        m.vertices.push_back({half, half, depth});
        m.vertices.push_back({half, -half, depth});
        m.vertices.push_back({-half, -half, depth});
        m.faces.push_back({{base + 3, base + 2, base + 1}, {0, 3, 3}, {3, 3, 0}, id});
        m.faces.push_back({{base + 3, base + 1, base + 0}, {0, 3, 0}, {3, 0, 0}, id});
    };
    addQuad(0.8, depthFirst, 1);
    addQuad(0.5, depthSecond, 2);
    for (int id : {1, 2}) {
        Picture p(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p.Set(x, y, id == 1 ? 255 : 0, 0, id == 2 ? 255 : 0);
        globe_writer::Tile t;
        t.width = t.height = 4;
        t.id = id;
        t.jpeg = globe_writer::EncodeJpeg(p, {100, false, globe_writer::JpegColour::YCbCr});
        m.tiles.push_back(std::move(t));
    }
    return m;
}

TEST_F(Render, FarBucketsFirstAndEarlierFacesOnTopWithinABucket)
{
    auto centreIsRed = [&](GlobeModel* m) {
        RawSurface s(21, 21, 16);
        EXPECT_EQ(Draw(m, s, kOrtho, false), 1);
        return (s.Pixel(10, 10) >> 11) > 20 && (s.Pixel(10, 10) & 31) < 8;
    };
    // Red (first, large) in front: red covers the centre whatever the order of drawing in the model.
    EXPECT_TRUE(centreIsRed(Load(TwoQuads(0.2, -0.2))));
    // Blue (second, small) in front.
    EXPECT_FALSE(centreIsRed(Load(TwoQuads(-0.2, 0.2))));
    // Same depth: one bucket, walked from its head, so the earlier (red) quad is drawn last.
    EXPECT_TRUE(centreIsRed(Load(TwoQuads(0.0, 0.0))));
}

TEST(DepthBuckets, ThresholdDescent)
{
    double t[31];
    zeq::BuildDepthThresholds(t, 0, 32, zeq::kDepthLevels);
    EXPECT_EQ(t[0], 16);
    EXPECT_EQ(t[1], 8);
    EXPECT_EQ(t[2], 24);
    EXPECT_EQ(t[15], 1);
    EXPECT_EQ(t[30], 31);
    for (double key = 0; key < 32; key += 0.25)
        EXPECT_EQ(zeq::DepthBucketIndex(t, key, zeq::kDepthLevels), int(std::floor(key))) << key;
    // All keys equal: every threshold equals them and every polygon lands in the nearest bucket.
    zeq::BuildDepthThresholds(t, -0.4, -0.4, zeq::kDepthLevels);
    for (double v : t)
        EXPECT_EQ(v, -0.4);
    EXPECT_EQ(zeq::DepthBucketIndex(t, -0.4, zeq::kDepthLevels), 31);
}

// The guess must land where the descent does for every key: on a threshold and either side of it,
// beyond the range, not a number, and with thresholds that coincide, are infinite or are not numbers.
TEST(DepthBuckets, GuessesLandWhereTheDescentDoes)
{
    const double inf = HUGE_VAL, nan = std::nan("");
    struct Range {
        double smallest, largest;
    };
    const Range ranges[] = {{0, 32},         {-1.5, -0.01},    {-0.4, -0.4},
                            {-1e300, 1e300}, {-1, -1 + 1e-12}, {-3, std::nextafter(-3.0, 0)},
                            {-inf, -0.5},    {-1, inf},        {nan, -0.5}};
    std::mt19937 random(3);
    for (const Range& r : ranges) {
        double t[zeq::kDepthThresholds];
        zeq::BuildDepthThresholds(t, r.smallest, r.largest, zeq::kDepthLevels);
        zeq::BucketBounds bounds;
        zeq::BuildBucketBounds(t, &bounds);
        const double scale = zeq::kDepthBuckets / (r.largest - r.smallest);
        std::vector<double> keys = {r.smallest, r.largest, nan, inf, -inf, 0.0, -0.0};
        for (double v : t) {
            keys.push_back(v);
            keys.push_back(std::nextafter(v, inf));
            keys.push_back(std::nextafter(v, -inf));
        }
        std::uniform_real_distribution<double> between(-2, 2);
        for (int i = 0; i < 200; ++i)
            keys.push_back(between(random));
        for (double key : keys) {
            EXPECT_EQ(zeq::GuessedDepthBucket(t, bounds, key, r.smallest, scale),
                      zeq::DepthBucketIndex(t, key, zeq::kDepthLevels))
                << "keys " << r.smallest << " to " << r.largest << ", key " << key;
        }
    }
}

zeq::ClipVertex CV(double x, double y, double z, double u = 0, double v = 0, double s = 0)
{
    return {{x, y, z, u, v, s}};
}

TEST(Clipping, RangeClipFollowsTheRegionTable)
{
    zeq::ClipVertex dst[zeq::kMaxClipVertices];
    // Below -> exactly lo emits only the vertex; a cut is made on the way back below.
    const zeq::ClipVertex tri[3] = {CV(-1, 0, 0), CV(0, 1, 0), CV(1, 0, 0)};
    ASSERT_EQ(zeq::ClipPolygonRange(dst, tri, 3, 0, 2, 2, 0), 3);
    EXPECT_EQ(dst[0].c[0], 0); // I(lo) on the edge from (1, 0) to (-1, 0)
    EXPECT_EQ(dst[0].c[1], 0);
    EXPECT_EQ(dst[1].c[1], 1); // V exactly at lo
    EXPECT_EQ(dst[2].c[0], 1);
    // Crossing the whole slab in one edge gives both cuts, in the order of travel.
    const zeq::ClipVertex wide[3] = {CV(-2, 0, 0, 0), CV(2, 0, 0, 400), CV(0, 1, 0, 200)};
    const int n = zeq::ClipPolygonRange(dst, wide, 3, -1, 1, 2, 0);
    // (0,1) -> (-2,0): I(lo); (-2,0) -> (2,0): I(lo), I(hi); (2,0) -> (0,1): I(hi), V.
    ASSERT_EQ(n, 5);
    const double want[5][2] = {{-1, 100}, {-1, 100}, {1, 300}, {1, 300}, {0, 200}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dst[i].c[0], want[i][0]) << i;
        EXPECT_EQ(dst[i].c[3], want[i][1]) << i; // u interpolated with the cut
    }
    // Entirely beyond one bound: dropped.
    const zeq::ClipVertex out[3] = {CV(3, 0, 0), CV(4, 1, 0), CV(5, 0, 0)};
    EXPECT_LT(zeq::ClipPolygonRange(dst, out, 3, -1, 1, 2, 0), 3);
}

TEST(Clipping, NearPlaneCutsInPerspectiveAndZeroInOrthographic)
{
    // A triangle reaching behind the near plane, inside the side planes.
    zeq::ClipVertex poly[zeq::kMaxClipVertices] = {CV(0, 0, -0.5, 0, 0, 100), CV(0.001, 0, 0.1, 65536, 0, 200),
                                                   CV(0, 0.001, 0.1, 0, 65536, 300)};
    int n = zeq::ClipPolygonPerspective(poly, 3, 3, kNear);
    ASSERT_GE(n, 3);
    int onNear = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_LE(poly[i].c[2], kNear + 1e-12);
        EXPECT_LE(std::fabs(poly[i].c[0]), -poly[i].c[2] + 1e-12);
        onNear += std::fabs(poly[i].c[2] - kNear) < 1e-12;
    }
    EXPECT_GE(onNear, 2);
    zeq::ClipVertex ortho[zeq::kMaxClipVertices] = {CV(0, 0, -0.5), CV(0.5, 0, -0.5), CV(0, 0.5, 0.5)};
    n = zeq::ClipPolygonOrtho(ortho, 3, 2);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i)
        EXPECT_LE(ortho[i].c[2], 0.0);
    // All three corners beyond one plane: dropped by that stage.
    zeq::ClipVertex behind[zeq::kMaxClipVertices] = {CV(0, 0, 0.5), CV(0.1, 0, 0.6), CV(0, 0.1, 0.7)};
    EXPECT_EQ(zeq::ClipPolygonPerspective(behind, 3, 2, kNear), 0);
    // Untouched when inside.
    zeq::ClipVertex inside[zeq::kMaxClipVertices] = {CV(0, 0, -0.5), CV(0.1, 0, -0.5), CV(0, 0.1, -0.5)};
    EXPECT_EQ(zeq::ClipPolygonPerspective(inside, 3, 2, kNear), 3);
    EXPECT_EQ(inside[1].c[0], 0.1);
}

TEST_F(Render, QuadCrossingTheNearPlaneIsCutNotDropped)
{
    // Tilted so that its top edge reaches behind the near plane.
    GlobeModel* m = Load(globe_writer::FlatQuad(Gradient(16, 16), 0.5));
    ASSERT_NE(m, nullptr);
    const double tilt[12] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0.6, 0, -0.3};
    RawSurface s(64, 64, 16);
    ASSERT_EQ(Draw(m, s, tilt, true), 1);
    int drawn = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            drawn += s.Pixel(x, y) != 0;
    EXPECT_GT(drawn, 200);
    EXPECT_TRUE(s.GuardsIntact());
}

TEST_F(Render, ShadeClassesPickTheirFillers)
{
    const ShadeParams shade{0, 0, 1, 0.8, 1};
    zeqlibInitShade(&shade);
    // One flat colour, decoded without dither: the shaded rasteriser's integer walk may pick a
    // neighbouring texel, so only the shading is checked here.
    const int W = 24, H = 16;
    Picture flat(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            flat.Set(x, y, 200, 120, 60);
    GlobeModel* m = Load(globe_writer::FlatQuad(flat));
    ASSERT_NE(m, nullptr);
    zeqlibSetComprParams(models_.back(), 4); // m's handle
    struct Case {
        double shade;
        int level; // -1: plain texel
    } cases[] = {{2e7, 255}, {-5, -1}, {double(0x80 << 16), 0x80}, {double(0x3F << 16) + 0.4, 0x3F}};
    for (bool perspective : {false, true}) {
        for (const Case& c : cases) {
            for (int i = 0; i < m->vertexCount; ++i)
                m->vertices[i].shade = c.shade;
            RawSurface s(W, H, 16);
            ASSERT_EQ(Draw(m, s, perspective ? kPerspective : kOrtho, perspective, &shade), 1);
            const uint16_t t = Texel(m, 0, 0, 0);
            int wrong = 0;
            for (int y = 0; y < H - 1; ++y)
                for (int x = 0; x < W - 1; ++x)
                    wrong += s.Pixel(x, y) != (c.level < 0 ? t : zeq::ShadeTexel(t, c.level));
            EXPECT_EQ(wrong, 0) << "shade " << c.shade << (perspective ? " perspective" : "");
            // Without a shade block the same model draws the plain texture.
            RawSurface plain(W, H, 16);
            ASSERT_EQ(Draw(m, plain, perspective ? kPerspective : kOrtho, perspective, nullptr), 1);
            EXPECT_EQ(plain.Pixel(3, 3), Texel(m, 0, 3, 3));
        }
    }
}

TEST_F(Render, EmptyModelDrawsNothingAndUnknownDepthsRefuse)
{
    Model empty;
    empty.vertices = {{0, 0, 1}};
    GlobeModel* m = Load(empty);
    ASSERT_NE(m, nullptr);
    RawSurface s(8, 8, 16);
    s.Fill(0x33);
    EXPECT_EQ(Draw(m, s, kOrtho, false), 1);
    EXPECT_EQ(s.Pixel(4, 4), 0x3333u);
    GlobeModel* quad = Load(globe_writer::FlatQuad(Gradient(8, 8)));
    for (int bpp : {4, 1}) {
        RawSurface t(8, 8, 8);
        SurfaceLockInfo lock = t.Lock();
        lock.bitsPerPixel = bpp;
        const ViewTransform view = zeq_test::MatrixView(kOrtho);
        EXPECT_EQ(zeq::RenderModelLocked(quad, lock, nullptr, &view, 0, kNear, nullptr), 0) << bpp;
        EXPECT_EQ(t.Pixel(3, 3), 0u);
    }
    // 8, 15, 24 and 32 bits draw.
    for (int bpp : {8, 15, 24, 32}) {
        RawSurface t(8, 8, bpp);
        EXPECT_EQ(Draw(quad, t, kOrtho, false), 1) << bpp;
        EXPECT_NE(t.Pixel(3, 3), 0u) << bpp;
    }
}

TEST_F(Render, AllocationFailureDrawsNothing)
{
    GlobeModel* m = Load(globe_writer::FlatQuad(Gradient(8, 8)));
    ASSERT_NE(m, nullptr);
    zeq::ReleaseRenderScratch(m);
    RawSurface s(8, 8, 16);
    for (int skip = 0; skip < 3; ++skip) {
        zeq::ReleaseRenderScratch(m);
        faults::Arm("HeapAlloc", skip);
        EXPECT_EQ(Draw(m, s, kOrtho, false), 0) << skip;
        faults::DisarmAll();
        EXPECT_EQ(s.Pixel(3, 3), 0u);
    }
    EXPECT_EQ(Draw(m, s, kOrtho, false), 1);
    EXPECT_NE(s.Pixel(3, 3), 0u);
}

// ---- rasterisers driven directly ----------------------------------------------------------------

struct Call {
    int x0, x1, us, ue;
};
std::vector<Call> g_calls;
void Record(uint8_t*, int x0, int x1, int us, int ue, int, int, int, int, zeq::RowTable)
{
    g_calls.push_back({x0, x1, us, ue});
}

TEST(Rasterisers, PerspectiveSpansRunIn32PixelPieces)
{
    zeq_test::TestTile tile(64, 4, 1);
    RawSurface s(128, 4, 16);
    SurfaceLockInfo lock = s.Lock();
    const zeq::RasterTarget target{lock.topRow, lock.pitch, lock.width, lock.height, nullptr};
    const TextureBlock block = tile.Block();
    for (const auto& [right, runs] :
         std::vector<std::pair<double, std::vector<std::pair<int, int>>>>{{40.5, {{0, 32}, {32, 40}}},
                                                                          {32.5, {{0, 32}}},
                                                                          {31.5, {{0, 31}}},
                                                                          {70.2, {{0, 32}, {32, 64}, {64, 70}}}}) {
        // A rectangle two rows tall at constant w = -2: u*w runs from 0 to -2 * 60 * 65536.
        const double w = -2, ur = 60.0 * 65536;
        const zeq::ScreenVertex v[4] = {{0.5, 0.5, 0, 0, w, 0},
                                        {0.5, 2.5, 0, 0, w, 0},
                                        {right, 2.5, ur * w, 0, w, 0},
                                        {right, 0.5, ur * w, 0, w, 0}};
        g_calls.clear();
        zeq::RasterizePerspective(v, 4, target, block, Record);
        ASSERT_EQ(g_calls.size(), 2 * runs.size()) << right;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(g_calls[i].x0, runs[i].first);
            EXPECT_EQ(g_calls[i].x1, runs[i].second);
            if (i > 0) {
                EXPECT_EQ(g_calls[i].us, g_calls[i - 1].ue); // each run starts where the last ended
            }
        }
        // The last run ends on the right edge's exact value (clamped into the tile).
        EXPECT_EQ(g_calls[runs.size() - 1].ue, int(ur));
    }
}

// A full perspective run ends on values extrapolated up to a pixel past the polygon's right edge,
// which can lie outside the tile although every pixel of the run reads inside it: those pixels are
// the ones the span's own ends give. Only pixels whose own coordinates leave the tile are held at
// its edge texel.
TEST(Rasterisers, PerspectiveRunsOvershootingTheTileKeepTheirSteps)
{
    zeq_test::TestTile tile(256, 2, 9);
    const TextureBlock block = tile.Block();
    const struct {
        double left, right, ul, ur;
    } cases[] = {
        // One full run [10, 42) whose end lies 0.4 pixel past the right edge, beyond texel 255.
        {10.9, 42.5, 32768, 255 * 65536 + 32768},
        // The same leftward, from the last texel toward the first.
        {10.9, 42.5, 255 * 65536 + 32768, 32768},
        // Remainder runs whose own pixels leave the tile on the right and on the left.
        {0.5, 20.5, 32768, 300 * 65536},
        {0.5, 20.5, 200 * 65536 + 32768, -40 * 65536},
    };
    for (const auto& c : cases) {
        RawSurface s(64, 2, 16);
        SurfaceLockInfo lock = s.Lock();
        const zeq::RasterTarget target{lock.topRow, lock.pitch, lock.width, lock.height, nullptr};
        // One row (y from 0.5 to 1.5) at w = 1, so u*w is u.
        const zeq::ScreenVertex v[4] = {{c.left, 0.5, c.ul, 32768, 1, 0},
                                        {c.left, 1.5, c.ul, 32768, 1, 0},
                                        {c.right, 1.5, c.ur, 32768, 1, 0},
                                        {c.right, 0.5, c.ur, 32768, 1, 0}};
        zeq::RasterizePerspective(v, 4, target, block, zeq::SpanCopy16);
        const int x0 = int(c.left), x1 = int(c.right), n = x1 - x0;
        const int us = int(c.ul);
        const int ue = n >= 32 ? int(c.ul + (c.ur - c.ul) * 32 / (c.right - c.left)) : int(c.ur);
        const int du = (ue - us) / (n >= 32 ? 32 : n);
        for (int x = x0; x < x1; ++x) {
            const int texel = std::clamp((us + (x - x0) * du) >> 16, 0, 255);
            EXPECT_EQ(s.Pixel(x, 0), tile.texels[size_t(texel)]) << c.left << ".." << c.right << " x " << x;
        }
        EXPECT_TRUE(s.GuardsIntact());
    }
}

TEST(Rasterisers, ShadedAffineWalksEdgesExactly)
{
    zeq_test::TestTile tile(8, 8, 1);
    RawSurface s(64, 64, 16);
    SurfaceLockInfo lock = s.Lock();
    std::vector<RowExtents> ext(64, RowExtents{1000, -1000});
    const zeq::RasterTarget target{lock.topRow, lock.pitch, lock.width, lock.height, ext.data()};
    const TextureBlock block = tile.Block();
    // Left edge from (20.7, 1.2) down to (5.9, 31.4); right edge straight down at x = 40.
    const zeq::ScreenVertex v[4] = {{20.7, 1.2, 32768, 32768, 0, 100},
                                    {5.9, 31.4, 32768, 32768, 0, 100},
                                    {40.2, 31.6, 32768, 32768, 0, 100},
                                    {40.2, 1.2, 32768, 32768, 0, 100}};
    const zeq::FillerSet set{Record, Record, Record, Record};
    g_calls.clear();
    zeq::RasterizeShadedAffine(v, 4, target, block, set, true);
    ASSERT_EQ(g_calls.size(), 30u); // rows 1 .. 30
    const int dx = 5 - 20, dy = 31 - 1;
    for (int k = 0; k < 30; ++k) {
        const int q = (k * dx - (dy - 1)) / dy; // floor for the negative numerator
        EXPECT_EQ(g_calls[size_t(k)].x0, 20 + q) << k;
        EXPECT_EQ(ext[size_t(1 + k)].left, 20 + q);
    }
}

struct Choice {
    char filler;
    int x0, x1;
};
std::vector<Choice> g_choices;
template <char C> void Pick(uint8_t*, int x0, int x1, int, int, int, int, int, int, zeq::RowTable)
{
    g_choices.push_back({C, x0, x1});
}

std::string Filled()
{
    std::string out;
    for (const Choice& c : g_choices)
        out += c.filler;
    return out;
}

// The shaded rasterisers pick a filler per row (affine) or per run (perspective) from the shades
// at the span's ends: Gouraud inside the range, plain below, full shade above, clamped across;
// the no-clamp flag means Gouraud throughout.
TEST(Rasterisers, ShadedFillerChoice)
{
    zeq_test::TestTile tile(8, 8, 1);
    RawSurface s(128, 16, 16);
    SurfaceLockInfo lock = s.Lock();
    const zeq::RasterTarget target{lock.topRow, lock.pitch, lock.width, lock.height, nullptr};
    const TextureBlock block = tile.Block();
    const zeq::FillerSet set{Pick<'p'>, Pick<'f'>, Pick<'g'>, Pick<'c'>};
    auto rect = [](double top, double bottom, double left, double right, double w) {
        std::vector<zeq::ScreenVertex> v = {{0.5, 0.5, 0, 0, w, top * w},
                                            {0.5, 4.5, 0, 0, w, bottom * w},
                                            {100.5, 4.5, 0, 0, w, bottom * w},
                                            {100.5, 0.5, 0, 0, w, top * w}};
        v[0].s = v[1].s = left * w; // left column
        v[2].s = v[3].s = right * w;
        return v;
    };
    const double below = -300, inside = 0x400000, above = 0x1800000;
    for (bool perspective : {false, true}) {
        const double w = perspective ? -2 : 1;
        const auto run = [&](const std::vector<zeq::ScreenVertex>& v, bool noClamp) {
            g_choices.clear();
            if (perspective)
                zeq::RasterizeShadedPerspective(v.data(), 4, target, block, set, noClamp);
            else
                zeq::RasterizeShadedAffine(v.data(), 4, target, block, set, noClamp);
            return Filled();
        };
        // Per row: 4 rows of 100 pixels; per run in perspective: 6 runs of 16 and one of 4 a row.
        const std::string unit = perspective ? "xxxxxxx" : "x";
        auto rows = [&](char c) {
            std::string r;
            for (int i = 0; i < 4; ++i)
                for (size_t k = 0; k < unit.size(); ++k)
                    r += c;
            return r;
        };
        EXPECT_EQ(run(rect(0, 0, below, below, w), false), rows('p'));
        EXPECT_EQ(run(rect(0, 0, above, above, w), false), rows('f'));
        EXPECT_EQ(run(rect(0, 0, inside, inside, w), false), rows('g'));
        EXPECT_EQ(run(rect(0, 0, below, above, w), false).substr(0, 1), "c");
        EXPECT_EQ(run(rect(0, 0, below, above, w), true), rows('g'));
        if (perspective) {
            // Runs inside one row: the left runs stay below the range, the right ones rise above it.
            const std::string row = run(rect(0, 0, -double(0x800000), double(0x1800000), w), false).substr(0, 7);
            EXPECT_EQ(row, "pcggcff");
        }
    }
}

// Texel coordinates and shades beyond what an int holds, or not numbers at all (a degenerate view
// block gives them), saturate as the reference rasterisers saturate them: every span handed to the
// fillers, with its filler, is the same. The rasterisers that walk their edges in doubles take
// such values; the shaded affine one steps its edges in ints and is only given what the loader
// and the shade guard let through.
struct SpanCall {
    char filler;
    int x0, x1, us, ue, vs, ve, ss, se;
    bool operator==(const SpanCall&) const = default;
};
std::vector<SpanCall> g_spans;
template <char C> void Keep(uint8_t*, int x0, int x1, int us, int ue, int vs, int ve, int ss, int se, zeq::RowTable)
{
    g_spans.push_back({C, x0, x1, us, ue, vs, ve, ss, se});
}

TEST(Rasterisers, ValuesBeyondIntegersSaturateLikeTheReference)
{
    zeq_test::TestTile tile(8, 8, 1);
    RawSurface s(64, 16, 16);
    SurfaceLockInfo lock = s.Lock();
    const zeq::RasterTarget target{lock.topRow, lock.pitch, lock.width, lock.height, nullptr};
    const TextureBlock block = tile.Block();
    const zeq::FillerSet set{Keep<'p'>, Keep<'f'>, Keep<'g'>, Keep<'c'>};
    const double nan = std::nan(""), big = 3e9, inside = 0x40000;
    struct Corners {
        double u, v, s;
    };
    // The third corner's values; the others keep texel and shade values inside their ranges.
    const Corners cases[] = {{big, inside, inside},
                             {-big, inside, inside},
                             {inside, 2147483648.0, inside},
                             {inside, -2147483648.5, inside},
                             {2147483647.5, -big, inside},
                             {nan, inside, inside},
                             {inside, nan, inside},
                             {inside, inside, nan},
                             {inside, inside, 1e300},
                             {inside, inside, -1e300},
                             {inside, inside, -2147483649.0}};
    using Plain = void (*)(const zeq::ScreenVertex*, int, const zeq::RasterTarget&, const TextureBlock&,
                           zeq::SpanFiller, const zeq::PolygonRows*);
    for (bool perspective : {false, true}) {
        const double w = perspective ? -0.5 : 1;
        const Plain plain = perspective ? zeq::RasterizePerspective : zeq::RasterizeAffine;
        const auto refPlain = perspective ? zeq_reference::RasterizePerspective : zeq_reference::RasterizeAffine;
        for (const Corners& c : cases) {
            const zeq::ScreenVertex v[3] = {{0.5, 0.5, inside * w, inside * w, w, inside * w},
                                            {2.5, 14.5, inside * w, inside * w, w, inside * w},
                                            {60.5, 7.5, c.u * w, c.v * w, w, c.s * w}};
            const zeq::PolygonRows rows = zeq::RowsOf(v, 3);
            for (bool noClamp : {false, true}) {
                g_spans.clear();
                if (perspective)
                    zeq::RasterizeShadedPerspective(v, 3, target, block, set, noClamp, &rows);
                plain(v, 3, target, block, Keep<'p'>, nullptr);
                const std::vector<SpanCall> got = g_spans;
                g_spans.clear();
                if (perspective)
                    zeq_reference::RasterizeShadedPerspective(v, 3, target, block, set, noClamp);
                refPlain(v, 3, target, block, Keep<'p'>);
                ASSERT_FALSE(got.empty());
                EXPECT_TRUE(got == g_spans) << "perspective " << perspective << " case " << (&c - cases) << " noClamp "
                                            << noClamp;
            }
        }
    }
}

// A corner for the perspective rasterisers at (x, y), texel (u, v), depth factor w: they take u and v
// in 16.16, multiplied by w, and w in place of z.
zeq::ScreenVertex PerspectiveCorner(double x, double y, double u, double v, double w)
{
    return zeq::ScreenVertex{x, y, u * 65536 * w, v * 65536 * w, w, 0};
}

// The perspective rasteriser steps both edges in packed pairs and copies 16-bit spans inline; small
// polygons (one or two rows, slivers, corners sharing a row, spans about a run long, coordinates
// leaving the tile or the int range, bands cutting them) must give exactly the reference's pixels
// and row extents, with the inline copy and with a filler called through its pointer.
TEST(Rasterisers, SmallPerspectivePolygonsMatchTheReference)
{
    zeq_test::TestTile tile(64, 33, 5);
    const TextureBlock block = tile.Block();
    constexpr int W = 80, H = 16;
    struct Polygon {
        const char* what;
        std::vector<zeq::ScreenVertex> v; // u, v as texel coordinates (16.16), z as w
    };
    const auto corner = PerspectiveCorner;
    std::vector<Polygon> table = {
        {"one row", {corner(3.2, 4.1, 1, 1, -2), corner(9.7, 4.9, 20, 3, -1), corner(5.5, 4.6, 8, 30, -3)}},
        {"two rows", {corner(3.2, 4.1, 1, 1, -2), corner(4.4, 5.9, 2, 30, -2.5), corner(9.7, 5.2, 30, 3, -1)}},
        {"top corners share a row",
         {corner(2.5, 3.5, 0.5, 0.5, -1), corner(6.5, 6.5, 20, 20, -1), corner(12.5, 3.7, 40, 0.5, -1)}},
        {"bottom corners share a row",
         {corner(6.1, 1.2, 10, 0.5, -1), corner(2.3, 7.8, 0.5, 30, -2), corner(11.9, 7.1, 50, 30, -3)}},
        {"sliver", {corner(4.0, 0.5, 1, 1, -1), corner(4.3, 12.5, 1, 32, -1.5), corner(4.2, 6.0, 1.5, 16, -1.2)}},
        {"31 pixels",
         {corner(0.5, 2.5, 0.5, 1, -1), corner(0.5, 3.5, 0.5, 1, -1), corner(31.9, 3.5, 63, 1, -1),
          corner(31.9, 2.5, 63, 1, -1)}},
        {"32 pixels",
         {corner(0.7, 2.5, 0.5, 1, -1), corner(0.7, 3.5, 0.5, 1, -1), corner(32.2, 3.5, 63, 1, -4),
          corner(32.2, 2.5, 63, 1, -4)}},
        {"33 pixels",
         {corner(0.5, 2.5, 0.5, 1, -1), corner(0.5, 4.5, 0.5, 1, -1), corner(33.5, 4.5, 63, 1, -2),
          corner(33.5, 2.5, 63, 1, -2)}},
        {"past the tile", {corner(1.5, 1.5, -3, 1, -1), corner(3.5, 9.5, 70, 40, -1), corner(40.5, 5.5, 66, -2, -1)}},
        {"beyond ints", {corner(1.5, 1.5, 1, 1, -1), corner(3.5, 3.5, 1e6, 1, -1), corner(20.5, 2.5, 1, -1e6, -1)}},
        {"pentagon",
         {corner(10, 1, 5, 1, -1), corner(3, 5, 1, 15, -2), corner(6, 11, 10, 30, -3), corner(15, 10, 40, 30, -2),
          corner(18, 4, 60, 10, -1)}},
    };
    // Small random triangles on the surface, at any sub-pixel position and depth.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> px(0.0, 40.0), py(0.0, 12.0), d(-3.0, 3.0), t(-1.0, 65.0), w(-4, -0.25);
    for (int i = 0; i < 2000; ++i) {
        const double x = px(random), y = py(random);
        table.push_back({"random", {}});
        for (int c = 0; c < 3; ++c)
            table.back().v.push_back(corner(std::max(0.0, x + d(random)), std::max(0.0, y + d(random)), t(random),
                                            t(random) / 2, w(random)));
    }
    struct Band {
        int top, bottom;
    };
    for (const auto& [name, filler] : std::vector<std::pair<const char*, zeq::SpanFiller>>{
             {"inline copy", zeq::SpanCopy16}, {"through the pointer", zeq::SpanFullShade16}}) {
        for (const Band band : {Band{INT32_MIN, INT32_MAX}, Band{3, 5}, Band{6, INT32_MAX}}) {
            for (size_t i = 0; i < table.size(); ++i) {
                const Polygon& poly = table[i];
                const int n = int(poly.v.size());
                RawSurface got(W, H, 16), want(W, H, 16);
                got.Fill(0x5A);
                want.Fill(0x5A);
                const RowExtents untouched{1000, -1000};
                std::vector<RowExtents> gotRows(H, untouched), wantRows(H, untouched);
                SurfaceLockInfo a = got.Lock(), b = want.Lock();
                zeq::RasterTarget ta{a.topRow, a.pitch, a.width, a.height, gotRows.data(), band.top, band.bottom};
                // The reference draws every row: outside the band, nothing may be drawn.
                const zeq::RasterTarget tb{b.topRow, b.pitch, b.width, b.height, wantRows.data()};
                const zeq::PolygonRows rows = zeq::RowsOf(poly.v.data(), n);
                zeq::RasterizePerspective(poly.v.data(), n, ta, block, filler, &rows);
                zeq_reference::RasterizePerspective(poly.v.data(), n, tb, block, filler);
                int differing = 0;
                for (int y = 0; y < H; ++y) {
                    const bool inBand = y >= band.top && y < band.bottom;
                    for (int x = 0; x < W; ++x)
                        differing += got.Pixel(x, y) != (inBand ? want.Pixel(x, y) : 0x5A5Au);
                    const RowExtents expected = inBand ? wantRows[y] : untouched;
                    EXPECT_EQ(gotRows[y].left, expected.left) << poly.what << " " << i << " row " << y;
                    EXPECT_EQ(gotRows[y].right, expected.right) << poly.what << " " << i << " row " << y;
                }
                EXPECT_EQ(differing, 0) << name << ", " << poly.what << " " << i << ", band " << band.top;
                EXPECT_TRUE(got.GuardsIntact()) << poly.what << " " << i;
            }
        }
    }
}

// Triangles take their own walk, one row loop from the top corner; it must give every row
// the values of the general walk: triangles with corners sharing a row (top, bottom, all three),
// of zero or one row, with corners exactly on row boundaries, slivers, and each corner on top in
// both windings, drawn whole and in bands.
TEST(Rasterisers, TheTriangleWalkMatchesTheGeneralWalk)
{
    zeq_test::TestTile tile(64, 33, 9);
    const TextureBlock block = tile.Block();
    constexpr int W = 80, H = 16;
    const auto corner = PerspectiveCorner;
    struct Triangle {
        const char* what;
        zeq::ScreenVertex v[3];
    };
    std::vector<Triangle> table = {
        {"flat top", {corner(2.5, 3.5, 1, 1, -1), corner(12.5, 3.2, 40, 1, -2), corner(6.5, 9.5, 20, 30, -1)}},
        {"flat top on a boundary",
         {corner(2.5, 3.0, 1, 1, -1), corner(12.5, 3.0, 40, 1, -2), corner(6.5, 9.0, 20, 30, -1)}},
        {"flat bottom", {corner(6.5, 1.5, 20, 1, -1), corner(2.5, 8.7, 1, 30, -3), corner(14.5, 8.1, 60, 30, -1)}},
        {"all in one row", {corner(1.5, 5.1, 1, 1, -1), corner(30.5, 5.9, 60, 2, -2), corner(15.0, 5.5, 30, 30, -1)}},
        {"on one boundary", {corner(1.5, 5.0, 1, 1, -1), corner(30.5, 5.0, 60, 2, -2), corner(15.0, 5.0, 30, 30, -1)}},
        {"one row", {corner(1.5, 5.1, 1, 1, -1), corner(30.5, 6.0, 60, 2, -2), corner(15.0, 5.5, 30, 30, -1)}},
        {"one row, bottom corners apart",
         {corner(9.5, 5.0, 1, 1, -1), corner(1.5, 6.0, 60, 2, -2), corner(30.5, 5.9, 30, 30, -1)}},
        {"middle corner a row below the top",
         {corner(9.5, 2.9, 1, 1, -1), corner(1.5, 3.0, 60, 2, -2), corner(30.5, 12.0, 30, 30, -4)}},
        {"middle corner a row above the bottom",
         {corner(9.5, 2.0, 1, 1, -1), corner(1.5, 11.0, 60, 2, -2), corner(30.5, 12.0, 30, 30, -4)}},
        {"sliver", {corner(4.0, 0.5, 1, 1, -1), corner(4.3, 14.5, 1, 32, -1.5), corner(4.2, 6.0, 1.5, 16, -1.2)}},
        {"wider than a run",
         {corner(0.5, 1.5, 0.5, 1, -1), corner(75.5, 4.5, 63, 10, -3), corner(20.5, 15.5, 10, 32, -2)}},
        {"whole surface", {corner(0, 0, 0.5, 0.5, -1), corner(80, 0, 63, 0.5, -2), corner(0, 16, 0.5, 32, -1)}},
        {"past the tile", {corner(1.5, 1.5, -3, 1, -1), corner(3.5, 9.5, 70, 40, -1), corner(40.5, 5.5, 66, -2, -1)}},
    };
    // Small random triangles; a third of the corners lie exactly on a row boundary.
    std::mt19937 random(29);
    std::uniform_real_distribution<double> px(0.0, 60.0), d(-4.0, 4.0), t(-1.0, 65.0), w(-4, -0.25);
    std::uniform_int_distribution<int> py(0, 13), onBoundary(0, 2);
    for (int i = 0; i < 1000; ++i) {
        const double x = px(random), y = py(random);
        Triangle tri{"random", {}};
        for (zeq::ScreenVertex& c : tri.v) {
            double cy = std::clamp(y + d(random) * (i % 3 == 0 ? 0.25 : 1.0), 0.0, double(H));
            if (onBoundary(random) == 0)
                cy = std::floor(cy);
            c = corner(std::clamp(x + d(random) * 3, 0.0, double(W)), cy, t(random), t(random) / 2, w(random));
        }
        table.push_back(tri);
    }
    struct Band {
        int top, bottom;
    };
    int drawn = 0;
    for (const auto& [name, filler] : std::vector<std::pair<const char*, zeq::SpanFiller>>{
             {"inline copy", zeq::SpanCopy16}, {"through the pointer", zeq::SpanFullShade16}}) {
        for (const Band band : {Band{INT32_MIN, INT32_MAX}, Band{3, 5}, Band{6, 7}, Band{9, INT32_MAX}}) {
            for (size_t i = 0; i < table.size(); ++i) {
                // Each corner on top in turn, and the winding reversed.
                for (int turn = 0; turn < 6; ++turn) {
                    const Triangle& tri = table[i];
                    const zeq::ScreenVertex v[3] = {tri.v[turn % 3], tri.v[(turn + (turn < 3 ? 1 : 2)) % 3],
                                                    tri.v[(turn + (turn < 3 ? 2 : 1)) % 3]};
                    RawSurface got(W, H, 16), want(W, H, 16);
                    got.Fill(0x5A);
                    want.Fill(0x5A);
                    const RowExtents untouched{1000, -1000};
                    std::vector<RowExtents> gotRows(H, untouched), wantRows(H, untouched);
                    SurfaceLockInfo a = got.Lock(), b = want.Lock();
                    const zeq::RasterTarget ta{a.topRow, a.pitch,        a.width,    a.height,
                                               gotRows.data(), band.top, band.bottom};
                    const zeq::RasterTarget tb{b.topRow, b.pitch,         b.width,    b.height,
                                               wantRows.data(), band.top, band.bottom};
                    const zeq::PolygonRows rows = zeq::RowsOf(v, 3);
                    zeq::RasterizePerspective(v, 3, ta, block, filler, &rows);
                    zeq::RasterizePerspectiveGeneral(v, 3, tb, block, filler, &rows);
                    const std::string what = std::string(name) + ", " + tri.what + " " + std::to_string(i) +
                                             ", turn " + std::to_string(turn) + ", band " + std::to_string(band.top);
                    int differing = 0, touched = 0;
                    for (int y = 0; y < H; ++y) {
                        for (int x = 0; x < W; ++x) {
                            differing += got.Pixel(x, y) != want.Pixel(x, y);
                            touched += want.Pixel(x, y) != 0x5A5Au;
                        }
                        EXPECT_EQ(gotRows[y].left, wantRows[y].left) << what << " row " << y;
                        EXPECT_EQ(gotRows[y].right, wantRows[y].right) << what << " row " << y;
                    }
                    ASSERT_EQ(differing, 0) << what;
                    EXPECT_TRUE(got.GuardsIntact()) << what;
                    drawn += touched > 0;
                }
            }
        }
    }
    // Most random triangles leave pixels in the band: the comparison is not of empty surfaces.
    EXPECT_GT(drawn, int(table.size()) * 6);
}

// The steps come from a multiplication by 1/n; they must equal the integer quotient for every pair
// of ints, most of all where the quotient is exact or just short of an integer, and at the widest
// differences.
TEST(Rasterisers, SpanStepsEqualTheIntegerQuotient)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
    for (int n = 2; n <= zeq::kReciprocalSteps + 3; ++n) {
        std::vector<std::pair<int, int>> ends = {{0, 0}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {-1, 0}, {0, -1}};
        for (const int64_t k : {int64_t(0), int64_t(1), int64_t(7), int64_t(65535), int64_t(INT_MAX / n)}) {
            for (const int64_t off : {int64_t(-1), int64_t(0), int64_t(1)}) {
                const int64_t d = k * n + off;
                if (d <= INT_MAX) {
                    ends.push_back({0, int(d)});
                    ends.push_back({int(d), 0});
                    ends.push_back({INT_MIN, int(INT_MIN + d)});
                    ends.push_back({INT_MAX, int(INT_MAX - d)});
                }
            }
        }
        for (int i = 0; i < 200; ++i)
            ends.push_back({any(random), any(random)});
        for (const auto& [start, end] : ends) {
            // One pair per lane, the second reversed, so that both lanes see every case.
            int du = 0, dv = 0;
            zeq::SpanSteps(n, start, end, end, start, &du, &dv);
            EXPECT_EQ(du, (int64_t(end) - start) / n) << n << ": " << start << " to " << end;
            EXPECT_EQ(dv, (int64_t(start) - end) / n) << n << ": " << end << " to " << start;
        }
    }
}

// Each tile keeps its own row table in a slot of its index; tiles sharing a slot, and tables that
// no longer fit the room, are rebuilt: whatever the order, a table is the one of the block asked for.
TEST(Rasterisers, RowTablesFollowTheirBlocksAcrossSlotsAndRefills)
{
    struct Tile {
        int32_t index, height, pitch;
        std::vector<uint16_t> texels;
    };
    std::vector<Tile> tiles;
    for (const auto& [index, height] : std::vector<std::pair<int32_t, int32_t>>{{0, 64},
                                                                                {1, 65},
                                                                                {zeq::kRowTableSlots, 64},
                                                                                {2 * zeq::kRowTableSlots + 1, 3},
                                                                                {5, zeq::kMaxTileEdge},
                                                                                {6, zeq::kMaxTileEdge - 1},
                                                                                {7, 1}}) {
        tiles.push_back({index, height, 2 * (8 + index % 3 * 2), {}});
        tiles.back().texels.resize(size_t(tiles.back().pitch / 2) * size_t(height));
    }
    auto blockOf = [](const Tile& t, const uint16_t* texels, int32_t pitch) {
        TextureBlock b{};
        b.tile = t.index;
        b.height = t.height;
        b.pitch = pitch;
        b.texels = const_cast<uint16_t*>(texels);
        return b;
    };
    auto expectTable = [](const TextureBlock& b, zeq::RowTable rows, const std::string& what) {
        const auto* base = reinterpret_cast<const uint8_t*>(b.texels);
        int wrong = 0;
        for (int32_t y = 0; y < b.height; ++y)
            wrong += rows[y] != base + size_t(y) * size_t(b.pitch);
        const uint8_t* last = base + size_t(b.height - 1) * size_t(b.pitch);
        EXPECT_EQ(wrong, 0) << what;
        EXPECT_EQ(rows[b.height], last) << what;
        EXPECT_EQ(rows[b.height + 1], last) << what;
    };
    auto cache = std::make_unique<zeq::RowTableCache>();
    // Back and forth between slot sharers, tall tiles that empty the room, and the same tile index
    // with other texels or another pitch (a tile evicted and loaded again elsewhere).
    const int order[] = {0, 1, 2, 0, 2, 3, 1, 4, 0, 5, 4, 6, 5, 1, 2, 6, 0, 3, 4, 5, 6};
    for (size_t step = 0; step < std::size(order); ++step) {
        const Tile& t = tiles[size_t(order[step])];
        const std::string what = "step " + std::to_string(step) + ", tile " + std::to_string(t.index);
        const TextureBlock b = blockOf(t, t.texels.data(), t.pitch);
        expectTable(b, zeq::TileRowTable(b, cache.get()), what);
        const TextureBlock moved = blockOf(t, t.texels.data() + 1, t.pitch);
        expectTable(moved, zeq::TileRowTable(moved, cache.get()), what + " moved");
        const TextureBlock narrower = blockOf(t, t.texels.data(), t.pitch - 2);
        expectTable(narrower, zeq::TileRowTable(narrower, cache.get()), what + " narrower");
        expectTable(b, zeq::TileRowTable(b, cache.get()), what + " again");
    }
    // Without a cache the calling thread's own serves.
    const TextureBlock own = blockOf(tiles[1], tiles[1].texels.data(), tiles[1].pitch);
    expectTable(own, zeq::TileRowTable(own), "own");
}

} // namespace
