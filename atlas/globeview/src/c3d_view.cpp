// C3dView: the globe view's window, painting, timer and toggle commands.
#include "globeview/c3d_view.h"

#include "globeview/add_ulabel_dlg.h"

#include "globeview/diagnostics.h"
#include "globeview/globe_preferences.h"
#include "globeview/globe_view_host.h"
#include "platform/gdi_guards.h"
#include "platform/mfc/app.h"
#include "platform/startup_marks.h"
#include "platform/winuser.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_DYNCREATE(C3dView, CView)

BEGIN_MESSAGE_MAP(C3dView, CView)
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
    ON_COMMAND(ID_GLOBE_LABELS, OnToggleLabels)
    ON_UPDATE_COMMAND_UI(ID_GLOBE_LABELS, OnUpdateLabels)
    ON_COMMAND(ID_GLOBE_SHADOW, OnToggleShadow)
    ON_UPDATE_COMMAND_UI(ID_GLOBE_SHADOW, OnUpdateShadow)
    ON_COMMAND(ID_GLOBE_GRID, OnToggleGrid)
    ON_UPDATE_COMMAND_UI(ID_GLOBE_GRID, OnUpdateGrid)
    ON_COMMAND_RANGE(ID_GLOBE_LAYERSET_FIRST, ID_GLOBE_LAYERSET_LAST, OnToggleLayerSet)
    ON_UPDATE_COMMAND_UI_RANGE(ID_GLOBE_LAYERSET_FIRST, ID_GLOBE_LAYERSET_LAST, OnUpdateLayerSet)
    ON_COMMAND(ID_GLOBE_EDIT_SELECT_ALL, OnEditSelectAll)
    ON_UPDATE_COMMAND_UI(ID_GLOBE_EDIT_SELECT_ALL, OnUpdateEditSelectAll)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
    ON_COMMAND(ID_GLOBE_MOVE_LEFT, OnMoveLeft)
    ON_COMMAND(ID_GLOBE_MOVE_RIGHT, OnMoveRight)
    ON_COMMAND(ID_GLOBE_MOVE_UP, OnMoveUp)
    ON_COMMAND(ID_GLOBE_MOVE_DOWN, OnMoveDown)
    ON_COMMAND(ID_GLOBE_ROTATE_LEFT, OnRotateLeft)
    ON_COMMAND(ID_GLOBE_ROTATE_RIGHT, OnRotateRight)
    ON_COMMAND(ID_GLOBE_ROTATE_UP, OnRotateUp)
    ON_COMMAND(ID_GLOBE_ROTATE_DOWN, OnRotateDown)
    ON_COMMAND(ID_GLOBE_ROTATE_STOP, OnRotateStop)
    ON_COMMAND(ID_GLOBE_ORBITAL, OnOrbital)
    ON_COMMAND(ID_GLOBE_FULL_SCREEN, OnToggleFullScreen)
    ON_COMMAND(ID_GLOBE_CENTER, OnCenterPlanet)
    ON_COMMAND(ID_GLOBE_ZOOM_IN, OnZoomIn)
    ON_COMMAND(ID_GLOBE_ZOOM_OUT, OnZoomOut)
END_MESSAGE_MAP()

C3dView::C3dView() = default;

// Frees the view's resources when the C++ object goes, which may be after the window itself is
// gone.
C3dView::~C3dView() { ReleaseResources(); }

// Returns 0 when no gazetteer is loaded.
LONG C3dView::LocateLabel(double lat, double lon)
{
    return scene.gazetteer ? zeqlibLabelVolumeLocateLabel(scene.gazetteer.get(), lat, lon) : 0;
}

// Once the window exists, the animation timer starts and the animation pointer is reset to the
// origin. An 80 by 10 scale-bar bitmap is also made on the window DC.
BOOL C3dView::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                     CCreateContext* context)
{
    BOOL created = CView::Create(className, windowName, style, rect, parent, id, context);
    if (!created)
        return created;
    StartAnimationTimer();
    if (scene.animationList) {
        POINT origin{0, 0};
        zeqlibAnimationListUpdatePointerPosition(scene.animationList.get(), &origin);
    }
    CDC* dc = GetDC();
    if (dc) {
        scaleBar.CreateBitmap(dc->GetSafeHdc(), 80, 10);
        ReleaseDC(dc);
    }
    return created;
}

