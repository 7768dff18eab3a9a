#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine_fixture.h"
#include "face_index.h"
#include "overlay.h"
#include "overlay_fixture.h"
#include "platform/gdi.h"
#include "platform/memory.h"

namespace {

using zeq_test::kPi;
using zeq_test::RecordingSink;
using Pen = zeq::OverlaySink::Pen;

// Draws the graticule into a recorder, as zeqlibDrawGrid would on a surface of the given size.
void RecordGrid(RecordingSink& sink, const ViewTransform& view, int perspective, double nearValue, int parallels,
                int perQuadrant, const GlobeModel* model = nullptr, const zeq::FaceIndex* index = nullptr,
                int width = 201, int height = 201)
{
    const zeq::OverlayView overlay(&view, width, height, perspective, nearValue);
    const double g = -0.2 * view.m[11];
    std::vector<double> tables(zeq::kGridTableDoubles);
    zeq::FillGridTables(tables.data(), g);
    zeq::DrawGraticule(overlay, tables.data(), g, model, index, parallels, perQuadrant, sink);
}

// The points of a line's polylines joined end to end (each polyline is one segment).
std::vector<POINT> Chain(const RecordingSink& sink, int line)
{
    std::vector<POINT> out;
    for (const auto* p : sink.OfLine(line)) {
        EXPECT_EQ(p->points.size(), 2u);
        if (out.empty())
            out.push_back(p->points[0]);
        out.push_back(p->points[1]);
    }
    return out;
}

TEST(GraticuleLines, CountsAccentsAndParallelLatitudes)
{
    struct Case {
        int parallels;
        int perQuadrant;
        int accentParallel;
        std::vector<double> latitudes; // degrees
    };
    const Case cases[] = {
        {5, 5, 2, {-60, -30, 0, 30, 60}},
        {4, 3, 2, {-54, -18, 18, 54}},
        {1, 1, 0, {0}},
    };
    const ViewTransform view = zeq_test::OrthoFromPlusX();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parallels);
        RecordingSink sink;
        RecordGrid(sink, view, 0, 0, c.parallels, c.perQuadrant);
        ASSERT_EQ(sink.lines, c.parallels + 4 * c.perQuadrant);
        for (int line = 0; line < c.parallels; ++line) {
            const auto polylines = sink.OfLine(line);
            ASSERT_FALSE(polylines.empty());
            // Every drawn point of a parallel lies on the screen row of its latitude.
            const int row = zeq_test::OrthoScreen(c.latitudes[size_t(line)] * kPi / 180, 0).y;
            for (const auto* p : polylines) {
                EXPECT_EQ(p->pen == Pen::AccentPen, line == c.accentParallel) << line;
                for (const POINT& pt : p->points)
                    EXPECT_NEAR(pt.y, row, 1) << line;
            }
        }
        // Meridians: i mod Q == 0 are accent lines.
        for (int i = 0; i < 4 * c.perQuadrant; ++i) {
            for (const auto* p : sink.OfLine(c.parallels + i))
                EXPECT_EQ(p->pen == Pen::AccentPen, i % c.perQuadrant == 0) << i;
        }
        // The pen goes back to the line colour after each accent line.
        EXPECT_EQ(sink.pen, Pen::LinePen);
    }
}

TEST(GraticuleLines, NothingForZeroCounts)
{
    RecordingSink sink;
    RecordGrid(sink, zeq_test::OrthoFromPlusX(), 0, 0, 0, 0);
    EXPECT_EQ(sink.lines, 0);
    EXPECT_TRUE(sink.polylines.empty());
}

