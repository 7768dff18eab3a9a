// Drawing: clear colour, labels and picking, graticule, arcs, the animation list, and the
// library loaded beside the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <vector>

#include "globe_writer.h"
#include "platform/handle_table.h"
#include "platform/pictures.h"
#include "vornik_fixture.h"
#include "vornik_writer.h"

namespace vornik_test {
namespace {

// Surfaces are (kW + 2) by (kH + 2) pixels: 202 by 162.
constexpr int kW = 200, kH = 160; // client size; surfaces are 2 pixels larger

// Truncates each channel to 5, 6 and 5 bits. RGB(0x12, 0x9A, 0xF7) gives (2 << 11) | (38 << 5) |
// 30 = 0x14DE.
uint16_t Rgb565(COLORREF c)
{
    return uint16_t(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}

// The surface is created when a Target is declared and destroyed with it. Each read locks and
// unlocks around itself, so a read never happens while the surface stays locked from Begin.
struct Target {
    Surface* s = zeqlibCreateSurface(kW + 2, kH + 2, ZEQ_SURFACE_565, nullptr);
    SurfaceLockInfo info{};
    ~Target() { zeqlibDestroySurface(s); }
    uint16_t At(int x, int y)
    {
        zeqlibLockSurface(s, &info);
        uint16_t v;
        // Two bytes per pixel; memcpy avoids an unaligned 16-bit load. The pitch is signed, so
        // rows may run in either direction in memory.
        std::memcpy(&v, info.topRow + ptrdiff_t(y) * info.pitch + 2 * x, 2);
        zeqlibUnlockSurface(s);
        return v;
    }
    std::vector<uint8_t> Bytes()
    {
        zeqlibLockSurface(s, &info);
        // The copy starts at the last row's address, the lowest one when pitch is negative, and
        // spans height * -pitch bytes: the whole surface in one block.
        const size_t n = size_t(info.height) * size_t(-info.pitch);
        std::vector<uint8_t> out(info.topRow + ptrdiff_t(info.height - 1) * info.pitch,
                                 info.topRow + ptrdiff_t(info.height - 1) * info.pitch + n);
        zeqlibUnlockSurface(s);
        return out;
    }
    // Locks and hands out the DC, as a frame does around label drawing.
    LabelCanvas Begin()
    {
        // The DC is taken before the lock, and End releases them in reverse order.
        HDC dc = zeqlibGetDC(s);
        zeqlibLockSurface(s, &info);
        return LabelCanvas{info.width, info.height, info.pitch, info.topRow, info.bitsPerPixel, dc};
    }
    void End()
    {
        zeqlibUnlockSurface(s);
        zeqlibReleaseDC(s);
    }
};

// A solid square icon file (and, with frames > 1, a strip of differently coloured frames).
std::string IconFile(int frames)
{
    // Each frame is a 5 x 5 square whose top-left pixel is magenta, the transparent colour the
    // style line names. Frame f is RGB(40 * (f + 1), 200, 10), so three frames are 40, 80 and 120
    // in red.
    const std::string dir = ScratchDir();
    auto dib = pictures::Dib::Create(5 * frames, 5, 24);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                dib->SetPixel(f * 5 + x, y, x == 0 && y == 0 ? RGB(255, 0, 255) : RGB(40 * (f + 1), 200, 10));
    // mkdir's result is ignored: the folder already exists when several tests make icon files.
    mkdir((dir + "/LABELS").c_str(), 0755);
    // The picture is saved with an upper-case name while the style line names it in lower case.
    pictures::SaveBmpFile(dir + "/LABELS/SQ" + std::to_string(frames) + ".BMP", *dib);
    return WriteText(
        "icons" + std::to_string(frames) + ".txt",
        vornik_writer::IconStyleFile({{1, "sq" + std::to_string(frames) + ".bmp", frames, RGB(255, 0, 255)}}));
}

TEST(ClearColour, FillsTheExactRgb565Value)
{
    Target t;
    ASSERT_EQ(zeqlibSetClearColor(t.s, RGB(0x12, 0x9A, 0xF7)), 1);
    ASSERT_EQ(zeqlibClearSurface(t.s), 1);
    // With the values above this is 0x14DE, checked at the four corners and the centre.
    const uint16_t expected = Rgb565(RGB(0x12, 0x9A, 0xF7));
    for (auto [x, y] : {std::pair{0, 0}, {kW + 1, 0}, {0, kH + 1}, {kW / 2, kH / 2}})
        EXPECT_EQ(t.At(x, y), expected);
    // A null surface is refused with 0.
    EXPECT_EQ(zeqlibSetClearColor(nullptr, 0), 0);
}

TEST(Labels, DrawAtTheEnginePixelAndLocateHitsOnlyThere)
{
    Target t;
    zeqlibClearSurface(t.s);
    const Camera cam(kW, kH, 0, 0, 3.0);
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(IconFile(1).c_str());
    ASSERT_NE(icons, nullptr);
    FontStyleVolume* fonts =
        zeqlibFontStyleVolumeCreateFromTextFile(WriteText("f.txt", "1 12 0 #FFFFFF 0 Arial\n").c_str());
    LabelVolume* g = zeqlibLabelVolumeCreate(nullptr);
    const double lat = 5 * kDeg, lon = -7 * kDeg;
    ASSERT_EQ(zeqlibLabelVolumeAddLabel(g, lat, lon, 0, 0, 1, 5, 0, "", 0, nullptr, 0, nullptr, 0, nullptr), 0);
    // Before any drawing the label is found near its position.
    EXPECT_EQ(zeqlibLabelVolumeLocateLabel(g, lat + 0.001, lon), 1);

    LabelCanvas c = t.Begin();
    ASSERT_EQ(zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, nullptr, 0, fonts, icons, nullptr, nullptr, nullptr,
                               0, 32, nullptr, 1.0, nullptr),
              1);
    t.End();
    double ex = 0, ey = 0;
    cam.EnginePixel(lat, lon, &ex, &ey);
    // Flooring the engine's pixel position gives the centre pixel of the 5 x 5 icon. The icon then
    // covers cx - 2 to cx + 2 in both directions.
    const int cx = int(std::floor(ex)), cy = int(std::floor(ey));
    // The icon is centred on the label's pixel (5 x 5, top-left pixel transparent).
    const uint16_t iconColour = Rgb565(RGB(40, 200, 10));
    EXPECT_EQ(t.At(cx, cy), iconColour);
    EXPECT_EQ(t.At(cx - 2, cy + 2), iconColour);
    // (cx - 2, cy - 2) is the icon's top-left pixel, the magenta one, so the cleared background
    // shows through. (cx + 3, cy) lies just outside the icon.
    EXPECT_EQ(t.At(cx - 2, cy - 2), 0) << "transparent corner";
    EXPECT_EQ(t.At(cx + 3, cy), 0);

    // Picking: the icon's pixels hit, a point a few pixels beside it does not.
    const ViewTransform& b = cam.block;
    auto pick = [&](int x, int y, double* plat, double* plon) {
        // Ray through the pixel centre, back to the globe with the inverse block.
        const double hw = (kW + 1) * 0.5, hh = (kH + 1) * 0.5;
        const double u = x / hw - 1, v = 1 - y / hh;
        const double* m = b.inverse;
        const double o[3] = {m[3], m[7], m[11]};
        double d[3];
        for (int r = 0; r < 3; ++r)
            d[r] = m[4 * r] * u + m[4 * r + 1] * v + m[4 * r + 2] * -1 + m[4 * r + 3] - o[r];
        double A = 0, B = 0, E = 0;
        for (int r = 0; r < 3; ++r)
            A += o[r] * o[r], B += d[r] * d[r], E += o[r] * d[r];
        // Solves |o + s d|^2 = 1 for the unit globe: B s^2 + 2 E s + (A - 1) = 0. The smaller root
        // is the near side, and a positive discriminant means the ray meets the globe.
        const double D = E * E - (A - 1) * B;
        ASSERT_GT(D, 0);
        const double s = (-E - std::sqrt(D)) / B;
        const double p[3] = {o[0] + s * d[0], o[1] + s * d[1], o[2] + s * d[2]};
        *plat = std::asin(p[2]);
        *plon = std::atan2(p[1], p[0]);
    };
    double plat = 0, plon = 0;
    pick(cx, cy, &plat, &plon);
    EXPECT_NEAR(plat, lat, 0.01);
    EXPECT_EQ(zeqlibLabelVolumeLocateLabel(g, plat, plon), 1);
    pick(cx + 1, cy - 1, &plat, &plon);
    EXPECT_EQ(zeqlibLabelVolumeLocateLabel(g, plat, plon), 1);
    // Six pixels right of centre is four past the icon's right edge at cx + 2, so nothing is found
    // there.
    pick(cx + 6, cy, &plat, &plon);
    EXPECT_EQ(zeqlibLabelVolumeLocateLabel(g, plat, plon), 0);

    zeqlibLabelVolumeDestroy(g);
    zeqlibIconVolumeDestroy(icons);
    zeqlibFontStyleVolumeDestroy(fonts);
}

// Counts the pixels of a colour inside a box of the surface.
int CountColour(Target& t, const RECT& r, uint16_t colour)
{
    int n = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, kH + 2); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, kW + 2); ++x)
            n += t.At(x, y) == colour;
    return n;
}

