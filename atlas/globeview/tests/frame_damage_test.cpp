// Frames that clear and copy only what changed: after every step of a session on the tiny sample
// atlas (turning, zooming in and out, labels and grid on and off, the cross, a new clear colour,
// measuring, a resize, an animation tick, a paint over a spoilt window) the screen shows exactly
// the picture a frame drawn from scratch (a full clear, a full copy) gives. Also the drawn and
// pending areas' own rules.
#include "globeview_fixture.h"

#include "globeview/c3d_view.h"
#include "globeview/frame_damage.h"
#include "platform/gdi.h"
#include "platform/mfc.h"

#include <memory>
#include <utility>

namespace globeview_test {
namespace {

using globeview::FrameDamage;

class FrameDamageTest : public ::testing::Test {
protected:
    FrameDamageTest()
    {
        folder = machine.dataDir() + "/tiny";
        made = MakeTinySampleAtlas(folder);
        TheGlobeViewContext().plainHostSaveFolder = machine.dataDir() + "/";
        host = std::make_unique<RecordingHost>(folder);
        frame = new CFrameWnd;
        frame->Create(nullptr, "Globe", WS_POPUP | WS_VISIBLE, CRect(0, 0, kW, kH));
        view = new C3dView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kW, kH), frame, AFX_IDW_PANE_FIRST);
        user::headless::Pump();
    }
    ~FrameDamageTest() override
    {
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        mfc::ResetState();
        host.reset();
        TheGlobeViewContext().Reset();
    }

    void Load(const char* text) { LoadRequest(view, text); }

    // The screen shows the view's surface; with `fromScratch`, that surface also equals the same
    // frame drawn on a new surface (a full clear). An animation tick leaves icons a new frame
    // would draw otherwise, so it checks the first part only.
    void Check(const std::string& what, bool fromScratch = true)
    {
        int w = 0, h = 0;
        view->GetClientSize(w, h);
        const std::vector<uint32_t> surface = OfSurface(view, view->scene.surface.get());
        std::string shown = FirstDifference(OnScreen(view), surface, w);
        EXPECT_EQ(shown, "") << "the screen against the view's surface after " << what;
        if (!fromScratch)
            return;
        globeview::SurfaceHandle scratch(zeqlibCreateSurface(w + 2, h + 2, ZEQ_SURFACE_565, nullptr));
        ASSERT_TRUE(scratch);
        const bool crossOn = view->crossOn;
        view->Render(scratch.get());
        view->crossOn = crossOn;
        std::string drawn = FirstDifference(surface, OfSurface(view, scratch.get()), w);
        EXPECT_EQ(drawn, "") << "the view's surface against a frame from scratch after " << what;
    }

    void Turn(const std::string& what, int frames, double distanceFactor = 1)
    {
        const Vec3 axis{0, 0, 1};
        view->rotating = TRUE;
        for (int i = 0; i < frames; ++i) {
            view->camera.RotateAboutAxis(false, axis, 0.05);
            view->camera.camDistance *= distanceFactor;
            view->RenderAndBlit();
            Check(what + ", turning frame " + std::to_string(i + 1));
        }
        view->rotating = FALSE;
    }

    void Still(const std::string& what)
    {
        view->RenderAndBlit();
        Check(what);
    }

    static constexpr int kW = 320;
    static constexpr int kH = 240;
    // The globe's size follows the screen's height: a screen not much larger than the window
    // keeps the globe inside it, with room around it.
    struct Screen {
        Screen() { user::headless::Start(400, 300); }
        ~Screen() { user::headless::Stop(); }
    } screen;
    TestMachine machine;
    std::string folder;
    bool made = false;
    std::unique_ptr<RecordingHost> host;
    CWinApp app{nullptr};
    CFrameWnd* frame = nullptr;
    C3dView* view = nullptr;
};

