// C3dView: mouse navigation, click picking and the navigation commands with their animation loops.
#include "globeview/c3d_view.h"

#include "globeview/globe_project.h"
#include "globeview/globe_view_host.h"
#include "platform/clock.h"
#include "platform/depth_guard.h"
#include "platform/mfc/app.h"
#include "platform/winuser.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

// Each drag step turns the camera by GetNavigationSpeed() times this times the pixel offset from
// the press point. At speed 1, an offset of 120 pixels gives 0.01 per step.
constexpr double kDragGain = 0.00008333333333333333;
// Distance factor applied on every drag step while Ctrl is held; kZoomOutStep does the same for
// Alt. Both results are then clamped to distMin..distMax.
constexpr double kZoomInStep = 0.970873786407767;
constexpr double kZoomOutStep = 1.03;
// AnimateZoom multiplies the distance by exp(±kZoomRate × elapsed ms). So 100 ms changes it by
// about 0.3 percent, and a full second by about 3 percent.
constexpr double kZoomRate = 0.00003;
constexpr double kOrbitSpeed = 0.0134;
// A pass that draws nothing waits for input or this long instead of spinning: at the zoom limit,
// and briefly when no time has passed since the last step.
constexpr DWORD kIdlePassMs = 10;
constexpr DWORD kNoTimePassMs = 1;

bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Sleeps only when the queue is empty, so a waiting message is handled on the next pass without
// delay. PM_NOREMOVE leaves that message for PumpMessages.
void IdleWait(DWORD ms)
{
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
        Sleep(ms);
}

} // namespace

// Counts the view's message-pumping handlers on the stack; the outermost one frees a view whose
// window went while it ran. Nothing may touch the view after the scope ends.
class PumpScope {
public:
    explicit PumpScope(C3dView* view)
        : depth_(view->pumpDepth_, [view] {
              if (view->windowGone_)
                  delete view;
          })
    {
    }
    PumpScope(const PumpScope&) = delete;
    PumpScope& operator=(const PumpScope&) = delete;

private:
    platform::DepthGuard depth_;
};

bool C3dView::PumpMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // WM_QUIT is only peeked, so it stays in the queue and the application's own loop still
        // receives it once the drag or animation unwinds.
        if (msg.message == WM_QUIT)
            return false;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (windowGone_)
            return false;
    }
    return !windowGone_;
}

// ---- mouse ----

void C3dView::OnLButtonDown(UINT, CPoint point)
{
    // A press halts the animation timer and any running rotation. pressPoint and pressTime feed
    // the drag threshold in OnMouseMove and the click test in OnLButtonUp, and capture keeps moves
    // outside the window arriving.
    StopAnimationTimer();
    if (rotating)
        StopRotationAnimation();
    pressPoint = point;
    mousePoint = point;
    pressTime = GetTickCount();
    SetCapture();
}

void C3dView::OnRButtonDown(UINT, CPoint point)
{
    StopAnimationTimer();
    if (rotating)
        StopRotationAnimation();
    pressPoint = point;
    mousePoint = point;
}

void C3dView::OnMouseMove(UINT, CPoint point)
{
    bool dragged = dragging != FALSE;
    // A drag starts only while this view holds capture and the pointer has moved more than 2
    // pixels on either axis. From a press at (100,100), (103,100) starts one but (102,102) does
    // not.
    if (!dragged && GetCapture() == this &&
        (std::abs(pressPoint.x - point.x) > 2 || std::abs(pressPoint.y - point.y) > 2)) {
        // TrackDrag pumps messages and so re-enters this view. The scope keeps it alive until this
        // handler returns, and windowGone_ is read while the scope still holds it.
        PumpScope scope(this);
        mousePoint = point;
        TrackDrag();
        if (windowGone_)
            return;
        dragged = true;
    }
    if (!dragged && measure.measuring && measure.collecting)
        MeasureRubberBand(point);
    mousePoint = point;
    if (animationOn && scene.animationList)
        zeqlibAnimationListUpdatePointerPosition(scene.animationList.get(), &mousePoint);
}