TEST(GraticuleLines, MajorMeridiansReachThePolesAndMinorOnesStopShort)
{
    // Seen from 30 degrees north over longitude 0, with Q = 5: meridian 0 is major, meridian 1
    // (18 degrees) minor; the north pole is in front, the south pole behind.
    RecordingSink sink;
    const ViewTransform view = zeq_test::OrthoFrom(30 * kPi / 180, 0);
    RecordGrid(sink, view, 0, 0, 0, 5);
    ASSERT_EQ(sink.lines, 20);
    const double g = 0.1; // -0.2 x m[11]

    const std::vector<POINT> major = Chain(sink, 0);
    ASSERT_GE(major.size(), 60u);
    const POINT north = zeq_test::ScreenOf(view, kPi / 2, 0);
    EXPECT_EQ(major.back().x, north.x);
    EXPECT_EQ(major.back().y, north.y);
    // Its first drawn point is the first one in front: latitude above -60 degrees.
    const POINT firstMajor = zeq_test::ScreenOf(view, 17 * kPi / 100 - kPi / 2, 0);
    EXPECT_EQ(major.front().y, firstMajor.y);

    const double lon = 18 * kPi / 180;
    const std::vector<POINT> minor = Chain(sink, 1);
    ASSERT_GE(minor.size(), 60u);
    const POINT minorNorth = zeq_test::ScreenOf(view, kPi / 2 - g, lon);
    EXPECT_EQ(minor.back().x, minorNorth.x);
    EXPECT_EQ(minor.back().y, minorNorth.y);
    EXPECT_GT(std::abs(minor.back().x - north.x) + std::abs(minor.back().y - north.y), 4); // the gap

    // Seen from the equator the major meridian reaches down to the south pole, the minor one
    // stops g short of it.
    RecordingSink level;
    const ViewTransform fromEquator = zeq_test::OrthoFrom(-10 * kPi / 180, 0);
    RecordGrid(level, fromEquator, 0, 0, 0, 5);
    const POINT south = zeq_test::ScreenOf(fromEquator, -kPi / 2, 0);
    EXPECT_EQ(Chain(level, 0).front().y, south.y);
    EXPECT_EQ(Chain(level, 1).front().y, zeq_test::ScreenOf(fromEquator, g - kPi / 2, lon).y);

    // Seen from over the equator, meridians on the far side draw nothing: 108 to 252 degrees
    // are meridians 6 to 14.
    RecordingSink side;
    RecordGrid(side, zeq_test::OrthoFromPlusX(), 0, 0, 0, 5);
    for (int i = 6; i <= 14; ++i)
        EXPECT_TRUE(side.OfLine(i).empty()) << i;
    EXPECT_FALSE(side.OfLine(4).empty());
    EXPECT_FALSE(side.OfLine(16).empty());
}

TEST(GraticuleLines, ParallelsDrawOnlyTheFrontHalf)
{
    RecordingSink sink;
    RecordGrid(sink, zeq_test::OrthoFromPlusX(), 0, 0, 1, 0);
    const auto polylines = sink.OfLine(0);
    // Longitudes 0..90 and 270..360 in 3.6-degree steps; segments that touch the back are dropped.
    ASSERT_GE(polylines.size(), 48u);
    ASSERT_LE(polylines.size(), 50u);
    for (const auto* p : polylines) {
        // A segment drawn whole: its ends are two consecutive points of the line.
        const int dx = std::abs(p->points[1].x - p->points[0].x);
        EXPECT_LE(dx, 7);
    }
}

TEST(GraticuleLines, SegmentsWithOneEndBehindAreNotDrawn)
{
    const ViewTransform view = zeq_test::OrthoFromPlusX();
    const zeq::OverlayView overlay(&view, 201, 201, 0, 0);
    const double front[3] = {0.1, 0.99, 0}, back[3] = {-0.1, 0.99, 0}, front2[3] = {0.2, 0.97, 0};
    const zeq::OverlayPoint a = zeq::MakeOverlayPoint(overlay, front);
    const zeq::OverlayPoint b = zeq::MakeOverlayPoint(overlay, back);
    const zeq::OverlayPoint c = zeq::MakeOverlayPoint(overlay, front2);
    POINT out[2];
    EXPECT_TRUE(a.front);
    EXPECT_FALSE(b.front);
    EXPECT_FALSE(zeq::VisibleSegment(overlay, a, b, out));
    EXPECT_FALSE(zeq::VisibleSegment(overlay, b, a, out));
    EXPECT_TRUE(zeq::VisibleSegment(overlay, a, c, out));
}

