// The atlas program's globe view host.
#include "atlas/atlas_globe_host.h"

#include "atlas/atlas_app.h"
#include "atlas/float_frame.h"
#include "atlas/main_frame.h"
#include "atlas/window_names.h"
#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "panes/user_locator.h"
#include "platform/ansi.h"

// Null when there is no app, its main window is not a CMainFrame, or that frame is not live. Every
// method here then does nothing or returns a fixed default.
CMainFrame* AtlasGlobeHost::Frame()
{
    CWinApp* app = AfxGetApp();
    CMainFrame* frame = app ? DYNAMIC_DOWNCAST(CMainFrame, app->m_pMainWnd) : nullptr;
    return frame && CMainFrame::IsLive(frame) ? frame : nullptr;
}

std::string AtlasGlobeHost::ResolvePath(const std::string& name) { return CurrentDataPaths().ResolvePath(name); }

std::string AtlasGlobeHost::MakeSavePath(const std::string& name)
{
    std::string path = name;
    CurrentDataPaths().MakeSavePath(path);
    return path;
}

bool AtlasGlobeHost::DecimalCoordinates()
{
    CMainFrame* frame = Frame();
    return frame && frame->decimalCoords != 0;
}

std::string AtlasGlobeHost::ResolveHtmlPath(const std::string& name) { return ::ResolveHtmlPath(name); }

// Example with HdPath "C:\ATLAS\": "maps\x.dat" found on the hard disk resolves to
// "C:\ATLAS\MAPS\X.DAT". That starts with the folder, so it is returned. If the name is found
// nowhere it resolves to "MAPS\X.DAT", and the result is empty.
std::string AtlasGlobeHost::ResolveDataFilePath(const std::string& name)
{
    const DataPaths& paths = CurrentDataPaths();
    std::string resolved = paths.ResolvePath(name);
    // A name found nowhere resolves to itself, a file of the current folder: not a data file.
    auto under = [&resolved](const std::string& folder) {
        // The comparison ignores case. An empty folder is skipped, since every path would start
        // with it.
        return !folder.empty() && ansi::ToUpper(resolved).rfind(ansi::ToUpper(folder), 0) == 0;
    };
    return under(paths.HdPath) || under(paths.CdPath) ? resolved : std::string();
}

void AtlasGlobeHost::NavigateInfoWindow(const std::string& url)
{
    if (CMainFrame* frame = Frame())
        frame->NavigateNamedWindow(kInfoWindow, url);
}

void AtlasGlobeHost::WriteInfoWindowHtml(const std::string& html)
{
    if (CMainFrame* frame = Frame())
        frame->WriteNamedWindowHtml(kInfoWindow, html);
}

void AtlasGlobeHost::ShowLabelInfo(const PickedLabel& label)
{
    CMainFrame* frame = Frame();
    C3dView* globe = frame ? frame->GlobePane() : nullptr;
    if (!globe)
        return;
    // The page appears beside the globe; the window the user clicked in stays the active one, so
    // the keyboard and the menu keys stay with it.
    HWND active = ::GetActiveWindow();
    // ShowPickedLabelInfo may activate another window. The earlier active window is restored only
    // if it still exists and has lost activation.
    globe->ShowPickedLabelInfo(label);
    if (active && ::IsWindow(active) && ::GetActiveWindow() != active)
        ::SetActiveWindow(active);
}

bool AtlasGlobeHost::DistanceInMiles()
{
    CMainFrame* frame = Frame();
    return frame && frame->milesFlag != 0;
}

COLORREF AtlasGlobeHost::ScaleColour()
{
    CMainFrame* frame = Frame();
    // Without a frame the colour falls back to red, the same colour ReadFrameSettings starts a
    // scale block from.
    return frame ? frame->scaleColour : RGB(255, 0, 0);
}

IDispatch* AtlasGlobeHost::GetMeasurePageFunction(const char* name)
{
    CMainFrame* frame = Frame();
    // Null when there is no frame or no measure-tool view of this class; the named script object
    // is then never looked up.
    auto* page = frame ? frame->NamedView<CCtrlPaletteView>(kMeasureToolWindow) : nullptr;
    return page ? page->GetScriptObject(name) : nullptr;
}

// Makes the same frame checks as Frame(). It also requires the named window to be visible and its
// view to have a window, so the More Info commands below act only on a page the user can see.
CCtrlPaletteView* FindVisibleHtmlWindow(const std::string& name)
{
    CWinApp* app = AfxGetApp();
    CMainFrame* frame = app ? DYNAMIC_DOWNCAST(CMainFrame, app->m_pMainWnd) : nullptr;
    if (!frame || !CMainFrame::IsLive(frame) || !frame->IsNamedWindowVisible(name))
        return nullptr;
    auto* page = frame->NamedView<CCtrlPaletteView>(name);
    return page && page->m_hWnd ? page : nullptr;
}

bool AtlasGlobeHost::MoreInfoVisible() { return FindVisibleHtmlWindow(kMoreInfoWindow) != nullptr; }

void AtlasGlobeHost::SelectAllInMoreInfo()
{
    if (CCtrlPaletteView* page = FindVisibleHtmlWindow(kMoreInfoWindow))
        page->SelectAll();
}

void AtlasGlobeHost::PrintMoreInfo()
{
    if (CCtrlPaletteView* page = FindVisibleHtmlWindow(kMoreInfoWindow))
        page->PrintPage();
}

void AtlasGlobeHost::CopyMoreInfo()
{
    if (CCtrlPaletteView* page = FindVisibleHtmlWindow(kMoreInfoWindow))
        page->CopySelection();
}

void AtlasGlobeHost::RefreshLocators()
{
    if (CMainFrame* frame = Frame())
        frame->RefreshLocators();
}

void AtlasGlobeHost::RefreshUserLocator()
{
    CMainFrame* frame = Frame();
    // Does nothing when the user locator window is absent or is not a CULocator.
    if (auto* locator = frame ? frame->NamedView<CULocator>(kUserLocatorWindow) : nullptr)
        locator->RefreshKeepSelection();
}