// Destruction is deferred while pumpDepth_ is positive. windowGone_ then makes GetClientSize, Blit
// and AcquireBandWindowDC act as if there were no window.
void C3dView::PostNcDestroy()
{
    // A loop of this view is still on the stack: the object goes when the outermost one returns.
    if (pumpDepth_ > 0) {
        windowGone_ = true;
        return;
    }
    CView::PostNcDestroy();
}

// Gives 0 by 0 when there is no window or it is marked gone.
void C3dView::GetClientSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (!m_hWnd || windowGone_)
        return;
    RECT r{};
    GetClientRect(&r);
    width = r.right - r.left;
    height = r.bottom - r.top;
}

void C3dView::Render(Surface* s) { GlobeViewCore::Render(s); }

// Copies the surface to the window in one of three ways. It copies the rest of the rows if bands
// already reached the window while drawn and the remainder is known, otherwise the whole surface
// if frameDamage asks for it, else only the pending rows. Returns 0 only when no copy could be
// attempted.
int C3dView::Blit()
{
    if (!scene.surface || !m_hWnd || windowGone_)
        return 0;
    RenderIfStale();
    HDC windowDC = ::GetDC(m_hWnd);
    HDC surfaceDC = zeqlibGetDC(scene.surface.get());
    int w = 0;
    int h = 0;
    GetClientSize(w, h);
    if (windowDC && surfaceDC) {
        if (frameDamage.AnyCopiedWhileDrawn() && frameDamage.RemainderKnown())
            CopyRemainder(windowDC, surfaceDC, w, h);
        else if (frameDamage.CopyWhole())
            BitBlt(windowDC, 0, 0, w, h, surfaceDC, 1, 1, SRCCOPY);
        else
            CopyPending(windowDC, surfaceDC, w, h);
        // The damage is marked copied only when both DCs were obtained, so a failed copy is
        // retried by the next Blit.
        frameDamage.Copied();
        if (scene.model)
            platform::MarkStartupStage("first-frame");
    }
    if (surfaceDC)
        zeqlibReleaseDC(scene.surface.get());
    if (windowDC)
        ::ReleaseDC(m_hWnd, windowDC);
    return 1;
}

void C3dView::OnUpdate(CView*, LPARAM, CObject*)
{
    waitCursor = TRUE;
    Render(scene.surface.get());
    Blit();
}

// Pending row y+1 is client row y, and span x maps to client x-1. For example, a pending span of 5
// to 20 becomes client columns 4 to 19, clamped to 0 and w.
void C3dView::CopyPending(HDC windowDC, HDC surfaceDC, int w, int h)
{
    // The pending rows in client coordinates (the surface has a one-pixel border), joined into
    // bands of a few rows each (a band spans what its rows span): a clip of a few dozen rectangles
    // costs far less to build than one of a rectangle a row, for a few more pixels copied at the
    // globe's rim. The bands are copied in one transfer clipped to them.
    constexpr int kBandRows = 8;
    const std::vector<globeview::FrameDamage::Span>& pending = frameDamage.Pending();
    // Row 0 of the pending list is the border row, so at most size-1 rows are taken, and never
    // more than the client height.
    const int rows = std::min<int>(h, int(pending.size()) - 1);
    std::vector<RECT>& rects = copyRects_;
    rects.clear();
    for (int top = 0; top < rows; top += kBandRows) {
        const int bottom = std::min(top + kBandRows, rows);
        LONG left = w;
        LONG right = 0;
        for (int y = top; y < bottom; ++y) {
            const globeview::FrameDamage::Span& span = pending[size_t(y) + 1];
            if (span.right <= span.left)
                continue;
            left = std::min<LONG>(left, std::max<LONG>(span.left - 1, 0));
            right = std::max<LONG>(right, std::min<LONG>(span.right - 1, w));
        }
        if (left >= right)
            continue;
        // Adjoining bands with the same left and right are merged. For example, rows 0 to 8 and 8
        // to 16, both spanning 4 to 19, become one rectangle from 0 to 16.
        if (!rects.empty() && rects.back().bottom == top && rects.back().left == left && rects.back().right == right)
            rects.back().bottom = bottom;
        else
            rects.push_back(RECT{left, top, right, bottom});
    }
    if (rects.empty())
        return;
    gdi::OwnedRegion region = gdi::RegionOfRects(rects, RECT{0, 0, w, h}, copyRegionData_);
    // If the region cannot be built, the whole surface is copied instead.
    if (!region) {
        BitBlt(windowDC, 0, 0, w, h, surfaceDC, 1, 1, SRCCOPY);
        return;
    }
    SelectClipRgn(windowDC, region.Get());
    BitBlt(windowDC, 0, 0, w, h, surfaceDC, 1, 1, SRCCOPY);
    SelectClipRgn(windowDC, nullptr);
}