TEST_F(FrameDamageTest, EveryFrameShowsWhatAFrameFromScratchShows)
{
    ASSERT_TRUE(made);
    Load("GLOBE=1, LAT=20, LON=10, DIST=15000");
    ASSERT_NE(view->scene.model.get(), nullptr);
    Check("the first frame");
    view->layers.labelsOn = FALSE;
    view->layers.gridOn = FALSE;
    Turn("turning", 3);
    // The globe shrinks: its old rim is cleared only where the last frame drew it.
    Turn("zooming out", 3, 1.25);
    Turn("zooming in", 4, 0.8);

    view->layers.labelsOn = TRUE;
    Still("labels on");
    Turn("turning away from the labels", 2, 1.3);
    view->layers.labelsOn = FALSE;
    Turn("labels off", 2, 0.8);

    view->layers.gridOn = TRUE;
    Still("grid on");
    Turn("turning away from the grid", 2, 1.3);
    view->layers.gridOn = FALSE;
    Still("grid off");

    // Arms longer than the globe is wide, so that they reach where only the cross draws.
    view->centreCross.armWidth = kW - 40;
    view->ShowCross(TRUE, FALSE);
    Check("the cross shown");
    Turn("turning with the cross", 2, 0.9);
    view->ShowCross(FALSE, FALSE);
    Check("the cross hidden");
    Turn("turning without the cross", 1);

    view->clearColor = RGB(40, 8, 90);
    Turn("a new clear colour", 2);

    // Points just inside the globe's rim and a wide pen: the arcs' ends reach past the globe.
    view->measure.arcPenWidth = 15;
    const RowExtents& middle = view->scene.rowExtents[kH / 2 + 1];
    const int rimLeft = middle.left - 1 + 3;
    const int rimRight = middle.right - 1 - 4;
    ASSERT_LT(rimLeft, rimRight);
    view->StartMeasureTool();
    Check("measuring started");
    view->MeasureClick(POINT{rimLeft, kH / 2});
    Still("one point measured");
    // The band drawn between frames, straight onto the surface.
    view->MeasureRubberBand(POINT{kW / 2 + 20, kH / 2 - 30});
    ASSERT_TRUE(view->measure.rubberShown);
    Check("a rubber band", false);
    view->MeasureRubberBand(POINT{kW / 2 + 25, kH / 2 + 20});
    Check("the rubber band moved", false);
    view->MeasureClick(POINT{rimRight, kH / 2});
    ASSERT_EQ(view->measure.measurePoints.size(), 2u);
    Still("two points measured");
    // Farther away the globe is smaller and the arcs' ends lie inside it.
    view->camera.camDistance *= 1.3;
    Still("the measured arc from farther away");
    view->StopMeasureTool();
    Check("measuring stopped");
    Turn("turning after measuring", 2, 1.2);

    frame->MoveWindow(0, 0, kW - 70, kH - 50);
    user::headless::Pump();
    Check("a smaller window");
    Turn("turning in the smaller window", 2);
    frame->MoveWindow(0, 0, kW, kH);
    user::headless::Pump();
    Check("the window back to its size");
    Turn("turning in the window back to its size", 2, 0.8);

    // Animated icons (the capitals') move on the timer between frames: a label whose icon moves.
    view->layers.labelsOn = TRUE;
    LabelVolume* gazetteer = view->scene.gazetteer.get();
    ASSERT_NE(gazetteer, nullptr);
    bool moved = false;
    const int labels = zeqlibLabelVolumeGetLabelsNumber(gazetteer);
    for (int number = 1; number <= labels && number <= 60 && !moved; ++number) {
        view->PositionByLayer(zeqlibLabelGetObjectLat(gazetteer, number), zeqlibLabelGetObjectLon(gazetteer, number),
                              -1, 0);
        view->camera.camDistance = 3000000;
        Still("labels close up at label " + std::to_string(number));
        const std::vector<uint32_t> before = OfSurface(view, view->scene.surface.get());
        user::headless::Advance(C3dView::kAnimationPeriodMs);
        user::headless::Pump();
        moved = OfSurface(view, view->scene.surface.get()) != before;
        Check("an animation tick", false);
    }
    ASSERT_TRUE(moved) << "no animated icon in view";
    for (int tick = 0; tick < 2; ++tick) {
        user::headless::Advance(C3dView::kAnimationPeriodMs);
        user::headless::Pump();
        Check("another animation tick", false);
    }
    view->layers.labelsOn = FALSE;
    Turn("turning after animation ticks", 2, 1.5);

    // Something drew over the window: a paint shows the surface again, all of it.
    {
        HDC dc = ::GetDC(view->m_hWnd);
        RECT all{0, 0, kW, kH};
        HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ::ReleaseDC(view->m_hWnd, dc);
    }
    view->Invalidate();
    user::headless::Pump();
    Check("a paint over a spoilt window");
    Turn("turning after the paint", 2);
}

