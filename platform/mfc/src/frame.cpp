// Frame windows: creation from resources, the client pane and status bar layout, the active view,
// command routing, update handlers of popup menus, the message pane, and closing.
#include "platform/mfc/frame.h"

#include "platform/mfc/app.h"
#include "platform/mfc/doc.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/miniframe.h"
#include "platform/mfc/resources.h"
#include "platform/mfc/statusbar.h"
#include "state.h"

#include <algorithm>
#include <vector>

// Frames are made by class at run time through this macro. Commands for the status bar, next pane
// and previous pane reach the handlers in the message map below. Other ids reach them only through
// the routing in OnCmdMsg.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_WM_EXITMENULOOP()
    ON_WM_MENUSELECT()
    ON_WM_NCACTIVATE()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_COMMAND(ID_NEXT_PANE, OnNextPane)
    ON_COMMAND(ID_PREV_PANE, OnPrevPane)
    ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPane)
    ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPane)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // The frame leaves the shared frames list here as well as in OnDestroy, so a frame deleted at
    // any point leaves no pointer behind in it. Erasing a pointer that is not in the list does
    // nothing.
    auto& frames = AfxState().frames;
    std::erase(frames, this);
    // The frame owns the accelerator table that LoadFrame loads, so it is freed together with the
    // frame.
    if (m_hAccelTable)
        DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class named by the caller is kept; only a missing one falls back to the frame class.
    if (!cs.lpszClass)
        cs.lpszClass = AFX_FRAME_CLASS;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle, CCreateContext* context)
{
    HMENU menu = nullptr;
    if (menuName) {
        // The pointer's value is read as an integer resource id, in the form LoadFrame passes
        // through MAKEINTRESOURCE. A menu that fails to load stops creation before any window
        // exists.
        menu = mfc::LoadMenuResource(UINT(reinterpret_cast<uintptr_t>(menuName)));
        if (!menu)
            return FALSE;
    }
    m_hMenuDefault = menu;
    if (windowName)
        m_strTitle = windowName;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, w = CW_USEDEFAULT, h = CW_USEDEFAULT;
    // rectDefault leaves all four values at CW_USEDEFAULT. Any other rectangle is turned into a
    // position and a size, e.g. (10,20,110,70) gives x=10, y=20, w=100, h=50.
    if (CRect(rect) != rectDefault) {
        // Sides are worked out in 64 bits: a rectangle spanning more than the int range would
        // overflow, and no window is that large anyway.
        auto side = [](LONG from, LONG to) { return int(std::clamp<int64_t>(int64_t(to) - from, INT_MIN, INT_MAX)); };
        x = rect.left;
        y = rect.top;
        w = side(rect.left, rect.right);
        h = side(rect.top, rect.bottom);
    }
    if (!CreateEx(exStyle, className, windowName, style, x, y, w, h, parent ? parent->m_hWnd : nullptr, menu,
                  context)) {
        // The window never took the menu; the frame object itself is gone (PostNcDestroy).
        if (menu && ::IsMenu(menu))
            ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    CString title;
    title.LoadString(resourceId);
    // Only the text before the first newline becomes the title; a resource string "Editor\nDoc"
    // gives "Editor".
    int newline = title.Find('\n');
    if (newline >= 0)
        title = title.Left(newline);
    m_strTitle = title;
    // A table that is already set, for example by a derived frame, is kept rather than replaced.
    if (!m_hAccelTable)
        m_hAccelTable = mfc::LoadAcceleratorResource(resourceId);
    // The menu is asked for only when a menu resource with the same id exists; otherwise the frame
    // has no menu.
    LPCSTR menuName = mfc::HasMenu(resourceId) ? MAKEINTRESOURCE(resourceId) : nullptr;
    return Create(nullptr, m_strTitle, style, rectDefault, parent, menuName, 0, context);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The frame is registered in the shared list as soon as its window exists. OnDestroy and the
    // destructor take it out again.
    AfxState().frames.push_back(this);
    auto* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
    // When the client cannot be made, this returns -1, which makes window creation fail.
    if (!OnCreateClient(cs, context))
        return -1;
    // The idle message is posted rather than sent, so it is handled only after creation has
    // returned.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // A view is made only when the context names a view class; without one the client area stays
    // empty and creation still succeeds.
    if (context && context->m_pNewViewClass) {
        if (!CreateView(context, AFX_IDW_PANE_FIRST))
            return FALSE;
    }
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    // An object that is not a window is deleted here, and no view results.
    CObject* object = context->m_pNewViewClass->CreateObject();
    CWnd* view = DYNAMIC_DOWNCAST(CWnd, object);
    if (!view) {
        delete object;
        return nullptr;
    }
    // A failed creation has deleted the view already.
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, id, context))
        return nullptr;
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (view == old)
        return;
    m_pViewActive = view;
    if (!notify)
        return;
    if (old)
        old->OnActivateView(FALSE, view, old);
    // The new view is told of its activation only if the old view's OnActivateView has not already
    // switched the active view to another one.
    if (view && view == m_pViewActive)
        view->OnActivateView(TRUE, view, old);
}

