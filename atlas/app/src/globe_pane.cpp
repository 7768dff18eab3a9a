// The globe view answering the HTML panes.
#include "atlas/globe_pane.h"

#include "globeview/c3d_view.h"

#include <map>
#include <memory>

namespace {

// Adapts a C3dView to the PaneGlobe interface. Every call reads from, or forwards to, the view the
// bridge was made for, converting between the LONG and float of the interface and the int and
// double of the view.
class ViewGlobe : public PaneGlobe {
public:
    explicit ViewGlobe(C3dView* view) : view_(view) {}

    std::string StatusText() const override { return view_->statusText; }
    BOOL LabelsOn() const override { return view_->labelsOn; }
    BOOL GridOn() const override { return view_->gridOn; }
    BOOL ShadowOn() const override { return view_->shadowOn; }
    LONG GetSliderPos() const override { return view_->GetSliderPos(); }
    void SetSliderPos(LONG pos) override { view_->SetSliderPos(int(pos)); }
    void ShowLayerSet(int set, BOOL on) override { view_->ShowLayerSet(set, on); }
    BOOL IsLayerSetOn(int set) const override { return view_->IsLayerSetOn(set); }
    void ShowCross(BOOL on, BOOL oneShot) override { view_->ShowCross(on, oneShot); }
    void SetPosition(double lat, double lon) override { view_->SetPosition(lat, lon); }
    void SetDistance(double distance) override { view_->SetDistance(distance); }
    void UpdateScaleLevel() override { view_->UpdateScaleLevel(); }
    void Redraw() override { view_->Redraw(); }
    void PositionByLayer(double lat, double lon, int layer, LONG label) override
    {
        view_->PositionByLayer(lat, lon, layer, int(label));
    }
    // Without a gazetteer, LocateLabel returns 0 instead of looking up the label volume.
    bool HasGazetteer() const override { return view_->gazetteer != nullptr; }
    LONG LocateLabel(double lat, double lon) override
    {
        return view_->gazetteer ? zeqlibLabelVolumeLocateLabel(view_->gazetteer, lat, lon) : 0;
    }
    void OpenLabelInfo(LONG label) override { view_->OpenLabelInfo(int(label)); }
    float GetLatDegrees() const override { return float(view_->GetLatDegrees()); }
    float GetLonDegrees() const override { return float(view_->GetLonDegrees()); }
    double CamDistance() const override { return view_->camera.camDistance; }
    int GlobeNumber() const override { return view_->globeNumber; }
    void ResetMeasureTool() override { view_->ResetMeasureTool(); }
    std::string GazetteerIndexFile() const override { return view_->gazetteerIndexFile; }

private:
    // Not owned by the bridge and never deleted by it.
    C3dView* view_;
};

} // namespace

// Null for a pane that is not a C3dView.
PaneGlobe* GlobeViewPaneGlobe(CWnd* pane)
{
    auto* view = DYNAMIC_DOWNCAST(C3dView, pane);
    if (!view)
        return nullptr;
    // One bridge per view address: it holds nothing but the address, so a later view made at the
    // address of a destroyed one is served correctly by the same bridge.
    static std::map<C3dView*, std::unique_ptr<ViewGlobe>> bridges;
    // The map is never erased from, so a returned pointer stays valid for the rest of the run. The
    // first request for an address creates its bridge, and later requests get the same object.
    std::unique_ptr<ViewGlobe>& bridge = bridges[view];
    if (!bridge)
        bridge = std::make_unique<ViewGlobe>(view);
    return bridge.get();
}
