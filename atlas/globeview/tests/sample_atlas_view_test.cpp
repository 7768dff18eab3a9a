// The globe view on the tiny sample atlas, made by the sample builder's command.
#include "globeview_fixture.h"

#include <cstdlib>

namespace globeview_test {
namespace {

class SampleAtlasTest : public ::testing::Test {
protected:
    SampleAtlasTest()
    {
        folder = machine.dataDir() + "/tiny";
        std::string command = std::string("'") + MAKE_SAMPLE_ATLAS + "' --tiny '" + folder + "' >/dev/null";
        made = std::system(command.c_str()) == 0;
        GlobePreferences::Instance().saveFolder = machine.dataDir() + "/";
    }
    ~SampleAtlasTest() override { GlobePreferences::Instance() = GlobePreferences(); }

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
    ASSERT_NE(view.model, nullptr);
    EXPECT_NE(view.gazetteer, nullptr);
    EXPECT_NE(view.labelSets, nullptr);
    EXPECT_EQ(view.level, 2);
    EXPECT_GT(view.RedAround(160, 120), 150);
    view.LoadGlobe(1, ", LAT=0, LON=80");
    EXPECT_EQ(view.RedAround(160, 120), 0);
    EXPECT_GT(view.CountIf(IsGreen, 190, 110, 260, 131), 100);
    EXPECT_EQ(view.CountIf(IsGreen, 60, 110, 130, 131), 0);
}

} // namespace
} // namespace globeview_test