// The status bar, when visible, is docked at the bottom at its own height, and the pane fills the
// rest of the client area. With a client area 400 tall and a bar 20 tall, the bar goes to y=380
// and the pane gets 380. If the bar is taller than the client area, the pane's height is clamped
// to 0.
void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd)
        return;
    RECT c{};
    GetClientRect(&c);
    HWND bar = ::GetDlgItem(m_hWnd, int(AFX_IDW_STATUS_BAR));
    if (bar && (::GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE)) {
        RECT br{};
        ::GetWindowRect(bar, &br);
        int height = br.bottom - br.top;
        ::MoveWindow(bar, c.left, c.bottom - height, c.right - c.left, height, TRUE);
        c.bottom -= height;
    }
    HWND pane = ::GetDlgItem(m_hWnd, int(AFX_IDW_PANE_FIRST));
    if (pane)
        ::MoveWindow(pane, c.left, c.top, c.right - c.left, std::max<int>(0, c.bottom - c.top), TRUE);
}

void CFrameWnd::ActivateFrame(int showCommand)
{
    // -1 stands for showing the window in the plain way.
    ShowWindow(showCommand == -1 ? SW_SHOW : showCommand);
    BringWindowToTop();
}

CWnd* CFrameWnd::GetMessageBar() const
{
    // Only a child that has an attached object is found, so a bare window with the bar's id gives
    // null.
    return CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, int(AFX_IDW_STATUS_BAR)));
}

void CFrameWnd::SetMessageText(LPCSTR text)
{
    CWnd* bar = GetMessageBar();
    // A status bar gets the text in its first pane, with null shown as empty text. Any other bar
    // window gets it as its window text.
    if (auto* status = DYNAMIC_DOWNCAST(CStatusBar, bar))
        status->SetPaneText(0, text ? text : "");
    else if (bar)
        bar->SetWindowText(text);
}

void CFrameWnd::SetMessageText(UINT stringId)
{
    CString text;
    GetMessageString(stringId, text);
    SetMessageText(text);
}

void CFrameWnd::GetMessageString(UINT id, CString& text) const
{
    text.LoadString(id);
    int newline = text.Find('\n');
    if (newline >= 0)
        text = text.Left(newline);
}

// A command goes first to the active view, then to the frame's own map, then to the application.
// Routing stops at the first of them that handles it.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CView* view = m_pViewActive) {
        if (view->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    }
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    // Only keyboard messages are translated, and only when the frame has a table. A match is sent
    // as a command to the frame.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable)
        return ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg) ? TRUE : FALSE;
    return FALSE;
}

// Frames delete themselves once their window is gone, so they must be allocated on the heap.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnDestroy()
{
    std::erase(AfxState().frames, this);
    // The views are destroyed along with the frame, so the active-view pointer is cleared rather
    // than left dangling.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnSize(UINT type, int, int)
{
    // The default handling runs first so that the client area already has its new size. A
    // minimized frame is not laid out.
    Default();
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* old)
{
    if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd))
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(old);
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    Default();
    if (sysMenu || !popup)
        return;
    CCmdUI ui;
    ui.m_pMenu = popup;
    for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
        UINT id = popup->GetMenuItemID(i);
        // GetMenuItemID gives 0 for a separator and -1 for an item that opens a submenu.
        if (id == 0 || id == UINT(-1))
            continue; // separators and submenus
        ui.m_nIndex = UINT(i);
        ui.m_nIndexMax = UINT(popup->GetMenuItemCount());
        ui.m_nID = id;
        // System commands have no handlers here; they stay as they are.
        ui.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