void C3dView::CopyRemainder(HDC windowDC, HDC surfaceDC, int w, int h)
{
    // The overlays' rows and whatever did not reach the window while drawn (rows no band held):
    // copied a row piece at a time, with no clip region to build.
    gdi::PreparedCopy& copy = remainderCopy_;
    // If the copy cannot be prepared, the same whole-or-pending choice as Blit's other branches is
    // made.
    if (!copy.Prepare(windowDC, 0, 0, w, h, surfaceDC, 1, 1)) {
        if (frameDamage.CopyWhole())
            BitBlt(windowDC, 0, 0, w, h, surfaceDC, 1, 1, SRCCOPY);
        else
            CopyPending(windowDC, surfaceDC, w, h);
        return;
    }
    const int rows = std::min<int>(h, int(frameDamage.Pending().size()) - 1);
    for (int y = 0; y < rows; ++y) {
        // A row can have up to two remaining spans, and each non-empty one is copied on its own.
        const globeview::FrameDamage::Remainder r = frameDamage.RemainderOf(size_t(y) + 1);
        for (const globeview::FrameDamage::Span& span : {r.first, r.second})
            if (span.left < span.right)
                copy.CopyRows(y, y + 1, span.left - 1, span.right - 1);
    }
    copy.Finish();
}

// Gives no DC once the window is gone; a DC it does return must be handed to ReleaseBandWindowDC.
HDC C3dView::AcquireBandWindowDC() { return m_hWnd && !windowGone_ ? ::GetDC(m_hWnd) : nullptr; }

void C3dView::ReleaseBandWindowDC(HDC dc) { ::ReleaseDC(m_hWnd, dc); }

// WindowInvalid makes the next Blit copy the whole client area, not just tracked changes.
void C3dView::OnDraw(CDC*)
{
    // Whatever covered the window may have drawn over its bitmap anywhere.
    RenderIfStale();
    frameDamage.WindowInvalid();
    Blit();
}

// Reporting the background as erased stops Windows clearing the window before OnDraw; Blit covers
// the client area.
BOOL C3dView::OnEraseBkgnd(CDC*) { return TRUE; }

void C3dView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // The drawing surface follows the new client size.
    ResizeSurface(cx, cy);
}

// Starts the timer only once and only when a window exists. animationOn records whether SetTimer
// succeeded.
void C3dView::StartAnimationTimer()
{
    if (timerId != 0 || !m_hWnd)
        return;
    timerId = SetTimer(kAnimationTimer, kAnimationPeriodMs, nullptr);
    animationOn = timerId != 0 ? TRUE : FALSE;
}

void C3dView::StopAnimationTimer()
{
    if (timerId != 0 && m_hWnd)
        KillTimer(timerId);
    timerId = 0;
    animationOn = FALSE;
}

