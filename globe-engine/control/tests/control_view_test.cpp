// The globe control in a window on the headless screen: frames with and without the graticule, the
// crosshair, the copy one pixel up and left, drawing for a container, the drag loop on the fake
// clock and the pick of the view centre at the release.
#include "control_fixture.h"

#include "worker_pool.h"

#include <cmath>
#include <functional>
#include <string>

using namespace zeqtest;

namespace {

constexpr uint16_t kCyan = 0x07FF;
constexpr uint16_t kRed = 0xF800;
constexpr double kStep = 0.006135923151542969; // 100 px of offset, one step

class ZeqView : public ActiveControl {};

TEST_F(ZeqView, TheGraticuleAloneDrawsCyanAndRed)
{
    LoadGlobe();
    for (LONG grid : {1, 0}) {
        ASSERT_EQ(control_->put_grid(grid), S_OK);
        ASSERT_EQ(control_->redraw(), S_OK);
        int cyan = CountPixels(Back(), kCyan);
        int red = CountPixels(Back(), kRed);
        if (grid) {
            EXPECT_GT(cyan, 50);
            EXPECT_GT(red, 20);
        } else {
            EXPECT_EQ(cyan, 0);
            EXPECT_EQ(red, 0);
        }
        // The globe itself is drawn in both.
        EXPECT_NE(SurfacePixel(Back(), 50, 50), 0);
    }
}

TEST_F(ZeqView, ShadowKeepsTheFrameAsBrightButNotIdentical)
{
    LoadGlobe();
    control_->put_grid(0);
    control_->redraw();
    double plain = Brightness(Back());
    control_->put_shadow(1);
    control_->redraw();
    double shaded = Brightness(Back());
    ASSERT_GT(plain, 0);
    EXPECT_NEAR(shaded / plain, 1.0, 0.05);
}

TEST_F(ZeqView, CrosshairModesDrawIntoTheSurfaceAndShowOnePixelUpAndLeft)
{
    struct Case {
        SHORT mode;
        std::vector<POINT> drawn;
        std::vector<POINT> clear;
    };
    const std::vector<Case> cases = {
        {1, {{45, 50}, {54, 50}, {50, 45}, {50, 54}}, {{44, 50}, {55, 50}, {50, 44}, {50, 55}, {0, 50}}},
        {2,
         {{0, 50}, {44, 50}, {56, 50}, {100, 50}, {50, 0}, {50, 44}, {50, 56}, {50, 100}},
         {{45, 50}, {55, 50}, {50, 45}, {50, 55}, {50, 50}}},
        {3, {}, {{45, 50}, {50, 50}, {0, 50}, {50, 0}}},
    };
    ASSERT_EQ(control_->put_cross_color(0x00FFFFFF), S_OK);
    ASSERT_EQ(control_->put_cross_size(5), S_OK);
    for (const Case& c : cases) {
        ASSERT_EQ(control_->put_cross(c.mode), S_OK);
        // Without a model a window command still clears the surface and presents it.
        SendMessage(hwnd_, WM_COMMAND, ID_LABELS, 0);
        for (POINT p : c.drawn) {
            EXPECT_EQ(SurfacePixel(Back(), p.x, p.y), 0xFFFF) << "mode " << c.mode << " at " << p.x << "," << p.y;
            if (p.x >= 1 && p.y >= 1) {
                POINT s = Screen(p.x - 1, p.y - 1);
                EXPECT_EQ(user::headless::ScreenPixel(s.x, s.y), RGB(255, 255, 255)) << "mode " << c.mode;
            }
        }
        for (POINT p : c.clear)
            EXPECT_EQ(SurfacePixel(Back(), p.x, p.y), 0) << "mode " << c.mode << " at " << p.x << "," << p.y;
    }
}

TEST_F(ZeqView, ViewObjectDrawsAtTheBoundsOrigin)
{
    LoadGlobe();
    control_->redraw();
    ComPtr<IViewObject> view = control_.As<IViewObject>();
    ASSERT_TRUE(view);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 140, 140);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 140, 140};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);
    DeleteObject(green);
    RECTL bounds = {20, 30, 20 + kSize, 30 + kSize};
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(view->Draw(4, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), DV_E_DVASPECT);
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, nullptr, nullptr, nullptr, 0),
              E_INVALIDARG);
    // Outside the bounds the picture stays; inside it is the surface from (1, 1) on.
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 19, 80), RGB(0, 255, 0));
    int compared = 0;
    for (int y = 0; y < kSize - 1; y += 7) {
        for (int x = 0; x < kSize - 1; x += 7) {
            uint16_t p = SurfacePixel(Back(), x + 1, y + 1);
            COLORREF expect = RGB(((p >> 11) & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31);
            COLORREF got = GetPixel(dc, 20 + x, 30 + y);
            EXPECT_NEAR(GetRValue(got), GetRValue(expect), 8) << x << "," << y;
            EXPECT_NEAR(GetBValue(got), GetBValue(expect), 8) << x << "," << y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(ZeqView, PanTurnsAboutThePoleAndStopsAtTheLatitudeLimit)
{
    auto* object = Object(control_);
    Vec3 before = object->ViewDirection();
    object->PanView(100 * 6.135923151542969e-05, 0);
    Vec3 after = object->ViewDirection();
    double turned = std::atan2(after.y, after.x) - std::atan2(before.y, before.x);
    EXPECT_NEAR(turned, kStep, 1e-15);
    EXPECT_NEAR(after.z, 0.0, 1e-15);

    object->PanView(0, 10.0);
    const double limit = 1.570796326795 - 1.7453292519944446e-08;
    EXPECT_DOUBLE_EQ(object->LatitudeRadians(), limit);
    EXPECT_NEAR(std::asin(object->ViewDirection().z / 1.0), limit, 1e-8);
    object->PanView(0, 10.0);
    EXPECT_DOUBLE_EQ(object->LatitudeRadians(), limit);
}

// Drags on the fake clock: every retrieval moves it 1 ms on, so delayed input arrives inside the loop.
class ZeqDrag : public ActiveControl {
protected:
    void SetUp() override
    {
        ActiveControl::SetUp();
        user::headless::SetClockStep(1);
    }
    void Drag(int dx, int dy, uint64_t holdMs = 40)
    {
        POINT p = Screen(50, 50);
        user::headless::MouseMove(p.x, p.y);
        user::headless::MouseDown(user::MouseButton::Left, p.x, p.y);
        if (dx || dy)
            user::headless::MouseMoveAfter(5, p.x + dx, p.y + dy);
        user::headless::MouseUpAfter(holdMs, user::MouseButton::Left, p.x + dx, p.y + dy);
        user::headless::Pump();
    }
};

TEST_F(ZeqDrag, HeldStillTheViewStaysBitwiseAndOneEventFollows)
{
    LoadGlobe();
    control_->redraw();
    Vec3 look = Object(control_)->LookVector();
    Vec3 view = Object(control_)->ViewDirection();
    Drag(0, 0);
    EXPECT_GT(Object(control_)->DragSteps(), 5);
    Vec3 lookNow = Object(control_)->LookVector();
    EXPECT_EQ(std::memcmp(&look, &lookNow, sizeof look), 0);
    Vec3 now = Object(control_)->ViewDirection();
    EXPECT_EQ(std::memcmp(&view, &now, sizeof view), 0);
    EXPECT_EQ(sink_->events, std::vector<DISPID>{DISPID_ZEQ_NAVIGATION_EVENT});
    EXPECT_EQ(sink_->lastFlags, DISPATCH_METHOD);
    EXPECT_EQ(sink_->lastArgCount, 0u);
    // is_tracking reads 1 once after the drag.
    EXPECT_EQ(Get(control_.Get(), u"is_tracking").lVal, 1);
    EXPECT_EQ(Get(control_.Get(), u"is_tracking").lVal, 0);
}

TEST_F(ZeqDrag, OffsetRightTurnsBySteadyStepsAndTheReleaseStoresTheNewCentre)
{
    LoadGlobe();
    control_->redraw();
    Drag(100, 0, 60);
    int steps = Object(control_)->DragSteps();
    Vec3 v = Object(control_)->ViewDirection();
    double turned = std::atan2(v.y, v.x);
    // Each step at the full offset turns by one step; the steps before the move turn nothing.
    double inSteps = turned / kStep;
    EXPECT_GT(inSteps, 10);
    EXPECT_LT(inSteps, steps + 0.5);
    EXPECT_NEAR(inSteps, std::round(inSteps), 1e-6);
    // The release picked the new centre: the longitude moved east by about the same angle.
    double longitude = Double(Get(control_.Get(), u"longitude"));
    EXPECT_NEAR(longitude, turned * 57.29577951307855, 1.0);
    EXPECT_EQ(sink_->events.size(), 1u);
}

TEST_F(ZeqDrag, TheEventComesBeforeTheFinalFrameWithTheGraticule)
{
    LoadGlobe();
    control_->redraw();
    int cyanAtEvent = -1;
    auto sink =
        atl::RecordingSink::Make(DIID__IZEQCtlEvents, [&](DISPID) { cyanAtEvent = CountPixels(Back(), kCyan); });
    atl::AdviseSink(control_.Get(), DIID__IZEQCtlEvents, sink.Get());
    Drag(30, 0);
    EXPECT_EQ(cyanAtEvent, 0); // the last drag frame has no graticule
    EXPECT_GT(CountPixels(Back(), kCyan), 0);
}

// The drag loop pass by pass, as the benchmark runs it: each pass turns by the pointer's offset,
// on a model the engine shares among its threads; the frames drawn while the drag keeps the
// threads up are those of a still frame of the same view.
TEST_F(ZeqDrag, PassesTurnByTheOffsetAndDrawWhatAStillFrameOfTheViewDraws)
{
    LoadGlobe(16);
    control_->put_grid(0);
    control_->put_cross(1);
    control_->redraw();
    auto* object = Object(control_);
    Vec3 before = object->ViewDirection();
    object->BeginDrag(POINT{50, 50});
    EXPECT_EQ(GetCapture(), hwnd_);
    POINT offset = Screen(150, 50);
    user::headless::MouseMove(offset.x, offset.y);
    constexpr int kPasses = 6;
    for (int pass = 0; pass < kPasses; ++pass)
        ASSERT_TRUE(object->DragPass()) << "pass " << pass;
    EXPECT_EQ(object->DragSteps(), kPasses);
    Vec3 after = object->ViewDirection();
    EXPECT_NEAR(std::atan2(after.y, after.x) - std::atan2(before.y, before.x), kPasses * kStep, 1e-12);
    const std::vector<uint16_t> dragged = SurfacePixels(Back());
    EXPECT_TRUE(sink_->events.empty());

    user::headless::MouseUp(user::MouseButton::Left, offset.x, offset.y);
    EXPECT_FALSE(object->DragPass());
    EXPECT_FALSE(object->DragPass()) << "an ended drag draws no more frames";
    EXPECT_EQ(object->DragSteps(), kPasses);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(sink_->events, std::vector<DISPID>{DISPID_ZEQ_NAVIGATION_EVENT});
    object->EndDrag();
    // With the graticule off the frame at rest is the last drag frame, drawn again after the drag.
    EXPECT_TRUE(SurfacePixels(Back()) == dragged);
    control_->redraw();
    EXPECT_TRUE(SurfacePixels(Back()) == dragged);
    EXPECT_GT(CountPixels(Back(), 0), 0);
    EXPECT_LT(CountPixels(Back(), 0), kSize * kSize / 2) << "the globe fills the frame";
}

// How many pixels of the control's window differ from the whole surface copied one pixel up and
// left into a bitmap of the screen's format (the last column and row, which the copy does not
// reach, aside).
int WindowPixelsApartFromTheSurface(HWND hwnd, Surface* surface, int size)
{
    HDC screen = GetDC(nullptr);
    HDC reference = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(reference, bitmap);
    HDC surfaceDC = zeqlibGetDC(surface);
    EXPECT_TRUE(surfaceDC);
    BitBlt(reference, 0, 0, size, size, surfaceDC, 1, 1, SRCCOPY);
    zeqlibReleaseDC(surface);
    HDC window = GetDC(hwnd);
    int apart = 0;
    for (int y = 0; y < size - 1; ++y) {
        for (int x = 0; x < size - 1; ++x)
            apart += GetPixel(window, x, y) != GetPixel(reference, x, y);
    }
    ReleaseDC(hwnd, window);
    SelectObject(reference, old);
    DeleteObject(bitmap);
    DeleteDC(reference);
    return apart;
}

// A drag frame copies to the window only what changed since the frame the window shows; whatever
// changes between the frames (the globe's size, the crosshair, the graticule before and after), the
// window always ends up showing the whole surface.
TEST_F(ZeqDrag, EveryFrameLeavesTheWholeSurfaceInTheWindow)
{
    LoadGlobe(16);
    control_->put_cross(1);
    control_->put_cross_color(0x0000FF00);
    control_->redraw(); // with the graticule
    ASSERT_GT(CountPixels(Back(), kCyan), 0);
    ASSERT_EQ(WindowPixelsApartFromTheSurface(hwnd_, Back(), kSize), 0);
    auto* object = Object(control_);
    object->BeginDrag(POINT{50, 50});
    POINT offset = Screen(80, 40);
    user::headless::MouseMove(offset.x, offset.y);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"first frame after the graticule", [] {}},
        {"turned", [] {}},
        {"globe farther, smaller", [&] { control_->put_distance(40000); }},
        {"globe nearer, larger", [&] { control_->put_distance(9000); }},
        {"crosshair across the window", [&] { control_->put_cross(2); }},
        {"crosshair in another colour", [&] { control_->put_cross_color(0x000000FF); }},
        {"crosshair smaller", [&] { control_->put_cross_size(2); }},
        {"no crosshair", [&] { control_->put_cross(0); }},
        {"turned again", [] {}},
    };
    int before = CountPixels(Back(), 0);
    for (const Step& step : steps) {
        step.change();
        ASSERT_TRUE(object->DragPass()) << step.what;
        EXPECT_EQ(WindowPixelsApartFromTheSurface(hwnd_, Back(), kSize), 0) << step.what;
        EXPECT_EQ(CountPixels(Back(), kCyan), 0) << step.what;
        int background = CountPixels(Back(), 0);
        if (std::string(step.what) == "globe farther, smaller") {
            EXPECT_GT(background, before + 500) << "the globe shrank";
        }
        before = background;
    }
    user::headless::MouseUp(user::MouseButton::Left, offset.x, offset.y);
    EXPECT_FALSE(object->DragPass());
    object->EndDrag();
    EXPECT_GT(CountPixels(Back(), kCyan), 0);
    EXPECT_EQ(WindowPixelsApartFromTheSurface(hwnd_, Back(), kSize), 0) << "the frame at rest";
}

// Every pixel of the window's client, row by row.
std::vector<COLORREF> WindowPixels(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(hwnd);
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(hwnd, dc);
    return pixels;
}

// Drag frames copy their rows into the window as the engine draws them: after each frame of a run
// (turning, the globe nearer and farther, the crosshair changing, the window resized between
// frames) the window holds what copying the whole frame after the render leaves there.
TEST_F(ZeqDrag, RowsCopiedAsDrawnLeaveTheWindowAsACopyAfterTheRender)
{
    LoadGlobe(16);
    auto* object = Object(control_);
    const auto resize = [&](int width, int height) {
        SetWindowPos(hwnd_, nullptr, kLeft, kTop, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"first frame after the graticule", [] {}},
        {"turned", [] {}},
        {"turned again", [] {}},
        {"globe nearer", [&] { control_->put_distance(9000); }},
        {"turned near", [] {}},
        {"globe farther", [&] { control_->put_distance(40000); }},
        {"turned far", [] {}},
        {"window narrower and shorter", [&] { resize(83, 71); }},
        {"turned in the smaller window", [] {}},
        {"turned again in the smaller window", [] {}},
        {"window back to its size", [&] { resize(kSize, kSize); }},
        {"crosshair across the window", [&] { control_->put_cross(2); }},
        {"turned with it", [] {}},
        {"globe nearer with it", [&] { control_->put_distance(12000); }},
        {"window wider than the surface", [&] { resize(kSize + 20, kSize); }},
        {"turned in the wider window", [] {}},
    };
    const auto run = [&](bool asDrawn) {
        object->CopyRowsAsDrawn(asDrawn);
        resize(kSize, kSize);
        control_->put_longitude(30);
        control_->put_latitude(10);
        control_->put_distance(15000);
        control_->put_cross(1);
        control_->put_cross_color(0x0000FF00);
        control_->redraw();
        std::vector<std::vector<COLORREF>> windows;
        object->BeginDrag(POINT{50, 50});
        POINT offset = Screen(75, 38);
        user::headless::MouseMove(offset.x, offset.y);
        for (const Step& step : steps) {
            step.change();
            EXPECT_TRUE(object->DragPass()) << step.what;
            windows.push_back(WindowPixels(hwnd_));
        }
        user::headless::MouseUp(user::MouseButton::Left, offset.x, offset.y);
        EXPECT_FALSE(object->DragPass());
        object->EndDrag();
        windows.push_back(WindowPixels(hwnd_));
        return windows;
    };
    // One engine thread hands the frame over once it is drawn, a whole surface on the calling
    // thread, which the copy after the render takes; two and eight hand bands over as drawn.
    for (int threads : {1, 2, 8}) {
        zeq::SetRenderThreadCount(threads);
        const std::string label = std::to_string(threads) + " engine threads: ";
        const int before = object->FramesCopiedAsDrawn();
        const std::vector<std::vector<COLORREF>> afterRender = run(false);
        EXPECT_EQ(object->FramesCopiedAsDrawn(), before) << label;
        const std::vector<std::vector<COLORREF>> asDrawn = run(true);
        // Every frame but those after a change of the window or the crosshair (and the first,
        // after the graticule) copies as drawn.
        if (threads == 1) {
            EXPECT_EQ(object->FramesCopiedAsDrawn(), before) << label;
        } else {
            EXPECT_GE(object->FramesCopiedAsDrawn() - before, 8) << label;
        }
        ASSERT_EQ(asDrawn.size(), afterRender.size());
        for (size_t i = 0; i < asDrawn.size(); ++i) {
            const std::string what = label + (i < steps.size() ? steps[i].what : "the frame at rest");
            ASSERT_EQ(asDrawn[i].size(), afterRender[i].size()) << what;
            size_t apart = 0;
            for (size_t k = 0; k < asDrawn[i].size(); ++k)
                apart += asDrawn[i][k] != afterRender[i][k];
            EXPECT_EQ(apart, 0u) << what;
        }
        // The frames differ from one another: the comparison is of drawn frames.
        EXPECT_NE(asDrawn[1], asDrawn[2]) << label;
        EXPECT_NE(asDrawn[3], asDrawn[5]) << label;
    }
    zeq::SetRenderThreadCount(0);
}

TEST_F(ZeqDrag, PickReturnsTheLatitudeAndLongitudePutBefore)
{
    LoadGlobe();
    control_->put_latitude(30);
    control_->put_longitude(60);
    control_->put_latitude(30);
    control_->redraw();
    SendMessage(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    // The pick is at the centre pixel, (w + 1) / 2: within a pixel's angle of the view centre.
    EXPECT_NEAR(Double(Get(control_.Get(), u"latitude")), 30.0, 1.0);
    EXPECT_NEAR(Double(Get(control_.Get(), u"longitude")), 60.0, 1.0);
}

TEST_F(ZeqDrag, AReleaseWithoutModelOrPressFiresAndKeepsTheAngles)
{
    control_->put_latitude(12);
    SendMessage(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(sink_->events.size(), 1u);
    EXPECT_DOUBLE_EQ(Double(Get(control_.Get(), u"latitude")), 12.0);
    EXPECT_NEAR(Double(Get(control_.Get(), u"longitude")), -90.0, 1e-9);
    // A model loaded but never drawn: no camera yet, so the pick misses too.
    LoadGlobe();
    SendMessage(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(sink_->events.size(), 2u);
    EXPECT_DOUBLE_EQ(Double(Get(control_.Get(), u"latitude")), 12.0);
}

// A window whose timer interrupts a running drag in one of two ways.
LRESULT InterruptProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_TIMER) {
        KillTimer(h, w);
        if (w == 1)
            PostQuitMessage(3);
        else
            SetCapture(h);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

TEST_F(ZeqDrag, QuitAndALostCaptureEndTheLoopWithoutAnEvent)
{
    WNDCLASS wc;
    wc.lpfnWndProc = InterruptProc;
    wc.lpszClassName = "ZeqInterrupt";
    RegisterClass(&wc);
    HWND other = CreateWindowEx(0, "ZeqInterrupt", "", WS_POPUP | WS_VISIBLE, 120, 0, 20, 20, nullptr, nullptr, nullptr,
                                nullptr);
    LoadGlobe();
    control_->redraw();
    for (UINT_PTR how : {UINT_PTR(1), UINT_PTR(2)}) {
        // Well apart, so that the second press is no double click.
        user::headless::Advance(2000);
        SetTimer(other, how, 10, nullptr);
        POINT p = Screen(50, 50);
        user::headless::MouseDown(user::MouseButton::Left, p.x, p.y);
        user::headless::Pump();
        EXPECT_EQ(Get(control_.Get(), u"is_tracking").lVal, 1) << how;
        EXPECT_TRUE(sink_->events.empty()) << how;
        // The final frame was drawn.
        EXPECT_GT(CountPixels(Back(), kCyan), 0) << how;
        int code = 0;
        EXPECT_EQ(user::headless::QuitPosted(&code), how == 1) << how;
        if (how == 1) {
            EXPECT_EQ(code, 3);
            MSG m;
            PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        }
        ReleaseCapture();
        user::headless::MouseUp(user::MouseButton::Left, p.x, p.y);
        user::headless::Pump();
        sink_->events.clear();
    }
    DestroyWindow(other);
}

HWND g_pressTarget = nullptr;

// A second press reaches the control while its drag runs.
LRESULT PressProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_TIMER) {
        KillTimer(h, w);
        PostMessage(g_pressTarget, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

TEST_F(ZeqDrag, APressDuringADragStartsNoSecondOne)
{
    WNDCLASS wc;
    wc.lpfnWndProc = PressProc;
    wc.lpszClassName = "ZeqPress";
    RegisterClass(&wc);
    HWND other = CreateWindowEx(0, "ZeqPress", "", WS_POPUP, 120, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    g_pressTarget = hwnd_;
    LoadGlobe();
    control_->redraw();
    Vec3 view = Object(control_)->ViewDirection();
    SetTimer(other, 1, 5, nullptr);
    // The pointer stays at the first press; taken as a new press, (10, 10) would turn the view.
    POINT p = Screen(50, 50);
    user::headless::MouseDown(user::MouseButton::Left, p.x, p.y);
    user::headless::MouseMoveAfter(20, p.x, p.y);
    user::headless::MouseUpAfter(40, user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    Vec3 now = Object(control_)->ViewDirection();
    EXPECT_EQ(std::memcmp(&view, &now, sizeof view), 0);
    EXPECT_EQ(sink_->events.size(), 1u);
    DestroyWindow(other);
}

TEST_F(ZeqDrag, ASinkThatReleasesTheControlAndItsWindowDoesNoHarm)
{
    LoadGlobe();
    control_->redraw();
    auto sink = atl::RecordingSink::Make(DIID__IZEQCtlEvents, [&](DISPID) {
        control_.Reset();
        DestroyWindow(parent_);
    });
    atl::AdviseSink(control_.Get(), DIID__IZEQCtlEvents, sink.Get());
    Drag(20, 0);
    EXPECT_FALSE(control_);
    EXPECT_FALSE(IsWindow(hwnd_));
    EXPECT_EQ(sink->events.size(), 1u);
}

TEST_F(ZeqDrag, WindowCommandsToggleAndTheAboutBoxIsRecorded)
{
    user::headless::ClearMessageBoxes();
    struct Case {
        UINT command;
        LONG grid;
        LONG shadow;
    };
    for (Case c : {Case{ID_GRID, 0, 0}, Case{ID_SHADOW, 0, 1}, Case{ID_LABELS, 0, 1}, Case{ID_GRID, 1, 1},
                   Case{ID_ABOUT, 1, 1}, Case{ID_SHADOW, 1, 0}}) {
        EXPECT_EQ(SendMessage(hwnd_, WM_COMMAND, c.command, 0), 0);
        EXPECT_EQ(Get(control_.Get(), u"grid").lVal, c.grid) << c.command;
        EXPECT_EQ(Get(control_.Get(), u"shadow").lVal, c.shadow) << c.command;
    }
    const auto& boxes = user::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "KELMORA");
    EXPECT_EQ(boxes[0].text.rfind("     KELMORA ActiveX Control   \n", 0), 0u);
    // Owned by the control's window, which for a message box means its top-level window.
    EXPECT_EQ(boxes[0].owner, parent_);
    EXPECT_EQ(boxes[0].type & 0xF, UINT(MB_OK));
}

} // namespace