TEST(GraticuleLines, PerspectiveFrontTestUsesTheCentreOfProjection)
{
    // From an eye at distance 3 the visible cap ends at x = 1/3, not at the limb x = 0.
    const ViewTransform view = zeq_test::PerspectiveFromPlusX(3.0, 2.0);
    const zeq::OverlayView overlay(&view, 201, 201, 1, -0.0001);
    const double seen[3] = {0.4, std::sqrt(1 - 0.16), 0}, hidden[3] = {0.2, std::sqrt(1 - 0.04), 0};
    EXPECT_TRUE(zeq::MakeOverlayPoint(overlay, seen).front);
    EXPECT_FALSE(zeq::MakeOverlayPoint(overlay, hidden).front);

    RecordingSink sink;
    RecordGrid(sink, view, 1, -0.0001, 1, 0);
    // Equator points in front: cos(lon) > 1/3, i.e. |lon| < 70.5 degrees: segments 1..19 and 82..100.
    EXPECT_EQ(sink.OfLine(0).size(), 38u);
}

TEST(SegmentClip, TableOfCases)
{
    struct Case {
        bool perspective;
        double start[3], end[3];
        int expected;
        double clippedStart[3], clippedEnd[3];
    };
    const double nearValue = -0.1;
    const Case cases[] = {
        // Orthographic: across x = -1.
        {false, {-2, 0, -0.5}, {0.5, 0, -0.5}, 1, {-1, 0, -0.5}, {0.5, 0, -0.5}},
        // Orthographic: across both y planes.
        {false, {0, -3, -0.5}, {0, 3, -0.5}, 1, {0, -1, -0.5}, {0, 1, -0.5}},
        // Orthographic: passes outside the corner (x > 1 where y is inside).
        {false, {0.5, 2, -0.5}, {2, 0.5, -0.5}, 0, {}, {}},
        // Orthographic: through z = 0 (in front of the near plane).
        {false, {0, 0, -0.5}, {0, 0, 0.5}, 1, {0, 0, -0.5}, {0, 0, 0}},
        // Perspective: leaves through x = -z.
        {true, {0, 0, -0.5}, {1, 0, -0.5}, 1, {0, 0, -0.5}, {0.5, 0, -0.5}},
        // Perspective: through the near plane, which cuts before the side planes do.
        {true, {0, 0, -0.5}, {0, 0, 0.5}, 1, {0, 0, -0.5}, {0, 0, -0.1}},
        // Perspective: behind z = -1 to inside.
        {true, {0, 0, -3}, {0, 0, -0.5}, 1, {0, 0, -1}, {0, 0, -0.5}},
        // Perspective: outside the x = z side all along except at a grazing point: rejected.
        {true, {-2, 0, -0.5}, {-0.6, 0, -0.5}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        double s[3], e[3];
        std::copy(c.start, c.start + 3, s);
        std::copy(c.end, c.end + 3, e);
        const int codeS = c.perspective ? zeq::OutcodePerspective(s, nearValue) : zeq::OutcodeOrtho(s);
        const int codeE = c.perspective ? zeq::OutcodePerspective(e, nearValue) : zeq::OutcodeOrtho(e);
        ASSERT_NE(codeS | codeE, 0);
        const int kept = c.perspective ? zeq::ClipSegmentPerspective(codeS | codeE, s, e, nearValue)
                                       : zeq::ClipSegmentOrtho(codeS | codeE, s, e);
        SCOPED_TRACE(testing::Message() << c.start[0] << "," << c.start[1] << "," << c.start[2]);
        ASSERT_EQ(kept, c.expected);
        if (!kept)
            continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s[i], c.clippedStart[i], 1e-12);
            EXPECT_NEAR(e[i], c.clippedEnd[i], 1e-12);
        }
    }
}

TEST(GraticuleTerrain, PointsFollowTheModelWhereTheLookupFindsIt)
{
    globe_writer::Model octahedron = globe_writer::Octahedron(1.0);
    zeq_test::TempDir dir;
    GlobeModel* handle = zeq_test::LoadBytes(dir, globe_writer::Serialize(octahedron));
    GlobeModel* model = zeq::ModelOf(handle);
    ASSERT_NE(model, nullptr);
    zeq::FaceIndex* index = zeq::BuildFaceIndex(model);
    ASSERT_NE(index, nullptr);

    RecordingSink onModel, onSphere;
    const ViewTransform view = zeq_test::OrthoFromPlusX();
    RecordGrid(onModel, view, 0, 0, 1, 0, model, index);
    RecordGrid(onSphere, view, 0, 0, 1, 0);
    // The equator on the octahedron: radius 1 / (|cos lon| + |sin lon|); at step 5 (18 degrees).
    const std::vector<POINT> chain = Chain(onModel, 0);
    ASSERT_GE(chain.size(), 6u);
    const double lon = 18 * kPi / 180;
    const double r = 1 / (std::cos(lon) + std::sin(lon));
    EXPECT_EQ(chain[5].x, zeq_test::OrthoScreen(0, lon, r).x);
    EXPECT_NE(chain[5].x, Chain(onSphere, 0)[5].x);
    zeq::FreeFaceIndex(index);
    zeqlibDestroy(handle);
}