TEST(Labels, HighlightedIdsUseTheirHighlightStyle)
{
    Target t;
    const Camera cam(kW, kH, 0, 0, 3.0);
    FontStyleVolume* fonts =
        zeqlibFontStyleVolumeCreateFromTextFile(WriteText("hf.txt", "1 16 1 #FFFFFF 0 DejaVu Sans\n").c_str());
    ASSERT_NE(fonts, nullptr);
    LabelVolume* g = zeqlibLabelVolumeCreate(nullptr);
    zeqlibLabelVolumeAddLabel(g, 0, 0, 0, 0, 0, 5, 1, "Mmmm", 0, nullptr, 0, nullptr, 0, nullptr);
    const int id = 1;
    // Each draw clears the surface and returns the text box of the single label drawn, or an empty
    // box if none was drawn.
    auto draw = [&](const int* ids, int count) {
        zeqlibClearSurface(t.s);
        LabelCanvas c = t.Begin();
        zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, nullptr, 0, fonts, nullptr, nullptr, nullptr, ids, count,
                         32, nullptr, 1.0, nullptr);
        t.End();
        EXPECT_EQ(Data(g).lastDraw.drawn.size(), 1u);
        return Data(g).lastDraw.drawn.empty() ? RECT{} : Data(g).lastDraw.drawn[0].text;
    };
    const uint16_t white = 0xFFFF, red = Rgb565(RGB(255, 0, 0));
    // Listed, but no highlight style yet: the label's own style.
    RECT box = draw(&id, 1);
    EXPECT_GT(CountColour(t, box, white), 10);
    // The highlight style's code is the label's code plus 0x10000, here 65537.
    ASSERT_EQ(zeqlibFontStyleVolumeAddFontStyle(fonts, "DejaVu Sans", 16, 3, RGB(255, 0, 0), 0, 1 + 0x10000), 1);
    box = draw(&id, 1);
    EXPECT_GT(CountColour(t, box, red), 10);
    EXPECT_EQ(CountColour(t, box, white), 0);
    // Not listed: drawn plainly even while the highlight style exists.
    box = draw(nullptr, 0);
    EXPECT_GT(CountColour(t, box, white), 10);
    EXPECT_EQ(CountColour(t, box, red), 0);
    zeqlibLabelVolumeDestroy(g);

    // A code from a file near the top of the int range: its highlight twin wraps round.
    const int top = 0x7FFFFFF0, twin = int(uint32_t(top) + 0x10000u);
    ASSERT_EQ(zeqlibFontStyleVolumeAddFontStyle(fonts, "DejaVu Sans", 16, 1, RGB(255, 255, 255), 0, top), 1);
    ASSERT_EQ(zeqlibFontStyleVolumeAddFontStyle(fonts, "DejaVu Sans", 16, 3, RGB(255, 0, 0), 0, twin), 1);
    g = zeqlibLabelVolumeCreate(nullptr);
    zeqlibLabelVolumeAddLabel(g, 0, 0, 0, 0, 0, 5, top, "Mmmm", 0, nullptr, 0, nullptr, 0, nullptr);
    // id 1 is the label's number: the first label of the new volume.
    box = draw(&id, 1);
    EXPECT_GT(CountColour(t, box, red), 10);
    zeqlibLabelVolumeDestroy(g);
    zeqlibFontStyleVolumeDestroy(fonts);
}

