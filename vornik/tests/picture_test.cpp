// A whole frame as the atlas draws it: the globe, the graticule and a few hundred labels from a
// writer list. Saved as a PNG when VORNIK_PICTURE_DIR names a folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

#include "globe_writer.h"
#include "platform/pictures.h"
#include "vornik_fixture.h"
#include "vornik_writer.h"

namespace vornik_test {
namespace {

TEST(Picture, GlobeWithSeveralHundredLabels)
{
    // The surface and the row table below are two pixels wider and taller than this 640 × 480
    // frame.
    const int w = 640, h = 480;
    std::string error;
    globe_writer::GlobeOptions options;
    // BuildGlobe reports failure through error and an empty result; the model is written to the
    // scratch folder because zeqlibCreate loads a globe from a path.
    auto model = globe_writer::BuildGlobe(globe_writer::NoisePlanet(7), options, &error);
    ASSERT_TRUE(model) << error;
    const std::string modelPath = ScratchDir() + "/planet.glb";
    ASSERT_TRUE(globe_writer::WriteFile(modelPath, globe_writer::Serialize(*model)));
    GlobeModel* globe = zeqlibCreate(modelPath.c_str());
    ASSERT_NE(globe, nullptr);

    // 300 labels on a spiral over the globe, every fifth with an icon, a few layers.
    std::string list;
    // Each list line holds id, lat, lon, layer, icon, font code and name, separated by tabs; an id
    // of 0 takes the next free id.
    for (int i = 0; i < 300; ++i) {
        // Latitudes are spaced evenly in sine, so the labels cover the sphere evenly: i = 0 gives
        // asin(299/300), about 85.3 degrees once divided by kDeg, and i = 149 gives asin(1/300),
        // just north of the equator.
        const double lat = std::asin(1 - 2 * (i + 0.5) / 300) / kDeg;
        // Each label turns 137.508 degrees further east, wrapped into [-180, 180): i = 3 gives
        // 412.524, then 52.524, then -127.476.
        const double lon = std::fmod(i * 137.508, 360) - 180;
        // Layers cycle 0, 1, 2, every fifth label uses icon 1, and font codes cycle 1, 2, 3 to
        // match the three styles below.
        list += "0\t" + std::to_string(lat) + "\t" + std::to_string(lon) + "\t" + std::to_string(i % 3) + "\t" +
                std::to_string(i % 5 == 0 ? 1 : 0) + "\t" + std::to_string(1 + i % 3) + "\tPlace " + std::to_string(i) +
                "\n";
    }
    auto data = vornik_writer::ParseLabelList(list, &error);
    ASSERT_TRUE(data) << error;
    const std::string volumePath = ScratchDir() + "/places.vlv";
    ASSERT_TRUE(vornik_writer::SaveLabelVolume(volumePath, *data));
    LabelVolume* gazetteer = zeqlibLabelVolumeCreate(volumePath.c_str());
    ASSERT_NE(gazetteer, nullptr);
    FontStyleVolume* fonts = zeqlibFontStyleVolumeCreateFromTextFile(
        WriteText("pfonts.txt", vornik_writer::FontStyleFile({{1, {"DejaVu Sans", 12, 1, RGB(255, 255, 255), 0}},
                                                              {2, {"DejaVu Sans", 10, 0, RGB(255, 230, 120), 0}},
                                                              {3, {"DejaVu Serif", 11, 2, RGB(170, 220, 255), 0}}}))
            .c_str());
    ASSERT_NE(fonts, nullptr);
    mkdir((ScratchDir() + "/LABELS").c_str(), 0755);
    // The 9 × 9 icon is coloured by squared distance d from the centre (4, 4): above 16 is green,
    // the transparent colour of the icon line; 10 to 16 is a black ring; up to 9 is a red disc.
    // Corner (0, 0) has d = 32.
    auto dib = pictures::Dib::Create(9, 9, 24);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const int d = (x - 4) * (x - 4) + (y - 4) * (y - 4);
            dib->SetPixel(x, y, d > 16 ? RGB(0, 255, 0) : d > 9 ? RGB(0, 0, 0) : RGB(230, 40, 40));
        }
    // The file is saved upper-case while the icon line names city.bmp; the icon tests show both
    // spellings reach one picture.
    ASSERT_TRUE(pictures::SaveBmpFile(ScratchDir() + "/LABELS/CITY.BMP", *dib));
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(
        WriteText("picons.txt", vornik_writer::IconStyleFile({{1, "city.bmp", 1, RGB(0, 255, 0)}})).c_str());
    ASSERT_NE(icons, nullptr);

