// The scripting object of HTML pages: its methods and its dispatch table.
#include "panes/dhtml_external.h"


namespace {

// π/180: PositionGlobe(45, -90, d) passes 0.7854 and -1.5708 radians.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Globe commands the methods send (the menu's command ids).
constexpr UINT kRotateLeft = 63103;
constexpr UINT kRotateRight = 63104;
constexpr UINT kRotateUp = 63105;
constexpr UINT kRotateDown = 63106;
constexpr UINT kRotateStop = 63107;
constexpr UINT kMoveLeft = 63101;
constexpr UINT kMoveRight = 63102;
constexpr UINT kMoveUp = 63701;
constexpr UINT kMoveDown = 63702;
constexpr UINT kOrbital = 63109;
constexpr UINT kCenter = 63112;
constexpr UINT kZoomIn = 63113;
constexpr UINT kZoomOut = 63114;
// Labels, shadow and grid are changed by command, while LabelsVisible, ShadowVisible and
// GridVisible read their state from the globe directly.
constexpr UINT kLabels = 32771;
constexpr UINT kShadow = 32772;
constexpr UINT kGrid = 32773;

// A null pointer becomes an empty string, so the host is never given null.
std::string Text(const char* s) { return s ? s : ""; }

} // namespace

IMPLEMENT_DYNCREATE(CDHTMLExternal, CCmdTarget)

CDHTMLExternal::CDHTMLExternal() { EnableAutomation(); }

CDHTMLExternal::CDHTMLExternal(PaneHost& host) : host_(&host) { EnableAutomation(); }

// Uses the bound host first, otherwise the application's, which is null when the application is
// not an atlas; every method then does nothing or returns its fallback.
PaneHost* CDHTMLExternal::Host() const { return host_ ? host_ : AppPaneHost(); }

PaneGlobe* CDHTMLExternal::Globe() const
{
    PaneHost* host = Host();
    return host ? host->MainGlobe() : nullptr;
}

// Commands go through the host, so nothing is sent without a main window.
void CDHTMLExternal::SendCommand(UINT id)
{
    if (PaneHost* host = Host())
        host->SendCommand(id);
}

// The main window is closed through the host, not by a command id.
void CDHTMLExternal::Quit()
{
    if (PaneHost* host = Host())
        host->CloseMainWindow();
}

void CDHTMLExternal::RotateLeft() { SendCommand(kRotateLeft); }
void CDHTMLExternal::RotateRight() { SendCommand(kRotateRight); }
void CDHTMLExternal::DisplayLabels() { SendCommand(kLabels); }

// Each globe query falls back to FALSE, zero or -1 when pane 0 holds no globe view.
BOOL CDHTMLExternal::LabelsVisible()
{
    PaneGlobe* globe = Globe();
    return globe ? globe->LabelsOn() : FALSE;
}

void CDHTMLExternal::LoadURLMainWindow(const char* url)
{
    if (PaneHost* host = Host())
        host->LoadURLMainWindow(Text(url));
}

void CDHTMLExternal::DisplayGrid() { SendCommand(kGrid); }

BOOL CDHTMLExternal::GridVisible()
{
    PaneGlobe* globe = Globe();
    return globe ? globe->GridOn() : FALSE;
}

void CDHTMLExternal::DisplayShadow() { SendCommand(kShadow); }

BOOL CDHTMLExternal::ShadowVisible()
{
    PaneGlobe* globe = Globe();
    return globe ? globe->ShadowOn() : FALSE;
}

LONG CDHTMLExternal::GetSliderPos()
{
    PaneGlobe* globe = Globe();
    return globe ? globe->GetSliderPos() : 0;
}

void CDHTMLExternal::SetSliderPos(LONG pos)
{
    if (PaneGlobe* globe = Globe())
        globe->SetSliderPos(pos);
}

void CDHTMLExternal::RotateUp() { SendCommand(kRotateUp); }
void CDHTMLExternal::RotateDown() { SendCommand(kRotateDown); }
void CDHTMLExternal::ZoomIn() { SendCommand(kZoomIn); }
void CDHTMLExternal::ZoomOut() { SendCommand(kZoomOut); }
void CDHTMLExternal::MoveLeft() { SendCommand(kMoveLeft); }
void CDHTMLExternal::MoveRight() { SendCommand(kMoveRight); }
void CDHTMLExternal::Orbital() { SendCommand(kOrbital); }
void CDHTMLExternal::CenterOn() { SendCommand(kCenter); }

void CDHTMLExternal::ShowWindow(const char* name)
{
    if (PaneHost* host = Host())
        host->ShowNamedWindow(Text(name), TRUE);
}

