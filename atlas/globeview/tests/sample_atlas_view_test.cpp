// The globe view on the tiny sample atlas, made by the sample builder's command.
#include "globeview_fixture.h"


namespace globeview_test {
namespace {

// Each test gets a freshly built tiny atlas under the test machine's data folder; members are
// constructed before the constructor body runs, so machine.dataDir() is already usable here.
class SampleAtlasTest : public ::testing::Test {
protected:
    SampleAtlasTest()
    {
        folder = machine.dataDir() + "/tiny";
        // The builder's result is kept rather than asserted here, so each test can stop with
        // ASSERT_TRUE(made) before building a view on a missing atlas.
        made = MakeTinySampleAtlas(folder);
        TheGlobeViewContext().plainHostSaveFolder = machine.dataDir() + "/";
    }
    // The globe view context is shared by the whole process, so the save folder set above is
    // cleared for the next test.
    ~SampleAtlasTest() override { TheGlobeViewContext().Reset(); }

    HeadlessScreen screen;
    TestMachine machine;
    std::string folder;
    bool made = false;
};

TEST_F(SampleAtlasTest, TheEarthShowsItsMarkersWithEastToTheRight)
{
    ASSERT_TRUE(made);
    RecordingHost host(folder);
    SurfaceView view(320, 240);
    view.Resize(320, 240);
    ASSERT_EQ(view.GetProjectFileName(1), "EARTH\\EARTH.INI");
    view.LoadGlobe(1, ", LAT=0, LON=0, DIST=15000");
    ASSERT_NE(view.scene.model.get(), nullptr);
    EXPECT_NE(view.scene.gazetteer.get(), nullptr);
    EXPECT_NE(view.layers.labelSets, nullptr);
    EXPECT_EQ(view.level, 2);
    // With the camera over latitude 0, longitude 0, the red marker sits at the centre of the
    // 320x240 view.
    EXPECT_GT(view.RedAround(160, 120), 150);
    view.LoadGlobe(1, ", LAT=0, LON=80");
    EXPECT_EQ(view.RedAround(160, 120), 0);
    // After turning to LON=80 the red marker leaves the centre, green shows in the strip right of
    // the centre (x 190 to 260) and none in the matching strip left of it.
    EXPECT_GT(view.CountIf(IsGreen, 190, 110, 260, 131), 100);
    EXPECT_EQ(view.CountIf(IsGreen, 60, 110, 130, 131), 0);
}

} // namespace
} // namespace globeview_test

namespace globeview_test {
namespace {

bool IsPureRed(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }

TEST_F(SampleAtlasTest, AHighlightedLabelIsDrawnInItsRedTwinStyle)
{
    ASSERT_TRUE(made);
    RecordingHost host(folder);
    SurfaceView view(320, 240);
    view.Resize(320, 240);
    view.LoadGlobe(1, ", DIST=1500");
    ASSERT_NE(view.scene.gazetteer.get(), nullptr);
    ASSERT_NE(view.layers.labelSets, nullptr);
    // A label that is not a group: its id maps back to its number.
    int id = 0;
    // Scans ids 1 to 4999 for one that resolves to a label number, that labelSets does not find,
    // and that has a non-zero font style code, so it can be highlighted.
    for (int candidate = 1; candidate < 5000 && id == 0; ++candidate) {
        int number = zeqlibLabelVolumeFindNumberOfLabel(view.scene.gazetteer.get(), candidate);
        if (number > 0 && view.layers.labelSets->Find(DWORD(candidate)) == 0 &&
            zeqlibLabelGetObjectFontStyleCode(view.scene.gazetteer.get(), number) != 0)
            id = candidate;
    }
    ASSERT_NE(id, 0);
    int number = zeqlibLabelVolumeFindNumberOfLabel(view.scene.gazetteer.get(), id);
    double lat = zeqlibLabelGetObjectLat(view.scene.gazetteer.get(), number);
    double lon = zeqlibLabelGetObjectLon(view.scene.gazetteer.get(), number);
    view.PositionByLayer(lat, lon, -1, 0);
    view.RenderAndBlit();
    // Red count before the highlight; the highlighted style must add more than ten pure red pixels
    // to it.
    int plain = view.CountIf(IsPureRed, 0, 0, 320, 240);
    view.HighlightLabel(id);
    view.RenderAndBlit();
    EXPECT_GT(view.CountIf(IsPureRed, 0, 0, 320, 240), plain + 10);
    FontStyleParams params{};
    int code = zeqlibLabelGetObjectFontStyleCode(view.scene.gazetteer.get(), number);
    EXPECT_FALSE(zeqlibFontStyleVolumeGetFontStyleParameters(view.scene.fontStyles.get(), code + 0x10000, &params))
        << "the twin goes after the frame";
}

} // namespace
} // namespace globeview_test
