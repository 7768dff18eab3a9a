// The globe control's window and view: the back surface, one frame through the engine, the
// crosshair, the copy to the window, the modal drag loop and the pick of the view centre.
#include "zeq/zeq_control_object.h"

#include "drawn_rows_copy.h"

#include "platform/gdi_guards.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zeqcontrol {

namespace {

constexpr double kPanFactor = 6.135923151542969e-05;
constexpr double kProjectionDistance = 0.05;
constexpr double kNearDepth = -300.0;
constexpr double kFarDepth = -2e8;
constexpr double kHalfPi = 1.570796326795;
constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
constexpr double kInverseTwoPi = 0.159154943091884854;
constexpr COLORREF kGridColour = 0x00FFFF00;
constexpr COLORREF kGridAccent = 0x000000FF;

double NearClipValue() { return -((kProjectionDistance - kNearDepth) / (kProjectionDistance - kFarDepth)); }

bool AllFinite(const double* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

} // namespace

HRESULT ZeqControlObject::ActivateInPlace(HWND parent, const RECT& position)
{
    // Without a surface the window still comes up; every drawing step is then skipped.
    CreateBackSurface(position);
    if (!CreateControlWindow(parent, position, WS_CLIPCHILDREN))
        return E_FAIL;
    redraw();
    return S_OK;
}

void ZeqControlObject::DeactivateInPlace() { DestroyControlWindow(); }

void ZeqControlObject::CreateBackSurface(const RECT& rect)
{
    int w = rect.right - rect.left;
    int h = rect.bottom - rect.top;
    DestroyBackSurface();
    rowExtents_.assign(size_t(std::max(0, h) + 2), RowExtents{0, 0});
    shownExtents_ = rowExtents_;
    frameBounded_ = false;
    shownWindow_ = nullptr;
    surface_ = zeqlibCreateSurface(w, h, ZEQ_SURFACE_565, nullptr);
    surfaceWidth_ = w;
    surfaceHeight_ = h;
}

void ZeqControlObject::DestroyBackSurface()
{
    if (surface_)
        zeqlibDestroySurface(surface_);
    surface_ = nullptr;
}

void ZeqControlObject::RenderScene(bool withGraticule)
{
    ClearScene();
    DrawScene(withGraticule);
}

void ZeqControlObject::ClearScene()
{
    if (!surface_)
        return;
    zeqlibClearSurface(surface_);
    // Nothing is drawn on the background yet: every row's extent is empty.
    for (int row = 0; row < surfaceHeight_; ++row)
        rowExtents_[size_t(row)] = RowExtents{surfaceWidth_, 0};
    frameBounded_ = true;
}

void ZeqControlObject::DrawScene(bool withGraticule)
{
    if (!model_ || !surface_)
        return;
    int w = surfaceWidth_;
    int h = surfaceHeight_;
    double screenHeight = GetSystemMetrics(SM_CYSCREEN);
    double windowWidth = windowExtentFactor_ / screenHeight * w;
    double windowHeight = windowExtentFactor_ / screenHeight * h;
    double model[12];
    Mat34Identity(model);
    Mat34Scale(model, globeRadius_);
    double eyeDistance = cameraDistance_ + globeRadius_;
    Vec3 eye{eyeDistance * viewDirection_.x, eyeDistance * viewDirection_.y, eyeDistance * viewDirection_.z};
    double camera[12];
    double inverse[12];
    BuildViewTransformCentered(camera, inverse, &eye, &look_, &up_, windowWidth, windowHeight, projectionDistance_,
                               kNearDepth, kFarDepth, perspective_);
    ViewTransform view;
    Mat34Multiply(view.m, camera, model);
    std::memcpy(view.inverse, inverse, sizeof inverse);
    std::memcpy(cameraInverse_, inverse, sizeof inverse);
    haveInverse_ = true;
    // A view that lost its axes (the latitude put on a pole) leaves the frame cleared.
    if (!AllFinite(view.m, 12) || !AllFinite(view.inverse, 12)) {
        haveInverse_ = false;
        return;
    }
    double nearValue = NearClipValue();
    // A frame with the graticule is copied whole: only frames without it copy rows as drawn.
    RenderModel(view, nearValue, !(withGraticule && grid_));
    if (withGraticule && grid_) {
        // The graticule's lines are not in the rows' extents.
        zeqlibDrawGrid(surface_, nullptr, 17, 9, kGridColour, kGridAccent, &view, perspective_, nearValue);
        frameBounded_ = false;
    }
}

void ZeqControlObject::RenderModel(const ViewTransform& view, double nearValue, bool copyAsDrawn)
{
    if (!drawnRows_)
        drawnRows_ = std::make_unique<DrawnRowsCopy>();
    drawnRows_->Forget();
    HWND hwnd = Window();
    bool copying = false;
    if (copyAsDrawn && copyRowsAsDrawn_ && hwnd && frameBounded_) {
        RECT client;
        GetClientRect(hwnd, &client);
        const SIZE clientSize{client.right - client.left, client.bottom - client.top};
        copying = ShowsLastFrame(hwnd, clientSize) &&
                  drawnRows_->Begin(hwnd, surface_, clientSize, shownExtents_.data(), surfaceWidth_, surfaceHeight_);
    }
    zeqlibRenderModel2(model_, surface_, shadow_ ? &shade_ : nullptr, &view, perspective_, nearValue,
                       rowExtents_.data());
    if (copying) {
        drawnRows_->End();
        framesCopiedAsDrawn_ += drawnRows_->AnyCopied() ? 1 : 0;
    }
}

void ZeqControlObject::PresentScene()
{
    if (!surface_)
        return;
    HDC surfaceDC = zeqlibGetDC(surface_);
    if (cross_ != 0 && surfaceDC) {
        HPEN pen = CreatePen(PS_SOLID, 1, crossColour_);
        HGDIOBJ old = SelectObject(surfaceDC, pen);
        int x = surfaceWidth_ / 2;
        int y = surfaceHeight_ / 2;
        int s = crossSize_;
        auto line = [surfaceDC](int x0, int y0, int x1, int y1) {
            MoveToEx(surfaceDC, x0, y0, nullptr);
            LineTo(surfaceDC, x1, y1);
        };
        if (cross_ == 1) {
            line(x - s, y, x + s, y);
            line(x, y - s, x, y + s);
        } else if (cross_ == 2) {
            line(0, y, x - s, y);
            line(2 * x, y, x + s, y);
            line(x, 0, x, y - s);
            line(x, 2 * y, x, y + s);
        }
        SelectObject(surfaceDC, old);
        DeleteObject(pen);
    }
    HWND hwnd = Window();
    if (hwnd && surfaceDC) {
        HDC windowDC = GetDC(hwnd);
        if (windowDC) {
            CopyToWindow(hwnd, windowDC, surfaceDC);
            ReleaseDC(hwnd, windowDC);
        }
    }
    if (surfaceDC)
        zeqlibReleaseDC(surface_);
}

void ZeqControlObject::CopyToWindow(HWND hwnd, HDC windowDC, HDC surfaceDC)
{
    // The window shows the surface one pixel up and left.
    RECT client;
    GetClientRect(hwnd, &client);
    const SIZE clientSize{client.right - client.left, client.bottom - client.top};
    const CrossLook cross{cross_, crossSize_, crossColour_};
    if (!frameBounded_ || !ShowsLastFrame(hwnd, clientSize)) {
        BitBlt(windowDC, 0, 0, clientSize.cx, clientSize.cy, surfaceDC, 1, 1, SRCCOPY);
    } else {
        // Both this frame and the one the window shows are background outside their rows' extents
        // (the crosshair, drawn alike on both, aside): only the union of the two changes, in bands
        // of rows, copied in one transfer clipped to the bands (one large transfer is shared out
        // over the graphics layer's threads, where many small ones would each run alone). Row and
        // column 0 of the surface are not shown.
        const int w = surfaceWidth_;
        const int h = surfaceHeight_;
        std::vector<RECT>& bands = copyBands_;
        bands.clear();
        // Rows copied while the engine drew them are in the window but for the crosshair.
        const DrawnRowsCopy* drawn = drawnRows_.get();
        for (int top = 1; top < h; top += kCopyBlockRows) {
            const RECT band =
                ChangedRect(rowExtents_.data(), shownExtents_.data(), top, std::min(h, top + kCopyBlockRows), w,
                            [drawn](int row) { return drawn && drawn->Copied(row); });
            if (band.left < band.right)
                bands.push_back(band);
        }
        if (drawn && drawn->AnyCopied() && cross_ != 0 && w > 1 && h > 1) {
            // The crosshair was drawn after those rows were copied: its row and its column (a pen
            // of one pixel draws nothing else), shown one pixel up and left.
            const int x = w / 2;
            const int y = h / 2;
            if (y >= 1)
                bands.push_back(RECT{0, y - 1, w - 1, y});
            if (x >= 1)
                bands.push_back(RECT{x - 1, 0, x, h - 1});
        }
        CopyBands(windowDC, surfaceDC, clientSize);
    }
    if (drawnRows_)
        drawnRows_->Forget();
    if (frameBounded_) {
        std::copy(rowExtents_.begin(), rowExtents_.end(), shownExtents_.begin());
        shownWindow_ = hwnd;
        shownClient_ = clientSize;
        shownCross_ = cross;
    } else {
        shownWindow_ = nullptr;
    }
}

bool ZeqControlObject::ShowsLastFrame(HWND hwnd, SIZE client) const
{
    const CrossLook cross{cross_, crossSize_, crossColour_};
    return shownWindow_ == hwnd && shownClient_.cx == client.cx && shownClient_.cy == client.cy && shownCross_ == cross;
}

void ZeqControlObject::CopyBands(HDC windowDC, HDC surfaceDC, SIZE clientSize)
{
    const std::vector<RECT>& bands = copyBands_;
    if (bands.empty())
        return;
    gdi::OwnedRegion region = gdi::RegionOfRects(bands, RECT{0, 0, clientSize.cx, clientSize.cy}, copyRegionData_);
    if (!region) {
        // Without a region the bands are copied one by one.
        for (const RECT& b : bands)
            BitBlt(windowDC, b.left, b.top, b.right - b.left, b.bottom - b.top, surfaceDC, b.left + 1, b.top + 1,
                   SRCCOPY);
        return;
    }
    SelectClipRgn(windowDC, region.Get());
    BitBlt(windowDC, 0, 0, clientSize.cx, clientSize.cy, surfaceDC, 1, 1, SRCCOPY);
    SelectClipRgn(windowDC, nullptr);
}

void ZeqControlObject::OnDraw(HDC dc, const RECT& bounds)
{
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    if (!surface_)
        return;
    HDC surfaceDC = zeqlibGetDC(surface_);
    if (!surfaceDC)
        return;
    BitBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, surfaceDC, 1, 1,
           SRCCOPY);
    zeqlibReleaseDC(surface_);
}

