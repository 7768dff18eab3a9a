// The main frame: creation, command routing through pane 0, named windows, panes and the commands
// of the View and User Labels menus.
#include "atlas/main_frame.h"

#include "atlas/atlas_app.h"
#include "atlas/atlas_context.h"
#include "atlas/float_frame.h"
#include "atlas/host_callback.h"
#include "atlas/resource_ids.h"
#include "atlas/splitter_ex.h"
#include "atlas/window_names.h"
#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "panes/planet_labels.h"
#include "panes/user_locator.h"
#include "platform/ansi.h"
#include "platform/mfc/doc.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/splitter.h"

#include <set>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_COMMAND(ID_VIEW_GLOBE_CONTROL, OnViewGlobeControl)
    ON_UPDATE_COMMAND_UI(ID_VIEW_GLOBE_CONTROL, OnUpdateViewGlobeControl)
    ON_COMMAND(ID_VIEW_LOCATOR, OnViewLocator)
    ON_UPDATE_COMMAND_UI(ID_VIEW_LOCATOR, OnUpdateViewLocator)
    ON_COMMAND(ID_VIEW_MEASURE_TOOL, OnViewMeasureTool)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MEASURE_TOOL, OnUpdateViewMeasureTool)
    ON_COMMAND(ID_HOME_PAGE, OnHomePage)
    ON_UPDATE_COMMAND_UI(ID_HOME_PAGE, OnUpdateGlobePane)
    ON_COMMAND(ID_ADD_USER_LABEL, OnAddUserLabel)
    ON_UPDATE_COMMAND_UI(ID_ADD_USER_LABEL, OnUpdateAddUserLabel)
    ON_COMMAND(ID_VIEW_USER_LABELS, OnViewUserLabels)
    ON_UPDATE_COMMAND_UI(ID_VIEW_USER_LABELS, OnUpdateViewUserLabels)
    ON_COMMAND(ID_SHOW_INFO, OnShowInfo)
    ON_COMMAND(ID_ADD_BOOKMARK, OnAddBookmark)
    ON_UPDATE_COMMAND_UI(ID_ADD_BOOKMARK, OnUpdateAddBookmark)
    ON_COMMAND(ID_DELETE_BOOKMARK, OnDeleteBookmark)
    ON_UPDATE_COMMAND_UI(ID_DELETE_BOOKMARK, OnUpdateDeleteBookmark)
    ON_COMMAND_RANGE(ID_BOOKMARK_FIRST, ID_BOOKMARK_LAST, OnBookmark)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_COORDS, OnUpdateCoords)
END_MESSAGE_MAP()

namespace {

// Each constructor adds the frame to this set and each destructor removes it, so IsLive can tell
// whether a stored frame pointer still names a living object. The set is held in the atlas
// context, not in the frame.
std::set<const CMainFrame*>& LiveFrames() { return TheAtlasContext().liveFrames; }

// The status bar has a stretching message area first, then the coordinates pane that
// OnUpdateCoords fills with text.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_COORDS};

} // namespace

CMainFrame::CMainFrame() { LiveFrames().insert(this); }

CMainFrame::~CMainFrame()
{
    // The frame leaves the live set before its owned objects are deleted, so any IsLive check made
    // during the deletions below already reports it as gone.
    LiveFrames().erase(this);
    // The floating windows are owned by the frame's window and went with it; the objects stay ours.
    for (auto& [name, window] : NamedWindowMap)
        delete window;
    NamedWindowMap.clear();
    // Windows whose name was already taken in the layout are kept in this list by
    // BuildFloatingWindows and freed the same way as the named ones.
    for (CFloatFrame* window : duplicateWindows_)
        delete window;
    duplicateWindows_.clear();
    // BuildLayoutNode allocates every splitter with new and records it here, whether or not its
    // window was created, so each one is freed here.
    for (CSplitterEx* splitter : splitters)
        delete splitter;
    splitters.clear();
}

