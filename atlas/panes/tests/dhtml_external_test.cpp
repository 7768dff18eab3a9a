// The scripting object: all 42 members by DISPID with a recording globe in pane 0, the defaults
// with an HTML pane 0, argument conversions, the deferred requests and Quit.
#include "panes_fixture.h"

#include "panes/dhtml_external.h"
#include "platform/com/object.h"

#include <sstream>

namespace {

using com::Variant;

// Renders a result as "vt=<type number> <value>". By the VARTYPE standard, 0 is empty, 2 a short,
// 3 a long, 4 a float, 5 a double and 11 a BOOL. Floats print in FakeGlobe::Fixed's form, such as
// 12.500000. Any other type prints "?", so an unexpected type fails its comparison.
std::string Show(const Variant& v)
{
    std::ostringstream out;
    out << "vt=" << v.vt << " ";
    switch (v.vt) {
    case VT_EMPTY:
        out << "empty";
        break;
    case VT_BOOL:
        out << (v.boolVal ? "true" : "false");
        break;
    case VT_I2:
        out << v.iVal;
        break;
    case VT_I4:
        out << v.lVal;
        break;
    case VT_R4:
        out << FakeGlobe::Fixed(v.fltVal);
        break;
    case VT_R8:
        out << FakeGlobe::Fixed(v.dblVal);
        break;
    default:
        out << "?";
        break;
    }
    return out.str();
}

// One scripting member: its DISPID and name, the arguments passed, and what the call should return
// and cause.
struct Member {
    DISPID id;
    const char* name;
    std::vector<Variant> args;
    std::string result;             // Show() of the result
    std::vector<UINT> commands;     // WM_COMMANDs heard by pane 0
    std::vector<std::string> calls; // globe calls
};

class ExternalTest : public PanesTest {
protected:
    // GetIDispatch(FALSE) returns the dispatch without adding a reference, so callers release
    // nothing.
    IDispatch* External() { return app_.external->GetIDispatch(FALSE); }
    HRESULT Call(DISPID id, std::vector<Variant> args, Variant* result)
    {
        // Every member is called as a method by DISPID.
        return com::InvokeById(External(), id, DISPATCH_METHOD, std::move(args), result);
    }
};

const float kLat = 10.5f;
const float kLon = -20.25f;
// Degrees reach the globe in radians, computed from the float argument.
std::string Rad(float degrees) { return FakeGlobe::Fixed(double(degrees) * 0.017453292519943295); }

TEST_F(ExternalTest, EveryMemberWithAGlobeInPaneZero)
{
    FakeGlobe* globe = UseFakeGlobe();
    ASSERT_NE(globe, nullptr);
    // GetLabelNumber should answer the label the globe reports at the point: 77.
    globe->labelAtPoint = 77;
    // The LayerSetOn row runs before ToggleLayerSet: set 3 reads as on, and toggling shows it with
    // 0. Each row's command and call logs are cleared first, so each expects only its own effects.
    const Member members[] = {
        {2, "RotateLeft", {}, "vt=0 empty", {63103}, {}},
        {3, "RotateRight", {}, "vt=0 empty", {63104}, {}},
        {4, "DisplayLabels", {}, "vt=0 empty", {32771}, {}},
        {5, "LabelsVisible", {}, "vt=11 true", {}, {}},
        {7, "DisplayGrid", {}, "vt=0 empty", {32773}, {}},
        {8, "GridVisible", {}, "vt=11 false", {}, {}},
        {9, "DisplayShadow", {}, "vt=0 empty", {32772}, {}},
        {10, "ShadowVisible", {}, "vt=11 true", {}, {}},
        {11, "GetSliderPos", {}, "vt=3 250", {}, {}},
        {12, "SetSliderPos", {Variant::I4(600)}, "vt=0 empty", {}, {"SetSliderPos 600"}},
        {13, "RotateUp", {}, "vt=0 empty", {63105}, {}},
        {14, "RotateDown", {}, "vt=0 empty", {63106}, {}},
        {15, "ZoomIn", {}, "vt=0 empty", {63113}, {}},
        {16, "ZoomOut", {}, "vt=0 empty", {63114}, {}},
        {17, "MoveLeft", {}, "vt=0 empty", {63101}, {}},
        {18, "MoveRight", {}, "vt=0 empty", {63102}, {}},
        {19, "Orbital", {}, "vt=0 empty", {63109}, {}},
        {20, "CenterOn", {}, "vt=0 empty", {63112}, {}},
        {27, "RotateStop", {}, "vt=0 empty", {63107}, {}},
        {28, "ShowLayerSet", {Variant::I2(3), Variant::Bool(true)}, "vt=0 empty", {}, {"ShowLayerSet 3 1"}},
        {29, "ShowCross", {Variant::Bool(true), Variant::Bool(false)}, "vt=0 empty", {}, {"ShowCross 1 0"}},
        {31, "LayerSetOn", {Variant::I2(3)}, "vt=11 true", {}, {}},
        {30, "ToggleLayerSet", {Variant::I2(3)}, "vt=0 empty", {}, {"ShowLayerSet 3 0"}},
        {32,
         "PositionGlobe",
         {Variant::R4(kLat), Variant::R4(kLon), Variant::R4(20000)},
         "vt=0 empty",
         {},
         {"SetPosition " + Rad(kLat) + " " + Rad(kLon), "SetDistance 20000.000000", "UpdateScaleLevel", "Redraw"}},
        {33,
         "PositionGlobeByLayer",
         {Variant::R4(kLat), Variant::R4(kLon), Variant::I2(2), Variant::I4(9)},
         "vt=0 empty",
         {},
         {"PositionByLayer " + Rad(kLat) + " " + Rad(kLon) + " 2 9"}},
        {34,
         "GetLabelNumber",
         {Variant::R4(kLat), Variant::R4(kLon)},
         "vt=3 77",
         {},
         {"LocateLabel " + Rad(kLat) + " " + Rad(kLon)}},
        {35, "OpenLabelInfo", {Variant::I4(77)}, "vt=0 empty", {}, {"OpenLabelInfo 77"}},
        {36, "GetLat", {}, "vt=4 12.500000", {}, {}},
        {37, "GetLon", {}, "vt=4 350.250000", {}, {}},
        {38, "GetDistance", {}, "vt=5 1234.500000", {}, {}},
        {39, "GetGlobeNum", {}, "vt=2 4464", {}, {}},
        {40, "ResetMeasureTool", {}, "vt=0 empty", {}, {"ResetMeasureTool"}},
        {41, "MoveUp", {}, "vt=0 empty", {63701}, {}},
        {42, "MoveDown", {}, "vt=0 empty", {63702}, {}},
    };
    for (const Member& m : members) {
        FakeGlobe::Commands().clear();
        FakeGlobe::Calls().clear();
        Variant result;
        ASSERT_EQ(Call(m.id, m.args, &result), S_OK) << m.name;
        EXPECT_EQ(Show(result), m.result) << m.name;
        EXPECT_EQ(FakeGlobe::Commands(), m.commands) << m.name;
        EXPECT_EQ(FakeGlobe::Calls(), m.calls) << m.name;

        // The name a page writes finds the same DISPID.
        std::u16string wide(m.name, m.name + std::char_traits<char>::length(m.name));
        LPOLESTR name = wide.data();
        DISPID id = 0;
        // The name lookup must give back the same DISPID that the call used.
        ASSERT_EQ(External()->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK) << m.name;
        EXPECT_EQ(id, m.id) << m.name;
    }
}

TEST_F(ExternalTest, WithoutAGlobeTheQueriesGiveTheirDefaults)
{
    // With an HTML view in pane 0 there is no globe, so the queries return their defaults.
    Frame()->ReplacePaneView(0, RUNTIME_CLASS(CCtrlPaletteView));
    const std::pair<DISPID, std::string> defaults[] = {
        {5, "vt=11 false"},    {8, "vt=11 false"},    {10, "vt=11 false"}, {11, "vt=3 0"},      {36, "vt=4 0.000000"},
        {37, "vt=4 0.000000"}, {38, "vt=5 0.000000"}, {39, "vt=2 -1"},     {31, "vt=11 false"},
    };
    for (const auto& [id, expected] : defaults) {
        Variant result;
        // LayerSetOn called with no arguments fails on the count even without a globe, so its
        // result is not checked.
        ASSERT_EQ(Call(id, {}, &result), id == 31 ? DISP_E_BADPARAMCOUNT : S_OK) << id;
        if (id != 31) {
            EXPECT_EQ(Show(result), expected) << id;
        }
    }
    Variant label;
    ASSERT_EQ(Call(34, {Variant::R4(1), Variant::R4(2)}, &label), S_OK);
    // GetLabelNumber answers -1 when there is no globe.
    EXPECT_EQ(Show(label), "vt=3 -1");
    // Commands and settings reach nobody and fail nothing.
    for (DISPID id : {2, 15, 40})
        EXPECT_EQ(Call(id, {}, nullptr), S_OK) << id;
    EXPECT_EQ(Call(32, {Variant::R4(1), Variant::R4(2), Variant::R4(3)}, nullptr), S_OK);
}

TEST_F(ExternalTest, GetLabelNumberWithoutAGazetteerIsMinusOneAndNoLabelIsZero)
{
    FakeGlobe* globe = UseFakeGlobe();
    // No label at the point gives 0. Only after the gazetteer is switched off does the answer
    // become -1.
    globe->labelAtPoint = 0;
    Variant result;
    ASSERT_EQ(Call(34, {Variant::R4(1), Variant::R4(2)}, &result), S_OK);
    EXPECT_EQ(Show(result), "vt=3 0");
    globe->gazetteer = false;
    ASSERT_EQ(Call(34, {Variant::R4(1), Variant::R4(2)}, &result), S_OK);
    EXPECT_EQ(Show(result), "vt=3 -1");
    FakeGlobe::Calls().clear();
    ASSERT_EQ(Call(35, {Variant::I4(5)}, nullptr), S_OK);
    // OpenLabelInfo makes no globe call without a gazetteer.
    EXPECT_TRUE(FakeGlobe::Calls().empty()) << "no label information without a gazetteer";
}

TEST_F(ExternalTest, ArgumentsConvertOrFailAsAutomationErrors)
{
    UseFakeGlobe();
    FakeGlobe::Calls().clear();
    // A short -1 passes on; 40000 does not fit a short.
    EXPECT_EQ(Call(28, {Variant::I4(-1), Variant::Bool(true)}, nullptr), S_OK);
    EXPECT_EQ(Call(28, {Variant::I4(40000), Variant::Bool(true)}, nullptr), DISP_E_OVERFLOW);
    // The overflowing call reached the globe with nothing, so only the -1 call is recorded.
    EXPECT_EQ(FakeGlobe::Calls(), std::vector<std::string>{"ShowLayerSet -1 1"});
    // A BOOL arrives as 1 or 0 whatever the script's truth value.
    FakeGlobe::Calls().clear();
    EXPECT_EQ(Call(29, {Variant::I4(7), Variant::I4(0)}, nullptr), S_OK);
    // 7 and 0 passed as longs arrive as 1 and 0.
    EXPECT_EQ(FakeGlobe::Calls(), std::vector<std::string>{"ShowCross 1 0"});
    // Text that is no number is a type mismatch; a missing argument a count error.
    EXPECT_EQ(Call(12, {Variant::Ansi("far")}, nullptr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Call(12, {}, nullptr), DISP_E_BADPARAMCOUNT);
    // Numbers given as text convert.
    FakeGlobe::Calls().clear();
    EXPECT_EQ(Call(12, {Variant::Ansi("42")}, nullptr), S_OK);
    EXPECT_EQ(FakeGlobe::Calls(), std::vector<std::string>{"SetSliderPos 42"});
}

TEST_F(ExternalTest, DeferredRequestsShareTheOneSlot)
{
    app_.pendingCommand.windowName = "BEFORE";
    // DISPID 25 queues a pane navigation; DISPID 26 replaces it with a globe load in the same
    // slot.
    ASSERT_EQ(Call(25, {Variant::I2(1), Variant::Ansi("HTML\\A.HTM")}, nullptr), S_OK);
    EXPECT_EQ(app_.pendingCommand.kind, PendingPaneNavigate);
    EXPECT_EQ(app_.pendingCommand.pane, 1);
    EXPECT_EQ(app_.pendingCommand.windowName, "BEFORE");
    ASSERT_EQ(Call(26, {Variant::I2(-2), Variant::Ansi("GLOBE=1")}, nullptr), S_OK);
    EXPECT_EQ(app_.pendingCommand.kind, PendingLoadGlobe) << "a later request replaces the earlier one";
    EXPECT_EQ(app_.pendingCommand.pane, -2) << "the pane number is widened with its sign";
    EXPECT_EQ(app_.pendingCommand.text, "GLOBE=1");

    auto* info = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->FindNamedWindow("INFO")->GetActiveView());
    ASSERT_NE(info, nullptr);
    size_t before = Host(info)->Navigations().size();
    // DISPID 24 navigates the named window at once and also queues it. It leaves the pane number
    // from the previous request.
    ASSERT_EQ(Call(24, {Variant::Ansi("Info"), Variant::Ansi("HTML\\TITLE.HTM")}, nullptr), S_OK);
    EXPECT_EQ(Host(info)->Navigations().size(), before + 1) << "navigated at once";
    EXPECT_EQ(app_.pendingCommand.kind, PendingNavigateWindow);
    EXPECT_EQ(app_.pendingCommand.windowName, "Info");
    EXPECT_EQ(app_.pendingCommand.pane, -2) << "the pane number is left as it was";
    // The idle pass carries out the queued request, giving the window a second navigation.
    Idle();
    EXPECT_EQ(Host(info)->Navigations().size(), before + 2) << "and again at the idle pass";
}

TEST_F(ExternalTest, NamedWindowsAndTheMainWindowsPage)
{
    Variant visible;
    // Window names match without regard to case: "about" and "ABOUT" are the same window. DISPID
    // 21 shows it, 22 hides it and 23 asks whether it is visible. An unknown name reads as not
    // visible.
    ASSERT_EQ(Call(23, {Variant::Ansi("about")}, &visible), S_OK);
    EXPECT_EQ(Show(visible), "vt=11 false");
    ASSERT_EQ(Call(21, {Variant::Ansi("about")}, nullptr), S_OK);
    ASSERT_EQ(Call(23, {Variant::Ansi("about")}, &visible), S_OK);
    EXPECT_EQ(Show(visible), "vt=11 true");
    ASSERT_EQ(Call(22, {Variant::Ansi("ABOUT")}, nullptr), S_OK);
    EXPECT_FALSE(Frame()->IsNamedWindowVisible("ABOUT"));
    ASSERT_EQ(Call(23, {Variant::Ansi("nothing")}, &visible), S_OK);
    EXPECT_EQ(Show(visible), "vt=11 false");

    // DISPID 6 puts an HTML view with the page into pane 0.
    ASSERT_EQ(Call(6, {Variant::Ansi("HTML\\TITLE.HTM")}, nullptr), S_OK);
    auto* pane0 = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->PaneMap.at(0));
    ASSERT_NE(pane0, nullptr) << "LoadURLMainWindow puts a page into pane 0";
}

TEST_F(ExternalTest, TheObjectAnswersItsOwnInterfaceIdWithItsDispatch)
{
    com::ComPtr<IUnknown> own;
    ASSERT_EQ(External()->QueryInterface(CDHTMLExternal::kIID, reinterpret_cast<void**>(own.Receive())), S_OK);
    // Asking for the object's own interface id returns the very pointer of its dispatch.
    EXPECT_EQ(own.Get(), static_cast<IUnknown*>(External()));
    void* none = nullptr;
    EXPECT_EQ(External()->QueryInterface(IID_IWebBrowser2, &none), E_NOINTERFACE);
}

TEST_F(ExternalTest, QuitClosesTheFrameFromAPage)
{
    html::RecordingHost* host = Host(Pane(1));
    // Quit is run from a local page and takes effect once posted messages are pumped.
    host->Navigate("D:\\HTML\\TITLE.HTM");
    Variant result;
    EXPECT_EQ(host->CallExternal("Quit", {}, &result), S_OK);
    user::headless::Pump();
    EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the main frame went";
}

} // namespace