bool ZeqControlObject::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    switch (message) {
    case WM_CREATE:
        return true;
    case WM_ERASEBKGND:
        return true;
    case WM_MOUSEMOVE:
        if (dragging_)
            mouse_ = POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
        return true;
    case WM_LBUTTONDOWN:
        // A press during a drag (another button went up and down) starts no second loop.
        if (dragging_)
            return true;
        press_ = POINT{LONG(LOWORD(lParam)), LONG(HIWORD(lParam))};
        mouse_ = press_;
        TrackDrag();
        return true;
    case WM_LBUTTONUP:
        OnLButtonUp();
        return true;
    case WM_RBUTTONUP:
        return true;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return true;
    default:
        return false;
    }
}

void ZeqControlObject::OnCommand(UINT id)
{
    switch (id) {
    case ID_GRID:
        grid_ = !grid_;
        break;
    case ID_SHADOW:
        shadow_ = !shadow_;
        break;
    case ID_ABOUT:
        MessageBox(Window(), "     KELMORA ActiveX Control   \nGlobe view control, version 1.0", "KELMORA", MB_OK);
        break;
    default:
        break;
    }
    RenderScene(true);
    PresentScene();
}

void ZeqControlObject::TrackDrag()
{
    // Sinks and the container run inside this loop and may release the control: it keeps itself
    // alive until the loop is over.
    com::ComPtr<IUnknown> keepAlive(ControllingUnknown());
    BeginDrag(press_);
    while (DragPass()) {}
    EndDrag();
}

