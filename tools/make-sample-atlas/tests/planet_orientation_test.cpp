// The tiny planets drawn by the engine as the atlas frames them: the markers at 0/0 (red) and 90E
// (green) lie under the camera, and the warm half is north, so the globe is the right way up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "atlas_check.h"
#include "frame_view.h"
#include "sample/sample_atlas.h"
#include "vornik/vornik.h"

namespace {

struct Colour {
    int r, g, b;
};

// The centre pixel of a frame whose camera is above (lat, lon) degrees.
Colour CentreOfView(GlobeModel* model, double lat, double lon)
{
    constexpr int kW = 120, kH = 90;
    constexpr double kDeg = M_PI / 180, kRadius = 6378000;
    Surface* s = zeqlibCreateSurface(kW + 2, kH + 2, ZEQ_SURFACE_565, nullptr);
    zeqlibClearSurface(s);
    const sample::FrameView view(kW, kH, lat * kDeg, lon * kDeg, 8000000, kRadius);
    EXPECT_EQ(zeqlibRenderModel2(model, s, nullptr, &view.block, 1, view.nearValue, nullptr), 1);
    SurfaceLockInfo info{};
    zeqlibLockSurface(s, &info);
    uint16_t p = 0;
    std::memcpy(&p, info.topRow + ptrdiff_t(kH / 2 + 1) * info.pitch + 2 * (kW / 2 + 1), 2);
    zeqlibUnlockSurface(s);
    zeqlibDestroySurface(s);
    return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
}

TEST(TinyPlanets, MarkersSitUnderTheCameraAndNorthIsWarm)
{
    const std::string out = sample_test::ScratchDir("orientation");
    ASSERT_TRUE(sample::MakeTinyAtlas(out).ok);
    for (const char* file : {"/EARTH/E_LO.ZEQ", "/NIGHT/N_HI.ZEQ", "/NOVA/NOVA.ZEQ"}) {
        GlobeModel* model = zeqlibCreate((out + file).c_str());
        ASSERT_NE(model, nullptr) << file;
        const Colour zero = CentreOfView(model, 0, 0), east = CentreOfView(model, 0, 90);
        const Colour north = CentreOfView(model, 35, 45), south = CentreOfView(model, -35, 45);
        EXPECT_GT(zero.r, zero.g + 60) << file << ": red marker at 0/0";
        EXPECT_GT(east.g, east.r + 60) << file << ": green marker at 90E";
        EXPECT_GT(north.r, north.b) << file << ": warm north";
        EXPECT_GT(south.b, south.r) << file << ": cool south";
        zeqlibDestroy(model);
    }
    std::filesystem::remove_all(out);
}

} // namespace