void C3dView::TrackDrag()
{
    // Nested loop: each pass dispatches queued input, where OnMouseMove updates mousePoint and a
    // release or capture loss clears dragging, then draws one DragStep.
    dragging = TRUE;
    while (dragging) {
        if (!PumpMessages()) {
            // WM_QUIT ends the drag with its usual last frame; a window that is gone draws nothing.
            dragging = FALSE;
            if (windowGone_)
                return;
            break;
        }
        if (!dragging)
            break;
        DragStep();
    }
    RenderAndBlit();
}

void C3dView::DragStep()
{
    SyncViewport();
    // The offset is taken from the press point, not the previous position, so the globe keeps
    // turning while the pointer rests away from it. At speed 1 with the pointer 60 pixels right of
    // the press, dx is -60 and each step adds 0.005 to the longitude.
    double k = GetNavigationSpeed() * kDragGain;
    double dx = pressPoint.x - mousePoint.x;
    double dy = pressPoint.y - mousePoint.y;
    if (camera.freeMotion) {
        Vec3 axis = camera.ScreenDirectionAxis(int(dx), int(dy));
        camera.RotateAboutAxis(false, axis, -(k * std::sqrt(dx * dx + dy * dy) * 3));
    } else {
        camera.RotateLonLat(-k * dx, k * dy);
    }
    double d = camera.camDistance;
    if (KeyHeld(VK_CONTROL))
        d = camera.camDistance * kZoomInStep;
    else if (KeyHeld(VK_MENU))
        d = camera.camDistance * kZoomOutStep;
    if (d < camera.distMin)
        d = camera.distMin;
    if (d > camera.distMax)
        d = camera.distMax;
    if (d != camera.camDistance) {
        camera.camDistance = d;
        UpdateScaleLevel();
    }
    RenderAndBlit();
}

void C3dView::EndDrag()
{
    dragging = FALSE;
    // GetTickCount() - 0xFFFFFFFF wraps to GetTickCount() + 1. Once the tick count passes 499,
    // that exceeds the 500 ms click limit, so a release without a fresh press is not taken as a
    // click.
    pressTime = 0xFFFFFFFF;
}

LRESULT C3dView::OnCaptureChanged(WPARAM, LPARAM)
{
    // Another window took the mouse during a drag: it ends as a release would.
    if (dragging) {
        EndDrag();
        StartAnimationTimer();
    }
    return 0;
}

void C3dView::OnLButtonUp(UINT, CPoint point)
{
    bool endedDrag = dragging != FALSE;
    StartAnimationTimer();
    if (scene.animationList) {
        POINT p = point;
        zeqlibAnimationListUpdatePointerPosition(scene.animationList.get(), &p);
    }
    if (GetCapture() == this)
        ReleaseCapture();
    if (!measure.measuring) {
        if (userLabels.addUserLabelMode) {
            if (!endedDrag)
                AddUserLabelAt(point.x, point.y);
        } else {
            dragging = FALSE;
            // A click is a release within 2 pixels of the press on both axes, under 500 ms after
            // it. A press at (50,50) released at (52,49) after 300 ms picks; a release at (53,50)
            // does not.
            bool click = std::abs(pressPoint.x - point.x) < 3 && std::abs(pressPoint.y - point.y) < 3 &&
                         uint32_t(GetTickCount() - pressTime) < 500;
            if (click)
                PickAt(point);
        }
    } else if (!endedDrag) {
        MeasureClick(point);
    }
    EndDrag();
}

void C3dView::PickAt(CPoint point)
{
    double lon = 0;
    double lat = 0;
    if (!ScreenToLatLon(point.x, point.y, &lon, &lat))
        return;
    GlobeViewHost& host = GetGlobeViewHost();
    const PickedLabel::Source sources[2] = {PickedLabel::Source::User1, PickedLabel::Source::User2};
    const std::array<LabelVolume*, 2> userVolumes = userLabels.Volumes();
    // User 1 is tried before user 2, and the first non-zero locate result is shown. The gazetteer
    // is asked only when neither hits, and its result is passed on whatever it is.
    for (int i = 0; i < 2; ++i) {
        if (!userVolumes[i])
            continue;
        int n = zeqlibLabelVolumeLocateLabel(userVolumes[i], lat, lon);
        if (n != 0) {
            host.ShowLabelInfo(PickedLabel{sources[i], userVolumes[i], n});
            return;
        }
    }
    if (scene.gazetteer) {
        int n = zeqlibLabelVolumeLocateLabel(scene.gazetteer.get(), lat, lon);
        host.ShowLabelInfo(PickedLabel{PickedLabel::Source::Gazetteer, scene.gazetteer.get(), n});
    }
}