bool CMainFrame::IsLive(const CMainFrame* frame) { return LiveFrames().count(frame) != 0; }

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // The style is replaced rather than extended: the frame opens maximized with the standard
    // overlapped decorations and the document title in its caption.
    cs.style = WS_MAXIMIZE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    // The sunken client edge is removed from the extended style after the base class has filled it
    // in.
    cs.dwExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Returning -1 from OnCreate stops the frame's creation, so a missing status bar or indicator
    // set fails the whole window.
    if (!statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return -1;
    if (!statusBar.SetIndicators(kIndicators, int(std::size(kIndicators))))
        return -1;
    // Bookmarks are read before the menu is scanned, so the appended items below already list
    // them.
    LoadBookmarks("bm.bin");

    CMenu* menu = GetMenu();
    int count = menu ? menu->GetMenuItemCount() : 0;
    // The scan looks for the top-level item captioned exactly Bookmarks. The items that popup
    // already has stay fixed, and bookmark entries follow them. Example: a popup with 3 fixed
    // items gives the first bookmark the id ID_BOOKMARK_FIRST + 3.
    for (int position = 0; position < count; ++position) {
        CString text;
        menu->GetMenuString(UINT(position), text, MF_BYPOSITION);
        if (text.str() != "Bookmarks")
            continue;
        if (CMenu* popup = menu->GetSubMenu(position)) {
            fixedBookmarkItems = popup->GetMenuItemCount();
            AppendBookmarkItems(fixedBookmarkItems, popup);
            // The position and flag are kept for RebuildBookmarkItems. Without a match the flag
            // stays unset and bookmark items are never rebuilt.
            bookmarksMenuPosition = position;
            hasBookmarksMenu = true;
        }
        break;
    }
    RecalcLayout();
    return 0;
}

// The empty body overrides the base handler, so gaining focus is not passed on to any pane.
void CMainFrame::OnSetFocus(CWnd*) {}