    Surface* s = zeqlibCreateSurface(w + 2, h + 2, ZEQ_SURFACE_565, nullptr);
    zeqlibSetClearColor(s, RGB(8, 12, 40));
    zeqlibClearSurface(s);
    // From 1.6 radii up, the horizon lies acos(1 / 2.6), about 67.4 degrees, from the point under
    // the camera.
    const Camera cam(w, h, 20 * kDeg, 10 * kDeg, 1.6);
    // The model render fills this table and the label draw reads the same one, so both must get
    // it.
    std::vector<RowExtents> rows(h + 2, RowExtents{w + 2, 0});
    ShadeParams shade{1, 0.3, 0.5, 0.6, 1.0};
    zeqlibInitShade(&shade);
    ASSERT_EQ(zeqlibRenderModel2(globe, s, nullptr, &cam.block, 1, cam.nearValue, rows.data()), 1);
    HDC dc = zeqlibGetDC(s);
    zeqlibDrawGrid(dc, cam.mvUnscaled, cam.p, cam.viewport, 11, 3, 1, RGB(90, 90, 140), RGB(255, 80, 80),
                   RGB(80, 200, 255), Camera::kRadius);
    // Labels are drawn into locked surface memory, so the canvas takes its size, pitch, top row
    // and depth from the lock, and unlocking waits until drawing ends.
    SurfaceLockInfo info{};
    zeqlibLockSurface(s, &info);
    LabelCanvas canvas{info.width, info.height, info.pitch, info.topRow, info.bitsPerPixel, dc};
    const int highlight[1] = {1};
    ASSERT_EQ(zeqlibDrawLabels(&canvas, cam.mv, cam.p, cam.viewport, gazetteer, nullptr, 0, fonts, icons, nullptr,
                               nullptr, highlight, 1, 32, rows.data(), Camera::kRadius, nullptr),
              1);
    zeqlibUnlockSurface(s);
    // Of the 300 labels, between 31 and 149 must be placed.
    const size_t drawn = Data(gazetteer).lastDraw.drawn.size();
    EXPECT_GT(drawn, 30u);
    EXPECT_LT(drawn, 150u); // the far side and overlapping labels stay out
    // No drawn label's icon or text overlaps another's, wherever on the canvas they lie.
    std::vector<RECT> boxes;
    // A label without an icon has an empty icon rectangle, which is left out of the overlap check.
    for (const vornik::DrawnLabel& d : Data(gazetteer).lastDraw.drawn)
        for (const RECT& r : {d.icon, d.text})
            if (r.right > r.left && r.bottom > r.top)
                boxes.push_back(r);
    // Each pair is compared once; at most 600 rectangles make 179,700 checks.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            RECT common{};
            EXPECT_FALSE(IntersectRect(&common, &boxes[i], &boxes[j]))
                << "boxes " << i << " and " << j << " at " << boxes[i].left << "," << boxes[i].top << " and "
                << boxes[j].left << "," << boxes[j].top;
        }
    // The PNG is read from the DC, so it is saved before the DC is released.
    if (const char* dir = std::getenv("VORNIK_PICTURE_DIR")) {
        EXPECT_TRUE(pictures::SavePngFile(std::string(dir) + "/globe-labels.png", dc));
    }
    zeqlibReleaseDC(s);
    zeqlibDestroySurface(s);
    zeqlibDestroy(globe);
    zeqlibLabelVolumeDestroy(gazetteer);
    zeqlibFontStyleVolumeDestroy(fonts);
    zeqlibIconVolumeDestroy(icons);
}

} // namespace
} // namespace vornik_test