// ---- the exported function on real surfaces ----------------------------------------------------

class GridSurface : public testing::Test {
protected:
    void SetUp() override
    {
        surface_ = zeqlibCreateSurface(201, 201, ZEQ_SURFACE_565, nullptr);
        ASSERT_NE(surface_, nullptr);
        zeqlibClearSurface(surface_);
    }
    void TearDown() override
    {
        faults::DisarmAll();
        zeqlibDestroySurface(surface_);
    }
    uint16_t Pixel(int x, int y)
    {
        SurfaceLockInfo lock;
        zeqlibLockSurface(surface_, &lock);
        uint16_t v;
        std::memcpy(&v, lock.topRow + ptrdiff_t(y) * lock.pitch + 2 * x, 2);
        zeqlibUnlockSurface(surface_);
        return v;
    }
    std::vector<uint8_t> Bytes()
    {
        SurfaceLockInfo lock;
        zeqlibLockSurface(surface_, &lock);
        const uint8_t* bottom = lock.topRow + ptrdiff_t(lock.height - 1) * lock.pitch;
        std::vector<uint8_t> out(bottom, bottom + size_t(lock.height) * size_t(-lock.pitch));
        zeqlibUnlockSurface(surface_);
        return out;
    }
    // The surface's device context was handed back.
    bool ContextFree()
    {
        HDC dc = zeqlibGetDC(surface_);
        if (!dc)
            return false;
        zeqlibReleaseDC(surface_);
        return true;
    }
    Surface* surface_ = nullptr;
    ViewTransform view_ = zeq_test::OrthoFromPlusX();
};

constexpr COLORREF kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0);

TEST_F(GridSurface, DrawsLinesInBothColoursOnTheFrontHemisphere)
{
    const int objects = gdi::LiveObjectCount();
    ASSERT_EQ(zeqlibDrawGrid(surface_, nullptr, 5, 5, kGreen, kRed, &view_, 0, 0), 0);
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
    EXPECT_TRUE(ContextFree());
    // The equator is an accent line: at longitude 9 degrees (between two meridians).
    const POINT eq = zeq_test::OrthoScreen(0, 9 * kPi / 180);
    EXPECT_EQ(Pixel(eq.x, eq.y), 0xF800);
    // The 30-degree parallel is in the line colour there.
    const POINT p30 = zeq_test::OrthoScreen(30 * kPi / 180, 9 * kPi / 180);
    EXPECT_EQ(Pixel(p30.x, p30.y), 0x07E0);
    // The central meridian is an accent line, the 18-degree one is not.
    const POINT m0 = zeq_test::OrthoScreen(15 * kPi / 180, 0);
    EXPECT_EQ(Pixel(m0.x, m0.y), 0xF800);
    const POINT m18 = zeq_test::OrthoScreen(15 * kPi / 180, 18 * kPi / 180);
    EXPECT_EQ(Pixel(m18.x, m18.y), 0x07E0);
    // Nothing outside the globe's disc.
    for (int y = 0; y < 201; ++y) {
        for (int x = 0; x < 201; ++x) {
            const double dx = x - 100, dy = y - 100;
            if (dx * dx + dy * dy > 93 * 93) {
                ASSERT_EQ(Pixel(x, y), 0) << x << "," << y;
            }
        }
    }
}