void CMainFrame::OnClose()
{
    // Inside a page's callback the views must outlive the call: close once it has returned.
    if (HostCallbackDepth() > 0) {
        // The close request is posted again instead of handled now. OnClose then runs once the
        // callback has returned and the depth is back to zero.
        PostMessage(WM_CLOSE);
        return;
    }
    CFrameWnd::OnClose();
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Pane 0 sees every command first, so a handler in the main view wins over the frame's own
    // map. Normal frame routing runs only when that view declines the command.
    auto pane = PaneMap.find(0);
    if (pane != PaneMap.end() && pane->second && pane->second->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

C3dView* CMainFrame::GlobePane() const
{
    auto pane = PaneMap.find(0);
    if (pane == PaneMap.end())
        return nullptr;
    // The result is null when pane 0 is missing or currently holds another kind of view, such as
    // an HTML page. The update handlers below use this to disable globe commands.
    return DYNAMIC_DOWNCAST(C3dView, pane->second);
}

CCtrlPaletteView* CMainFrame::HtmlViewOf(CWnd* window) { return DYNAMIC_DOWNCAST(CCtrlPaletteView, window); }

// ---- named windows --------------------------------------------------------------------------

CFloatFrame* CMainFrame::FindNamedWindow(const std::string& name) const
{
    // The lookup uses the upper-cased name, so a mixed-case request finds the same entry as its
    // upper-case form.
    auto found = NamedWindowMap.find(ansi::ToUpper(name));
    return found == NamedWindowMap.end() ? nullptr : found->second;
}

CView* CMainFrame::NamedWindowView(const std::string& name) const
{
    CFloatFrame* window = FindNamedWindow(name);
    // A window object whose creation failed has no handle, so it yields no view.
    return window && window->m_hWnd ? window->GetActiveView() : nullptr;
}

void CMainFrame::ShowNamedWindow(const std::string& name, BOOL show)
{
    CFloatFrame* window = FindNamedWindow(name);
    if (!window)
        return;
    // Showing or hiding the measure tool window also starts or stops the globe's measure mode.
    // Without a globe pane this window is neither shown nor hidden.
    if (ansi::ToUpper(name) == kMeasureToolWindow) {
        C3dView* globe = GlobePane();
        if (!globe)
            return;
        if (show)
            globe->StartMeasureTool();
        else
            globe->StopMeasureTool();
    }
    // Only a window that was actually created changes visibility. A map entry without a handle is
    // left as it is.
    if (window->m_hWnd)
        window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CMainFrame::IsNamedWindowVisible(const std::string& name) const
{
    CFloatFrame* window = FindNamedWindow(name);
    return window && window->m_hWnd && window->IsWindowVisible();
}

void CMainFrame::NavigateNamedWindow(const std::string& name, const std::string& url)
{
    CFloatFrame* window = FindNamedWindow(name);
    if (!window)
        return;
    // The HTML view class is set on the window before its view is fetched. If the active view is
    // still not an HTML view, nothing is navigated, but the window is shown anyway.
    window->SetViewClass(RUNTIME_CLASS(CCtrlPaletteView));
    if (auto* html = NamedView<CCtrlPaletteView>(name))
        html->Navigate2(ResolveHtmlPath(url).c_str());
    ShowNamedWindow(name, TRUE);
}

void CMainFrame::WriteNamedWindowHtml(const std::string& name, const std::string& html)
{
    CFloatFrame* window = FindNamedWindow(name);
    if (!window)
        return;
    window->SetViewClass(RUNTIME_CLASS(CCtrlPaletteView));
    if (auto* view = NamedView<CCtrlPaletteView>(name))
        view->SetPendingHtml(html.c_str());
    ShowNamedWindow(name, TRUE);
}

// ---- panes ----------------------------------------------------------------------------------

void CMainFrame::NavigatePane(short pane, const std::string& url)
{
    if (PaneMap.find(pane) == PaneMap.end())
        return;
    // The pane is turned into an HTML view first. ReplacePaneView leaves it untouched when it
    // already is one.
    ReplacePaneView(pane, RUNTIME_CLASS(CCtrlPaletteView));
    // If the swap failed, the pane holds a view of its old class again, the downcast yields null,
    // and nothing navigates.
    if (CCtrlPaletteView* html = HtmlViewOf(PaneMap[pane]))
        html->Navigate2(ResolveHtmlPath(url).c_str());
}

void CMainFrame::LoadURLMainWindow(const std::string& url)
{
    // The tool windows that work on the globe are hidden before pane 0 becomes a page.
    ShowNamedWindow(kPaletteWindow, FALSE);
    ShowNamedWindow(kLocatorWindow, FALSE);
    ShowNamedWindow(kUserLocatorWindow, FALSE);
    ReplacePaneView(0, RUNTIME_CLASS(CCtrlPaletteView));
    auto pane = PaneMap.find(0);
    if (pane == PaneMap.end())
        return;
    if (CCtrlPaletteView* html = HtmlViewOf(pane->second))
        html->Navigate2(ResolveHtmlPath(url).c_str());
}

void CMainFrame::ReplacePaneView(int pane, CRuntimeClass* viewClass)
{
    auto entry = PaneMap.find(pane);
    // Only a view sitting directly in a splitter cell can be swapped. A top-level view, made by
    // CreateView in BuildLayoutNode, has no splitter parent, so the call returns without change.
    if (entry == PaneMap.end() || !entry->second || !viewClass)
        return;
    CWnd* window = entry->second;
    if (window->IsKindOf(viewClass))
        return;
    CSplitterWnd* splitter = DYNAMIC_DOWNCAST(CSplitterWnd, window->GetParent());
    int row = 0;
    int column = 0;
    if (!splitter || !splitter->IsChildPane(window, &row, &column))
        return;

    CRect client;
    window->GetClientRect(&client);
    CRuntimeClass* oldClass = window->GetRuntimeClass();
    CView* oldView = DYNAMIC_DOWNCAST(CView, window);
    CDocument* document = oldView ? oldView->GetDocument() : nullptr;
    // Auto-delete is switched off so that deleting the document's last view does not destroy it.
    // Afterwards the old flag is restored, or the document is deleted here if no view of it
    // remains.
    BOOL autoDelete = document ? document->m_bAutoDelete : FALSE;
    if (document)
        document->m_bAutoDelete = FALSE;

    // The map entry is cleared before the old view is destroyed, so nothing reads a dead pointer
    // during the swap. It is set to the new pane only at the end, and only when the cell has a
    // pane.
    entry->second = nullptr;
    splitter->DeleteView(row, column);
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    context.m_pCurrentDoc = document;
    context.m_pCurrentFrame = this;
    if (!splitter->CreateView(row, column, viewClass, client.Size(), &context)) {
        // The cell must not stay empty: a view of the old class takes it again.
        context.m_pNewViewClass = oldClass;
        splitter->CreateView(row, column, oldClass, client.Size(), &context);
    }
    if (document) {
        if (document->GetViewCount() == 0)
            delete document;
        else
            document->m_bAutoDelete = autoDelete;
    }
    CWnd* made = splitter->GetPane(row, column);
    if (!made)
        return;
    // After the frame and the splitter have sized the cell, the new view gets OnInitialUpdate
    // here, because the splitter's CreateView does not send it. The new view is then made the
    // active pane.
    if (CFrameWnd* frame = made->GetParentFrame())
        frame->RecalcLayout(TRUE);
    splitter->RecalcLayout();
    if (CView* view = DYNAMIC_DOWNCAST(CView, made))
        view->OnInitialUpdate();
    splitter->SetActivePane(row, column);
    entry->second = made;
}

void CMainFrame::RefreshLocators()
{
    // Both locator lists are reloaded. The user locator is hidden when its reload leaves it empty,
    // and it is never shown here.
    if (auto* labels = NamedView<CPlanetLabels>(kLocatorWindow))
        labels->Reload();
    if (CFloatFrame* userLocator = FindNamedWindow(kUserLocatorWindow)) {
        if (auto* locator = NamedView<CULocator>(kUserLocatorWindow)) {
            // The user locator is pointed at the current globe pane before reloading. That pointer
            // may be null if pane 0 is a page.
            locator->SetGlobe(GlobePane());
            locator->Reload();
            if (locator->GetCount() == 0)
                userLocator->ShowWindow(SW_HIDE);
        }
    }
}

void CMainFrame::OnFloatFrameClosed(CFloatFrame* window)
{
    // Closing the measure tool's window by its caption ends measure mode, the same as hiding it
    // from the menu.
    if (window && window == FindNamedWindow(kMeasureToolWindow)) {
        if (C3dView* globe = GlobePane())
            globe->StopMeasureTool();
    }
}

void CMainFrame::LoadGlobeInPane(int pane, const std::vector<PGParam>& params)
{
    if (PaneMap.find(pane) == PaneMap.end())
        return;
    // The pane becomes a globe view if it is not one already. The load request then goes to that
    // view, and the globe control palette is shown with it.
    ReplacePaneView(pane, RUNTIME_CLASS(C3dView));
    C3dView* view = DYNAMIC_DOWNCAST(C3dView, PaneMap[pane]);
    if (!view)
        return;
    view->LoadGlobeRequest(params);
    ShowNamedWindow(kPaletteWindow, TRUE);
}

// ---- commands -------------------------------------------------------------------------------

void CMainFrame::OnViewGlobeControl() { ShowNamedWindow(kPaletteWindow, !IsNamedWindowVisible(kPaletteWindow)); }

void CMainFrame::OnUpdateViewGlobeControl(CCmdUI* ui)
{
    // Each View command that acts on the globe is enabled only while pane 0 is a globe view.
    ui->Enable(GlobePane() != nullptr);
    ui->SetText(IsNamedWindowVisible(kPaletteWindow) ? "Hide Globe Control" : "Show Globe Control");
}

void CMainFrame::OnViewLocator()
{
    auto* labels = NamedView<CPlanetLabels>(kLocatorWindow);
    if (!labels)
        return;
    CFloatFrame* window = FindNamedWindow(kLocatorWindow);
    // The list is reloaded before every toggle, so showing it presents the current labels.
    labels->Reload();
    window->ShowWindow(window->IsWindowVisible() ? SW_HIDE : SW_SHOW);
}

void CMainFrame::OnUpdateViewLocator(CCmdUI* ui)
{
    ui->Enable(GlobePane() != nullptr);
    ui->SetText(IsNamedWindowVisible(kLocatorWindow) ? "Hide Locator" : "Show Locator");
}

void CMainFrame::OnViewMeasureTool()
{
    // Visibility is read once, before anything changes. When hiding, measure mode stops here, and
    // ShowNamedWindow with FALSE stops it again.
    BOOL visible = IsNamedWindowVisible(kMeasureToolWindow);
    if (visible) {
        if (C3dView* globe = GlobePane())
            globe->StopMeasureTool();
    }
    ShowNamedWindow(kMeasureToolWindow, !visible);
}

void CMainFrame::OnUpdateViewMeasureTool(CCmdUI* ui)
{
    ui->Enable(GlobePane() != nullptr);
    ui->SetText(IsNamedWindowVisible(kMeasureToolWindow) ? "Hide Measure Tool" : "Show Measure Tool");
}

void CMainFrame::OnHomePage()
{
    ShowNamedWindow(kPaletteWindow, FALSE);
    ShowNamedWindow(kInfoWindow, FALSE);
    ShowNamedWindow(kMoreInfoWindow, FALSE);
    if (CFloatFrame* locator = FindNamedWindow(kLocatorWindow)) {
        if (locator->m_hWnd)
            locator->ShowWindow(SW_HIDE);
        if (C3dView* globe = GlobePane())
            globe->StopMeasureTool();
    }
    if (CFloatFrame* userLocator = FindNamedWindow(kUserLocatorWindow)) {
        if (userLocator->m_hWnd)
            userLocator->ShowWindow(SW_HIDE);
    }
    ShowNamedWindow(kMeasureToolWindow, FALSE);
    // Pane 0 returns to the title page. A globe view it held is replaced by an HTML view.
    NavigatePane(0, "Title.htm");
}

void CMainFrame::OnUpdateGlobePane(CCmdUI* ui) { ui->Enable(GlobePane() != nullptr); }

void CMainFrame::OnAddUserLabel()
{
    if (C3dView* globe = GlobePane())
        globe->ToggleAddUserLabelMode();
}

void CMainFrame::OnUpdateAddUserLabel(CCmdUI* ui)
{
    C3dView* globe = GlobePane();
    ui->Enable(globe != nullptr);
    // The check mark mirrors the globe's add-label mode, which OnAddUserLabel toggles.
    ui->SetCheck(globe && globe->userLabels.addUserLabelMode ? 1 : 0);
}

void CMainFrame::OnViewUserLabels()
{
    auto* locator = NamedView<CULocator>(kUserLocatorWindow);
    if (!locator)
        return;
    CFloatFrame* window = FindNamedWindow(kUserLocatorWindow);
    // The locator gets the current globe before reloading, then is shown even if the reload found
    // nothing.
    locator->SetGlobe(GlobePane());
    locator->Reload();
    window->ShowWindow(SW_SHOW);
}

void CMainFrame::OnUpdateViewUserLabels(CCmdUI* ui)
{
    // A count of -1 (no user-label volume yet) leaves the item enabled.
    C3dView* globe = GlobePane();
    ui->Enable(globe && globe->GetUserLabelCount() != 0);
}

// The info window shows the page held in infoPage, turning that window into an HTML view if
// needed.
void CMainFrame::OnShowInfo() { NavigateNamedWindow(kInfoWindow, infoPage); }

void CMainFrame::OnUpdateCoords(CCmdUI* ui)
{
    // The pane has no command: left alone, the framework would disable it, and a disabled pane
    // shows no text.
    ui->Enable(TRUE);
    C3dView* globe = GlobePane();
    // The text is cleared whenever there is no globe window or the cursor lies outside it, so
    // stale coordinates do not linger.
    if (!globe || !globe->m_hWnd) {
        ui->SetText("");
        return;
    }
    POINT cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    globe->GetWindowRect(&window);
    if (!window.PtInRect(cursor)) {
        ui->SetText("");
        return;
    }
    // The cursor is converted to globe client coordinates for FormatCursorPosition. A
    // decimalCoords value of 1 passes true, and any other value passes false.
    globe->ScreenToClient(&cursor);
    ui->SetText(globe->FormatCursorPosition(cursor.x, cursor.y, decimalCoords == 1).c_str());
}
