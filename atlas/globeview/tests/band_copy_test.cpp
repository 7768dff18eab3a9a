// Rows copied into the window as the engine draws them: two views side by side take the same steps
// (turning, zooming, resizing, the cross, a still frame with labels, a paint), one copying each
// band as it is drawn and one copying the frame after it is drawn, and after every step both
// windows show the same pixels, those of their surfaces. ctest runs these once more on one and on
// eight engine threads.
#include "globeview_fixture.h"

#include "globeview/c3d_view.h"
#include "platform/mfc.h"

#include <memory>

namespace globeview_test {
namespace {

class BandCopyTest : public ::testing::Test {
protected:
    BandCopyTest()
    {
        folder = machine.dataDir() + "/tiny";
        made = MakeTinySampleAtlas(folder);
        TheGlobeViewContext().plainHostSaveFolder = machine.dataDir() + "/";
        host = std::make_unique<RecordingHost>(folder);
        for (int i = 0; i < 2; ++i) {
            frames[i] = new CFrameWnd;
            frames[i]->Create(nullptr, "Globe", WS_POPUP | WS_VISIBLE, CRect(kLeft[i], 0, kLeft[i] + kW, kH));
            views[i] = new C3dView;
            views[i]->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kW, kH), frames[i],
                             AFX_IDW_PANE_FIRST);
        }
        banded()->bandCopyOn = true;
        plain()->bandCopyOn = false;
        user::headless::Pump();
    }
    ~BandCopyTest() override
    {
        for (CFrameWnd* frame : frames)
            if (frame && ::IsWindow(frame->m_hWnd))
                frame->DestroyWindow();
        mfc::ResetState();
        host.reset();
        TheGlobeViewContext().Reset();
    }

    C3dView* banded() const { return views[0]; }
    C3dView* plain() const { return views[1]; }

    // What the window's own bitmap holds of `view`'s client area.
    std::vector<uint32_t> InWindow(C3dView* view) const
    {
        int w = 0, h = 0;
        view->GetClientSize(w, h);
        HDC dc = ::GetDC(view->m_hWnd);
        std::vector<uint32_t> out = Pixels(dc, 0, 0, w, h);
        ::ReleaseDC(view->m_hWnd, dc);
        return out;
    }

    // Runs `step` on both views; then each screen shows its surface and the two screens agree.
    template <class Step> void Both(const std::string& what, Step step)
    {
        for (C3dView* view : views)
            step(view);
        int w = 0, h = 0;
        banded()->GetClientSize(w, h);
        const std::vector<uint32_t> shown = OnScreen(banded());
        EXPECT_EQ(FirstDifference(shown, OnScreen(plain()), w), "")
            << "copied as drawn against copied after, after " << what;
        EXPECT_EQ(FirstDifference(shown, OfSurface(banded(), banded()->scene.surface.get()), w), "")
            << "the screen against the surface copied as drawn, after " << what;
        ++steps;
    }

    void Turn(const std::string& what, int frames, double distanceFactor = 1)
    {
        for (int i = 0; i < frames; ++i)
            Both(what + ", turning frame " + std::to_string(i + 1), [&](C3dView* view) {
                view->rotating = TRUE;
                view->camera.RotateAboutAxis(false, Vec3{0, 0, 1}, 0.05);
                view->camera.camDistance *= distanceFactor;
                view->RenderAndBlit();
                view->rotating = FALSE;
            });
    }

    void Resize(const std::string& what, int w, int h)
    {
        Both(what, [&](C3dView* view) {
            CWnd* frame = view->GetParent();
            RECT r{};
            frame->GetWindowRect(&r);
            frame->MoveWindow(r.left, r.top, w, h);
            user::headless::Pump();
        });
    }

    static constexpr int kW = 320;
    static constexpr int kH = 240;
    static constexpr int kLeft[2] = {0, 360};
    // The globe's size follows the screen's height: a screen not much taller than the windows
    // keeps the globe inside them, with room around it.
    struct Screen {
        Screen() { user::headless::Start(720, 300); }
        ~Screen() { user::headless::Stop(); }
    } screen;
    TestMachine machine;
    std::string folder;
    bool made = false;
    std::unique_ptr<RecordingHost> host;
    CWinApp app{nullptr};
    CFrameWnd* frames[2] = {nullptr, nullptr};
    C3dView* views[2] = {nullptr, nullptr};
    int steps = 0;
};