// Animations are redrawn only when the list, surface and icons all exist. If the redraw reports
// anything drawn, frameDamage is told of drawing it did not track before Blit copies it.
void C3dView::OnTimer(UINT_PTR id)
{
    if (id == kAnimationTimer && animationOn && scene.animationList && scene.surface && scene.icons) {
        RenderIfStale();
        HDC dc = zeqlibGetDC(scene.surface.get());
        if (dc) {
            if (zeqlibAnimationListRedraw(scene.animationList.get(), dc, scene.icons.get()) > 0)
                frameDamage.DrewUntracked();
            zeqlibReleaseDC(scene.surface.get());
        }
        Blit();
    }
    CView::OnTimer(id);
}

BOOL C3dView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // In add-label mode the client area shows a cross cursor.
    if (hitTest == HTCLIENT && userLabels.addUserLabelMode) {
        SetCursor(LoadCursor(nullptr, IDC_CROSS));
        return TRUE;
    }
    return CView::OnSetCursor(wnd, hitTest, message);
}

// A request whose GLOBE value does not parse is reported and nothing is applied.
void C3dView::LoadGlobeRequest(const std::vector<PGParam>& params)
{
    auto request = ParseGlobeRequest(params);
    if (!request) {
        globeview::ReportProblem("globe request", "GLOBE is not a number in the 32-bit range; the request is dropped");
        return;
    }
    ApplyGlobeRequest(*request);
}

// A point off the globe ends add-label mode without a dialog. Otherwise the dialog opens at style
// 0 and the first icon number, with an empty name and the comment "User Label".
void C3dView::AddUserLabelAt(int x, int y)
{
    double lon = 0;
    double lat = 0;
    if (!ScreenToLatLon(x, y, &lon, &lat)) {
        userLabels.addUserLabelMode = FALSE;
        return;
    }
    AddULabelDlg dialog;
    dialog.iconFile = iconStyleFile;
    dialog.SetStyles(userLabels.userLabelStyles, userLabels.iconStart);
    dialog.iconNumber = userLabels.iconStart;
    dialog.styleIndex = 0;
    dialog.name = "";
    dialog.comment = "User Label";
    if (dialog.DoModal() == IDOK) {
        // The dialog's strings are copied into std::string, and the user locator is refreshed only
        // after a label is actually added.
        AddUserLabel(dialog.iconNumber, dialog.styleIndex, std::string(dialog.name), std::string(dialog.comment), lon,
                     lat);
        GetGlobeViewHost().RefreshUserLocator();
    }
    // One placing attempt ends the mode, whatever came of it.
    userLabels.addUserLabelMode = FALSE;
}

void C3dView::OnToggleLabels() { ToggleLabels(); }

void C3dView::OnToggleShadow() { ToggleShadow(); }

void C3dView::OnToggleGrid() { ToggleGrid(); }

void C3dView::OnUpdateLabels(CCmdUI* ui) { ui->SetCheck(layers.labelsOn ? 1 : 0); }

void C3dView::OnUpdateShadow(CCmdUI* ui) { ui->SetCheck(scene.shadowOn ? 1 : 0); }

void C3dView::OnUpdateGrid(CCmdUI* ui) { ui->SetCheck(layers.gridOn ? 1 : 0); }

// The layer set index is the command's offset from ID_GLOBE_LAYERSET_FIRST, and the update handler
// uses the same offset.
void C3dView::OnToggleLayerSet(UINT id) { ToggleLayerSet(int(id - ID_GLOBE_LAYERSET_FIRST)); }

void C3dView::OnUpdateLayerSet(CCmdUI* ui)
{
    ui->SetCheck(IsLayerSetOn(int(ui->m_nID - ID_GLOBE_LAYERSET_FIRST)) ? 1 : 0);
}

// Select All acts only on the more-info pane, and is enabled only while that pane is visible.
void C3dView::OnEditSelectAll()
{
    GlobeViewHost& host = GetGlobeViewHost();
    if (host.MoreInfoVisible())
        host.SelectAllInMoreInfo();
}

void C3dView::OnUpdateEditSelectAll(CCmdUI* ui) { ui->Enable(GetGlobeViewHost().MoreInfoVisible() ? TRUE : FALSE); }
