// C3dView in a frame on the headless screen: painting, commands and their checks, mouse navigation
// and picking, the animation loops on the fake clock, and views destroyed inside their own loops.
#include "globeview_fixture.h"

#include "globeview/c3d_view.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/mfc.h"

#include <functional>

namespace globeview_test {
namespace {

// Raised and lowered by CountedView, so a test can tell whether a destroyed view was actually
// freed.
int g_liveViews = 0;

// Counts live views, so that a view freed late (or never) shows.
class CountedView : public C3dView {
public:
    CountedView() { ++g_liveViews; }
    ~CountedView() override { --g_liveViews; }
};

// The test frame: runs scheduled test code from its timers.
class TimerFrame : public CFrameWnd {
public:
    // Pending actions by timer id; calling At with an id already in use replaces its action.
    std::map<UINT_PTR, std::function<void()>> actions;
    // Runs `action` once, `ms` from now on the fake clock.
    void At(UINT_PTR id, UINT ms, std::function<void()> action)
    {
        actions[id] = std::move(action);
        SetTimer(id, ms);
    }

protected:
    afx_msg void OnTimer(UINT_PTR id)
    {
        auto found = actions.find(id);
        if (found == actions.end())
            return;
        // Killed first so the action runs once; an action that calls At again with the same id
        // starts a fresh timer.
        KillTimer(id);
        // Copied out before the call, because the action may call At with this id and replace the
        // map entry that holds the running function.
        auto action = found->second;
        action();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TimerFrame, CFrameWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    // Both stay -1 until the view's update handler calls Enable or SetCheck, so a check that was
    // never set shows as -1.
    BOOL enabled = -1;
    int checked = -1;
};

// A small client keeps the many frames of the animation tests cheap.
constexpr int kW = 240;
constexpr int kH = 180;

class ViewWindowTest : public ::testing::Test {
protected:
    // Builds a visible frame with a CountedView as its active pane, then pumps so the creation
    // messages are handled before any test runs.
    ViewWindowTest() : host(atlas.data)
    {
        frame = new TimerFrame;
        frame->Create(nullptr, "Globe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kW + 40, kH + 60));
        view = new CountedView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kW, kH), frame, AFX_IDW_PANE_FIRST);
        frame->SetActiveView(view);
        Pump();
    }
    ~ViewWindowTest() override
    {
        // Resets the clock step so the step a test set does not carry over.
        user::headless::SetClockStep(0);
        // Tests that destroyed the frame set frame to null, so it is not touched again here.
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        mfc::ResetState();
    }

    void Pump() { user::headless::Pump(); }
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    void Load(const char* text) { LoadRequest(view, text); }
    // Converts the view's client coordinates to screen ones, which the headless mouse and screen
    // functions take.
    POINT Screen(int x, int y) const
    {
        POINT p{x, y};
        ::ClientToScreen(view->m_hWnd, &p);
        return p;
    }
    COLORREF ScreenPixel(int x, int y) const
    {
        POINT p = Screen(x, y);
        return user::headless::ScreenPixel(p.x, p.y);
    }
    void Down(int x, int y)
    {
        POINT p = Screen(x, y);
        user::headless::MouseDown(user::MouseButton::Left, p.x, p.y);
    }
    void Move(int x, int y)
    {
        POINT p = Screen(x, y);
        user::headless::MouseMove(p.x, p.y);
    }
    void Up(int x, int y)
    {
        POINT p = Screen(x, y);
        user::headless::MouseUp(user::MouseButton::Left, p.x, p.y);
    }
    int RedOnScreenAround(int x, int y) const
    {
        HBITMAP shot = user::headless::ComposeScreen();
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, shot);
        POINT p = Screen(x, y);
        int n = 0;
        // Counts red pixels in the 21 by 21 square (441 pixels) around the point; the tests expect
        // more than 150 where the globe's red shows.
        for (int dy = -10; dy <= 10; ++dy)
            for (int dx = -10; dx <= 10; ++dx)
                n += IsRed(GetPixel(dc, p.x + dx, p.y + dy)) ? 1 : 0;
        // Restores the old bitmap before deleting the DC and the composed shot, so no GDI object
        // is left behind.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(shot);
        return n;
    }
    int Check(UINT id)
    {
        // Sends the update-command-UI notification straight to the view and returns the check it
        // set.
        RecordingCmdUI ui;
        ui.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.checked;
    }

