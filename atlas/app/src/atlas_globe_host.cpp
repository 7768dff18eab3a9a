// The atlas program's globe view host.
#include "atlas/atlas_globe_host.h"

#include "atlas/atlas_app.h"
#include "atlas/float_frame.h"
#include "atlas/main_frame.h"
#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "panes/user_locator.h"
#include "platform/ansi.h"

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

std::string AtlasGlobeHost::ResolveDataFilePath(const std::string& name)
{
    const DataPaths& paths = CurrentDataPaths();
    std::string resolved = paths.ResolvePath(name);
    // A name found nowhere resolves to itself, a file of the current folder: not a data file.
    auto under = [&resolved](const std::string& folder) {
        return !folder.empty() && ansi::ToUpper(resolved).rfind(ansi::ToUpper(folder), 0) == 0;
    };
    return under(paths.HdPath) || under(paths.CdPath) ? resolved : std::string();
}

void AtlasGlobeHost::NavigateInfoWindow(const std::string& url)
{
    if (CMainFrame* frame = Frame())
        frame->NavigateNamedWindow("INFO", url);
}

void AtlasGlobeHost::WriteInfoWindowHtml(const std::string& html)
{
    if (CMainFrame* frame = Frame())
        frame->WriteNamedWindowHtml("INFO", html);
}

void AtlasGlobeHost::ShowLabelInfo(const PickedLabel& label)
{
    CMainFrame* frame = Frame();
    if (C3dView* globe = frame ? frame->GlobePane() : nullptr)
        globe->ShowPickedLabelInfo(label);
}

bool AtlasGlobeHost::DistanceInMiles()
{
    CMainFrame* frame = Frame();
    return frame && frame->milesFlag != 0;
}

COLORREF AtlasGlobeHost::ScaleColour()
{
    CMainFrame* frame = Frame();
    return frame ? frame->scaleColour : RGB(255, 0, 0);
}

IDispatch* AtlasGlobeHost::GetMeasurePageFunction(const char* name)
{
    CMainFrame* frame = Frame();
    CFloatFrame* window = frame ? frame->FindNamedWindow("MeasureTool") : nullptr;
    if (!window || !window->m_hWnd)
        return nullptr;
    CCtrlPaletteView* page = DYNAMIC_DOWNCAST(CCtrlPaletteView, window->GetActiveView());
    return page ? page->GetScriptObject(name) : nullptr;
}

bool AtlasGlobeHost::MoreInfoVisible()
{
    CMainFrame* frame = Frame();
    return frame && frame->IsNamedWindowVisible("Moreinfo");
}

void AtlasGlobeHost::SelectAllInMoreInfo()
{
    CMainFrame* frame = Frame();
    CFloatFrame* window = frame ? frame->FindNamedWindow("Moreinfo") : nullptr;
    CView* page = window && window->m_hWnd ? window->GetActiveView() : nullptr;
    if (page && page->m_hWnd)
        page->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
}

CCtrlPaletteView* AtlasGlobeHost::MoreInfoPage()
{
    CMainFrame* frame = Frame();
    CFloatFrame* window = frame ? frame->FindNamedWindow("Moreinfo") : nullptr;
    if (!window || !window->m_hWnd)
        return nullptr;
    auto* page = DYNAMIC_DOWNCAST(CCtrlPaletteView, window->GetActiveView());
    return page && page->m_hWnd ? page : nullptr;
}

void AtlasGlobeHost::PrintMoreInfo()
{
    if (CCtrlPaletteView* page = MoreInfoPage())
        page->PrintPage();
}

void AtlasGlobeHost::CopyMoreInfo()
{
    if (CCtrlPaletteView* page = MoreInfoPage())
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
    CFloatFrame* window = frame ? frame->FindNamedWindow("USERLOCATOR") : nullptr;
    if (!window || !window->m_hWnd)
        return;
    if (CULocator* locator = DYNAMIC_DOWNCAST(CULocator, window->GetActiveView()))
        locator->RefreshKeepSelection();
}

AtlasGlobeHost& TheAtlasGlobeHost()
{
    static AtlasGlobeHost host;
    return host;
}