TEST(Labels, UserVolumesComeAfterTheGazetteerAndAnswerThroughTheirTextBoxes)
{
    Target t;
    zeqlibClearSurface(t.s);
    const Camera cam(kW, kH, 0, 0, 3.0);
    FontStyleVolume* fonts =
        zeqlibFontStyleVolumeCreateFromTextFile(WriteText("uf.txt", "1 12 0 #FFFFFF 0 DejaVu Sans\n").c_str());
    LabelVolume* g = zeqlibLabelVolumeCreate(nullptr);
    LabelVolume* u1 = zeqlibLabelVolumeCreate(nullptr);
    LabelVolume* u2 = zeqlibLabelVolumeCreate(nullptr);
    zeqlibLabelVolumeAddLabel(g, 0, 0, 0, 0, 0, 5, 1, "Gazetteer", 0, nullptr, 0, nullptr, 0, nullptr);
    // 0.001 radians from the gazetteer label, so its text overlaps that label and it is skipped.
    zeqlibLabelVolumeAddLabel(u1, 0, 0.001, 0, 0, 0, 5, 1, "Covered", 0, nullptr, 0, nullptr, 0, nullptr);
    zeqlibLabelVolumeAddLabel(u2, -0.2, -0.1, 0, 0, 0, 5, 1, "Mine", 0, nullptr, 0, nullptr, 0, nullptr);
    LabelVolume* users[2] = {u1, u2};
    LabelCanvas c = t.Begin();
    zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, users, 2, fonts, nullptr, nullptr, nullptr, nullptr, 0, 32,
                     nullptr, 1.0, nullptr);
    t.End();
    EXPECT_EQ(Data(g).lastDraw.drawn.size(), 1u);
    EXPECT_TRUE(Data(u1).lastDraw.drawn.empty()) << "overlaps the gazetteer label";
    ASSERT_EQ(Data(u2).lastDraw.drawn.size(), 1u);
    // The overlapped label was not drawn: near its point the fallback still finds it.
    EXPECT_EQ(zeqlibLabelVolumeLocateLabel(u1, 0, 0.001), 1);
    // A point on the right end of the drawn text box, away from the label's own point.
    const RECT box = Data(u2).lastDraw.drawn[0].text;
    double ex = 0, ey = 0;
    cam.EnginePixel(-0.2, -0.1, &ex, &ey);
    // The box must reach more than 10 pixels right of the label's point, so the walk below ends
    // well away from that point.
    ASSERT_GT(box.right - 3, int(ex) + 10);
    // Walk along the label's row in longitude until the projected pixel falls inside the box end.
    double lonHit = -0.1;
    // Steps of 0.0005 radians move a pixel or less at this distance, so some step lands on
    // box.right - 2, just inside the box.
    for (double lon = -0.1; lon < 0.3; lon += 0.0005) {
        double x = 0, y = 0;
        cam.EnginePixel(-0.2, lon, &x, &y);
        if (int(x) == box.right - 2) {
            lonHit = lon;
            break;
        }
    }
    ASSERT_NE(lonHit, -0.1);
    EXPECT_EQ(zeqlibLabelVolumeLocateLabel(u2, -0.2, lonHit), 1);
    // 0.05 radians further east is past the end of the box, so nothing answers there.
    EXPECT_EQ(zeqlibLabelVolumeLocateLabel(u2, -0.2, lonHit + 0.05), 0);
    for (LabelVolume* v : {g, u1, u2})
        zeqlibLabelVolumeDestroy(v);
    zeqlibFontStyleVolumeDestroy(fonts);
}