    HeadlessScreen screen;
    TinyAtlas atlas;
    RecordingHost host;
    CWinApp app{nullptr};
    TimerFrame* frame = nullptr;
    CountedView* view = nullptr;
};

TEST_F(ViewWindowTest, ARequestDrawsTheGlobeIntoTheWindow)
{
    EXPECT_EQ(view->timerId, C3dView::kAnimationTimer);
    EXPECT_TRUE(view->animationOn);
    EXPECT_EQ(view->scaleBar.Width(), 302);
    Load("GLOBE=1");
    EXPECT_GT(RedOnScreenAround(kW / 2, kH / 2), 150);
    // Painting copies the last frame without drawing a new one.
    int frames = view->framesRendered;
    view->Invalidate();
    Pump();
    EXPECT_EQ(view->framesRendered, frames);
    EXPECT_GT(RedOnScreenAround(kW / 2, kH / 2), 150);
}

TEST_F(ViewWindowTest, TogglesFlipTheirSwitchesAndTheirChecksFollow)
{
    Load("GLOBE=1");
    EXPECT_EQ(Check(ID_GLOBE_GRID), 0);
    Command(ID_GLOBE_GRID);
    EXPECT_TRUE(view->layers.gridOn);
    EXPECT_EQ(Check(ID_GLOBE_GRID), 1);
    Command(ID_GLOBE_GRID);
    EXPECT_FALSE(view->layers.gridOn);
    EXPECT_EQ(Check(ID_GLOBE_LABELS), 1);
    Command(ID_GLOBE_LABELS);
    EXPECT_EQ(Check(ID_GLOBE_LABELS), 0);
    // Layer set 1 is the checked one after loading; choosing 2 moves the check.
    EXPECT_EQ(Check(ID_GLOBE_LAYERSET_FIRST + 1), 1);
    EXPECT_EQ(Check(ID_GLOBE_LAYERSET_FIRST + 2), 0);
    Command(ID_GLOBE_LAYERSET_FIRST + 2);
    EXPECT_EQ(Check(ID_GLOBE_LAYERSET_FIRST + 2), 1);
    RecordingCmdUI selectAll;
    selectAll.m_nID = ID_GLOBE_EDIT_SELECT_ALL;
    view->OnCmdMsg(ID_GLOBE_EDIT_SELECT_ALL, CN_UPDATE_COMMAND_UI, &selectAll, nullptr);
    EXPECT_FALSE(selectAll.enabled) << "no visible Moreinfo window";
    bool full = view->fullScreen;
    Command(ID_GLOBE_FULL_SCREEN);
    EXPECT_NE(view->fullScreen, full);
}

// ---- animations on the fake clock ----

TEST_F(ViewWindowTest, ARotationStoppedAfterOneSecondTurnedItsSpeedTimesOneSecond)
{
    Load("GLOBE=1, LAT=0, LON=0");
    // The fake clock now moves 10 ms per step, which sets the tolerances below.
    user::headless::SetClockStep(10);
    double speed = view->GetNavigationSpeed();
    double lon0 = view->GetLonDegrees();
    uint64_t start = platform_clock::NowMs();
    uint64_t stopped = 0;
    // The stop comes from a timer at 1000 ms that runs inside the rotation loop started by the
    // command below; that command returns only once the loop ends.
    frame->At(1, 1000, [&] {
        stopped = platform_clock::NowMs();
        Command(ID_GLOBE_ROTATE_STOP);
    });
    Command(ID_GLOBE_ROTATE_LEFT);
    EXPECT_FALSE(view->rotating);
    ASSERT_GE(stopped - start, 1000u);
    double turned = view->GetLonDegrees() - lon0;
    // speed is in radians per second here; 57.2958 converts it to degrees, and 1.2 % covers one 10
    // ms step out of 1000.
    double perSecond = speed * 57.29577951308232; // degrees
    EXPECT_NEAR(turned, perSecond, perSecond * 0.012) << "speed times one second, within one 10 ms step";
}

TEST_F(ViewWindowTest, AZoomScalesTheDistanceByItsRateAndStopsDrawingAtTheLimit)
{
    Load("GLOBE=1, DIST=20000");
    user::headless::SetClockStep(10);
    double d0 = view->camera.camDistance;
    uint64_t start = platform_clock::NowMs();
    uint64_t stopped = 0;
    frame->At(1, 1000, [&] {
        stopped = platform_clock::NowMs();
        Command(ID_GLOBE_ZOOM_IN);
    });
    Command(ID_GLOBE_ZOOM_IN);
    EXPECT_FALSE(view->zooming);
    double elapsed = double(stopped - start);
    // The zoom is exponential: after 1000 ms the distance is about exp(-0.03) ≈ 0.970 of where it
    // started.
    EXPECT_NEAR(view->camera.camDistance / d0, std::exp(-0.00003 * elapsed), 0.002);

    // At the nearest distance the loop draws nothing and waits instead of spinning: with the clock
    // standing still between passes, only its own waits move time on to the stop.
    view->camera.camDistance = view->camera.distMin;
    user::headless::SetClockStep(0);
    int frames = view->framesRendered;
    frame->At(2, 1000, [&] { Command(ID_GLOBE_ROTATE_STOP); });
    Command(ID_GLOBE_ZOOM_IN);
    EXPECT_EQ(view->framesRendered, frames + 1) << "only the frame after the loop";
    EXPECT_EQ(view->camera.camDistance, view->camera.distMin);
}

TEST_F(ViewWindowTest, AnOrbitSpinsTheGlobeAndAZoomNestsInARotation)
{
    Load("GLOBE=1, LAT=0, LON=0");
    user::headless::SetClockStep(10);
    // The second orbital command, at 1000 ms, ends the orbit that the first one started.
    frame->At(1, 1000, [&] { Command(ID_GLOBE_ORBITAL); });
    Command(ID_GLOBE_ORBITAL);
    EXPECT_FALSE(view->rotating);
    EXPECT_FALSE(view->IsOrbiting());
    EXPECT_NEAR(view->camera.rotation, 0.001, 0.00005) << "spin rate times one second";

    double lon0 = view->GetLonDegrees();
    double d0 = view->camera.camDistance;
    // The zoom starts at 300 ms inside the rotation loop and ends with the stop at 1000 ms, so it
    // runs about 700 ms: the distance ends between exp(-0.018) and exp(-0.024) of its start, as
    // checked below.
    frame->At(2, 300, [&] { Command(ID_GLOBE_ZOOM_IN); });
    frame->At(3, 1000, [&] { Command(ID_GLOBE_ROTATE_STOP); });
    Command(ID_GLOBE_ROTATE_LEFT);
    EXPECT_FALSE(view->rotating);
    EXPECT_FALSE(view->zooming);
    EXPECT_GT(std::fabs(view->GetLonDegrees() - lon0), 1.0);
    EXPECT_LT(view->camera.camDistance, d0 * std::exp(-0.00003 * 600));
    EXPECT_GT(view->camera.camDistance, d0 * std::exp(-0.00003 * 800));
}

TEST_F(ViewWindowTest, QuitEndsALoopWithoutAFinalFrameAndStaysQueued)
{
    Load("GLOBE=1");
    user::headless::SetClockStep(10);
    int framesAtQuit = -1;
    // Quit is posted at 200 ms from inside the rotation loop, which must end without drawing
    // another frame and leave the quit message queued for the outer message loop.
    frame->At(1, 200, [&] {
        framesAtQuit = view->framesRendered;
        PostQuitMessage(0);
    });
    Command(ID_GLOBE_ROTATE_RIGHT);
    EXPECT_FALSE(view->rotating);
    EXPECT_EQ(view->framesRendered, framesAtQuit);
    EXPECT_TRUE(user::headless::QuitPosted());
}

TEST_F(ViewWindowTest, RotatePressedTwiceStopsAndAnOrbitGivesWayToARotation)
{
    Load("GLOBE=1");
    user::headless::SetClockStep(10);
    double lonAtSecondPress = 0;
    // A second press of the same rotation at 300 ms ends the loop without turning further.
    frame->At(1, 300, [&] {
        lonAtSecondPress = view->GetLonDegrees();
        Command(ID_GLOBE_ROTATE_LEFT);
    });
    Command(ID_GLOBE_ROTATE_LEFT);
    EXPECT_FALSE(view->rotating);
    EXPECT_NEAR(view->GetLonDegrees(), lonAtSecondPress, 1e-9) << "the second press starts nothing";

    // Rotate left during an orbit ends the orbit and turns the globe until the stop.
    double speed = view->GetNavigationSpeed();
    double lonAtRotate = 0;
    bool orbitingAtRotate = true;
    // The orbit runs 300 ms before rotate left replaces it; the rotation then lasts until 1000 ms,
    // that is 0.7 s, and the spin keeps what 0.3 s of orbit gave it. The tolerance allows 0.05 s.
    frame->At(2, 300, [&] {
        lonAtRotate = view->GetLonDegrees();
        Command(ID_GLOBE_ROTATE_LEFT);
    });
    frame->At(3, 1000, [&] {
        orbitingAtRotate = view->IsOrbiting();
        Command(ID_GLOBE_ROTATE_STOP);
    });
    Command(ID_GLOBE_ORBITAL);
    EXPECT_FALSE(orbitingAtRotate);
    EXPECT_FALSE(view->rotating);
    EXPECT_NEAR(view->GetLonDegrees() - lonAtRotate, speed * 0.7 * 57.29577951308232, speed * 0.05 * 57.29577951308232);
    EXPECT_NEAR(view->camera.rotation, 0.001 * 0.3, 0.00003) << "the spin stopped with the orbit";
}

TEST_F(ViewWindowTest, CentreLooksStraightAtTheGlobeAgain)
{
    Load("GLOBE=1");
    user::headless::SetClockStep(10);
    frame->At(1, 500, [&] { Command(ID_GLOBE_ROTATE_STOP); });
    // Moves left until the stop at 500 ms.
    Command(ID_GLOBE_MOVE_LEFT);
    Vec3 position = view->camera.camPosition;
    ASSERT_GT(std::fabs(view->camera.viewDir.y - position.y), 1e-4) << "a move turns the look only";
    Command(ID_GLOBE_CENTER);
    // Centre sets the view direction to exactly the camera position's coordinates, so the
    // comparisons are exact.
    EXPECT_EQ(view->camera.viewDir.x, position.x);
    EXPECT_EQ(view->camera.viewDir.y, position.y);
    EXPECT_EQ(view->camera.viewDir.z, position.z);
    EXPECT_GT(RedOnScreenAround(kW / 2, kH / 2), 150);
}

// ---- a view destroyed inside its own loops ----

TEST_F(ViewWindowTest, AViewReplacedInsideItsRotationLoopIsFreedWhenTheLoopReturns)
{
    Load("GLOBE=1");
    user::headless::SetClockStep(10);
    // The view destroys its window at 300 ms while its rotation loop runs; it must stay alive
    // until the loop returns and then be freed.
    frame->At(1, 300, [&] { view->DestroyWindow(); });
    ASSERT_EQ(g_liveViews, 1);
    Command(ID_GLOBE_ROTATE_LEFT);
    EXPECT_EQ(g_liveViews, 0);
    // Cleared because the view object no longer exists.
    view = nullptr;
}

TEST_F(ViewWindowTest, TheMainWindowClosedInsideAZoomTakesTheViewWithIt)
{
    Load("GLOBE=1");
    user::headless::SetClockStep(10);
    int framesAtClose = -1;
    frame->At(1, 300, [&] {
        framesAtClose = view->framesRendered;
        // Closing the frame inside the zoom loop must free the view too; a frame count above 0
        // shows the zoom drew before the close.
        frame->DestroyWindow();
    });
    Command(ID_GLOBE_ZOOM_OUT);
    EXPECT_EQ(g_liveViews, 0);
    EXPECT_GT(framesAtClose, 0);
    view = nullptr;
    // Cleared so the fixture's destructor does not reach the freed frame.
    frame = nullptr;
}

TEST_F(ViewWindowTest, AViewReplacedInsideItsDragLoopIsFreedWhenTheDragReturns)
{
    Load("GLOBE=1");
    user::headless::SetClockStep(10);
    frame->At(1, 300, [&] { view->DestroyWindow(); });
    // Taken before the view is gone, since Screen needs the view's window.
    POINT release = Screen(130, 90);
    Down(120, 90);
    Move(130, 90);
    Pump();
    EXPECT_EQ(g_liveViews, 0);
    view = nullptr;
    // Releases the button the destroyed view held, and pumps the rest, so the next test starts
    // with no button down.
    user::headless::MouseUp(user::MouseButton::Left, release.x, release.y);
    Pump();
}

// ---- mouse ----

TEST_F(ViewWindowTest, TwoPixelsDoNotDragThreeDo)
{
    Load("GLOBE=1, LAT=0, LON=0");
    user::headless::SetClockStep(10);
    // A move of 2 px in x and y stays below the drag threshold; the later move to 3 px in x alone
    // starts the drag.
    Down(120, 90);
    Move(122, 92);
    Pump();
    EXPECT_NEAR(view->GetLonDegrees(), 0, 1e-9);
    EXPECT_FALSE(view->dragging);
    POINT release = Screen(123, 90);
    // The release is scheduled 200 ms ahead, so it arrives inside the drag loop that the next move
    // starts.
    user::headless::MouseUpAfter(200, user::MouseButton::Left, release.x, release.y);
    Move(123, 90);
    Pump();
    EXPECT_FALSE(view->dragging);
    double lon = view->GetLonDegrees();
    EXPECT_GT(lon, 0.0) << "dragging right of the press point moves the camera east";
    EXPECT_LT(lon, 5.0);
    EXPECT_TRUE(host.picks.empty()) << "a release 3 px away is no click";
}

TEST_F(ViewWindowTest, CtrlZoomsInDuringADragDownToTheNearestDistance)
{
    Load("GLOBE=1, DIST=1300");
    user::headless::SetClockStep(10);
    // Ctrl held during the drag zooms in; the 2 s before the release must carry the camera from
    // 1300 down to the nearest distance, where it stops exactly.
    user::headless::KeyDown(VK_CONTROL);
    POINT release = Screen(125, 90);
    user::headless::MouseUpAfter(2000, user::MouseButton::Left, release.x, release.y);
    Down(120, 90);
    Move(125, 90);
    Pump();
    user::headless::KeyUp(VK_CONTROL);
    Pump();
    EXPECT_EQ(view->camera.camDistance, view->camera.distMin);
}

TEST_F(ViewWindowTest, CapturedAwayDuringADragEndsIt)
{
    Load("GLOBE=1");
    user::headless::SetClockStep(10);
    // At 300 ms the frame takes the mouse capture away from the dragging view.
    frame->At(1, 300, [&] { ::SetCapture(frame->m_hWnd); });
    Down(120, 90);
    Move(130, 90);
    Pump();
    EXPECT_FALSE(view->dragging);
    ::ReleaseCapture();
}

// ---- sizes ----

// The surface the view draws into, as the view's client size plus its one-pixel border.
SIZE SurfaceSize(Surface* surface)
{
    SurfaceLockInfo info{};
    // A null surface or a failed lock gives 0 by 0.
    if (!surface || !zeqlibLockSurface(surface, &info))
        return SIZE{0, 0};
    zeqlibUnlockSurface(surface);
    return SIZE{info.width, info.height};
}

// The colour of client pixel (x, y) in the view's surface (a 5-6-5 one).
COLORREF SurfacePixel(Surface* surface, int x, int y)
{
    SurfaceLockInfo info{};
    if (!surface || !zeqlibLockSurface(surface, &info))
        return CLR_INVALID;
    // The +1 on each axis skips the one-pixel border; each pixel is two bytes, low byte first.
    const uint8_t* p = info.topRow + ptrdiff_t(y + 1) * info.pitch + ptrdiff_t(x + 1) * 2;
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    zeqlibUnlockSurface(surface);
    uint32_t r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
    // Widens the 5- and 6-bit channels to 8 bits by repeating their top bits: r = 31 gives 248 | 7
    // = 255, g = 32 gives 128 | 2 = 130, and 0 stays 0.
    return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

TEST_F(ViewWindowTest, ResizedOnEveryFrameOfADragEachSizeIsDrawnAndShownAndTheMemoryComesBack)
{
    Load("GLOBE=1");
    Pump();
    // The GDI object count before the resizes, compared once the window is back at this size.
    const int objects = gdi::LiveObjectCount();
    user::headless::SetClockStep(10);
    const int kResizes = 30;
    int resizes = 0;
    std::vector<std::string> faults;
    // Before each resize, the screen shows the frame of the size before it, corner to corner.
    auto checkShown = [&] {
        CRect client;
        view->GetClientRect(&client);
        for (POINT p : {POINT{0, 0}, POINT{client.Width() / 2, client.Height() / 2},
                        POINT{client.Width() - 1, client.Height() - 1}})
            if (ScreenPixel(p.x, p.y) != SurfacePixel(view->scene.surface.get(), p.x, p.y))
                faults.push_back("the screen is not the frame at " + std::to_string(p.x) + "," +
                                 std::to_string(p.y) + " after resize " + std::to_string(resizes));
    };
    std::function<void()> resize = [&] {
        if (!view->dragging) { // the resizing starts once the drag is on
            frame->At(2, 30, resize);
            return;
        }
        // On the first pass no resize has happened yet, so there is nothing to check.
        if (resizes > 0)
            checkShown();
        int frames = view->framesRendered;
        // Both sizes step through a cycle: resize 0 gives 271 by 227, resize 1 gives 262 by 214.
        // The width cycle of 7 changes on every resize within the 30, so each one really changes
        // the size and must draw.
        int w = kW + 40 - ((resizes + 1) % 7) * 9, h = kH + 60 - ((resizes + 1) % 5) * 13;
        frame->SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, w, h, SWP_NOZORDER | SWP_NOMOVE);
        CRect client;
        view->GetClientRect(&client);
        SIZE drawn = SurfaceSize(view->scene.surface.get());
        // Each resize must render a frame at once, during the drag.
        if (view->framesRendered == frames)
            faults.push_back("no frame for resize " + std::to_string(resizes));
        // The surface is two pixels wider and higher than the client, one border pixel per side.
        if (drawn.cx != client.Width() + 2 || drawn.cy != client.Height() + 2)
            faults.push_back("surface " + std::to_string(drawn.cx) + "x" + std::to_string(drawn.cy) +
                             " for a client of " + std::to_string(client.Width()) + "x" +
                             std::to_string(client.Height()));
        if (++resizes < kResizes) {
            frame->At(2, 30, resize);
            // A new move keeps the drag loop going, so the next resize also happens inside it.
            Move(130 + resizes % 3, 90); // the drag goes on
        } else {
            POINT release = Screen(131, 90);
            // After the last resize the release ends the drag, and with it the loop.
            user::headless::MouseUp(user::MouseButton::Left, release.x, release.y);
        }
    };
    frame->At(2, 30, resize);
    Down(120, 90);
    Move(130, 90);
    Pump();
    EXPECT_FALSE(view->dragging);
    EXPECT_EQ(resizes, kResizes);
    checkShown();
    // Faults were collected during the loop and are reported once it has returned.
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
    // Back at the first size, the bitmaps of the window and of the view are what they were.
    frame->SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, kW + 40, kH + 60, SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    // Equal counts show that no bitmap or DC made for the intermediate sizes was leaked.
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
}

// A one-pixel view draws, and a view at the largest window the screen takes draws too.
TEST_F(ViewWindowTest, ViewsOfOnePixelAndOfTheLargestBitmapDraw)
{
    Load("GLOBE=1");
    // Each size must draw at once, with the surface matching the client plus its border.
    for (SIZE size : {SIZE{1, 1}, SIZE{8192, 8192}}) {
        int frames = view->framesRendered;
        view->SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        Pump();
        CRect client;
        view->GetClientRect(&client);
        EXPECT_GT(view->framesRendered, frames) << size.cx;
        SIZE drawn = SurfaceSize(view->scene.surface.get());
        EXPECT_EQ(drawn.cx, client.Width() + 2) << size.cx;
        EXPECT_EQ(drawn.cy, client.Height() + 2) << size.cx;
    }
    // Past the largest bitmap the surface is refused: nothing is drawn, nothing breaks, and the
    // next size that fits draws again.
    view->SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, 12000, 12000, SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    EXPECT_EQ(view->scene.surface.get(), nullptr);
    int frames = view->framesRendered;
    view->SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, kW, kH, SWP_NOZORDER | SWP_NOMOVE);
    Pump();
    EXPECT_GT(view->framesRendered, frames);
    // Back at kW by kH, the surface is rebuilt 242 pixels wide.
    EXPECT_EQ(SurfaceSize(view->scene.surface.get()).cx, kW + 2);
}

