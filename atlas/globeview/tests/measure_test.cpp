// The measure tool on a loaded globe: points from clicks, distances to the page, arcs in the frame.
#include "globeview_fixture.h"

namespace globeview_test {
namespace {

class MeasureTest : public ::testing::Test {
protected:
    // Every test starts on a 400 by 300 view with globe 1 already loaded.
    MeasureTest() : host(atlas.data), view(400, 300)
    {
        view.Resize(400, 300);
        view.LoadGlobe(1);
    }
    // A surface snapshot for comparing frames.
    std::vector<COLORREF> Snapshot() const
    {
        // Samples every second pixel in each direction, which gives 200 × 150 = 30,000 values per
        // snapshot.
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 300; y += 2)
            for (int x = 0; x < 400; x += 2)
                pixels.push_back(view.Pixel(x, y));
        return pixels;
    }

    HeadlessScreen screen;
    TinyAtlas atlas;
    RecordingHost host;
    SurfaceView view;
};

TEST_F(MeasureTest, GreatCircleDistancesUseTheGlobeRadius)
{
    // The arguments are longitude then latitude for each point. A quarter of a great circle at
    // radius 6,340,000 m is π/2 × 6,340,000 ≈ 9,958,848.71 m.
    view.camera.radius = 6340000;
    EXPECT_NEAR(view.GreatCircleDistance(0, 0, kPi / 2, 0), 9958848.71, 0.01);
    EXPECT_NEAR(view.GreatCircleDistance(0, 0, kPi, 0), kPi * 6340000, 1e-3);
    EXPECT_NEAR(view.GreatCircleDistance(0.3, 0.2, 0.3 + kPi, -0.2), kPi * 6340000, 1e-3) << "antipodes";
    EXPECT_EQ(view.GreatCircleDistance(0.3, 0.2, 0.3, 0.2), 0);
}

// The tool's sums without a view: segments in order, and the open segment to the pointer.
TEST(MeasureToolTest, SumsTheSegmentsInOrderAndAddsTheOpenOne)
{
    // The stale value 7 must be replaced: with no points the distance becomes 0.
    MeasureTool tool;
    tool.measuredDistance = 7;
    tool.RecomputeDistance(2);
    EXPECT_EQ(tool.measuredDistance, 0) << "no points, no distance";
    // With radius 2, each quarter circle is π/2 × 2 = π long, so the two segments add up to 2π.
    // DistanceWith adds the open segment from the last point, (π/2, π/2), down to (π/2, 0), which
    // gives 3π.
    tool.measurePoints = {{0, 0}, {kPi / 2, 0}, {kPi / 2, kPi / 2}};
    tool.RecomputeDistance(2);
    EXPECT_NEAR(tool.measuredDistance, 2 * kPi, 1e-12) << "two quarter circles of radius 2";
    EXPECT_NEAR(tool.DistanceWith(kPi / 2, 0, 2), 3 * kPi, 1e-12) << "back down to the equator";
    EXPECT_NEAR(tool.DistanceWith(kPi / 2, kPi / 2, 2), 2 * kPi, 1e-12) << "the open segment has no length yet";
}

TEST_F(MeasureTest, ASingleSegmentPageCompletesAtTheSecondPointAndTheThirdStartsAgain)
{
    // Starting the tool sends the host a distance of 0.
    view.StartMeasureTool();
    ASSERT_EQ(host.measured, std::vector<double>{0});
    // On a single-segment page the second click completes the measure: collecting stops, and the
    // distance is sent to the host.
    view.MeasureClick({150, 150});
    view.MeasureClick({250, 150});
    EXPECT_EQ(view.measure.measurePoints.size(), 2u);
    EXPECT_FALSE(view.measure.collecting);
    EXPECT_GT(view.measure.measuredDistance, 0);
    EXPECT_EQ(host.measured.back(), view.measure.measuredDistance);

    // A third click throws away the finished pair and starts again from a single point. The point
    // it keeps is ScreenToLatLon's result for that pixel.
    view.MeasureClick({200, 100});
    ASSERT_EQ(view.measure.measurePoints.size(), 1u);
    EXPECT_TRUE(view.measure.collecting);
    EXPECT_EQ(view.measure.measuredDistance, 0);
    EXPECT_EQ(host.measured.back(), 0);
    double lon = 0, lat = 0;
    ASSERT_TRUE(view.ScreenToLatLon(200, 100, &lon, &lat));
    EXPECT_EQ(view.measure.measurePoints[0].lon, lon);
    EXPECT_EQ(view.measure.measurePoints[0].lat, lat);
}

TEST_F(MeasureTest, AMultiSegmentPageKeepsCollectingAndWithoutAPageItIsSingleSegment)
{
    // On a multi-segment page every click adds a point and collecting continues. The total is the
    // sum of the consecutive great-circle segments.
    host.multiSegment = true;
    view.StartMeasureTool();
    for (int x : {100, 200, 300})
        view.MeasureClick({x, 150});
    EXPECT_EQ(view.measure.measurePoints.size(), 3u);
    EXPECT_TRUE(view.measure.collecting);
    double sum = view.GreatCircleDistance(view.measure.measurePoints[0].lon, view.measure.measurePoints[0].lat,
                                          view.measure.measurePoints[1].lon, view.measure.measurePoints[1].lat) +
                 view.GreatCircleDistance(view.measure.measurePoints[1].lon, view.measure.measurePoints[1].lat,
                                          view.measure.measurePoints[2].lon, view.measure.measurePoints[2].lat);
    EXPECT_DOUBLE_EQ(view.measure.measuredDistance, sum);

    // With no measure page at all, the tool behaves as single-segment again.
    host.measurePage = false;
    view.ResetMeasureTool();
    view.MeasureClick({100, 150});
    view.MeasureClick({200, 150});
    EXPECT_FALSE(view.measure.collecting);
}

TEST_F(MeasureTest, ArcsAndTheRubberBandAreDrawnAndClicksBesideTheGlobeCountForNothing)
{
    // At 60,000,000 m the corner pixel lies off the globe, and a click there adds no point.
    view.camera.camDistance = 60000000; // the whole globe in view, with space around it
    view.RenderAndBlit();
    view.StartMeasureTool();
    view.MeasureClick({2, 2});
    EXPECT_TRUE(view.measure.measurePoints.empty()) << "beside the globe";

    auto plain = Snapshot();
    view.MeasureClick({180, 150});
    // The rubber band runs from the last point to the pointer. Moving the pointer off the globe
    // draws the arc again, which removes it, and sends the total of the fixed segments, here 0.
    view.MeasureRubberBand({220, 160});
    EXPECT_TRUE(view.measure.rubberShown);
    EXPECT_NE(Snapshot(), plain) << "the rubber band is drawn";
    size_t sent = host.measured.size();
    view.MeasureRubberBand({1, 1});
    EXPECT_FALSE(view.measure.rubberShown);
    EXPECT_EQ(Snapshot(), plain) << "drawing the arc again restores the pixels";
    ASSERT_EQ(host.measured.size(), sent + 1);
    EXPECT_EQ(host.measured.back(), 0) << "off the globe the fixed total is sent";

    // A second click fixes the arc, and the next frame draws it. Stopping the tool empties the
    // points and renders one frame, while a reset with nothing to clear renders none.
    view.MeasureClick({220, 160});
    view.RenderAndBlit();
    EXPECT_NE(Snapshot(), plain) << "the frame draws the measured arc";
    int before = view.framesRendered;
    view.StopMeasureTool();
    EXPECT_EQ(view.framesRendered, before + 1) << "emptying the points redraws";
    EXPECT_EQ(Snapshot(), plain);
    before = view.framesRendered;
    view.ResetMeasureTool();
    EXPECT_EQ(view.framesRendered, before) << "a reset with no points renders nothing";
}

} // namespace
} // namespace globeview_test