TEST(Labels, HiddenLayersAndFarSideAreNotDrawnAndOverlapsAreSkipped)
{
    Target t;
    const Camera cam(kW, kH, 0, 0, 3.0);
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(IconFile(1).c_str());
    LabelVolume* g = zeqlibLabelVolumeCreate(nullptr);
    // Label 1 is on layer 4. Label 2 on layer 0 lies 0.0005 radians away and overlaps it. Label 3
    // is on the far side of the globe and never shows.
    zeqlibLabelVolumeAddLabel(g, 0, 0, 0, 4, 1, 5, 0, "", 0, nullptr, 0, nullptr, 0, nullptr);      // layer 4
    zeqlibLabelVolumeAddLabel(g, 0.0005, 0, 0, 0, 1, 5, 0, "", 0, nullptr, 0, nullptr, 0, nullptr); // overlaps 1
    zeqlibLabelVolumeAddLabel(g, 0, kPi, 0, 0, 1, 5, 0, "", 0, nullptr, 0, nullptr, 0, nullptr);    // far side
    auto draw = [&] {
        zeqlibClearSurface(t.s);
        LabelCanvas c = t.Begin();
        zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, nullptr, 0, nullptr, icons, nullptr, nullptr, nullptr, 0,
                         32, nullptr, 1.0, nullptr);
        t.End();
        return Data(g).lastDraw.drawn;
    };
    // A new volume draws at once: every layer starts visible.
    auto drawn = draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].number, 1); // the earlier label wins the overlap
    zeqlibLabelVolumeSetLogicalLayerVisible(g, 4, FALSE);
    drawn = draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].number, 2);
    // With both layers hidden nothing is drawn. Showing layer 4 again brings back label 1 alone,
    // since it wins the overlap again.
    zeqlibLabelVolumeSetLogicalLayerVisible(g, 0, FALSE);
    EXPECT_TRUE(draw().empty());
    zeqlibLabelVolumeSetLogicalLayerVisible(g, 4, TRUE);
    EXPECT_EQ(draw().size(), 1u);
    zeqlibLabelVolumeDestroy(g);
    zeqlibIconVolumeDestroy(icons);
}