void C3dView::OnRButtonUp(UINT, CPoint point)
{
    dragging = FALSE;
    if (KeyHeld(VK_CONTROL) && KeyHeld(VK_MENU) && KeyHeld(VK_SHIFT)) {
        char number[64];
        std::snprintf(number, sizeof number, "Clobe number: %d \n", globeNumber);
        std::string text = std::string(number) + "Project file: " + GetProjectFileName(globeNumber) + "\n" +
                           "Scales file: " + scalesFile + "\n\n" + "Current Gazeteer file: " + currentGazetteerName +
                           "\n" + "Font style: " + labelStyleFile + "\n" + "Icon style: " + iconStyleFile + "\n" +
                           "Line style: " + lineStyleFile + "\n" + "Fill style: " + fillStyleFile + "\n" +
                           "User label 1: " + user1File + "\n\n" + "Gazeteer idx file: " + gazetteerIndexFile + "\n" +
                           "Current globe file: " + currentModelPath + "\n\n" + "Label Set file: " + labelSetFile +
                           "\n";
        // AfxMessageBox runs a modal loop that dispatches messages and can destroy the window. So
        // the view is guarded here and windowGone_ is checked before anything else touches it.
        PumpScope scope(this);
        AfxMessageBox(text.c_str(), MB_OK);
        if (windowGone_)
            return;
    }
    if (GetCapture() == this)
        ReleaseCapture();
    StartAnimationTimer();
    if (scene.animationList) {
        POINT p = point;
        zeqlibAnimationListUpdatePointerPosition(scene.animationList.get(), &p);
    }
}

// ---- animations ----

void C3dView::StopRotationAnimation()
{
    // Clearing rotating ends the loop in AnimateRotation or AnimateLonLatRotation on its next
    // pass. Those loops run further down the stack and dispatch the message that leads here.
    rotating = FALSE;
    camera.orbiting = false;
}

void C3dView::AnimateRotation(BOOL turnOnly, const Vec3& axis, double speed)
{
    DWORD last = GetTickCount();
    rotating = TRUE;
    for (;;) {
        if (!PumpMessages()) {
            rotating = FALSE;
            return;
        }
        if (!rotating)
            break;
        DWORD now = GetTickCount();
        DWORD dt = now - last;
        last = now;
        if (dt == 0) {
            IdleWait(kNoTimePassMs);
            continue;
        }
        // Time-based: each pass turns by elapsed ms × speed × 0.001, with speed capped at pi, so
        // speed 0.5 over 16 ms turns 0.008. While orbiting, the globe's rotation also advances by
        // spinRate per second.
        double v = speed > std::numbers::pi ? std::numbers::pi : speed;
        double angle = dt * v * 0.001;
        if (camera.orbiting)
            camera.rotation += dt * spinRate * 0.001;
        SyncViewport();
        camera.RotateAboutAxis(turnOnly != FALSE, axis, angle);
        RenderAndBlit();
    }
    RenderAndBlit();
}

void C3dView::AnimateLonLatRotation(int a, int b, double speed)
{
    DWORD last = GetTickCount();
    rotating = TRUE;
    for (;;) {
        if (!PumpMessages()) {
            rotating = FALSE;
            return;
        }
        if (!rotating)
            break;
        DWORD now = GetTickCount();
        DWORD dt = now - last;
        last = now;
        if (dt == 0) {
            IdleWait(kNoTimePassMs);
            continue;
        }
        double v = speed > std::numbers::pi ? std::numbers::pi : speed;
        double h = dt * v * 0.001;
        SyncViewport();
        camera.RotateLonLat(h * a, h * b);
        RenderAndBlit();
    }
    RenderAndBlit();
}

