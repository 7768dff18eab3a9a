// Globe requests, project loading and the small view operations around them, on the tiny atlas.
#include "globeview_fixture.h"

#include "globeview/coordinates.h"
#include "platform/handle_table.h"

#include <filesystem>

namespace globeview_test {
namespace {

class LoadingTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the atlas exists before the host reads its data
    // folder and the view is made last; the view is then sized to the same 200 by 150 pixels it
    // was built with.
    LoadingTest() : host(atlas.data), view(200, 150) { view.Resize(200, 150); }

    // The headless screen is declared first, so it is constructed before the atlas, host and view
    // and destroyed after them.
    HeadlessScreen screen;
    TinyAtlas atlas;
    RecordingHost host;
    SurfaceView view;
};

TEST_F(LoadingTest, TheGlobeListAndItsProjectFiles)
{
    // The tiny atlas lists two globes. Asking for a globe number the list does not hold gives an
    // empty project name rather than an error message to the host.
    ASSERT_EQ(view.globeCount, 2);
    EXPECT_EQ(view.GetProjectFileName(1), "earth.ini");
    EXPECT_EQ(view.GetProjectFileName(9), "");
    EXPECT_TRUE(host.messages.empty());
    // The globe list is read when a view is built, so removing the list file and then building a
    // second view shows the failure: no globes, and one initializing message sent to the host.
    std::filesystem::remove(atlas.data + "/defp3D.txt");
    SurfaceView without(10, 10);
    EXPECT_EQ(without.globeCount, 0);
    EXPECT_EQ(host.messages, std::vector<std::string>{"3D Globe initializing failure (default)"});
}

TEST_F(LoadingTest, TheFirstRequestTakesTheProjectPositionUnlessItGivesItsOwn)
{
    // A first request with no text of its own takes everything from the project: latitude 0, a
    // distance of 20,000,000 m and a radius of 6,340,000 m. That distance lies past the 5,000 km
    // boundary, so level 1 is chosen.
    view.LoadGlobe(1);
    EXPECT_NEAR(view.GetLatDegrees(), 0, 1e-9);
    EXPECT_EQ(view.camera.camDistance, 20000000);
    EXPECT_EQ(view.camera.radius, 6340000);
    EXPECT_FALSE(view.camera.freeMotion);
    EXPECT_EQ(view.level, 1) << "20,000 km lies past the 5,000 km level";

    // Same globe: LAT without LON leaves the position; DIST alone sets the distance.
    view.LoadGlobe(1, ", LAT=10");
    // A request that gives LAT without LON leaves the position as it was. DIST is read in
    // kilometres, so 500 becomes 500,000 m, which lies inside the first level and gives level 0.
    EXPECT_NEAR(view.GetLatDegrees(), 0, 1e-9);
    view.LoadGlobe(1, ", DIST=500");
    EXPECT_EQ(view.camera.camDistance, 500000);
    EXPECT_EQ(view.level, 0);
    EXPECT_NEAR(view.GetLatDegrees(), 0, 1e-9);

    // Eight of nine camera components: the camera (and ROT) are ignored, LAT and LON apply.
    view.LoadGlobe(1, ", RPX=1, RPY=2, RPZ=3, PNX=1, PNY=0, PNZ=0, UPX=0, UPY=0, ROT=1, LAT=20, LON=30");
    // UPZ is missing, so only eight of the nine camera components are given. The whole camera, ROT
    // included, is then dropped, while LAT and LON still apply.
    EXPECT_NEAR(view.GetLatDegrees(), 20, 1e-6);
    EXPECT_NEAR(view.GetLonDegrees(), 30, 1e-6);
    EXPECT_EQ(view.camera.rotation, 0);

    // With all nine components the camera sits on the z axis at 30,000,000 m from the centre,
    // which puts it at latitude 90. Its distance above the surface is 30,000,000 - 6,340,000 =
    // 23,660,000 m, and ROT is taken as given.
    view.LoadGlobe(1, ", RPX=0, RPY=0, RPZ=30000000, PNX=0, PNY=0, PNZ=1, UPX=0, UPY=1, UPZ=0, ROT=0.5");
    EXPECT_NEAR(view.GetLatDegrees(), 90, 1e-9);
    EXPECT_NEAR(view.camera.camDistance, 30000000 - 6340000, 1e-3);
    EXPECT_NEAR(view.camera.rotation, 0.5, 1e-7);
}

TEST_F(LoadingTest, CurrentPositionKeepsTheCameraAcrossGlobesAndClampsTheDistance)
{
    // The project allows 25,000 to 30,000 km and names latitude 40. The globe list is then
    // rewritten so that it holds globes 1 and 3.
    atlas.machine.write("near.ini", "[GLOBE]\nDIST_MIN=25000\nDIST_MAX=30000\nLAT=40\n[FILES]\nSCALES=scales.txt\n");
    atlas.machine.write("defp3D.txt", "globes\n1\tearth.ini\n3\tnear.ini\n");
    // A fresh view is needed because the globe list is only read at construction.
    SurfaceView v(200, 150);
    v.Resize(200, 150);
    // No globe shown yet: CURRENT_POS still lets the project's position apply, not the request's.
    v.LoadGlobe(1, ", CURRENT_POS=TRUE, LAT=50, LON=50");
    // CURRENT_POS has no current position to keep on the first load, so globe 1's project latitude
    // of 0 applies instead of the request's 50.
    EXPECT_NEAR(v.GetLatDegrees(), 0, 1e-9);
    v.SetPosition(10 * kDeg, 20 * kDeg);
    // CURRENT_POS matches "true" whatever its case, so latitude 10 and longitude 20 survive both
    // the change of globe and the request's LAT. The old 20,000,000 m distance is raised to the
    // new project's 25,000 km minimum.
    v.LoadGlobe(3, ", CURRENT_POS=true, LAT=50");
    EXPECT_EQ(v.globeNumber, 3);
    EXPECT_NEAR(v.GetLatDegrees(), 10, 1e-9);
    EXPECT_NEAR(v.GetLonDegrees(), 20, 1e-9);
    EXPECT_EQ(v.camera.camDistance, 25000000) << "clamped into the new range";
    // CURRENT_POS as the number 1 keeps nothing.
    v.LoadGlobe(1, ", CURRENT_POS=1");
    EXPECT_NEAR(v.GetLatDegrees(), 0, 1e-9);
}

TEST_F(LoadingTest, PreferencesReplaceTheProjectSwitchesAndLayerSetsWriteThem)
{
    // The preferences file is written before the globe loads. Loading then reads it, and its
    // switches replace the project's own ones.
    const std::string file = atlas.data + "/save/earth.prf";
    GlobePreferences prefs;
    prefs.grid = 1;
    prefs.layerSetOn[1] = 1;
    ASSERT_TRUE(prefs.Write(file));
    view.LoadGlobe(1);
    EXPECT_TRUE(view.layers.gridOn);
    EXPECT_FALSE(view.layers.layerSetOn[0]) << "the project's ON=11 is replaced";
    EXPECT_TRUE(view.layers.layerSetOn[1]);

    // Layer set 40 is not kept: asking for it afterwards gives 0.
    view.ShowLayerSet(40, TRUE);
    EXPECT_EQ(view.IsLayerSetOn(40), 0);
    view.ShowLayerSet(3, 7);
    EXPECT_EQ(view.IsLayerSetOn(3), 7) << "the value itself is stored";
    // ShowLayerSet also writes the file, which holds 1 for set 3 even though the view keeps the 7
    // it was given.
    GlobePreferences read;
    ASSERT_TRUE(read.Read(file));
    EXPECT_EQ(read.layerSetOn[3], 1);
    EXPECT_EQ(read.grid, 1);
}

TEST_F(LoadingTest, WithoutAGazetteerLayerSetsRedrawButWriteNothing)
{
    // Globe 2 has no gazetteer. Toggling a set still renders exactly one frame but writes no
    // preferences file.
    view.LoadGlobe(2);
    int frames = view.framesRendered;
    view.ToggleLayerSet(4);
    EXPECT_EQ(view.framesRendered, frames + 1);
    EXPECT_FALSE(std::filesystem::exists(atlas.data + "/save/earth.prf"));
}

TEST_F(LoadingTest, SliderAndNavigationSpeed)
{
    view.LoadGlobe(1);
    double d = view.camera.camDistance;
    // Slider positions outside 0..1000 are ignored and leave the distance as it was. Position 0
    // maps to the largest distance and 1000 to the smallest.
    view.SetSliderPos(1001);
    view.SetSliderPos(-1);
    EXPECT_EQ(view.camera.camDistance, d);
    view.SetSliderPos(0);
    EXPECT_EQ(view.camera.camDistance, view.camera.distMax);
    view.SetSliderPos(1000);
    EXPECT_DOUBLE_EQ(view.camera.camDistance, view.camera.distMin);
    EXPECT_EQ(view.GetSliderPos(), 0);
    EXPECT_EQ(view.level, 0);

    EXPECT_DOUBLE_EQ(view.GetNavigationSpeed(), kPi / 3000 * 2000 / 1024);
    view.camera.camDistance = view.camera.distMax;
    EXPECT_NEAR(view.GetNavigationSpeed(), kPi / (10 + std::pow(0.0001, 5) * 2990) * 2000 / 1024, 1e-12);
}

TEST_F(LoadingTest, AFragmentKeepsTheCameraInsideIt)
{
    // The fragment is centred on 0,0 and spans 20 degrees each way, so latitude and longitude stay
    // within ±10. The project's latitude of 30 is therefore pulled in to 10.
    atlas.machine.write("frag.ini", "[GLOBE]\nLAT=30\nLON=0\n[FILES]\nSCALES=scales.txt\n[FRAGMENT]\n"
                                    "CENTER_LAT=0\nCENTER_LON=0\nARC_WIDTH=20\nARC_HEIGHT=20\n");
    atlas.machine.write("defp3D.txt", "globes\n4\tfrag.ini\n");
    SurfaceView v(200, 150);
    v.Resize(200, 150);
    v.LoadGlobe(4);
    ASSERT_TRUE(v.camera.fragmentOn);
    EXPECT_NEAR(v.GetLatDegrees(), 10, 1e-9);
    // A longitude of -40 is held at the fragment's edge of -10, and that is reported as 350.
    v.SetPosition(0, -40 * kDeg);
    EXPECT_NEAR(v.GetLonDegrees(), 350, 1e-9);
    EXPECT_NEAR(v.GetLatDegrees(), 0, 1e-9);
}

// Every handle a view makes goes with it: the model, surface, volumes and the animation list made
// at construction.
TEST_F(LoadingTest, AViewLeavesNoLibraryHandleBehind)
{
    // Counts the live library handles of each kind, in a fixed order, so that two snapshots can be
    // compared element by element.
    auto live = [] {
        std::vector<size_t> counts;
        for (handles::Kind kind :
             {handles::Kind::Surface, handles::Kind::LabelVolume, handles::Kind::FontStyleVolume,
              handles::Kind::IconVolume, handles::Kind::LineStyleVolume, handles::Kind::FillingVolume,
              handles::Kind::AnimationList, handles::Kind::GlobeModel})
            counts.push_back(handles::Live(kind).size());
        return counts;
    };
    const std::vector<size_t> before = live();
    // The animation list is counted on its own because it is made when the view is built, before
    // any globe loads.
    const size_t listsBefore = handles::Live(handles::Kind::AnimationList).size();
    {
        SurfaceView other(200, 150);
        EXPECT_EQ(handles::Live(handles::Kind::AnimationList).size(), listsBefore + 1);
        other.Resize(200, 150);
        other.LoadGlobe(1);
        ASSERT_NE(other.scene.model.get(), nullptr);
        ASSERT_NE(other.scene.gazetteer.get(), nullptr);
        // Loading a second globe, releasing, and loading again exercises every path that replaces
        // or frees the scene. Once the view is destroyed at the end of the block, every count must
        // match the starting snapshot.
        other.LoadGlobe(2);
        other.ReleaseResources();
        EXPECT_EQ(handles::Live(handles::Kind::AnimationList).size(), listsBefore + 1)
            << "the list outlives a release: the view stays usable";
        other.LoadGlobe(1);
    }
    EXPECT_EQ(live(), before);
}

TEST_F(LoadingTest, ReleasingAViewWithoutAGlobeLeavesTheDefaults)
{
    // Releasing a view that never loaded a globe keeps the defaults: no surface or model, level -1
    // and a distance of 20,000,000 m.
    view.ReleaseResources();
    EXPECT_EQ(view.scene.surface.get(), nullptr);
    EXPECT_EQ(view.scene.model.get(), nullptr);
    EXPECT_EQ(view.level, -1);
    EXPECT_EQ(view.camera.camDistance, 20000000);

    view.Resize(200, 150);
    view.LoadGlobe(1);
    // A release after a load sets the rotation back to 0 and the radius back to 6,340,000 m, as
    // well as freeing the gazetteer, user volumes and font styles.
    view.SetRotation(1);
    view.ReleaseResources();
    EXPECT_EQ(view.scene.gazetteer.get(), nullptr);
    EXPECT_EQ(view.userLabels.userVolumes[0].get(), nullptr);
    EXPECT_EQ(view.scene.fontStyles.get(), nullptr);
    EXPECT_EQ(view.camera.rotation, 0);
    EXPECT_EQ(view.camera.radius, 6340000);
}

} // namespace
} // namespace globeview_test

