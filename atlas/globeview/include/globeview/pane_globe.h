// What the HTML panes and the scripting object ask of the globe view in pane 0. C3dView implements
// it; the panes find it behind pane 0's window and never own it.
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
    // TRUE when the scale level changed.
    virtual BOOL UpdateScaleLevel() = 0;
    virtual void Redraw() = 0;
    virtual void PositionByLayer(double lat, double lon, int layer, LONG label) = 0;
    // Whether a gazetteer volume is loaded; LocateLabel gives the label number at a point (radians)
    // or 0 for none.
    virtual bool HasGazetteer() const = 0;
    virtual LONG LocateLabel(double lat, double lon) = 0;
    virtual void OpenLabelInfo(LONG label) = 0;
    virtual double GetLatDegrees() const = 0;
    virtual double GetLonDegrees() const = 0; // 0 up to 360
    virtual double CamDistance() const = 0;
    // -1 while no globe is loaded.
    virtual int GlobeNumber() const = 0;
    virtual void ResetMeasureTool() = 0;
    // The globe's keyword index file as its project names it (resolved by the caller).
    virtual std::string GazetteerIndexFile() const = 0;
};