// Without a globe a resize leaves the frame (the background alone) to whatever shows or reads the
// surface next: the sizes a window passes through while it is made are never drawn, and the paint
// and the copy still get the background at the last size.
TEST_F(ViewWindowTest, WithoutAGlobeOnlyTheSizeThatIsUsedIsDrawn)
{
    constexpr COLORREF kBlue = RGB(0, 0, 255);
    constexpr COLORREF kGreen = RGB(0, 255, 0);
    // No globe is loaded, so frames show only this background colour.
    view->clearColor = kBlue;
    const int frames = view->framesRendered;
    // Three resizes with no pumping in between; none may draw, and the surface follows the last
    // size.
    for (SIZE size : {SIZE{100, 80}, SIZE{200, 150}, SIZE{kW - 20, kH - 10}})
        view->SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(view->framesRendered, frames) << "no frame for a size nobody saw";
    // kW - 20 + 2 = 222: the last of the three widths plus the border.
    EXPECT_EQ(SurfaceSize(view->scene.surface.get()).cx, kW - 20 + 2);
    Pump();
    EXPECT_EQ(view->framesRendered, frames + 1) << "the paint draws the frame once";
    EXPECT_EQ(ScreenPixel(0, 0), kBlue);
    // The far corner of the 220 by 170 client.
    EXPECT_EQ(ScreenPixel(kW - 21, kH - 11), kBlue);

    // Resized and copied before any paint: the copy draws the frame first (a surface left as
    // made would be black, one left as the last frame blue).
    view->clearColor = kGreen;
    view->SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, kW, kH, SWP_NOZORDER | SWP_NOMOVE);
    // The copy comes before any paint, so it has to draw the green frame itself, which is the one
    // frame counted here.
    frame->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ(view->framesRendered, frames + 2);
    ASSERT_TRUE(::OpenClipboard(frame->m_hWnd));
    auto copied = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    ASSERT_NE(copied, nullptr);
    // The clipboard bitmap holds the border too: x 1 and x kW are the first and last client pixels
    // of the row.
    EXPECT_EQ(gdi::BitmapPixel(copied, 1, 1), kGreen);
    EXPECT_EQ(gdi::BitmapPixel(copied, kW, 1), kGreen);
    ::CloseClipboard();
    // The paint that follows copies that frame without drawing another.
    Pump();
    EXPECT_EQ(view->framesRendered, frames + 2);
    EXPECT_EQ(ScreenPixel(kW - 1, kH - 1), kGreen);
}