namespace globeview_test {
namespace {

TEST_F(LoadingTest, CursorPositionTextForThePixelUnderTheMouse)
{
    // With no globe both parts of the text are empty, leaving only the two-space separator.
    EXPECT_EQ(view.FormatCursorPosition(100, 75, TRUE), "  ") << "no globe";
    view.LoadGlobe(1, ", LAT=10, LON=-20");
    double lon = 0, lat = 0;
    ASSERT_TRUE(view.ScreenToLatLon(100, 75, &lon, &lat));
    EXPECT_EQ(view.FormatCursorPosition(100, 75, TRUE), FormatLatitude(lat, true) + "  " + FormatLongitude(lon, true));
    EXPECT_NEAR(lat, 10 * kDeg, 0.1 * kDeg);
    EXPECT_NEAR(lon, -20 * kDeg, 0.1 * kDeg);
    EXPECT_EQ(view.FormatCursorPosition(100, 75, FALSE),
              FormatLatitude(lat, false) + "  " + FormatLongitude(lon, false));
    // The view is moved out to 80,000,000 m and a frame is rendered at that distance before
    // asking, so the corner pixel falls beside the smaller globe.
    view.SetDistance(80000000);
    view.RenderAndBlit();
    EXPECT_EQ(view.FormatCursorPosition(0, 0, FALSE), "  ") << "beside the globe";
}

} // namespace
} // namespace globeview_test