TEST_F(FrameDamageTest, TurningFramesClearAndCopyLessThanTheWholeSurface)
{
    ASSERT_TRUE(made);
    Load("GLOBE=1, LAT=20, LON=10, DIST=30000");
    view->layers.labelsOn = FALSE;
    view->RenderAndBlit();
    view->rotating = TRUE;
    view->RenderAndBlit();
    view->Render(view->scene.surface.get());
    // The globe and the scale bar, not the whole window, wait to be copied.
    ASSERT_FALSE(view->frameDamage.CopyWhole());
    int pending = 0;
    for (const FrameDamage::Span& s : view->frameDamage.Pending())
        pending += std::max(0, s.right - s.left);
    EXPECT_GT(pending, 1000);
    EXPECT_LT(pending, (kW + 2) * (kH + 2) / 2);
    // The same frame once more: the same pixels.
    std::vector<uint32_t> before = OfSurface(view, view->scene.surface.get());
    view->Render(view->scene.surface.get());
    EXPECT_EQ(FirstDifference(OfSurface(view, view->scene.surface.get()), before, kW), "");
    view->rotating = FALSE;
}

// ---- the areas' own rules, on a small 16-bit surface ----

struct Surface16 {
    explicit Surface16(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0)
    {
        info =
            SurfaceLockInfo{w, h, -w * 2, 16, 0, 0, reinterpret_cast<uint8_t*>(pixels.data()) + size_t(h - 1) * w * 2};
    }
    uint16_t& At(int x, int y) { return pixels[size_t(height - 1 - y) * width + size_t(x)]; }
    int width, height;
    std::vector<uint16_t> pixels;
    SurfaceLockInfo info;
};

// The partial clear whole, and in pieces of rows as the engine's bands ask for it (out of order,
// some running past the surface's edges): the same pixels either way.
TEST(FrameDamageAreas, APartialClearFillsWhatWasDrawnWithTheClearValueAndNothingElse)
{
    struct Way {
        const char* what;
        void (*clear)(FrameDamage&, const SurfaceLockInfo&);
    };
    const Way ways[] = {
        {"whole", [](FrameDamage& d, const SurfaceLockInfo& info) { d.ClearDrawn(info); }},
        {"in pieces",
         [](FrameDamage& d, const SurfaceLockInfo& info) {
             d.ForgetCopiedWhileDrawn();
             for (auto [top, bottom] : {std::pair{4, 9}, {-3, 1}, {2, 4}, {1, 2}, {6, 6}})
                 d.ClearDrawnRows(info, top, bottom);
         }},
    };
    for (const Way& way : ways) {
        Surface16 s(12, 6);
        for (uint16_t& p : s.pixels)
            p = 0x1234; // the full clear's value, read from the top-left pixel
        FrameDamage damage;
        const Surface* handle = reinterpret_cast<const Surface*>(&s);
        EXPECT_FALSE(damage.CanClearDrawn(handle, 12, 6, RGB(1, 2, 3))) << "nothing known before a full clear";
        damage.ClearedWhole(handle, s.info, RGB(1, 2, 3));
        EXPECT_TRUE(damage.CopyWhole());
        damage.Copied();
        RowExtents rows[6] = {{12, 0}, {2, 5}, {1, 4}, {-3, 40}, {12, 0}, {7, 8}};
        damage.AddRows(rows, 6);
        damage.AddRect(9, 4, 11, 9); // runs past the bottom
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x)
                s.At(x, y) = 0xBEEF;
        ASSERT_TRUE(damage.CanClearDrawn(handle, 12, 6, RGB(1, 2, 3)));
        way.clear(damage, s.info);
        const char* want[6] = {
            "############", // nothing drawn
            "##...#######", "#...########", "............", "#########..#",
            "#######....#", // one span a row: the rows' extents and the rectangle joined
        };
        for (int y = 0; y < 6; ++y) {
            std::string row;
            for (int x = 0; x < 12; ++x)
                row += s.At(x, y) == 0x1234 ? '.' : s.At(x, y) == 0xBEEF ? '#' : '?';
            EXPECT_EQ(row, want[y]) << way.what << ", row " << y;
        }
        // What was cleared waits to be copied; the drawn area is empty now.
        const std::vector<FrameDamage::Span>& pending = damage.Pending();
        EXPECT_EQ(pending[1].left, 2) << way.what;
        EXPECT_EQ(pending[1].right, 5) << way.what;
        EXPECT_EQ(pending[5].left, 7) << way.what;
        EXPECT_EQ(pending[5].right, 11) << way.what;
        EXPECT_LE(pending[0].right, pending[0].left) << way.what;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x)
                s.At(x, y) = 0xBEEF;
        way.clear(damage, s.info);
        for (uint16_t p : s.pixels)
            ASSERT_EQ(p, 0xBEEF) << way.what << ": a second clear has nothing to clear";
    }
}