void CDHTMLExternal::HideWindow(const char* name)
{
    if (PaneHost* host = Host())
        host->ShowNamedWindow(Text(name), FALSE);
}

BOOL CDHTMLExternal::IsWindowVisible(const char* name)
{
    PaneHost* host = Host();
    return host ? host->IsNamedWindowVisible(Text(name)) : FALSE;
}

// The named window is navigated at once, and the same name and URL are also left as the deferred
// request, replacing any request waiting in the program's slot.
void CDHTMLExternal::NavigateWindow(const char* name, const char* url)
{
    PaneHost* host = Host();
    if (!host)
        return;
    std::string window = Text(name);
    host->NavigateNamedWindow(window, Text(url));
    host->DeferNavigateWindow(window, Text(url));
}

// The short pane number widens to the host's int; the page opens at the program's next idle pass,
// not during this call.
void CDHTMLExternal::PaneNavigate(short pane, const char* url)
{
    if (PaneHost* host = Host())
        host->DeferPaneNavigate(pane, Text(url));
}

// The same deferral serves a globe request for any pane, whereas the "_SP_" URL command always
// targets pane 0.
void CDHTMLExternal::PaneLoadGlobe(short pane, const char* text)
{
    if (PaneHost* host = Host())
        host->DeferLoadGlobe(pane, Text(text));
}

void CDHTMLExternal::RotateStop() { SendCommand(kRotateStop); }

void CDHTMLExternal::ShowLayerSet(short set, BOOL on)
{
    if (PaneGlobe* globe = Globe())
        globe->ShowLayerSet(set, on);
}

void CDHTMLExternal::ShowCross(BOOL on, BOOL oneShot)
{
    if (PaneGlobe* globe = Globe())
        globe->ShowCross(on, oneShot);
}

// Reads the set's state and writes its opposite: a set that is on is shown with FALSE, one that is
// off with TRUE.
void CDHTMLExternal::ToggleLayerSet(short set)
{
    if (PaneGlobe* globe = Globe())
        globe->ShowLayerSet(set, !globe->IsLayerSetOn(set));
}

BOOL CDHTMLExternal::LayerSetOn(short set)
{
    PaneGlobe* globe = Globe();
    return globe ? globe->IsLayerSetOn(set) : FALSE;
}

// Latitude and longitude come in degrees and become radians, while the distance passes unchanged
// as metres above the surface. Position and distance are set first, then the scale level is
// recomputed for them, and only then is the globe redrawn, all under a wait cursor.
void CDHTMLExternal::PositionGlobe(float lat, float lon, float dist)
{
    PaneGlobe* globe = Globe();
    if (!globe)
        return;
    BeginWaitCursor();
    globe->SetPosition(lat * kRadiansPerDegree, lon * kRadiansPerDegree);
    globe->SetDistance(dist);
    globe->UpdateScaleLevel();
    globe->Redraw();
    EndWaitCursor();
}

// Uses the same degree conversion; the layer and label number pass through unchanged to the globe
// view.
void CDHTMLExternal::PositionGlobeByLayer(float lat, float lon, short layer, LONG label)
{
    PaneGlobe* globe = Globe();
    if (!globe)
        return;
    BeginWaitCursor();
    globe->PositionByLayer(lat * kRadiansPerDegree, lon * kRadiansPerDegree, layer, label);
    EndWaitCursor();
}

// -1 means no globe view or no gazetteer volume, 0 a point with no label, and any other value the
// label number at that point.
LONG CDHTMLExternal::GetLabelNumber(float lat, float lon)
{
    PaneGlobe* globe = Globe();
    if (!globe || !globe->HasGazetteer())
        return -1;
    return globe->LocateLabel(lat * kRadiansPerDegree, lon * kRadiansPerDegree);
}

// Without a gazetteer the call does nothing, matching GetLabelNumber's -1 in that case.
void CDHTMLExternal::OpenLabelInfo(LONG label)
{
    if (PaneGlobe* globe = Globe(); globe && globe->HasGazetteer())
        globe->OpenLabelInfo(label);
}

// Returns degrees as the globe gives them, or 0 without a globe view.
float CDHTMLExternal::GetLat()
{
    PaneGlobe* globe = Globe();
    return globe ? float(globe->GetLatDegrees()) : 0.0f;
}

float CDHTMLExternal::GetLon()
{
    PaneGlobe* globe = Globe();
    return globe ? float(globe->GetLonDegrees()) : 0.0f;
}

double CDHTMLExternal::GetDistance()
{
    PaneGlobe* globe = Globe();
    return globe ? globe->CamDistance() : 0.0;
}