TEST_F(ViewWindowTest, ClicksPickUserLabelsFirstThenTheGazetteer)
{
    Load("GLOBE=1, LAT=0, LON=0");
    // Unstyled labels are not drawn and answer at their points.
    view->userLabels.userVolumes[1].reset(zeqlibLabelVolumeCreate(nullptr));
    zeqlibLabelVolumeAddLabel(view->userLabels.userVolumes[0].get(), 0, 0, 0, 0, 0, 5, 0, "U1", 0, nullptr, 0, nullptr,
                              0, nullptr);
    zeqlibLabelVolumeAddLabel(view->userLabels.userVolumes[1].get(), 0, 0, 0, 0, 0, 5, 0, "U2", 0, nullptr, 0, nullptr,
                              0, nullptr);
    double lon = 0, lat = 0;
    // The centre of the client hits the globe; every click below uses this point.
    ASSERT_TRUE(view->ScreenToLatLon(120, 90, &lon, &lat));
    auto click = [&](int x, int y, uint64_t heldMs) {
        user::headless::Advance(1000); // no double clicks
        Down(x, y);
        Pump();
        user::headless::Advance(heldMs);
        Up(x, y);
        Pump();
    };
    // A short click finds both user labels, and the first user volume answers.
    click(120, 90, 10);
    ASSERT_EQ(host.picks.size(), 1u);
    EXPECT_EQ(host.picks[0].source, PickedLabel::Source::User1);
    EXPECT_EQ(host.picks[0].number, 1);
    click(120, 90, 600);
    EXPECT_EQ(host.picks.size(), 1u) << "a press held 600 ms picks nothing";

    // With user 1's label removed the second volume answers, and with both gone the gazetteer
    // does.
    zeqlibLabelVolumeRemoveLabel(view->userLabels.userVolumes[0].get(), 1);
    click(120, 90, 10);
    ASSERT_EQ(host.picks.size(), 2u);
    EXPECT_EQ(host.picks[1].source, PickedLabel::Source::User2);
    zeqlibLabelVolumeRemoveLabel(view->userLabels.userVolumes[1].get(), 1);
    click(120, 90, 10);
    ASSERT_EQ(host.picks.size(), 3u);
    EXPECT_EQ(host.picks[2].source, PickedLabel::Source::Gazetteer);
    EXPECT_EQ(host.picks[2].number, 0) << "no label there: the not-found page";

    // So far away that the corner pixel (2, 2) lies beside the globe.
    view->camera.camDistance = 80000000;
    view->RenderAndBlit();
    click(2, 2, 10);
    EXPECT_EQ(host.picks.size(), 3u) << "beside the globe nothing is shown";
}