TEST(FrameDamageAreas, WhatIsNotTrackedFallsBackToTheWholeSurface)
{
    Surface16 s(8, 4);
    const Surface* handle = reinterpret_cast<const Surface*>(&s);
    const Surface* other = reinterpret_cast<const Surface*>(&s.pixels);
    struct Case {
        const char* what;
        void (*spoil)(FrameDamage&);
        const Surface* surface;
        int width, height;
        COLORREF colour;
        bool clearPartly, copyWhole;
    };
    const COLORREF colour = RGB(1, 2, 3);
    const Case cases[] = {
        {"nothing changed", [](FrameDamage&) {}, handle, 8, 4, colour, true, false},
        {"something untracked drawn", [](FrameDamage& d) { d.DrewUntracked(); }, handle, 8, 4, colour, false, true},
        {"another surface", [](FrameDamage&) {}, other, 8, 4, colour, false, false},
        {"another size", [](FrameDamage&) {}, handle, 8, 5, colour, false, false},
        {"another clear colour", [](FrameDamage&) {}, handle, 8, 4, RGB(1, 2, 4), false, false},
        {"forgotten", [](FrameDamage& d) { d.Reset(); }, handle, 8, 4, colour, false, true},
        {"the window painted over", [](FrameDamage& d) { d.WindowInvalid(); }, handle, 8, 4, colour, true, true},
    };
    for (const Case& c : cases) {
        FrameDamage damage;
        damage.ClearedWhole(handle, s.info, colour);
        damage.Copied();
        c.spoil(damage);
        EXPECT_EQ(damage.CanClearDrawn(c.surface, c.width, c.height, c.colour), c.clearPartly) << c.what;
        EXPECT_EQ(damage.CopyWhole(), c.copyWhole) << c.what;
    }
}

// A row's remainder as text: its spans as "[left,right)", "-" for none.
std::string Text(const FrameDamage::Remainder& r)
{
    std::string out;
    for (const FrameDamage::Span& span : {r.first, r.second})
        if (span.left < span.right)
            out +=
                (out.empty() ? "" : " ") + ("[" + std::to_string(span.left) + "," + std::to_string(span.right) + ")");
    return out.empty() ? "-" : out;
}

// Rows [top, bottom) going to the window while drawn, as a band's copy takes them.
void CopyWhileDrawn(FrameDamage& damage, int top, int bottom, const RowExtents* rows)
{
    for (int y = top; y < bottom; ++y)
        damage.CopyWhileDrawn(y, rows[y]);
}