TEST(Labels, NoTwoDrawnLabelsOverlapAnywhereOnTheCanvas)
{
    // Icons packed closer than their size all over the visible globe: whichever are drawn, in
    // every part of the canvas and across its edges, none overlaps another.
    Target t;
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(IconFile(1).c_str());
    LabelVolume* g = zeqlibLabelVolumeCreate(nullptr);
    // Labels are 0.021 by 0.023 radians apart, closer than a 5-pixel icon at both distances, so
    // most candidates clash.
    for (double lat = -1.2; lat <= 1.2; lat += 0.021)
        for (double lon = -1.5; lon <= 1.5; lon += 0.023)
            zeqlibLabelVolumeAddLabel(g, lat, lon, 0, 0, 1, 5, 0, "", 0, nullptr, 0, nullptr, 0, nullptr);
    for (double distance : {3.0, 1.6}) {
        const Camera cam(kW, kH, 0.1, 0.2, distance);
        zeqlibClearSurface(t.s);
        LabelCanvas c = t.Begin();
        zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, nullptr, 0, nullptr, icons, nullptr, nullptr, nullptr, 0,
                         32, nullptr, 1.0, nullptr);
        t.End();
        const std::vector<vornik::DrawnLabel>& drawn = Data(g).lastDraw.drawn;
        EXPECT_GT(drawn.size(), 200u) << "distance " << distance;
        int clashes = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j) {
                RECT common{};
                // IntersectRect is nonzero only for a non-empty intersection, so icons that merely
                // share an edge do not count as a clash.
                clashes += IntersectRect(&common, &drawn[i].icon, &drawn[j].icon) ? 1 : 0;
            }
        EXPECT_EQ(clashes, 0) << "distance " << distance;
    }
    zeqlibLabelVolumeDestroy(g);
    zeqlibIconVolumeDestroy(icons);
}

TEST(Labels, LocateDoesNotAnswerWithLabelsOfHiddenLayers)
{
    Target t;
    const Camera cam(kW, kH, 0, 0, 3.0);
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(IconFile(1).c_str());
    LabelVolume* g = zeqlibLabelVolumeCreate(nullptr);
    const double lat = 0.1, lon = -0.05;
    zeqlibLabelVolumeAddLabel(g, lat, lon, 0, 4, 1, 5, 0, "", 0, nullptr, 0, nullptr, 0, nullptr);
    auto draw = [&] {
        zeqlibClearSurface(t.s);
        LabelCanvas c = t.Begin();
        zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, nullptr, 0, nullptr, icons, nullptr, nullptr, nullptr, 0,
                         32, nullptr, 1.0, nullptr);
        t.End();
    };
    // Each step sets layer 4's visibility and maybe draws first. The answer must follow the
    // current visibility whether or not a draw has happened since it changed.
    struct Step {
        BOOL visible;
        bool drawFirst;
        int expected;
    } steps[] = {{TRUE, false, 1}, {FALSE, false, 0}, {FALSE, true, 0},
                 {TRUE, false, 1}, {TRUE, true, 1},   {FALSE, false, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "visible " << step.visible << " drawn " << step.drawFirst);
        zeqlibLabelVolumeSetLogicalLayerVisible(g, 4, step.visible);
        if (step.drawFirst)
            draw();
        EXPECT_EQ(zeqlibLabelVolumeLocateLabel(g, lat, lon), step.expected);
        EXPECT_EQ(zeqlibLabelVolumeLocateLabel(g, lat + 0.001, lon), step.expected);
    }
    zeqlibLabelVolumeDestroy(g);
    zeqlibIconVolumeDestroy(icons);
}

TEST(Labels, RowExtentsLimitLabelsToTheGlobe)
{
    Target t;
    const Camera cam(kW, kH, 0, 0, 3.0);
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(IconFile(1).c_str());
    LabelVolume* g = zeqlibLabelVolumeCreate(nullptr);
    zeqlibLabelVolumeAddLabel(g, 0, 0, 0, 0, 1, 5, 0, "", 0, nullptr, 0, nullptr, 0, nullptr);
    // Left past right marks every row empty, so no label may be drawn.
    std::vector<RowExtents> rows(kH + 2, RowExtents{kW + 2, 0}); // nothing of the globe drawn
    zeqlibClearSurface(t.s);
    LabelCanvas c = t.Begin();
    zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, nullptr, 0, nullptr, icons, nullptr, nullptr, nullptr, 0, 32,
                     rows.data(), 1.0, nullptr);
    EXPECT_TRUE(Data(g).lastDraw.drawn.empty());
    // Every row spans the whole width here, so the label is drawn.
    for (auto& r : rows)
        r = RowExtents{0, kW + 1};
    zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, nullptr, 0, nullptr, icons, nullptr, nullptr, nullptr, 0, 32,
                     rows.data(), 1.0, nullptr);
    EXPECT_EQ(Data(g).lastDraw.drawn.size(), 1u);
    // The renderer's spans end before `right`: only x from left to right - 1 shows the globe.
    double ex = 0, ey = 0;
    cam.EnginePixel(0, 0, &ex, &ey);
    const int px = int(std::floor(ex)), py = int(std::floor(ey));
    struct Case {
        int left, right;
        bool drawn;
    } cases[] = {{px, px + 1, true}, {0, px, false}, {px + 1, kW + 2, false}, {px - 3, px + 4, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.left << ".." << k.right);
        for (auto& r : rows)
            r = RowExtents{kW + 2, 0};
        rows[size_t(py)] = RowExtents{k.left, k.right};
        zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, nullptr, 0, nullptr, icons, nullptr, nullptr, nullptr, 0,
                         32, rows.data(), 1.0, nullptr);
        EXPECT_EQ(Data(g).lastDraw.drawn.size(), k.drawn ? 1u : 0u);
    }
    // The canvas stays locked across all the draws above and is released once here.
    t.End();
    zeqlibLabelVolumeDestroy(g);
    zeqlibIconVolumeDestroy(icons);
}

