// The atlas program's globe view host.
#include "atlas/atlas_globe_host.h"

#include "atlas/atlas_app.h"
#include "atlas/float_frame.h"
#include "atlas/main_frame.h"
#include "atlas/placeholder_views.h"

CMainFrame* AtlasGlobeHost::Frame()
{
    CWinApp* app = AfxGetApp();
    CMainFrame* frame = app ? DYNAMIC_DOWNCAST(CMainFrame, app->m_pMainWnd) : nullptr;
    return frame && CMainFrame::IsLive(frame) ? frame : nullptr;
}

std::string AtlasGlobeHost::ResolvePath(const std::string& name)
{
    return CurrentDataPaths().ResolvePath(name);
}

std::string AtlasGlobeHost::MakeSavePath(const std::string& name)
{
    std::string path = name;
    CurrentDataPaths().MakeSavePath(path);
    return path;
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

void AtlasGlobeHost::SetStatusText(const std::string& text)
{
    CMainFrame* frame = Frame();
    if (frame && frame->statusBar.m_hWnd)
        frame->statusBar.SetPaneText(0, text.c_str());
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

void AtlasGlobeHost::RefreshLocators()
{
    if (CMainFrame* frame = Frame())
        frame->RefreshLocators();
}

AtlasGlobeHost& TheAtlasGlobeHost()
{
    static AtlasGlobeHost host;
    return host;
}