// Returns -1 both without a globe view and while the view has no globe loaded; the int is narrowed
// to a short.
short CDHTMLExternal::GetGlobeNum()
{
    PaneGlobe* globe = Globe();
    return globe ? static_cast<short>(globe->GlobeNumber()) : -1;
}

void CDHTMLExternal::ResetMeasureTool()
{
    if (PaneGlobe* globe = Globe())
        globe->ResetMeasureTool();
}

void CDHTMLExternal::MoveUp() { SendCommand(kMoveUp); }
void CDHTMLExternal::MoveDown() { SendCommand(kMoveDown); }

// A QueryInterface for kIID is answered with the object's IDispatch, so callers asking for this id
// get the dispatch interface.
bool CDHTMLExternal::AnswersAsDispatch(REFIID iid) const { return iid == kIID; }

CCmdTarget::DispatchTarget CDHTMLExternal::GetDispatchMembers()
{
    using E = CDHTMLExternal;
    // The table is built once, on the first call, and shared by every instance. The number before
    // each name is the DISPID that pages resolve the name to, so renumbering or renaming an entry
    // breaks any script that uses it.
    static const com::DispatchTable<E> table = [] {
        com::DispatchTable<E> t;
        // Methods returning BOOL are marked VT_BOOL for their result, and ShowLayerSet and
        // ShowCross name their parameters with VT_BOOL on the BOOL ones; the other entries give
        // only id, name and member.
        t.Call(1, "Quit", &E::Quit)
            .Call(2, "RotateLeft", &E::RotateLeft)
            .Call(3, "RotateRight", &E::RotateRight)
            .Call(4, "DisplayLabels", &E::DisplayLabels)
            .Call(5, "LabelsVisible", &E::LabelsVisible, {}, VT_BOOL)
            .Call(6, "LoadURLMainWindow", &E::LoadURLMainWindow)
            .Call(7, "DisplayGrid", &E::DisplayGrid)
            .Call(8, "GridVisible", &E::GridVisible, {}, VT_BOOL)
            .Call(9, "DisplayShadow", &E::DisplayShadow)
            .Call(10, "ShadowVisible", &E::ShadowVisible, {}, VT_BOOL)
            .Call(11, "GetSliderPos", &E::GetSliderPos)
            .Call(12, "SetSliderPos", &E::SetSliderPos)
            .Call(13, "RotateUp", &E::RotateUp)
            .Call(14, "RotateDown", &E::RotateDown)
            .Call(15, "ZoomIn", &E::ZoomIn)
            .Call(16, "ZoomOut", &E::ZoomOut)
            .Call(17, "MoveLeft", &E::MoveLeft)
            .Call(18, "MoveRight", &E::MoveRight)
            .Call(19, "Orbital", &E::Orbital)
            .Call(20, "CenterOn", &E::CenterOn)
            .Call(21, "ShowWindow", &E::ShowWindow)
            .Call(22, "HideWindow", &E::HideWindow)
            .Call(23, "IsWindowVisible", &E::IsWindowVisible, {}, VT_BOOL)
            .Call(24, "NavigateWindow", &E::NavigateWindow)
            .Call(25, "PaneNavigate", &E::PaneNavigate)
            .Call(26, "PaneLoadGlobe", &E::PaneLoadGlobe)
            .Call(27, "RotateStop", &E::RotateStop)
            .Call(28, "ShowLayerSet", &E::ShowLayerSet, {{"set"}, {"on", VT_BOOL}})
            .Call(29, "ShowCross", &E::ShowCross, {{"on", VT_BOOL}, {"oneShot", VT_BOOL}})
            .Call(30, "ToggleLayerSet", &E::ToggleLayerSet)
            .Call(31, "LayerSetOn", &E::LayerSetOn, {}, VT_BOOL)
            .Call(32, "PositionGlobe", &E::PositionGlobe)
            .Call(33, "PositionGlobeByLayer", &E::PositionGlobeByLayer)
            .Call(34, "GetLabelNumber", &E::GetLabelNumber)
            .Call(35, "OpenLabelInfo", &E::OpenLabelInfo)
            .Call(36, "GetLat", &E::GetLat)
            .Call(37, "GetLon", &E::GetLon)
            .Call(38, "GetDistance", &E::GetDistance)
            .Call(39, "GetGlobeNum", &E::GetGlobeNum)
            .Call(40, "ResetMeasureTool", &E::ResetMeasureTool)
            .Call(41, "MoveUp", &E::MoveUp)
            .Call(42, "MoveDown", &E::MoveDown);
        return t;
    }();
    // Ties the shared table to this instance to form the dispatch target.
    return AfxDispatchTarget(this, table);
}