// The grid is drawn through a DC with the unscaled matrix and the globe radius. Red is the equator
// and prime meridian colour, blue the base colour of the other lines.
TEST(Grid, EquatorAndPrimeMeridianOnTheirPixels)
{
    Target t;
    zeqlibClearSurface(t.s);
    const Camera cam(kW, kH, 0, 0, 3.0);
    HDC dc = zeqlibGetDC(t.s);
    ASSERT_EQ(zeqlibDrawGrid(dc, cam.mvUnscaled, cam.p, cam.viewport, 5, 2, 0, RGB(0, 0, 255), RGB(255, 0, 0),
                             RGB(0, 255, 0), Camera::kRadius),
              1);
    zeqlibReleaseDC(t.s);
    const uint16_t red = Rgb565(RGB(255, 0, 0)), blue = Rgb565(RGB(0, 0, 255));
    // Equator: the row through the engine's pixel of 0/0 at points along it.
    for (double lon : {-10.0, 0.0, 12.0}) {
        double x = 0, y = 0;
        cam.EnginePixel(0, lon * kDeg, &x, &y);
        EXPECT_EQ(t.At(int(x), int(y)), red) << lon;
    }
    for (double lat : {-20.0, 8.0}) {
        double x = 0, y = 0;
        cam.EnginePixel(lat * kDeg, 0, &x, &y);
        EXPECT_EQ(t.At(int(x), int(y)), red) << lat;
    }
    // Parallel at 30 degrees (5 parallels) and meridian at 45 degrees (2 a quadrant) in the base colour.
    double x = 0, y = 0;
    cam.EnginePixel(30 * kDeg, 5 * kDeg, &x, &y);
    EXPECT_EQ(t.At(int(x), int(y)), blue);
    cam.EnginePixel(10 * kDeg, 45 * kDeg, &x, &y);
    EXPECT_EQ(t.At(int(x), int(y)), blue);
    // Between lines nothing is drawn.
    cam.EnginePixel(15 * kDeg, 20 * kDeg, &x, &y);
    EXPECT_EQ(t.At(int(x), int(y)), 0);
}

TEST(Arc, DrawnTwiceRestoresEveryByte)
{
    // The arc is checked under both projections, each on a fresh surface.
    for (bool perspective : {true, false}) {
        SCOPED_TRACE(perspective);
        Target t;
        zeqlibSetClearColor(t.s, RGB(10, 100, 200));
        zeqlibClearSurface(t.s);
        const Camera cam(kW, kH, 0.2, 0.3, 3.0, perspective);
        // Some texture under the arc so that restoring is not trivially a fill.
        LabelCanvas c = t.Begin();
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if ((x * 7 + y * 3) % 5 == 0)
                    std::memset(c.topRow + ptrdiff_t(y) * c.pitch + 2 * x, x & 0xFF, 2);
        t.End();
        const std::vector<uint8_t> before = t.Bytes();
        // The arc passes through its end points' pixels, which it inverts.
        struct End {
            double lat, lon;
            int x = 0, y = 0;
            uint16_t under = 0;
        } ends[] = {{0.1, -0.2}, {0.5, 0.6}};
        for (End& e : ends) {
            double x = 0, y = 0;
            cam.EnginePixel(e.lat, e.lon, &x, &y);
            e.x = int(std::floor(x)), e.y = int(std::floor(y));
            ASSERT_TRUE(e.x >= 0 && e.y >= 0 && e.x < kW + 2 && e.y < kH + 2);
            e.under = t.At(e.x, e.y);
        }
        c = t.Begin();
        // The arc is drawn by inverting pixels, so its end points become under ^ 0xFFFF, and a
        // second identical draw brings back every byte.
        ASSERT_EQ(zeqlibDrawArc(&c, 3, -0.2, 0.1, 0.6, 0.5, &cam.block, perspective, cam.nearValue), 1);
        t.End();
        const std::vector<uint8_t> drawn = t.Bytes();
        EXPECT_NE(drawn, before);
        for (const End& e : ends)
            EXPECT_EQ(t.At(e.x, e.y), uint16_t(e.under ^ 0xFFFF)) << "end point " << e.lat << " " << e.lon;
        c = t.Begin();
        zeqlibDrawArc(&c, 3, -0.2, 0.1, 0.6, 0.5, &cam.block, perspective, cam.nearValue);
        t.End();
        EXPECT_EQ(t.Bytes(), before);
    }
}

