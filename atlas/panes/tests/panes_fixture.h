// The atlas shell on the headless screen with a stand-in globe in pane 0 that records the commands
// it hears and answers the scripting object's questions, and an HTML view in pane 1.
#pragma once

#include "../../app/tests/frame_fixture.h"
#include "atlas/float_frame.h"
#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "panes/pane_host.h"
#include "platform/html_recording.h"

#include <cmath>
#include <vector>

// Records every command and globe call; answers with settable values.
class FakeGlobe : public C3dView {
    // Lets RUNTIME_CLASS(FakeGlobe) create the view when PanesTest::UseFakeGlobe swaps it into
    // pane 0.
    DECLARE_DYNCREATE(FakeGlobe)
public:
    // Function-local statics are shared by every FakeGlobe instance and by the command handler.
    // They outlive the view a pane replacement destroys, so PanesTest::SetUp clears them before
    // each test.
    static std::vector<UINT>& Commands()
    {
        static std::vector<UINT> commands;
        return commands;
    }
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }

    // The fields below are the answers the query overrides return. Tests set them before the code
    // under test asks.
    std::string status = "globe status";
    BOOL labels = TRUE;
    BOOL grid = FALSE;
    BOOL shadow = TRUE;
    LONG slider = 250;
    // Bit n is set when layer set n is on.
    unsigned layerSets = 0;
    bool gazetteer = true;
    LONG labelAtPoint = 0;
    float latDegrees = 12.5f;
    float lonDegrees = 350.25f;
    double distance = 1234.5;
    int number = 70000; // only its low 16 bits reach pages

    std::string StatusText() const override { return status; }
    BOOL LabelsOn() const override { return labels; }
    BOOL GridOn() const override { return grid; }
    BOOL ShadowOn() const override { return shadow; }
    LONG GetSliderPos() const override { return slider; }
    void SetSliderPos(LONG pos) override { Calls().push_back("SetSliderPos " + std::to_string(pos)); }
    // Each call is logged, whatever its argument. Only sets 0 to 31 change the mask, which keeps
    // the shift within the 32 bits of an unsigned. For example, ShowLayerSet(3, TRUE) sets bit 3
    // (value 8), and set 40 is logged but leaves the mask as it was.
    void ShowLayerSet(int set, BOOL on) override
    {
        Calls().push_back("ShowLayerSet " + std::to_string(set) + " " + std::to_string(on));
        if (set >= 0 && set < 32)
            layerSets = on ? (layerSets | (1u << set)) : (layerSets & ~(1u << set));
    }
    // Any set outside 0 to 31 reads as off.
    BOOL IsLayerSetOn(int set) const override { return set >= 0 && set < 32 && (layerSets >> set) & 1u; }
    void ShowCross(BOOL on, BOOL oneShot) override
    {
        Calls().push_back("ShowCross " + std::to_string(on) + " " + std::to_string(oneShot));
    }
    void SetPosition(double lat, double lon) override
    {
        Calls().push_back("SetPosition " + Fixed(lat) + " " + Fixed(lon));
    }
    void SetDistance(double d) override { Calls().push_back("SetDistance " + Fixed(d)); }
    // Always returns FALSE, after logging the call.
    BOOL UpdateScaleLevel() override
    {
        Calls().push_back("UpdateScaleLevel");
        return FALSE;
    }
    void Redraw() override { Calls().push_back("Redraw"); }
    void PositionByLayer(double lat, double lon, int layer, LONG label) override
    {
        Calls().push_back("PositionByLayer " + Fixed(lat) + " " + Fixed(lon) + " " + std::to_string(layer) + " " +
                          std::to_string(label));
    }
    bool HasGazetteer() const override { return gazetteer; }
    LONG LocateLabel(double lat, double lon) override
    {
        Calls().push_back("LocateLabel " + Fixed(lat) + " " + Fixed(lon));
        return labelAtPoint;
    }
    void OpenLabelInfo(LONG label) override { Calls().push_back("OpenLabelInfo " + std::to_string(label)); }
    double GetLatDegrees() const override { return latDegrees; }
    double GetLonDegrees() const override { return lonDegrees; }
    double CamDistance() const override { return distance; }
    int GlobeNumber() const override { return number; }
    void ResetMeasureTool() override { Calls().push_back("ResetMeasureTool"); }
    // The index file name the globe reports. Locator tests point this at a file they write, or at
    // a damaged one.
    std::string gazetteerIndex = "GAZ.KWD";
    std::string GazetteerIndexFile() const override { return gazetteerIndex; }

    // The implementation's ON_COMMAND_RANGE(1, 0xFFFF) sends every command id in that range here.
    // This lets tests check whether a command reached the globe view.
    afx_msg void OnAnyCommand(UINT id) { Commands().push_back(id); }

    // Six decimals: enough to tell degrees from radians and float from double rounding.
    static std::string Fixed(double v)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", v);
        return text;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

// The main layout splits into a globe pane with id 0 and an HTML pane with id 1. It also declares
// three floating windows: Info, shown at start; About; and a Locator dialog placed at (10,10) with
// a size of 400x400.
inline const char kPanesLayout[] = "LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ PANE(TYPE=GLOBE, ID=0); "
                                   "PANE(TYPE=HTML, ID=1); } }"
                                   "WINDOW(NAME=Info, TYPE=HTML, VISIBLE=TRUE){ position(); }"
                                   "WINDOW(NAME=About, TYPE=HTML){ position(); }"
                                   "WINDOW(NAME=Locator, TYPE=DIALOG){ position(X=10, Y=10, WIDTH=400, HEIGHT=400); }";

class PanesTest : public AtlasFrameTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, then the shared logs are cleared. The title page is written
        // before Start so that it exists when the layout loads.
        AtlasFrameTest::SetUp();
        FakeGlobe::Commands().clear();
        FakeGlobe::Calls().clear();
        AtlasMachine::Write(machine_.dDrive(), "html/title.htm", "title");
        ASSERT_TRUE(Start(kPanesLayout));
    }
    // Puts a recording globe into pane 0.
    FakeGlobe* UseFakeGlobe()
    {
        // The new view is read back from the frame's pane map. DYNAMIC_DOWNCAST returns null if
        // pane 0 does not hold a FakeGlobe.
        Frame()->ReplacePaneView(0, RUNTIME_CLASS(FakeGlobe));
        return DYNAMIC_DOWNCAST(FakeGlobe, Frame()->PaneMap.at(0));
    }
    // Null when the pane is not a CCtrlPaletteView.
    CCtrlPaletteView* Pane(int id) { return DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->PaneMap.at(id)); }
    static html::RecordingHost* Host(CCtrlPaletteView* view)
    {
        // Passes a null view through as null, so callers can chain Pane(id) without checking it
        // first.
        return view ? html::RecordingHost::From(view->GetHost()) : nullptr;
    }
};
