// Frames of the tiny atlas drawn through the real globe library, read back from the view's surface.
#include "globeview_fixture.h"

#include "globeview/scale_bar_layout.h"
#include "platform/winuser.h"

namespace globeview_test {
namespace {

class FrameTest : public ::testing::Test {
protected:
    // The host is built from atlas.data, which works only because atlas is declared before host.
    // The scale bar's bitmap needs a screen DC, so HeadlessScreen must also come first.
    FrameTest() : host(atlas.data), view(400, 300)
    {
        HDC screen = GetDC(nullptr);
        view.scaleBar.CreateBitmap(screen, 80, 10);
        ReleaseDC(nullptr, screen);
        // Resizing after the bitmap exists lets the first frame lay the bar out against a 400 by
        // 300 client.
        view.Resize(400, 300);
    }

    HeadlessScreen screen;
    TinyAtlas atlas;
    RecordingHost host;
    SurfaceView view;
};

TEST_F(FrameTest, TheMarkerUnderTheCameraIsAtTheCentreAndEastIsRight)
{
    view.LoadGlobe(1);
    ASSERT_EQ(view.globeNumber, 1);
    ASSERT_NE(view.scene.model.get(), nullptr);
    EXPECT_EQ(view.statusText, "Checker planet");
    EXPECT_EQ(host.locatorRefreshes, 1);
    // With no position in the request, the red marker lies under the camera, so more than 200 red
    // pixels surround the centre (200, 150).
    EXPECT_GT(view.RedAround(200, 150), 200);

    // Ten degrees west of the green marker: it lies right of the centre, not left.
    view.LoadGlobe(1, ", LAT=0, LON=80");
    // With no red at the centre, the camera really moved off the red marker.
    EXPECT_EQ(view.RedAround(200, 150), 0);
    EXPECT_GT(view.CountIf(IsGreen, 250, 140, 271, 161), 200);
    EXPECT_EQ(view.CountIf(IsGreen, 130, 140, 151, 161), 0);
}

TEST_F(FrameTest, WithoutAGlobeTheFrameIsTheClearColourAlone)
{
    // Nothing is loaded, so every one of the 120000 pixels must be 0 and none may be the scale
    // colour.
    view.Render(view.scene.surface.get());
    EXPECT_EQ(view.CountAll(0), 400 * 300);
    EXPECT_EQ(view.CountAll(kScaleColour), 0);
}

TEST_F(FrameTest, ScaleBarSitsInTheCornerOrAtTheLeftOfANarrowClient)
{
    view.LoadGlobe(1);
    const int bw = view.scaleBar.Width();
    const int bh = view.scaleBar.Height();
    ASSERT_EQ(bw, 302);
    // The bar's bottom row: the leftmost yellow pixel is where the right-aligned bar starts.
    auto leftmost = [&](int row, int width) {
        for (int x = 0; x < width; ++x)
            if (Near(view.Pixel(x, row), kScaleColour))
                return x;
        return -1;
    };
    // kmpp turns the bar's 302-pixel width into the length ChooseScaleBarStep rounds down to a
    // step. o is that rounded length, count times step, divided back by kmpp into pixels.
    double kmpp = 0.035 * view.camera.camDistance * 0.001 / 0.05 / 768;
    auto step = ChooseScaleBarStep(bw * kmpp);
    ASSERT_TRUE(step);
    int o = int(step->count * step->step / kmpp);
    // Decorations are placed from the surface's corner, one pixel up and left of the client's.
    int bottom = 300 - 4 - 1 - 1;
    EXPECT_EQ(leftmost(bottom, 400), 400 - bw - 4 + (bw - o) - 1);
    EXPECT_TRUE(Near(view.Pixel(400 - 4 - 2, bottom), kScaleColour));
    EXPECT_FALSE(Near(view.Pixel(400 - 4 - 1, bottom), kScaleColour));
    EXPECT_EQ(view.Count(kScaleColour, 0, 0, 400, 300 - bh - 5), 0) << "nothing above the bar";

    view.Resize(200, 300);
    // At 200 wide the bitmap no longer fits in the corner and starts at surface x = 0, one pixel
    // left of client x = 0. The bar then begins at bw - o - 1.
    EXPECT_EQ(leftmost(bottom, 200), bw - o - 1) << "a narrow client puts the bar at x = 0";
}

TEST_F(FrameTest, AOneShotCrossIsDrawnOnce)
{
    view.LoadGlobe(1, ", LAT=0, LON=45");
    // The cross's arms, in client pixels (one up and left of the surface's).
    ASSERT_FALSE(IsRed(view.Pixel(180, 149)));
    // The second TRUE makes the cross one-shot: it is drawn at once, but crossOn stays false, so
    // the next RenderAndBlit leaves it out.
    view.ShowCross(TRUE, TRUE);
    // Both probes lie 19 pixels from the client centre (199, 149), one on the horizontal arm and
    // one on the vertical arm.
    EXPECT_TRUE(Near(view.Pixel(180, 149), 0x0000FF));
    EXPECT_TRUE(Near(view.Pixel(199, 130), 0x0000FF));
    EXPECT_FALSE(view.crossOn);
    view.RenderAndBlit();
    EXPECT_FALSE(Near(view.Pixel(180, 149), 0x0000FF));
    view.ShowCross(TRUE, FALSE);
    view.RenderAndBlit();
    EXPECT_TRUE(Near(view.Pixel(180, 149), 0x0000FF)) << "a lasting cross stays";
}

TEST_F(FrameTest, GridEquatorOnTheCentreRowAndNothingWhileMoving)
{
    view.LoadGlobe(1, ", LAT=0, LON=20");
    view.ToggleGrid();
    ASSERT_TRUE(view.layers.gridOn);
    int onEquator = 0;
    // The equator is thin and may land one row off the centre, so three rows at column 260 are
    // summed.
    for (int y = 149; y <= 151; ++y)
        onEquator += view.Count(kGridColour, 260, y, 261, y + 1);
    EXPECT_GE(onEquator, 1);
    // The bands just above and below must stay empty, so the equator is a line and not a filled
    // area.
    EXPECT_EQ(view.Count(kGridColour, 255, 140, 265, 147), 0);
    EXPECT_EQ(view.Count(kGridColour, 255, 154, 265, 160), 0);
    EXPECT_GT(view.CountAll(kLabelColour), 10) << "labels of the visible layers";

    // Grid and labels are left out while the globe is rotating or being dragged.
    view.rotating = TRUE;
    view.RenderAndBlit();
    EXPECT_EQ(view.CountAll(kGridColour), 0);
    EXPECT_EQ(view.CountAll(kLabelColour), 0);
    view.rotating = FALSE;
    view.dragging = TRUE;
    view.RenderAndBlit();
    EXPECT_EQ(view.CountAll(kGridColour), 0);
    view.dragging = FALSE;

    // The switch went to the preferences file in the save folder.
    GlobePreferences read;
    ASSERT_TRUE(read.Read(atlas.data + "/save/earth.prf"));
    EXPECT_EQ(read.grid, 1);
}

TEST_F(FrameTest, LabelsVanishAtTheVanishingDistance)
{
    view.LoadGlobe(1);
    ASSERT_GT(view.CountAll(kLabelColour), 10);
    // Labels are drawn only while camDistance is strictly below labelVanishDist: equal hides them,
    // one more shows them.
    view.layers.labelVanishDist = view.camera.camDistance;
    view.RenderAndBlit();
    EXPECT_EQ(view.CountAll(kLabelColour), 0);
    view.layers.labelVanishDist = view.camera.camDistance + 1;
    view.RenderAndBlit();
    EXPECT_GT(view.CountAll(kLabelColour), 10);
    // ShowLayerSet redraws by itself, so the count needs no RenderAndBlit.
    view.ShowLayerSet(0, FALSE);
    EXPECT_EQ(view.Count(kLabelColour, 150, 100, 250, 200), 0) << "the marker's layer is switched off";
}

TEST_F(FrameTest, AfterTheGlobeTurnedLabelsGridAndPickingStayOnTheTexture)
{
    view.LoadGlobe(1);
    view.layers.gridOn = TRUE;
    view.SetRotation(0.7);
    view.SetPosition(0, 0);
    view.RenderAndBlit();
    // The threshold is lower than before (150, not 200), leaving room for the marker being drawn
    // differently after the turn.
    ASSERT_GT(view.RedAround(200, 150), 150) << "the marker follows the turn";
    int labelNearMarker = view.Count(kLabelColour, 150, 100, 250, 200);
    EXPECT_GT(labelNearMarker, 10);
    // The prime meridian runs down the centre column above and below the marker.
    EXPECT_GE(view.Count(kGridColour, 199, 40, 202, 60), 5);
    double lon = 1, lat = 1;
    // lon and lat start at 1, so passing at 0 proves ScreenToLatLon wrote them.
    ASSERT_TRUE(view.ScreenToLatLon(200, 150, &lon, &lat));
    EXPECT_NEAR(lon, 0, 0.005);
    EXPECT_NEAR(lat, 0, 0.005);
    // A click on the label's text picks it.
    POINT onLabel{-1, -1};
    // The scan stops at the first label-coloured pixel right of centre, which should belong to
    // label 1 beside the marker.
    for (int y = 130; y < 170 && onLabel.x < 0; ++y)
        for (int x = 200; x < 260 && onLabel.x < 0; ++x)
            if (Near(view.Pixel(x, y), kLabelColour))
                onLabel = {x, y};
    ASSERT_GE(onLabel.x, 0);
    ASSERT_TRUE(view.ScreenToLatLon(onLabel.x, onLabel.y, &lon, &lat));
    EXPECT_EQ(zeqlibLabelVolumeLocateLabel(view.scene.gazetteer.get(), lat, lon), 1);
}

TEST_F(FrameTest, DegenerateRequestsLeaveADrawableCamera)
{
    view.LoadGlobe(1);
    const double start = view.camera.camDistance;
    // A distance of zero or below is ignored: camDistance keeps its start value, yet a frame is
    // still drawn and shows the marker.
    for (const char* dist : {", DIST=0", ", DIST=-5"}) {
        int before = view.framesRendered;
        view.LoadGlobe(1, dist);
        EXPECT_EQ(view.camera.camDistance, start) << dist;
        EXPECT_GT(view.framesRendered, before) << dist;
        EXPECT_GT(view.RedAround(200, 150), 200) << dist;
    }
    GlobeRequest nan;
    nan.globe = 1;
    nan.dist = NAN;
    // A NaN distance in the request is likewise ignored. PositionByLayer with a NaN latitude then
    // falls back to the layer's distance of 3000000.
    view.ApplyGlobeRequest(nan);
    view.PositionByLayer(NAN, 0, 0, 0);
    EXPECT_EQ(view.camera.camDistance, 3000000) << "the layer's distance";
    // At exactly either pole the camera must stay drawable and produce a non-black centre pixel.
    for (double lat : {kPi / 2, -kPi / 2}) {
        view.SetPosition(lat, 0);
        view.RenderAndBlit();
        ASSERT_TRUE(view.camera.IsDrawable());
        EXPECT_NE(view.Pixel(200, 150), 0u) << "a drawn frame at latitude " << lat;
    }
    // A camera that somehow holds a non-finite number draws the clear colour only.
    view.camera.camPosition.x = NAN;
    view.RenderAndBlit();
    EXPECT_EQ(view.CountAll(0), 400 * 300);
}

TEST_F(FrameTest, AMissingLevelModelLeavesTheArrowCursor)
{
    // Globe 2 has no level model, so the slider change below has nothing to load and must not
    // leave the wait cursor up.
    view.LoadGlobe(2);
    EXPECT_EQ(view.scene.model.get(), nullptr);
    view.SetSliderPos(500);
    EXPECT_FALSE(view.WaitCursorShown());
    EXPECT_EQ(view.waitCursor, FALSE);
    EXPECT_EQ(user::headless::CurrentCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(FrameTest, AnotherGlobeDropsThePreviousGazetteer)
{
    view.LoadGlobe(1);
    ASSERT_NE(view.scene.gazetteer.get(), nullptr);
    view.LoadGlobe(2);
    EXPECT_EQ(view.scene.gazetteer.get(), nullptr);
    EXPECT_EQ(view.CountAll(kLabelColour), 0);
    // User volume 0 outlives the change of globe; its count of 0 differs from the -1 returned once
    // resources are released.
    EXPECT_NE(view.userLabels.userVolumes[0].get(), nullptr) << "an empty first user volume always exists";
    EXPECT_EQ(view.GetUserLabelCount(), 0);
    view.ReleaseResources();
    EXPECT_EQ(view.GetUserLabelCount(), -1);
}

} // namespace
} // namespace globeview_test

namespace globeview_test {
namespace {

TEST_F(FrameTest, AZeroSizeKeepsTheSurfaceAndTheWaitCursorEndsWithTheFrame)
{
    view.LoadGlobe(1);
    Surface* before = view.scene.surface.get();
    // A zero height keeps the old surface instead of making an empty one; the next real size
    // replaces it.
    view.Resize(400, 0);
    EXPECT_EQ(view.scene.surface.get(), before);
    view.Resize(300, 200);
    EXPECT_NE(view.scene.surface.get(), nullptr);

    view.SetSliderPos(100);
    EXPECT_FALSE(view.WaitCursorShown());
    EXPECT_EQ(user::headless::CurrentCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(FrameTest, HighlightStylesAreTwinsOfTheLabelsStyle)
{
    view.LoadGlobe(1);
    int twin = MakeHighlightFontStyle(view.scene.gazetteer.get(), view.scene.fontStyles.get(), 1, 0, 0x0000FF);
    // A twin's style number is the label's style plus 0x10000, so style 1 gives 65537. It takes
    // the new colour and keeps size 16.
    EXPECT_EQ(twin, 1 + 0x10000);
    FontStyleParams params{};
    ASSERT_TRUE(zeqlibFontStyleVolumeGetFontStyleParameters(view.scene.fontStyles.get(), twin, &params));
    EXPECT_EQ(params.colour, 0x0000FFu);
    EXPECT_EQ(params.size, 16);
    EXPECT_EQ(MakeHighlightFontStyle(view.scene.gazetteer.get(), view.scene.fontStyles.get(), 99, 0, 0x0000FF), -1)
        << "no such label";

    // Without a label-set table a highlighted label is drawn as it is, and no twin is left behind.
    zeqlibFontStyleVolumeRemoveFontStyle(view.scene.fontStyles.get(), twin);
    // Without labelSets, setting highlightLabel must draw the same label pixels and must not
    // create the twin again.
    ASSERT_EQ(view.layers.labelSets, nullptr);
    int plain = view.CountAll(kLabelColour);
    ASSERT_GT(plain, 10);
    view.layers.highlightLabel = 1;
    view.RenderAndBlit();
    EXPECT_EQ(view.CountAll(kLabelColour), plain);
    EXPECT_FALSE(zeqlibFontStyleVolumeGetFontStyleParameters(view.scene.fontStyles.get(), twin, &params));
}

} // namespace
} // namespace globeview_test

namespace globeview_test {
namespace {

TEST_F(FrameTest, ShadingTogglesDarkenTheFarSideAndAreKept)
{
    view.LoadGlobe(1, ", LAT=0, LON=20");
    ASSERT_FALSE(view.scene.shadowOn);
    auto brightness = [&] {
        long sum = 0;
        // Every fourth pixel in each direction gives 7500 samples, enough to compare frames.
        for (int y = 0; y < 300; y += 4)
            for (int x = 0; x < 400; x += 4) {
                COLORREF c = view.Pixel(x, y);
                sum += GetRValue(c) + GetGValue(c) + GetBValue(c);
            }
        return sum;
    };
    long plain = brightness();
    view.ToggleShadow();
    ASSERT_TRUE(view.scene.shadowOn);
    EXPECT_LT(brightness(), plain) << "shading darkens part of the globe";
    GlobePreferences read;
    ASSERT_TRUE(read.Read(atlas.data + "/save/earth.prf"));
    EXPECT_EQ(read.shadow, 1);
    view.ToggleShadow();
    // Turning shading back off restores the exact plain brightness, and the preferences file
    // records 0 again.
    EXPECT_EQ(brightness(), plain);
    ASSERT_TRUE(read.Read(atlas.data + "/save/earth.prf"));
    EXPECT_EQ(read.shadow, 0);
}

} // namespace
} // namespace globeview_test