TEST(Animation, IconAdvancesOnRedrawAndNothingIsDrawnAfterAClear)
{
    Target t;
    zeqlibClearSurface(t.s);
    const Camera cam(kW, kH, 0, 0, 3.0);
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(IconFile(3).c_str());
    ASSERT_NE(icons, nullptr);
    LabelVolume* g = zeqlibLabelVolumeCreate(nullptr);
    zeqlibLabelVolumeAddLabel(g, 0, 0, 0, 0, 1, 5, 0, "", 0, nullptr, 0, nullptr, 0, nullptr);
    AnimationList* list = zeqlibAnimationListCreate();
    LabelCanvas c = t.Begin();
    zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, nullptr, 0, nullptr, icons, nullptr, nullptr, nullptr, 0, 32,
                     nullptr, 1.0, list);
    t.End();
    double ex = 0, ey = 0;
    cam.EnginePixel(0, 0, &ex, &ey);
    const int x = int(ex), y = int(ey);
    // Each redraw advances one frame: tick 1 shows frame 1, tick 3 wraps to frame 0, tick 4 shows
    // frame 1 again.
    const uint16_t frame[3] = {Rgb565(RGB(40, 200, 10)), Rgb565(RGB(80, 200, 10)), Rgb565(RGB(120, 200, 10))};
    EXPECT_EQ(t.At(x, y), frame[0]);
    POINT pt{5, 6};
    // The pointer position is set before redrawing. The call answers 1 for a live list.
    EXPECT_EQ(zeqlibAnimationListUpdatePointerPosition(list, &pt), 1);
    for (int tick = 1; tick <= 4; ++tick) {
        HDC dc = zeqlibGetDC(t.s);
        EXPECT_EQ(zeqlibAnimationListRedraw(list, dc, icons), 1);
        zeqlibReleaseDC(t.s);
        EXPECT_EQ(t.At(x, y), frame[tick % 3]) << tick;
        EXPECT_EQ(t.At(x - 2, y - 2), 0) << "background under the transparent corner restored";
    }
    // A clear (a frame during motion draws no labels) makes the list forget the icon.
    zeqlibClearSurface(t.s);
    const std::vector<uint8_t> cleared = t.Bytes();
    HDC dc = zeqlibGetDC(t.s);
    // After a clear, a redraw answers 0 and leaves every byte as cleared.
    EXPECT_EQ(zeqlibAnimationListRedraw(list, dc, icons), 0);
    zeqlibReleaseDC(t.s);
    EXPECT_EQ(t.Bytes(), cleared);
    zeqlibAnimationListDestroy(list);
    zeqlibLabelVolumeDestroy(g);
    zeqlibIconVolumeDestroy(icons);
}

// A destroyed list leaves the table, and every call refuses its handle afterwards, also once lists
// made later may have taken its memory.
TEST(Animation, DestroyedListIsRefusedAndLeavesNothingBehind)
{
    Target t;
    const Camera cam(kW, kH, 0, 0, 3.0);
    IconVolume* icons = zeqlibIconVolumeCreateFromTextFile(IconFile(3).c_str());
    ASSERT_NE(icons, nullptr);
    LabelVolume* g = zeqlibLabelVolumeCreate(nullptr);
    zeqlibLabelVolumeAddLabel(g, 0, 0, 0, 0, 1, 5, 0, "", 0, nullptr, 0, nullptr, 0, nullptr);
    // Lists left by other tests are counted first, so only this test's change is compared.
    const size_t liveBefore = handles::Live(handles::Kind::AnimationList).size();

    AnimationList* list = zeqlibAnimationListCreate();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(handles::Live(handles::Kind::AnimationList).size(), liveBefore + 1);
    LabelCanvas c = t.Begin();
    zeqlibDrawLabels(&c, cam.mv, cam.p, cam.viewport, g, nullptr, 0, nullptr, icons, nullptr, nullptr, nullptr, 0, 32,
                     nullptr, 1.0, list);
    t.End();
    zeqlibAnimationListDestroy(list);
    EXPECT_EQ(handles::Live(handles::Kind::AnimationList).size(), liveBefore);

    AnimationList* later = zeqlibAnimationListCreate();
    ASSERT_NE(later, nullptr);
    // The later list must get another handle even if it reuses the destroyed list's memory, so
    // stale calls through `list` find nothing.
    EXPECT_NE(later, list);
    POINT pt{5, 6};
    EXPECT_EQ(zeqlibAnimationListUpdatePointerPosition(list, &pt), 0);
    HDC dc = zeqlibGetDC(t.s);
    EXPECT_EQ(zeqlibAnimationListRedraw(list, dc, icons), 0);
    zeqlibReleaseDC(t.s);
    zeqlibAnimationListDestroy(list); // a second destroy finds nothing to free
    EXPECT_EQ(zeqlibAnimationListUpdatePointerPosition(later, &pt), 1) << "the later list survives the stale calls";
    // Another kind's handle is no list.
    EXPECT_EQ(zeqlibAnimationListUpdatePointerPosition(reinterpret_cast<AnimationList*>(icons), &pt), 0);
    zeqlibAnimationListDestroy(reinterpret_cast<AnimationList*>(icons));
    EXPECT_NE(handles::Live(handles::Kind::IconVolume).size(), 0u) << "a foreign handle is not destroyed";

    zeqlibAnimationListDestroy(later);
    EXPECT_EQ(handles::Live(handles::Kind::AnimationList).size(), liveBefore);
    zeqlibLabelVolumeDestroy(g);
    zeqlibIconVolumeDestroy(icons);
}

