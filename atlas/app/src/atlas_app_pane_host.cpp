// The application object as the HTML panes' host: requests go to the pending slot, the rest to the
// main frame.
#include "atlas/atlas_app.h"

#include "atlas/main_frame.h"
#include "globeview/c3d_view.h"
#include "panes/dhtml_external.h"

namespace {

CMainFrame* MainFrame() { return DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd()); }

} // namespace

// Each Defer call fills the one pendingCommand slot, so a request not yet carried out is replaced
// by the next one.
void CAtlasApp::DeferLoadGlobe(int pane, const std::string& text)
{
    pendingCommand.kind = PendingLoadGlobe;
    pendingCommand.pane = pane;
    pendingCommand.text = text;
}

void CAtlasApp::DeferPaneNavigate(int pane, const std::string& url)
{
    pendingCommand.kind = PendingPaneNavigate;
    pendingCommand.pane = pane;
    pendingCommand.text = url;
}

void CAtlasApp::DeferNavigateWindow(const std::string& name, const std::string& url)
{
    pendingCommand.kind = PendingNavigateWindow;
    pendingCommand.windowName = name;
    pendingCommand.text = url;
}

// SendMessage runs the command handler before it returns. A CWnd that has no window handle is
// skipped.
void CAtlasApp::SendCommand(UINT id)
{
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        ::SendMessage(main->m_hWnd, WM_COMMAND, id, 0);
}

void CAtlasApp::CloseMainWindow()
{
    // WM_CLOSE takes the same path as the user closing the frame.
    if (CMainFrame* frame = MainFrame(); frame && frame->m_hWnd)
        ::SendMessage(frame->m_hWnd, WM_CLOSE, 0, 0);
}

void CAtlasApp::LoadURLMainWindow(const std::string& url)
{
    // Without a CMainFrame as main window this and the calls below do nothing, or report FALSE.
    if (CMainFrame* frame = MainFrame())
        frame->LoadURLMainWindow(url);
}

void CAtlasApp::ShowNamedWindow(const std::string& name, BOOL show)
{
    if (CMainFrame* frame = MainFrame())
        frame->ShowNamedWindow(name, show);
}

BOOL CAtlasApp::IsNamedWindowVisible(const std::string& name)
{
    CMainFrame* frame = MainFrame();
    return frame ? frame->IsNamedWindowVisible(name) : FALSE;
}

void CAtlasApp::NavigateNamedWindow(const std::string& name, const std::string& url)
{
    if (CMainFrame* frame = MainFrame())
        frame->NavigateNamedWindow(name, url);
}

// The pane keyed 0 in the frame's PaneMap is taken as the main globe. No frame, or no such entry,
// gives null.
PaneGlobe* CAtlasApp::MainGlobe()
{
    CMainFrame* frame = MainFrame();
    if (!frame)
        return nullptr;
    auto pane = frame->PaneMap.find(0);
    return pane == frame->PaneMap.end() ? nullptr : PaneGlobeOf(pane->second);
}

std::string CAtlasApp::ResolveDataPath(const std::string& path) { return ResolvePath(path); }

CDHTMLExternal* CAtlasApp::ScriptingObject() { return external.get(); }