TEST_F(ViewWindowTest, ButtonsStopTheTimerAndReleasesRestartIt)
{
    Load("GLOBE=1");
    Down(100, 100);
    Pump();
    EXPECT_FALSE(view->animationOn);
    Up(100, 100);
    Pump();
    EXPECT_TRUE(view->animationOn);
}

} // namespace
} // namespace globeview_test

namespace globeview_test {
namespace {

// Records where add-user-label clicks would put labels.
class LabelPlacingView : public CountedView {
public:
    // Records the client point instead of adding a label, so the tests can count placements.
    void AddUserLabelAt(int x, int y) override { placed.push_back({x, y}); }
    std::vector<POINT> placed;
};

class MouseModesTest : public ViewWindowTest {
protected:
    MouseModesTest()
    {
        // The fixture's view is destroyed and replaced by a LabelPlacingView in the same pane;
        // view is repointed so the fixture helpers address the new one.
        view->DestroyWindow();
        placing = new LabelPlacingView;
        placing->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kW, kH), frame, AFX_IDW_PANE_FIRST);
        frame->SetActiveView(placing);
        view = placing;
        Load("GLOBE=1, LAT=0, LON=0");
    }
    LabelPlacingView* placing = nullptr;
};

TEST_F(MouseModesTest, AddLabelModeShowsTheCrossAndADragPlacesNoLabel)
{
    placing->userLabels.addUserLabelMode = TRUE;
    POINT p = Screen(50, 50);
    // Moves the mouse over the view with add-label mode on, so the cursor must be the cross.
    user::headless::MouseMove(p.x, p.y);
    Pump();
    EXPECT_EQ(user::headless::CurrentCursor(), LoadCursor(nullptr, IDC_CROSS));
    // Advanced so this click is not taken as half of a double click.
    user::headless::Advance(1000);
    Down(60, 60);
    Up(60, 60);
    Pump();
    ASSERT_EQ(placing->placed.size(), 1u);
    EXPECT_EQ(placing->placed[0].x, 60);

    user::headless::SetClockStep(10);
    user::headless::Advance(1000);
    POINT release = Screen(70, 60);
    // The release comes 100 ms after the press, inside the drag that the 10 px move starts.
    user::headless::MouseUpAfter(100, user::MouseButton::Left, release.x, release.y);
    Down(60, 60);
    Move(70, 60);
    Pump();
    EXPECT_EQ(placing->placed.size(), 1u) << "the release that ended a drag";
    EXPECT_TRUE(host.picks.empty());
}