TEST_F(GridSurface, KeepsTheFaceIndexWithTheModel)
{
    zeq_test::TempDir dir;
    GlobeModel* handle = zeq_test::LoadBytes(dir, globe_writer::Serialize(globe_writer::Octahedron(1.0)));
    GlobeModel* model = zeq::ModelOf(handle);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(zeqlibDrawGrid(surface_, handle, 3, 2, kGreen, kRed, &view_, 0, 0), 0);
    const zeq::FaceIndex* kept = model->faceIndex;
    ASSERT_NE(kept, nullptr);
    const std::vector<uint8_t> first = Bytes();
    zeqlibClearSurface(surface_);
    // The second drawing needs no allocation for the index: with the heap failing it gets as far
    // as the point tables.
    faults::Arm("HeapAlloc");
    EXPECT_EQ(zeqlibDrawGrid(surface_, handle, 3, 2, kGreen, kRed, &view_, 0, 0), -4);
    faults::DisarmAll();
    ASSERT_EQ(zeqlibDrawGrid(surface_, handle, 3, 2, kGreen, kRed, &view_, 0, 0), 0);
    EXPECT_EQ(model->faceIndex, kept);
    EXPECT_EQ(Bytes(), first);
    zeqlibDestroy(handle);
}

TEST_F(GridSurface, NegativeCodesDrawNothingAndLeakNothing)
{
    zeq_test::TempDir dir;
    globe_writer::Model centred = globe_writer::Octahedron(1.0);
    centred.vertices.push_back({0, 0, 0});
    GlobeModel* withCentre = zeq_test::LoadBytes(dir, globe_writer::Serialize(centred), "c.zeq");
    ASSERT_NE(withCentre, nullptr);
    GlobeModel* plain = zeq_test::LoadBytes(dir, globe_writer::Serialize(globe_writer::Octahedron(1.0)), "o.zeq");
    ASSERT_NE(plain, nullptr);

    struct Case {
        const char* name;
        const char* site; // fault armed, or null
        int skip;
        GlobeModel* model;
        int expected;
    };
    const Case cases[] = {
        {"no device context", "CreateCompatibleDC", 0, nullptr, -2},
        {"screen context refused", "GetDC", 0, nullptr, -2},
        {"vertex at the centre", nullptr, 0, withCentre, -3},
        {"index allocation fails", "HeapAlloc", 0, plain, -3},
        {"tables allocation fails", "HeapAlloc", 0, nullptr, -4},
        {"first pen fails", "CreatePen", 0, nullptr, -5},
        {"second pen fails", "CreatePen", 1, nullptr, -5},
    };
    const std::vector<uint8_t> before = Bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int objects = gdi::LiveObjectCount();
        if (c.site)
            faults::Arm(c.site, c.skip);
        EXPECT_EQ(zeqlibDrawGrid(surface_, c.model, 5, 5, kGreen, kRed, &view_, 0, 0), c.expected);
        faults::DisarmAll();
        EXPECT_EQ(gdi::LiveObjectCount(), objects);
        EXPECT_TRUE(ContextFree());
        EXPECT_EQ(Bytes(), before);
    }
    EXPECT_EQ(zeq::ModelOf(plain)->faceIndex, nullptr); // a failed build keeps nothing; the next call tries again
    EXPECT_EQ(zeqlibDrawGrid(surface_, plain, 5, 5, kGreen, kRed, &view_, 0, 0), 0);
    EXPECT_NE(zeq::ModelOf(plain)->faceIndex, nullptr);

    // An invalid surface, and one whose context is already out.
    Surface* gone = zeqlibCreateSurface(8, 8, ZEQ_SURFACE_565, nullptr);
    ASSERT_NE(gone, nullptr);
    zeqlibDestroySurface(gone);
    EXPECT_EQ(zeqlibDrawGrid(gone, nullptr, 5, 5, kGreen, kRed, &view_, 0, 0), -1);
    EXPECT_EQ(zeqlibDrawGrid(nullptr, nullptr, 5, 5, kGreen, kRed, &view_, 0, 0), -1);
    ASSERT_NE(zeqlibGetDC(surface_), nullptr);
    EXPECT_EQ(zeqlibDrawGrid(surface_, nullptr, 5, 5, kGreen, kRed, &view_, 0, 0), -2);
    zeqlibReleaseDC(surface_);

    zeqlibDestroy(withCentre);
    zeqlibDestroy(plain);
}

} // namespace
