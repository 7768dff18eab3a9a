// C3dView: the framework view that shows the interactive globe in a pane or floating window.
//
// It keeps the globe's state in GlobeViewCore and adds the window: the surface sized to the client
// area, painting, the animation timer, mouse navigation with its drag loop, the navigation commands
// with their animation loops, and the toggle commands with their menu checks.
//
// The drag and animation loops dispatch every message, so a command can destroy this view's window
// while one of them runs; the object then stays alive until the outermost of those handlers returns,
// and every loop ends as soon as it sees its window gone.
#pragma once

#include "globeview/command_ids.h"
#include "globeview/globe_view_core.h"
#include "globeview/pane_globe.h"
#include "platform/mfc/view.h"
#include "platform/prepared_copy.h"

#include <string>
#include <vector>

class PGParam;

class C3dView : public CView, public GlobeViewCore, public PaneGlobe {
    DECLARE_DYNCREATE(C3dView)
public:
    C3dView();
    ~C3dView() override;

    static constexpr UINT_PTR kAnimationTimer = 2;
    static constexpr UINT kAnimationPeriodMs = 200;

    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                CCreateContext* context = nullptr) override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnDraw(CDC* dc) override;
    void Render(Surface* s) override;
    // The caption under printed and copied pictures.
    virtual void DrawCaption(CDC* dc, const RECT* rect);
    // Copies to the window what the frames changed since the last copy (all of it after a paint).
    int Blit() override;
    void GetClientSize(int& width, int& height) const override;
    HDC AcquireBandWindowDC() override;
    void ReleaseBandWindowDC(HDC dc) override;

    // A globe request's parameters, after the frame has put this view into its pane.
    void LoadGlobeRequest(const std::vector<PGParam>& params);

    void StartAnimationTimer();
    void StopAnimationTimer();

    // Animations; each returns when its running flag is cleared, at WM_QUIT or when the window is gone.
    void AnimateRotation(BOOL turnOnly, const Vec3& axis, double speed);
    void AnimateLonLatRotation(int a, int b, double speed);
    void AnimateZoom(double rate);
    void StopRotationAnimation();
    void StopZoomAnimation() { zooming = FALSE; }
    BOOL IsOrbiting() const { return camera.orbiting; }

    // Where a click in add-user-label mode puts a label; the user labels fill it in.
    virtual void AddUserLabelAt(int x, int y);

    // ---- what the HTML panes ask of the globe in pane 0 ----
    std::string StatusText() const override { return statusText; }
    BOOL LabelsOn() const override { return layers.labelsOn; }
    BOOL GridOn() const override { return layers.gridOn; }
    BOOL ShadowOn() const override { return scene.shadowOn; }
    LONG GetSliderPos() const override { return GlobeViewCore::GetSliderPos(); }
    void SetSliderPos(LONG pos) override { GlobeViewCore::SetSliderPos(pos); }
    void ShowLayerSet(int set, BOOL on) override { GlobeViewCore::ShowLayerSet(set, on); }
    BOOL IsLayerSetOn(int set) const override { return GlobeViewCore::IsLayerSetOn(set); }
    void ShowCross(BOOL on, BOOL oneShot) override { GlobeViewCore::ShowCross(on, oneShot); }
    void SetPosition(double lat, double lon) override { GlobeViewCore::SetPosition(lat, lon); }
    void SetDistance(double distance) override { GlobeViewCore::SetDistance(distance); }
    BOOL UpdateScaleLevel() override { return GlobeViewCore::UpdateScaleLevel(); }
    void Redraw() override { GlobeViewCore::Redraw(); }
    void PositionByLayer(double lat, double lon, int layer, LONG label) override
    {
        GlobeViewCore::PositionByLayer(lat, lon, layer, label);
    }
    bool HasGazetteer() const override { return scene.gazetteer != nullptr; }
    LONG LocateLabel(double lat, double lon) override;
    void OpenLabelInfo(LONG label) override { GlobeViewCore::OpenLabelInfo(label); }
    double GetLatDegrees() const override { return GlobeViewCore::GetLatDegrees(); }
    double GetLonDegrees() const override { return GlobeViewCore::GetLonDegrees(); }
    double CamDistance() const override { return camera.camDistance; }
    int GlobeNumber() const override { return globeNumber; }
    void ResetMeasureTool() override { GlobeViewCore::ResetMeasureTool(); }
    std::string GazetteerIndexFile() const override { return gazetteerIndexFile; }

    BOOL animationOn = FALSE;
    UINT_PTR timerId = 0;
    // Written under printed and copied pictures.
    std::string caption1 = "Made with the Orvisto atlas";
    std::string caption2;

protected:
    void PostNcDestroy() override;

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);

    afx_msg void OnToggleLabels();
    afx_msg void OnToggleShadow();
    afx_msg void OnToggleGrid();
    afx_msg void OnUpdateLabels(CCmdUI* ui);
    afx_msg void OnUpdateShadow(CCmdUI* ui);
    afx_msg void OnUpdateGrid(CCmdUI* ui);
    afx_msg void OnToggleLayerSet(UINT id);
    afx_msg void OnUpdateLayerSet(CCmdUI* ui);
    afx_msg void OnEditSelectAll();
    afx_msg void OnFilePrint();
    afx_msg void OnEditCopy();
    afx_msg void OnUpdateEditCopy(CCmdUI* ui);
    afx_msg void OnUpdateEditSelectAll(CCmdUI* ui);

    afx_msg void OnMoveLeft();
    afx_msg void OnMoveRight();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnRotateLeft();
    afx_msg void OnRotateRight();
    afx_msg void OnRotateUp();
    afx_msg void OnRotateDown();
    afx_msg void OnRotateStop();
    afx_msg void OnOrbital();
    afx_msg void OnToggleFullScreen();
    afx_msg void OnCenterPlanet();
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();

    DECLARE_MESSAGE_MAP()

private:
    friend class PumpScope;
    // Dispatches what is queued; false when the loop must end (WM_QUIT waits, or the window is gone).
    bool PumpMessages();
    bool WindowGone() const { return windowGone_; }
    void MoveOrRotate(bool move, int a, int b, int freeA, int freeB);
    void TrackDrag();
    void DragStep();
    void PickAt(CPoint point);
    void EndDrag();

    // Copies the pending rows of the surface to the window in one clipped transfer.
    void CopyPending(HDC windowDC, HDC surfaceDC, int w, int h);
    // Copies what of the pending rows did not reach the window while the frame was drawn.
    void CopyRemainder(HDC windowDC, HDC surfaceDC, int w, int h);

    int pumpDepth_ = 0;
    bool windowGone_ = false;
    // The copy's rectangles and region data, kept between frames.
    std::vector<RECT> copyRects_;
    std::vector<BYTE> copyRegionData_;
    gdi::PreparedCopy remainderCopy_;
};