TEST(Library, LoadsBesideTheEngineWithoutClashes)
{
    // RTLD_LOCAL keeps each library's symbols out of the global namespace, so both can export the
    // same names.
    void* zeq = dlopen(ZEQ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    void* vornik = dlopen(VORNIK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(zeq, nullptr) << dlerror();
    ASSERT_NE(vornik, nullptr) << dlerror();
    using Create = Surface* (*)(int, int, int, const COLORREF*);
    using Clear = int (*)(Surface*);
    using SetClear = int (*)(Surface*, COLORREF);
    using Destroy = int (*)(Surface*);
    using Lock = int (*)(Surface*, SurfaceLockInfo*);
    auto zCreate = reinterpret_cast<Create>(dlsym(zeq, "zeqlibCreateSurface"));
    auto vCreate = reinterpret_cast<Create>(dlsym(vornik, "zeqlibCreateSurface"));
    auto vClear = reinterpret_cast<Clear>(dlsym(vornik, "zeqlibClearSurface"));
    auto vSetClear = reinterpret_cast<SetClear>(dlsym(vornik, "zeqlibSetClearColor"));
    auto vLock = reinterpret_cast<Lock>(dlsym(vornik, "zeqlibLockSurface"));
    auto zDestroy = reinterpret_cast<Destroy>(dlsym(zeq, "zeqlibDestroySurface"));
    auto vDestroy = reinterpret_cast<Destroy>(dlsym(vornik, "zeqlibDestroySurface"));
    ASSERT_TRUE(zCreate && vCreate && vClear && vSetClear && vLock && zDestroy && vDestroy);
    // Different addresses for one name show that each library carries its own surface code.
    EXPECT_NE(reinterpret_cast<void*>(zCreate), reinterpret_cast<void*>(vCreate));
    EXPECT_EQ(dlsym(zeq, "zeqlibLabelVolumeCreate"), nullptr);
    // Only the calls the atlas makes leave the library, the engine's others stay inside.
    EXPECT_EQ(dlsym(vornik, "zeqlibGetMem"), nullptr);
    EXPECT_EQ(dlsym(vornik, "zeqlibRenderModel"), nullptr);
    EXPECT_NE(dlsym(vornik, "zeqlibRenderModel2"), nullptr);
    EXPECT_NE(dlsym(vornik, "zeqlibSetRowsDrawnCallback"), nullptr);
    EXPECT_NE(dlsym(vornik, "zeqlibSetRowsToDrawCallback"), nullptr);
    EXPECT_NE(dlsym(vornik, "zeqlibInitShade"), nullptr);
    // Internal C++ functions stay hidden as well, checked through one mangled name.
    EXPECT_EQ(dlsym(vornik, "_ZN6vornik15ReadLabelVolumeESt4spanIKhLm18446744073709551615EE"), nullptr);
    // Each library keeps its own surfaces: one's handle is refused by the other.
    Surface* zs = zCreate(4, 4, ZEQ_SURFACE_565, nullptr);
    Surface* vs = vCreate(4, 4, ZEQ_SURFACE_565, nullptr);
    ASSERT_TRUE(zs && vs);
    // A surface made by the engine library is refused by this library's calls, and one made here
    // is accepted.
    EXPECT_EQ(vSetClear(zs, RGB(255, 255, 255)), 0);
    EXPECT_EQ(vSetClear(vs, RGB(255, 255, 255)), 1);
    EXPECT_EQ(vClear(vs), 1);
    SurfaceLockInfo info{};
    ASSERT_EQ(vLock(vs, &info), 1);
    uint16_t px;
    std::memcpy(&px, info.topRow, 2);
    // White in 5-6-5 is 0xFFFF, read from the first byte pair of the top row.
    EXPECT_EQ(px, 0xFFFF);
    // Each library destroys only its own surfaces: this library refuses the engine's, and the
    // engine's destroy frees it.
    EXPECT_EQ(vDestroy(zs), 0);
    EXPECT_EQ(zDestroy(zs), 1);
    EXPECT_EQ(vDestroy(vs), 1);
    dlclose(vornik);
    dlclose(zeq);
}

} // namespace
} // namespace vornik_test