TEST_F(MouseModesTest, MeasureClicksAddPointsButADragEndsNone)
{
    // While measuring, a left click adds a point and shows no label page, and a drag adds none.
    placing->StartMeasureTool();
    user::headless::Advance(1000);
    Down(100, 90);
    Up(100, 90);
    Pump();
    EXPECT_EQ(placing->measure.measurePoints.size(), 1u);
    EXPECT_TRUE(host.picks.empty()) << "no label page while measuring";

    user::headless::SetClockStep(10);
    user::headless::Advance(1000);
    POINT release = Screen(140, 90);
    user::headless::MouseUpAfter(100, user::MouseButton::Left, release.x, release.y);
    Down(130, 90);
    Move(140, 90);
    Pump();
    EXPECT_EQ(placing->measure.measurePoints.size(), 1u);
}

TEST_F(MouseModesTest, TheProjectBoxNeedsCtrlAltAndShift)
{
    user::headless::ClearMessageBoxes();
    user::headless::KeyDown(VK_CONTROL);
    user::headless::KeyDown(VK_MENU);
    POINT p = Screen(50, 50);
    // With Ctrl and Alt but not Shift, a right click shows no box.
    user::headless::Click(user::MouseButton::Right, p.x, p.y);
    Pump();
    EXPECT_TRUE(user::headless::MessageBoxes().empty());
    user::headless::KeyDown(VK_SHIFT);
    user::headless::Click(user::MouseButton::Right, p.x, p.y);
    Pump();
    // The keys are released before the asserts below, so a failing ASSERT cannot leave them
    // pressed for the next test.
    user::headless::KeyUp(VK_SHIFT);
    user::headless::KeyUp(VK_MENU);
    user::headless::KeyUp(VK_CONTROL);
    ASSERT_EQ(user::headless::MessageBoxes().size(), 1u);
    const std::string& text = user::headless::MessageBoxes()[0].text;
    // The box text must begin with the globe number, project file and scales file lines; rfind
    // from position 0 tests just that prefix.
    EXPECT_EQ(text.rfind("Clobe number: 1 \nProject file: earth.ini\nScales file: scales.txt\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("Label Set file: \n"), std::string::npos);
}

} // namespace
} // namespace globeview_test