TEST(FrameDamageAreas, TheCopyAfterAFrameTakesWhatDidNotReachTheWindowWhileDrawn)
{
    Surface16 s(12, 6);
    const Surface* handle = reinterpret_cast<const Surface*>(&s);
    FrameDamage damage;
    damage.ClearedWhole(handle, s.info, RGB(1, 2, 3));
    damage.Copied();
    RowExtents before[6] = {{12, 0}, {2, 8}, {1, 9}, {0, 12}, {4, 6}, {12, 0}};
    damage.AddRows(before, 6);
    damage.Copied();

    // The next frame clears what the one before drew, and its rows reach the window in two bands.
    ASSERT_TRUE(damage.CanClearDrawn(handle, 12, 6, RGB(1, 2, 3)));
    damage.ClearDrawn(s.info);
    EXPECT_FALSE(damage.AnyCopiedWhileDrawn());
    damage.BeginCopiesWhileDrawn();
    RowExtents drawn[6] = {{3, 5}, {3, 7}, {2, 10}, {0, 12}, {3, 7}, {12, 0}};
    CopyWhileDrawn(damage, 3, 6, drawn);
    CopyWhileDrawn(damage, 0, 3, drawn);
    damage.AddRows(drawn, 6);
    damage.AddRect(4, 2, 5, 3);  // over row 2's copy: the row goes again
    damage.AddRect(9, 4, 11, 5); // beside row 4's copy
    damage.AddRect(2, 5, 6, 6);  // on a row nothing reached
    EXPECT_TRUE(damage.AnyCopiedWhileDrawn());
    const char* want[6] = {
        "-",      // all of it copied while drawn
        "-",      // the old rim the clear emptied went with the row
        "[1,10)", // drawn over after its copy: all that is pending
        "-",      //
        "[7,11)", // the rectangle, with the gap the row's one span joins to it
        "[2,6)",  // the rectangle alone
    };
    for (size_t y = 0; y < 6; ++y)
        EXPECT_EQ(Text(damage.RemainderOf(y)), want[y]) << "row " << y;
    EXPECT_EQ(Text(damage.RemainderOf(6)), "-") << "past the last row";

    // Rows not handed over in the next frame keep nothing of this frame's copies.
    damage.ClearDrawn(s.info);
    damage.BeginCopiesWhileDrawn();
    CopyWhileDrawn(damage, 0, 2, drawn);
    EXPECT_EQ(Text(damage.RemainderOf(0)), "-");
    EXPECT_EQ(Text(damage.RemainderOf(3)), "[0,12)");
    EXPECT_EQ(Text(damage.RemainderOf(4)), "[3,11)");
    // A failed render's copies are forgotten: all that is pending remains.
    damage.ForgetCopiedWhileDrawn();
    EXPECT_FALSE(damage.AnyCopiedWhileDrawn());
    EXPECT_EQ(Text(damage.RemainderOf(0)), "[3,5)");
    // Once copied, nothing remains.
    CopyWhileDrawn(damage, 0, 6, drawn);
    damage.Copied();
    EXPECT_FALSE(damage.AnyCopiedWhileDrawn());
    for (size_t y = 0; y < 6; ++y)
        EXPECT_EQ(Text(damage.RemainderOf(y)), "-") << "row " << y;
}

// After a full clear every row is pending from edge to edge: a row copied while drawn goes whole,
// and the copy takes the rows that did not, until something untracked is drawn or the window is
// spoilt.
TEST(FrameDamageAreas, AfterAFullClearRowsCopiedWhileDrawnGoWhole)
{
    Surface16 s(12, 4);
    const Surface* handle = reinterpret_cast<const Surface*>(&s);
    RowExtents drawn[4] = {{12, 0}, {3, 7}, {0, 12}, {5, 6}};
    struct Case {
        const char* what;
        void (*after)(FrameDamage&);
        bool known;
    };
    const Case cases[] = {
        {"nothing more", [](FrameDamage&) {}, true},
        {"something untracked drawn", [](FrameDamage& d) { d.DrewUntracked(); }, false},
        {"the window painted over", [](FrameDamage& d) { d.WindowInvalid(); }, false},
        {"forgotten", [](FrameDamage& d) { d.Reset(); }, false},
    };
    for (const Case& c : cases) {
        FrameDamage damage;
        damage.DrewUntracked(); // whatever came before, a full clear starts afresh
        damage.ClearedWhole(handle, s.info, RGB(1, 2, 3));
        damage.BeginCopiesWhileDrawn();
        EXPECT_EQ(Text({damage.CopyWhileDrawn(1, drawn[1]), {}}), "[0,12)") << c.what;
        CopyWhileDrawn(damage, 0, 2, drawn);
        damage.AddRows(drawn, 4);
        damage.AddRect(4, 1, 5, 2); // over row 1's copy: the row goes again
        c.after(damage);
        EXPECT_TRUE(damage.CopyWhole()) << c.what;
        ASSERT_EQ(damage.RemainderKnown(), c.known) << c.what;
        if (!c.known)
            continue;
        const char* want[4] = {"-", "[0,12)", "[0,12)", "[0,12)"};
        for (size_t y = 0; y < 4; ++y)
            EXPECT_EQ(Text(damage.RemainderOf(y)), want[y]) << c.what << ", row " << y;
        damage.Copied();
        EXPECT_FALSE(damage.CopyWhole());
        EXPECT_EQ(Text(damage.RemainderOf(1)), "-");
    }
}

} // namespace
} // namespace globeview_test