void C3dView::AnimateZoom(double rate)
{
    DWORD last = GetTickCount();
    zooming = TRUE;
    for (;;) {
        if (!PumpMessages()) {
            zooming = FALSE;
            return;
        }
        if (!zooming)
            break;
        DWORD now = GetTickCount();
        DWORD dt = now - last;
        last = now;
        if (dt == 0) {
            IdleWait(kNoTimePassMs);
            continue;
        }
        double d = camera.camDistance * std::exp(rate * dt);
        if (d < camera.distMin)
            d = camera.distMin;
        if (d > camera.distMax)
            d = camera.distMax;
        // At a limit the clamped distance equals the current one, so nothing is drawn. The loop
        // waits up to kIdlePassMs when no input is queued and runs on until a stop clears zooming.
        if (d == camera.camDistance) {
            IdleWait(kIdlePassMs);
            continue;
        }
        camera.camDistance = d;
        if (rate > 0)
            ClampViewToGlobe();
        UpdateScaleLevel();
        RenderAndBlit();
    }
    RenderAndBlit();
}

void C3dView::MoveOrRotate(bool move, int a, int b, int freeA, int freeB)
{
    double s = GetNavigationSpeed();
    // Ending an orbit also clears rotating, so a move or rotate command during an orbit replaces
    // it. Any other running rotation is only stopped, which makes a second press act as a toggle.
    if (camera.orbiting)
        StopRotationAnimation();
    if (rotating) {
        StopRotationAnimation();
        return;
    }
    PumpScope scope(this);
    // Move commands pass turnOnly TRUE, which turns only the view direction and leaves the camera
    // position in place. Rotate commands move the camera, by longitude and latitude unless free
    // motion is on.
    if (move)
        AnimateRotation(TRUE, camera.ScreenDirectionAxis(a, b), s);
    else if (!camera.freeMotion)
        AnimateLonLatRotation(a, b, s);
    else
        AnimateRotation(FALSE, camera.ScreenDirectionAxis(freeA, freeB), s);
}

void C3dView::OnMoveLeft() { MoveOrRotate(true, -1, 0, 0, 0); }

void C3dView::OnMoveRight() { MoveOrRotate(true, 1, 0, 0, 0); }

void C3dView::OnMoveUp() { MoveOrRotate(true, 0, 1, 0, 0); }

void C3dView::OnMoveDown() { MoveOrRotate(true, 0, -1, 0, 0); }

void C3dView::OnRotateLeft() { MoveOrRotate(false, 1, 0, 1, 0); }

void C3dView::OnRotateRight() { MoveOrRotate(false, -1, 0, -1, 0); }

void C3dView::OnRotateUp() { MoveOrRotate(false, 0, -1, 0, 1); }

void C3dView::OnRotateDown() { MoveOrRotate(false, 0, 1, 0, -1); }

void C3dView::OnRotateStop()
{
    rotating = FALSE;
    zooming = FALSE;
}

void C3dView::OnOrbital()
{
    if (rotating) {
        StopRotationAnimation();
        return;
    }
    Vec3 axis;
    // The orbit axis is perpendicular to both the view direction and the position. When the two
    // are nearly parallel (squared length below 1e-10), the z axis is used instead.
    Vec3Cross(&axis, &camera.viewDir, &camera.camPosition);
    if (Vec3Dot(&axis, &axis) < 1e-10)
        axis = {0, 0, 1};
    camera.orbiting = true;
    PumpScope scope(this);
    AnimateRotation(FALSE, axis, kOrbitSpeed);
}

void C3dView::OnToggleFullScreen() { fullScreen = !fullScreen; }

void C3dView::OnCenterPlanet()
{
    camera.viewDir = camera.camPosition;
    camera.up = {0, 0, 1};
    if (!camera.freeMotion || !camera.IsDrawable())
        camera.UpdateUpVector();
    Redraw();
}

void C3dView::OnZoomIn()
{
    if (camera.orbiting)
        StopRotationAnimation();
    if (zooming) {
        StopZoomAnimation();
        return;
    }
    PumpScope scope(this);
    AnimateZoom(-kZoomRate);
}

void C3dView::OnZoomOut()
{
    if (camera.orbiting)
        StopRotationAnimation();
    if (zooming) {
        StopZoomAnimation();
        return;
    }
    PumpScope scope(this);
    AnimateZoom(kZoomRate);
}