void ZeqControlObject::BeginDrag(POINT press)
{
    press_ = press;
    mouse_ = press;
    dragging_ = true;
    dragStarted_ = 1;
    dragWindow_ = Window();
    SetCapture(dragWindow_);
}

bool ZeqControlObject::DragPass()
{
    if (!dragging_)
        return false;
    MSG msg;
    bool quit = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program's own loop must still see it.
            PostQuitMessage(int(msg.wParam));
            quit = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (!dragging_)
            break;
    }
    if (!dragging_)
        return false;
    // The window went away, or another window took the capture before the release came.
    HWND hwnd = dragWindow_;
    if (quit || !Window() || Window() != hwnd || GetCapture() != hwnd) {
        dragging_ = false;
        if (Window() && GetCapture() == hwnd)
            ReleaseCapture();
        return false;
    }
    NavigateStep();
    return true;
}

void ZeqControlObject::EndDrag()
{
    if (Window()) {
        RenderScene(true);
        PresentScene();
    }
    dragWindow_ = nullptr;
}

void ZeqControlObject::NavigateStep()
{
    ++dragSteps_;
    PanView((mouse_.x - press_.x) * kPanFactor, (press_.y - mouse_.y) * kPanFactor);
    RenderScene(false);
    PresentScene();
}

void ZeqControlObject::PanView(double dLon, double dLat)
{
    Vec3 pole{0, 0, 1};
    Vec3 axis;
    Vec3Cross(&axis, &viewDirection_, &pole);
    double lat0 = std::asin(viewDirection_.z / Vec3Length(&viewDirection_));
    double limit = kHalfPi - poleMargin_;
    double lat = std::clamp(lat0 + dLat, -limit, limit);
    latitude_ = lat;
    double m[12];
    Mat34Identity(m);
    Mat34RotateAxis(m, &axis, lat - lat0);
    Mat34RotateZ(m, dLon);
    Mat34TransformVector(m, &look_);
    Mat34TransformVector(m, &viewDirection_);
    UpdateUpVector();
}