void CFrameWnd::OnExitMenuLoop(BOOL) { SetMessageText(AFX_IDS_IDLEMESSAGE); }

void CFrameWnd::OnMenuSelect(UINT itemId, UINT flags, HMENU menu)
{
    // Windows reports a closed menu with flags of 0xFFFF and a null menu handle.
    if (flags == 0xFFFF && !menu)
        return; // the menu closed: the end of the loop puts the idle message back
    if (itemId == 0 || (flags & (MF_POPUP | MF_SEPARATOR)))
        SetMessageText("");
    else
        SetMessageText(itemId);
}

BOOL CFrameWnd::OnNcActivate(BOOL active)
{
    // One of this frame's synchronised mini frames being active keeps this caption active too.
    HWND now = ::GetActiveWindow();
    auto* mini = DYNAMIC_DOWNCAST(CMiniFrameWnd, CWnd::FromHandlePermanent(now));
    // The caption stays active if this frame is being activated, or if the newly active window is
    // a synchronised mini frame owned by this frame. Windows is then told the chosen state, and
    // TRUE is always returned.
    bool keep = active || (mini && (mini->GetStyle() & MFS_SYNCACTIVE) && ::GetWindow(now, GW_OWNER) == m_hWnd);
    captionActive_ = keep;
    DefWindowProc(WM_NCACTIVATE, keep, 0);
    CMiniFrameWnd::SyncCaptions(m_hWnd);
    return TRUE;
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    // A string in lParam is shown in preference to the string id in wParam.
    if (lParam)
        SetMessageText(reinterpret_cast<LPCSTR>(lParam));
    else
        SetMessageText(UINT(wParam));
    return 0;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) { return 0; }

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui)
{
    // The command id doubles as the bar's child window id. Without such a child, routing continues
    // so that something else can set the menu item.
    HWND bar = ::GetDlgItem(m_hWnd, int(ui->m_nID));
    if (!bar) {
        ui->ContinueRouting();
        return;
    }
    ui->SetCheck((::GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnBarCheck(UINT id)
{
    HWND bar = ::GetDlgItem(m_hWnd, int(id));
    // Returning FALSE for a command handled through ON_COMMAND_EX lets routing go on to other
    // handlers.
    if (!bar)
        return FALSE;
    bool visible = (::GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE) != 0;
    ::ShowWindow(bar, visible ? SW_HIDE : SW_SHOW);
    RecalcLayout();
    return TRUE;
}

// Children are walked in order of control id; the stable sort keeps windows with the same id in
// their original order. Visible views are collected and hidden ones skipped. Windows that are
// neither views nor frames, such as containers, are searched recursively. Nested frames and the
// children of views are not entered.
static void CollectViews(HWND parent, std::vector<CView*>& views)
{
    std::vector<HWND> children;
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    std::stable_sort(children.begin(), children.end(),
                     [](HWND a, HWND b) { return ::GetDlgCtrlID(a) < ::GetDlgCtrlID(b); });
    for (HWND c : children) {
        if (auto* v = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(c))) {
            if (::IsWindowVisible(c))
                views.push_back(v);
        } else if (!DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(c))) {
            CollectViews(c, views);
        }
    }
}

void CFrameWnd::ActivateNextView(BOOL previous)
{
    std::vector<CView*> views;
    CollectViews(m_hWnd, views);
    if (views.empty())
        return;
    // Moving wraps around the list. With 3 views and the active one at index 2, next gives
    // (2+1)%3=0 and previous gives (2+2)%3=1. When no view in the list is active, next starts at
    // the first view and previous at the last.
    auto it = std::find(views.begin(), views.end(), m_pViewActive);
    size_t n = views.size();
    size_t next;
    if (it == views.end())
        next = previous ? n - 1 : 0;
    else
        next = (size_t(it - views.begin()) + (previous ? n - 1 : 1)) % n;
    CView* view = views[next];
    SetActiveView(view);
    if (::IsWindow(view->m_hWnd))
        view->SetFocus();
}

void CFrameWnd::OnNextPane() { ActivateNextView(FALSE); }

void CFrameWnd::OnPrevPane() { ActivateNextView(TRUE); }

void CFrameWnd::OnUpdateNextPane(CCmdUI* ui)
{
    std::vector<CView*> views;
    CollectViews(m_hWnd, views);
    // Switching panes is enabled only when there are at least two visible views.
    ui->Enable(views.size() > 1);
}
