// CDHTMLExternal: the object HTML pages see as window.external. Its 42 methods (DISPIDs 1-42) send
// globe commands to the main window, query and set the globe view in pane 0, work on the named
// floating windows and leave deferred requests in the program's pending slot, all through the
// program's PaneHost. One object serves every pane and window of a run; the application owns it.
#pragma once

#include "panes/pane_host.h"
#include "platform/com/types.h"
#include "platform/mfc/cmdtarget.h"

#include <string>

class CDHTMLExternal : public CCmdTarget {
    DECLARE_DYNCREATE(CDHTMLExternal)
public:
    // Answered with the object's IDispatch besides IDispatch itself.
    static constexpr IID kIID = com::Guid("{3E265FEC-1246-11D4-8563-A3445797B909}");

    // Without a host the object asks the running application's host (AppPaneHost) at each call.
    CDHTMLExternal();
    explicit CDHTMLExternal(PaneHost& host);

    void Quit();
    void RotateLeft();
    void RotateRight();
    void DisplayLabels();
    BOOL LabelsVisible();
    void LoadURLMainWindow(const char* url);
    void DisplayGrid();
    BOOL GridVisible();
    void DisplayShadow();
    BOOL ShadowVisible();
    LONG GetSliderPos();
    void SetSliderPos(LONG pos);
    void RotateUp();
    void RotateDown();
    void ZoomIn();
    void ZoomOut();
    void MoveLeft();
    void MoveRight();
    void Orbital();
    void CenterOn();
    void ShowWindow(const char* name);
    void HideWindow(const char* name);
    BOOL IsWindowVisible(const char* name);
    void NavigateWindow(const char* name, const char* url);
    void PaneNavigate(short pane, const char* url);
    void PaneLoadGlobe(short pane, const char* text);
    void RotateStop();
    void ShowLayerSet(short set, BOOL on);
    void ShowCross(BOOL on, BOOL oneShot);
    void ToggleLayerSet(short set);
    BOOL LayerSetOn(short set);
    void PositionGlobe(float lat, float lon, float dist);
    void PositionGlobeByLayer(float lat, float lon, short layer, LONG label);
    LONG GetLabelNumber(float lat, float lon);
    void OpenLabelInfo(LONG label);
    float GetLat();
    float GetLon();
    double GetDistance();
    short GetGlobeNum();
    void ResetMeasureTool();
    void MoveUp();
    void MoveDown();

    DispatchTarget GetDispatchMembers() override;
    bool AnswersAsDispatch(REFIID iid) const override;

private:
    PaneHost* Host() const;
    // The globe view in pane 0, or null.
    PaneGlobe* Globe() const;
    // WM_COMMAND (lParam 0) sent to the main window, whatever its class.
    void SendCommand(UINT id);

    PaneHost* host_ = nullptr;
};