TEST_F(BandCopyTest, EveryStepShowsWhatTheFrameCopiedAfterItIsDrawnShows)
{
    ASSERT_TRUE(made);
    Both("the first frame", [](C3dView* view) { LoadRequest(view, "GLOBE=1, LAT=20, LON=10, DIST=15000"); });
    ASSERT_NE(banded()->scene.model.get(), nullptr);
    for (C3dView* view : views) {
        view->layers.labelsOn = FALSE;
        view->layers.gridOn = FALSE;
    }
    Turn("turning", 3);
    Turn("zooming out", 3, 1.25);
    Turn("zooming in", 4, 0.8);

    // Arms longer than the globe is wide: the cross drawn after the render over copied rows.
    Both("the cross shown", [](C3dView* view) {
        view->centreCross.armWidth = kW - 40;
        view->ShowCross(TRUE, FALSE);
    });
    Turn("turning with the cross", 3, 0.9);

    // A still frame draws labels where nothing tracks them; the next turning frame clears all.
    Both("a still frame with labels", [](C3dView* view) {
        view->layers.labelsOn = TRUE;
        view->RenderAndBlit();
    });
    Both("labels off", [](C3dView* view) { view->layers.labelsOn = FALSE; });
    Turn("turning after the labels", 3, 1.1);

    Resize("a smaller window", kW - 70, kH - 50);
    Turn("turning in the smaller window", 2, 0.9);
    Resize("the window back to its size", kW, kH);
    Turn("turning in the window back to its size", 2);

    Both("the cross hidden", [](C3dView* view) { view->ShowCross(FALSE, FALSE); });
    Turn("turning without the cross", 2, 1.2);

    // Something drew over the windows: a paint shows the surfaces again.
    Both("a paint over spoilt windows", [](C3dView* view) {
        HDC dc = ::GetDC(view->m_hWnd);
        RECT all{0, 0, kW, kH};
        HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ::ReleaseDC(view->m_hWnd, dc);
        view->Invalidate();
        user::headless::Pump();
    });
    Turn("turning after the paint", 2);
    EXPECT_GT(steps, 25);
}

// The band copy is what puts the frame in the window: after a render alone, with no copy after
// it, the window already holds every pixel of the new frame's rows, the old globe's rims the clear
// emptied as well, where the other view's window still shows the frame before.
TEST_F(BandCopyTest, RowsReachTheWindowWhileTheFrameIsDrawn)
{
    ASSERT_TRUE(made);
    for (C3dView* view : views) {
        LoadRequest(view, "GLOBE=1, LAT=20, LON=10, DIST=15000");
        view->layers.labelsOn = FALSE;
        view->rotating = TRUE;
        view->RenderAndBlit();
        view->camera.RotateAboutAxis(false, Vec3{0, 0, 1}, 0.2);
        view->Render(view->scene.surface.get());
        view->rotating = FALSE;
    }
    int w = 0, h = 0;
    banded()->GetClientSize(w, h);
    // The scale bar is drawn after the render: its rows are left out.
    const int barTop = h - banded()->scaleBar.Height() - 4;
    for (C3dView* view : views) {
        const std::vector<uint32_t> window = InWindow(view);
        const std::vector<uint32_t> surface = OfSurface(view, view->scene.surface.get());
        int inRows = 0, differing = 0, differingAnywhere = 0;
        for (int y = 0; y < barTop; ++y) {
            const RowExtents& e = view->scene.rowExtents[size_t(y) + 1];
            for (int x = 0; x < w; ++x) {
                const bool differs =
                    window[size_t(y) * size_t(w) + size_t(x)] != surface[size_t(y) * size_t(w) + size_t(x)];
                differingAnywhere += differs;
                if (x >= e.left - 1 && x < e.right - 1) {
                    ++inRows;
                    differing += differs;
                }
            }
        }
        ASSERT_GT(inRows, 10000);
        if (view == banded())
            EXPECT_EQ(differingAnywhere, 0) << "of " << barTop * w << " pixels above the scale bar";
        else
            EXPECT_GT(differing, inRows / 20) << "the turned globe is not in the window before the copy";
    }
    for (C3dView* view : views)
        view->Blit();
    EXPECT_EQ(FirstDifference(OnScreen(banded()), OnScreen(plain()), w), "");
    EXPECT_EQ(FirstDifference(OnScreen(banded()), OfSurface(banded(), banded()->scene.surface.get()), w), "");
}

