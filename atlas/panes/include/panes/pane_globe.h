// What the HTML panes and the scripting object ask of the globe view in pane 0. The globe view
// implements it; the panes find it behind pane 0's window and never own it.
#pragma once

#include "platform/mfc/wnd.h"

#include <string>

class PaneGlobe {
public:
    virtual ~PaneGlobe() = default;

    virtual std::string StatusText() const = 0;
    virtual BOOL LabelsOn() const = 0;
    virtual BOOL GridOn() const = 0;
    virtual BOOL ShadowOn() const = 0;
    virtual LONG GetSliderPos() const = 0;
    virtual void SetSliderPos(LONG pos) = 0;
    virtual void ShowLayerSet(int set, BOOL on) = 0;
    virtual BOOL IsLayerSetOn(int set) const = 0;
    virtual void ShowCross(BOOL on, BOOL oneShot) = 0;
    // Radians.
    virtual void SetPosition(double lat, double lon) = 0;
    // Metres above the surface.
    virtual void SetDistance(double distance) = 0;
    virtual void UpdateScaleLevel() = 0;
    virtual void Redraw() = 0;
    virtual void PositionByLayer(double lat, double lon, int layer, LONG label) = 0;
    // Whether a gazetteer volume is loaded; LocateLabel gives the label number at a point (radians)
    // or 0 for none.
    virtual bool HasGazetteer() const = 0;
    virtual LONG LocateLabel(double lat, double lon) = 0;
    virtual void OpenLabelInfo(LONG label) = 0;
    virtual float GetLatDegrees() const = 0;
    virtual float GetLonDegrees() const = 0;
    virtual double CamDistance() const = 0;
    // -1 while no globe is loaded.
    virtual int GlobeNumber() const = 0;
    virtual void ResetMeasureTool() = 0;
    // The globe's keyword index file as its project names it (resolved by the caller).
    virtual std::string GazetteerIndexFile() const = 0;
};

// The globe behind a pane window, or null when the window is none (or no globe view).
PaneGlobe* PaneGlobeOf(CWnd* pane);
// The globe view in pane 0 of the application's main frame, or null.
PaneGlobe* MainPaneGlobe();