void ZeqControlObject::UpdateUpVector()
{
    Vec3 pole{0, 0, 1};
    Vec3 t;
    Vec3Cross(&t, &viewDirection_, &pole);
    Vec3Cross(&up_, &t, &viewDirection_);
}

void ZeqControlObject::SetViewFromLatLon()
{
    double lon = -negatedLongitude_;
    double lat = latitude_;
    viewDirection_ = Vec3{std::cos(lon) * std::cos(lat), std::sin(lon) * std::cos(lat), std::sin(lat)};
    look_ = viewDirection_;
    UpdateUpVector();
}

void ZeqControlObject::OnLButtonUp()
{
    com::ComPtr<IUnknown> keepAlive(ControllingUnknown());
    if (Window() && GetCapture() == Window())
        ReleaseCapture();
    dragging_ = false;
    double lon = 0;
    double lat = 0;
    if (PickLatLon((surfaceWidth_ + 1) / 2, (surfaceHeight_ + 1) / 2, &lon, &lat)) {
        negatedLongitude_ = -lon;
        latitude_ = lat;
    }
    Fire_navigation_event();
}

void ZeqControlObject::Fire_navigation_event()
{
    if (!EventsFrozen())
        events_.Fire(DISPID_ZEQ_NAVIGATION_EVENT);
}

int ZeqControlObject::PickLatLon(int px, int py, double* longitude, double* latitude) const
{
    if (!model_ || !haveInverse_)
        return 0;
    double nx = (px + 1) / ((surfaceWidth_ + 1) / 2.0) - 1.0;
    double ny = 1.0 - (py + 1) / ((surfaceHeight_ + 1) / 2.0);
    Vec3 origin{0, 0, 0};
    Vec3 direction{nx, ny, -1};
    Mat34TransformPoint(cameraInverse_, &origin);
    Mat34TransformVector(cameraInverse_, &direction);
    double r = globeRadius_;
    double a = Vec3Dot(&origin, &origin);
    double b = Vec3Dot(&origin, &direction);
    double c = Vec3Dot(&direction, &direction);
    double disc = b * b - (a - r * r) * c;
    if (!(disc > 0))
        return 0;
    double t = (-b - std::sqrt(disc)) / c;
    if (!(t >= 0))
        return 0;
    Vec3 p{origin.x + t * direction.x, origin.y + t * direction.y, origin.z + t * direction.z};
    double lon = std::atan2(p.y, p.x);
    lon = lon - std::floor(lon * kInverseTwoPi) * kTwoPi;
    if (lon > kPi)
        lon -= kTwoPi;
    *longitude = lon;
    *latitude = std::asin(p.z / r);
    return 1;
}

} // namespace zeqcontrol