// A frame that draws the grid, the labels or the measuring line over the globe is copied whole
// after it is drawn, so none of its bands goes to the window while drawn: after the render alone
// the window still shows the frame before, pixel for pixel. A turning frame (none of the three)
// changes it.
TEST_F(BandCopyTest, AFrameCopiedWholeAfterwardsCopiesNoBandWhileDrawn)
{
    ASSERT_TRUE(made);
    struct Case {
        const char* what;
        bool grid, labels, measuring, turning;
        bool windowChanges;
    };
    const Case cases[] = {
        {"grid", true, false, false, false, false},
        {"labels", false, true, false, false, false},
        {"measuring line while turning", false, false, true, true, false},
        {"turning, nothing over the globe", true, true, false, true, true},
    };
    LoadRequest(banded(), "GLOBE=1, LAT=20, LON=10, DIST=15000");
    int w = 0, h = 0;
    banded()->GetClientSize(w, h);
    for (const Case& c : cases) {
        C3dView* view = banded();
        view->layers.gridOn = c.grid ? TRUE : FALSE;
        view->layers.labelsOn = c.labels ? TRUE : FALSE;
        view->measure.measuring = c.measuring ? TRUE : FALSE;
        view->measure.measurePoints.clear();
        if (c.measuring) // from 10 E 20 N to 30 E 10 N, across the globe's face
            view->measure.measurePoints = {MeasurePoint{0.1745, 0.3491}, MeasurePoint{0.5236, 0.1745}};
        view->RenderAndBlit();
        const std::vector<uint32_t> before = InWindow(view);
        view->rotating = c.turning ? TRUE : FALSE;
        view->camera.RotateAboutAxis(false, Vec3{0, 0, 1}, 0.2);
        view->Render(view->scene.surface.get());
        view->rotating = FALSE;
        if (c.windowChanges)
            EXPECT_NE(FirstDifference(InWindow(view), before, w), "") << c.what;
        else
            EXPECT_EQ(FirstDifference(InWindow(view), before, w), "") << c.what;
        view->Blit();
        EXPECT_EQ(FirstDifference(InWindow(view), OfSurface(view, view->scene.surface.get()), w), "") << c.what;
        view->measure.measuring = FALSE;
        view->measure.measurePoints.clear();
    }
}

// A resize renders the new surface and leaves the window to the paint that follows: nothing of
// that frame reaches the window before it.
TEST_F(BandCopyTest, AResizeFrameWaitsForThePaint)
{
    ASSERT_TRUE(made);
    LoadRequest(banded(), "GLOBE=1, LAT=20, LON=10, DIST=15000");
    int w = 0, h = 0;
    banded()->GetClientSize(w, h);
    HDC dc = ::GetDC(banded()->m_hWnd);
    RECT all{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ::ReleaseDC(banded()->m_hWnd, dc);
    const std::vector<uint32_t> spoilt = InWindow(banded());

    const int framesBefore = banded()->framesRendered;
    banded()->ResizeSurface(w, h);
    ASSERT_EQ(banded()->framesRendered, framesBefore + 1);
    EXPECT_EQ(FirstDifference(InWindow(banded()), spoilt, w), "");
    EXPECT_TRUE(banded()->bandCopyOn) << "switched on again after the resize";
    banded()->Invalidate();
    user::headless::Pump();
    EXPECT_EQ(FirstDifference(InWindow(banded()), OfSurface(banded(), banded()->scene.surface.get()), w), "");
}

} // namespace
} // namespace globeview_test
