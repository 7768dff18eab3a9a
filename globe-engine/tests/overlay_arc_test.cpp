#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "overlay.h"
#include "overlay_fixture.h"
#include "platform/gdi.h"
#include "platform/memory.h"

namespace {

using zeq_test::kPi;
using zeq_test::RecordingSink;

double Deg(double d) { return d * kPi / 180; }

RecordingSink RecordArc(const ViewTransform& view, double lon1, double lat1, double lon2, double lat2,
                        int perspective = 0, double nearValue = 0)
{
    RecordingSink sink;
    const zeq::OverlayView overlay(&view, 201, 201, perspective, nearValue);
    zeq::DrawArcPath(overlay, lon1, lat1, lon2, lat2, sink);
    return sink;
}

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

TEST(ArcPath, SegmentCountsAndEndPoints)
{
    // Seen from 0/0; arcs along the equator from 5 degrees west.
    const ViewTransform view = zeq_test::OrthoFromPlusX(0.2); // zoomed: 1 degree is ~8.7 pixels
    struct Case {
        double degrees;
        size_t points;
    };
    for (const Case& c : {Case{0.5, 2}, Case{10.2, 12}, Case{3.5, 5}}) {
        SCOPED_TRACE(c.degrees);
        const double lon1 = Deg(-5), lon2 = Deg(-5 + c.degrees);
        const RecordingSink sink = RecordArc(view, lon1, 0, lon2, 0);
        ASSERT_EQ(sink.polylines.size(), 1u);
        const std::vector<POINT>& pts = sink.polylines[0].points;
        ASSERT_EQ(pts.size(), c.points);
        EXPECT_TRUE(Same(pts.front(), zeq_test::ScreenOf(view, 0, lon1)));
        EXPECT_TRUE(Same(pts.back(), zeq_test::ScreenOf(view, 0, lon2)));
        // Whole-degree steps in between.
        for (size_t i = 1; i + 1 < pts.size(); ++i)
            EXPECT_TRUE(Same(pts[i], zeq_test::ScreenOf(view, 0, lon1 + Deg(double(i))))) << i;
    }
    // Equal points draw nothing, nor do angles that are not numbers.
    EXPECT_TRUE(RecordArc(view, 0.1, 0.2, 0.1, 0.2).polylines.empty());
    EXPECT_TRUE(RecordArc(view, std::nan(""), 0.2, 0.1, 0.2).polylines.empty());
    EXPECT_TRUE(RecordArc(view, 0.1, 0.2, 0.1, HUGE_VAL).polylines.empty());
}

TEST(ArcPath, FollowsTheGreatCircleNotTheParallel)
{
    // 60N 0E to 60N 90E: the great circle passes north of the parallel, through 67.8N at 45E.
    const ViewTransform view = zeq_test::OrthoFrom(Deg(70), Deg(45));
    const RecordingSink sink = RecordArc(view, 0, Deg(60), Deg(90), Deg(60));
    ASSERT_EQ(sink.polylines.size(), 1u);
    const std::vector<POINT>& pts = sink.polylines[0].points;
    const double theta =
        std::acos(std::cos(Deg(60)) * std::cos(Deg(60)) * std::cos(Deg(90)) + std::sin(Deg(60)) * std::sin(Deg(60)));
    EXPECT_EQ(pts.size(), size_t(std::ceil(theta * 180 / kPi)) + 1);
    const double midLat = std::atan(std::tan(Deg(60)) / std::cos(Deg(45)));
    const POINT mid = zeq_test::ScreenOf(view, midLat, Deg(45));
    bool near = false;
    for (const POINT& p : pts)
        near = near || (std::abs(p.x - mid.x) <= 2 && std::abs(p.y - mid.y) <= 2);
    EXPECT_TRUE(near);
}

TEST(ArcPath, OppositePointsGiveAHalfCircleOf180Steps)
{
    // p1 at 0N 10E, p2 opposite at 0N 170W: half of the equator, one way or the other.
    const double lon1 = Deg(10), lon2 = Deg(-170);
    // Seen from 80.5W, p1 lies just behind (90.5 degrees away); seen from 99.5E, p2 does.
    const ViewTransform west = zeq_test::OrthoFrom(0, Deg(-80.5));
    const ViewTransform east = zeq_test::OrthoFrom(0, Deg(99.5));
    const RecordingSink westward = RecordArc(west, lon1, 0, lon2, 0);
    const RecordingSink eastward = RecordArc(east, lon1, 0, lon2, 0);
    ASSERT_EQ(westward.polylines.size() + eastward.polylines.size(), 1u);
    const bool goesWest = !westward.polylines.empty();
    const ViewTransform& view = goesWest ? west : east;
    const std::vector<POINT>& pts = (goesWest ? westward : eastward).polylines[0].points;
    // 180 segments, 179 of them in front: 180 points, through the point 90 degrees from p1.
    ASSERT_EQ(pts.size(), 180u);
    const double way = goesWest ? -1 : 1;
    const size_t first = goesWest ? 1 : 0;
    EXPECT_TRUE(Same(pts.front(), zeq_test::ScreenOf(view, 0, lon1 + way * Deg(double(first)))));
    EXPECT_TRUE(Same(pts[90 - first], zeq_test::ScreenOf(view, 0, lon1 + way * Deg(90))));
    if (goesWest) {
        EXPECT_TRUE(Same(pts.back(), zeq_test::ScreenOf(view, 0, lon2)));
    }
}

TEST(ArcPath, StopsAtTheLimbAndSplitsWhereClippingLeavesAGap)
{
    // From 0/0 eastward to 120E: the part past 90E is behind; the drawn polyline ends at the
    // last whole-degree point in front (89E).
    const ViewTransform view = zeq_test::OrthoFromPlusX();
    RecordingSink sink = RecordArc(view, Deg(0), 0, Deg(120), 0);
    ASSERT_EQ(sink.polylines.size(), 1u);
    EXPECT_EQ(sink.polylines[0].points.size(), 90u);
    EXPECT_TRUE(Same(sink.polylines[0].points.back(), zeq_test::ScreenOf(view, 0, Deg(89))));
    // Reversed: it starts at the first point in front.
    sink = RecordArc(view, Deg(120), 0, Deg(0), 0);
    ASSERT_EQ(sink.polylines.size(), 1u);
    EXPECT_TRUE(Same(sink.polylines[0].points.front(), zeq_test::ScreenOf(view, 0, Deg(89))));

    // A window so low that the arc from 30N 60W to 30N 60E (which reaches 49N) bulges out of its
    // top and comes back: two polylines, each with a clipped end on the top row.
    const ViewTransform zoom = zeq_test::OrthoFrom(0, 0, 1.1, 0.7);
    sink = RecordArc(zoom, Deg(-60), Deg(30), Deg(60), Deg(30));
    ASSERT_EQ(sink.polylines.size(), 2u);
    EXPECT_EQ(sink.polylines[0].points.back().y, 0);
    EXPECT_EQ(sink.polylines[1].points.front().y, 0);
    EXPECT_TRUE(Same(sink.polylines[0].points.front(), zeq_test::ScreenOf(zoom, Deg(30), Deg(-60))));
    EXPECT_TRUE(Same(sink.polylines[1].points.back(), zeq_test::ScreenOf(zoom, Deg(30), Deg(60))));
}

TEST(ArcPath, PerspectiveArcClipsAtTheWindow)
{
    // From an eye at distance 3, the arc along the equator from 0 to 60E: the cap's edge is at
    // 70.5 degrees, so the whole arc is in front; a narrow field cuts it at the right edge.
    const ViewTransform wide = zeq_test::PerspectiveFromPlusX(3.0, 2.0);
    RecordingSink sink = RecordArc(wide, 0, 0, Deg(60), 0, 1, -0.0001);
    ASSERT_EQ(sink.polylines.size(), 1u);
    EXPECT_EQ(sink.polylines[0].points.size(), 61u);
    const ViewTransform narrow = zeq_test::PerspectiveFromPlusX(3.0, 5.0);
    sink = RecordArc(narrow, 0, 0, Deg(60), 0, 1, -0.0001);
    ASSERT_EQ(sink.polylines.size(), 1u);
    EXPECT_LT(sink.polylines[0].points.size(), 61u);
    EXPECT_EQ(sink.polylines[0].points.back().x, 200);
}

TEST(ArcPath, FrontTestHonoursTheModelScaleOfTheViewBlock)
{
    // A globe of radius 3 (the view block scales the unit sphere) seen from x = 5: the eye sees
    // the cap cos(lon) > 3/5, up to 53.1 degrees along the equator, not the unit sphere's 78.5.
    ViewTransform view = zeq_test::PerspectiveFromPlusX(5.0, 0.5);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            view.m[4 * row + col] *= 3;
    const RecordingSink sink = RecordArc(view, 0, 0, Deg(80), 0, 1, -0.0001);
    ASSERT_EQ(sink.polylines.size(), 1u);
    EXPECT_EQ(sink.polylines[0].points.size(), 54u);
}

// ---- the exported function ----------------------------------------------------------------------

class ArcSurface : public testing::Test {
protected:
    void SetUp() override
    {
        surface_ = zeqlibCreateSurface(201, 201, ZEQ_SURFACE_565, nullptr);
        ASSERT_NE(surface_, nullptr);
        // A picture that is not uniform, so that XOR shows.
        SurfaceLockInfo lock;
        zeqlibLockSurface(surface_, &lock);
        for (int y = 0; y < lock.height; ++y)
            for (int x = 0; x < lock.width; ++x) {
                const uint16_t v = uint16_t(x * 37 + y * 101);
                std::memcpy(lock.topRow + ptrdiff_t(y) * lock.pitch + 2 * x, &v, 2);
            }
        zeqlibUnlockSurface(surface_);
    }
    void TearDown() override
    {
        faults::DisarmAll();
        zeqlibDestroySurface(surface_);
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
    int Arc(int width, const ViewTransform& v, double lon1, double lat1, double lon2, double lat2)
    {
        return zeqlibDrawArc(surface_, width, lon1, lat1, lon2, lat2, &v, 0, 0);
    }
    Surface* surface_ = nullptr;
    ViewTransform view_ = zeq_test::OrthoFromPlusX();
};

TEST_F(ArcSurface, DrawingTwiceRestoresEveryPixel)
{
    const std::vector<uint8_t> original = Bytes();
    const int objects = gdi::LiveObjectCount();
    struct Case {
        int width;
        double lon1, lat1, lon2, lat2;
    };
    const Case cases[] = {
        {1, Deg(-40), Deg(-20), Deg(50), Deg(35)},
        {3, Deg(-40), Deg(-20), Deg(50), Deg(35)},
        {3, Deg(-60), Deg(10), Deg(120), Deg(-10)}, // crosses the limb
        {1, Deg(0), Deg(80), Deg(180), Deg(80)},    // over the pole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_EQ(Arc(c.width, view_, c.lon1, c.lat1, c.lon2, c.lat2), 0);
        const std::vector<uint8_t> once = Bytes();
        EXPECT_NE(once, original);
        // XOR with white inverts: every changed pixel is the complement of the original.
        for (size_t i = 0; i < once.size(); i += 2) {
            if (once[i] != original[i] || once[i + 1] != original[i + 1]) {
                ASSERT_EQ(uint8_t(~original[i]), once[i]);
                ASSERT_EQ(uint8_t(~original[i + 1]), once[i + 1]);
            }
        }
        ASSERT_EQ(Arc(c.width, view_, c.lon1, c.lat1, c.lon2, c.lat2), 0);
        EXPECT_EQ(Bytes(), original);
    }
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
}

TEST_F(ArcSurface, PenWidthBelowOneDrawsWidthOne)
{
    const std::vector<uint8_t> original = Bytes();
    auto drawn = [&](int width) {
        Arc(width, view_, Deg(-40), Deg(-20), Deg(50), Deg(35));
        std::vector<uint8_t> out = Bytes();
        Arc(width, view_, Deg(-40), Deg(-20), Deg(50), Deg(35));
        return out;
    };
    const std::vector<uint8_t> one = drawn(1);
    EXPECT_EQ(drawn(0), one);
    EXPECT_EQ(drawn(-4), one);
    EXPECT_NE(drawn(3), one);
    EXPECT_EQ(Bytes(), original);
}

TEST_F(ArcSurface, NegativeCodesAndAFailedPen)
{
    const std::vector<uint8_t> original = Bytes();
    Surface* gone = zeqlibCreateSurface(8, 8, ZEQ_SURFACE_565, nullptr);
    ASSERT_NE(gone, nullptr);
    zeqlibDestroySurface(gone);
    EXPECT_EQ(zeqlibDrawArc(gone, 1, 0, 0, 1, 0, &view_, 0, 0), -1);
    EXPECT_EQ(zeqlibDrawArc(nullptr, 1, 0, 0, 1, 0, &view_, 0, 0), -1);

    const int objects = gdi::LiveObjectCount();
    for (const char* site : {"CreateCompatibleDC", "GetDC"}) {
        faults::Arm(site);
        EXPECT_EQ(Arc(1, view_, 0, 0, 1, 0), -2) << site;
        faults::DisarmAll();
    }
    ASSERT_NE(zeqlibGetDC(surface_), nullptr);
    EXPECT_EQ(Arc(1, view_, 0, 0, 1, 0), -2);
    zeqlibReleaseDC(surface_);

    // Without its own pen the arc draws with the context's default black pen, which XOR leaves
    // invisible; nothing leaks and the context comes back.
    faults::Arm("CreatePen");
    EXPECT_EQ(Arc(3, view_, Deg(-40), Deg(-20), Deg(50), Deg(35)), 0);
    faults::DisarmAll();
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
    EXPECT_EQ(Bytes(), original);
    HDC dc = zeqlibGetDC(surface_);
    ASSERT_NE(dc, nullptr);
    zeqlibReleaseDC(surface_);
}

} // namespace
