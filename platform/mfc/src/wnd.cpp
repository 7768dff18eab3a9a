// CWnd: attaching objects to window handles, the framework's window procedure, message-map dispatch
// and the usual wrappers.
#include "platform/mfc/wnd.h"

#include "platform/mfc/app.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/exception.h"
#include "platform/mfc/frame.h"
#include "platform/mfc/menu.h"
#include "state.h"

#include <vector>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

LPCSTR const AFX_WND_CLASS = "AfxWnd";
LPCSTR const AFX_FRAME_CLASS = "AfxFrameOrView";

// Registers the two framework classes, each with AfxWndProc as its procedure. A class that
// GetClassInfo already finds is left as it is. CreateEx calls this before every creation, so only
// the first call registers anything.
BOOL AfxRegisterFrameworkClasses()
{
    WNDCLASS existing;
    if (!GetClassInfo(nullptr, AFX_WND_CLASS, &existing)) {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &AfxWndProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = AFX_WND_CLASS;
        if (!RegisterClass(&wc))
            return FALSE;
    }
    if (!GetClassInfo(nullptr, AFX_FRAME_CLASS, &existing)) {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &AfxWndProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
        // A system colour index plus one is how a class names a system colour as its background
        // brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
        wc.lpszClassName = AFX_FRAME_CLASS;
        if (!RegisterClass(&wc))
            return FALSE;
    }
    return TRUE;
}

// A class already registered under that name counts as success, whatever its settings.
BOOL AfxRegisterClass(WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName)
        return FALSE;
    WNDCLASS existing;
    if (GetClassInfo(wc->hInstance, wc->lpszClassName, &existing))
        return TRUE;
    return RegisterClass(wc) != 0;
}

namespace {

// Keeps the message being handled for Default() and restores the outer one afterwards.
class CurrentMessageGuard {
public:
    // The outer message is saved first. When a message is sent while another is being handled,
    // Default() then goes back to the outer one afterwards.
    CurrentMessageGuard(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) : saved_(AfxState().current)
    {
        MSG& m = AfxState().current;
        m.hwnd = hwnd;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
    }
    ~CurrentMessageGuard() { AfxState().current = saved_; }

private:
    MSG saved_;
};

// Records whether an update handler disabled a command, touching nothing.
class ProbeCmdUI : public CCmdUI {
public:
    // Only records the handler's answer. OnCommand routes the command only while enabled stays
    // TRUE.
    void Enable(BOOL on) override
    {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetText(LPCSTR) override {}
    BOOL enabled = TRUE;
};

} // namespace

// Every framework window's messages come here. A handle not yet in the map during a CreateEx
// belongs to the object being created; it is attached at its first message, so the creation
// messages reach that object's message map. A handle with no object goes straight to the system
// default.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MfcState& s = AfxState();
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd && s.creating) {
        wnd = s.creating;
        s.creating = nullptr;
        wnd->Attach(hwnd);
    }
    if (!wnd)
        return ::DefWindowProc(hwnd, message, wParam, lParam);
    // While waitCount is above zero, every framework window shows the wait cursor, and the
    // object's own WM_SETCURSOR handling is skipped.
    if (message == WM_SETCURSOR && s.waitCount > 0) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
    }
    LRESULT result = 0;
    {
        CurrentMessageGuard guard(hwnd, message, wParam, lParam);
        // A CException thrown by a handler is reported and deleted here. WM_CREATE then returns
        // -1, which makes creation fail, and other messages return 0. Exceptions of other types
        // pass on; the guard still restores the outer message.
        try {
            result = wnd->WindowProc(message, wParam, lParam);
        } catch (CException* e) {
            AfxReportException(e);
            e->Delete();
            result = message == WM_CREATE ? -1 : 0;
        }
    }
    // Runs only while the object is still attached to this handle. FinishNcDestroy then calls
    // PostNcDestroy, which may delete the object, so nothing after this touches wnd.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == wnd)
        wnd->FinishNcDestroy();
    return result;
}

CWnd::CWnd() = default;

// Only an object still in the permanent map destroys its window. A temporary or detached wrapper
// leaves the window alone.
CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // The object is going: its window must not reach it any more, and a control taken over
        // gets its own procedure back so that it still frees what it holds.
        HWND hwnd = UnsubclassWindow();
        ::DestroyWindow(hwnd);
    }
}

// Runs after WM_NCDESTROY. Losing the main window clears the application's pointer and posts a
// quit with code 0. Detach comes before PostNcDestroy because PostNcDestroy may delete the object.
void CWnd::FinishNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    Detach();
    PostNcDestroy();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& map = AfxState().windows;
    auto it = map.find(hwnd);
    return it == map.end() ? nullptr : it->second;
}

// Wrappers made here are not in the permanent map, so no messages reach them. They are owned by
// tempWindows and freed by AfxDeleteTempObjects, so the returned pointer must not be kept. Until
// then, the same wrapper is returned for the same handle.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd* w = FromHandlePermanent(hwnd))
        return w;
    auto& temp = AfxState().tempWindows[hwnd];
    if (!temp) {
        temp = std::make_unique<CWnd>();
        temp->m_hWnd = hwnd;
    }
    return temp.get();
}

// Fails for a null handle or an object that already has a window. A later object attaching the
// same handle replaces the earlier one in the map.
BOOL CWnd::Attach(HWND hwnd)
{
    if (!hwnd || m_hWnd)
        return FALSE;
    MfcState& s = AfxState();
    // A temporary wrapper of this handle must not outlive the permanent object's claim.
    auto temp = s.tempWindows.find(hwnd);
    if (temp != s.tempWindows.end()) {
        // The handle is nulled before the erase, so the wrapper's destructor finds no window to
        // act on.
        temp->second->m_hWnd = nullptr;
        s.tempWindows.erase(temp);
    }
    m_hWnd = hwnd;
    s.windows[hwnd] = this;
    return TRUE;
}

// The map entry is removed only when it points at this object, so detaching cannot unlink another
// object that now holds the same handle.
HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (hwnd) {
        auto& map = AfxState().windows;
        auto it = map.find(hwnd);
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

// Fails for a dead handle, a handle another object already owns, or an object that already has a
// window. If the window's procedure was already AfxWndProc, m_pfnSuper stays null, so
// DefWindowProc goes to the system default instead of back into AfxWndProc.
BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!::IsWindow(hwnd) || FromHandlePermanent(hwnd) || !Attach(hwnd))
        return FALSE;
    auto proc = reinterpret_cast<LONG_PTR>(&AfxWndProc);
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hwnd, GWLP_WNDPROC, proc));
    m_pfnSuper = old == &AfxWndProc ? nullptr : old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent)
        return FALSE;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, int(id)));
}

// The saved procedure is restored before detaching. The returned handle is then owned by no
// object.
HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd && m_pfnSuper)
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AFX_WND_CLASS;
    return TRUE;
}

void CWnd::PostNcDestroy() {}

// WS_CHILD is always added, and the create context becomes the creation parameter.
BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext* context)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(uintptr_t(id)),
                    context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(uintptr_t(id)),
                    param);
}

// Fails when the object already has a window or class registration fails, and a failing
// PreCreateWindow also ends the object through PostNcDestroy. The object is marked as being
// created around CreateWindowEx so that AfxWndProc can attach it. The previous mark is restored
// afterwards, so a window created inside another window's creation does not lose the outer one. If
// AfxWndProc took the object, s.creating no longer equals this.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    if (m_hWnd || !AfxRegisterFrameworkClasses())
        return FALSE;
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hMenu = idOrMenu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = LONG(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    MfcState& s = AfxState();
    CWnd* outer = s.creating;
    s.creating = this;
    HWND hwnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                 cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
    bool attachedDuringCreation = s.creating != this;
    s.creating = outer;
    // When creation failed after the window reached this object, the window is gone and the object
    // may have deleted itself (PostNcDestroy); it must not be touched.
    if (!hwnd) {
        // Never reached: the object ends as a destroyed window's would.
        if (!attachedDuringCreation)
            PostNcDestroy();
        return FALSE;
    }
    if (!attachedDuringCreation)
        SubclassWindow(hwnd); // a class with its own procedure: the object takes over from now on
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// WM_COMMAND always goes to OnCommand. Other messages search the maps from this class through its
// bases; the first Message entry for the message wins, and its thunk's return is the result. FALSE
// means no entry matched, and WindowProc then uses the default procedure.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->kind != AfxEntryKind::End; ++e) {
            if (e->kind != AfxEntryKind::Message || e->message != message)
                continue;
            AfxCall call;
            call.message = message;
            call.wParam = wParam;
            call.lParam = lParam;
            *result = e->thunk(this, call);
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Replays the message that AfxWndProc is dispatching, so it means something only inside a handler.
LRESULT CWnd::Default()
{
    const MSG& m = AfxState().current;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// A control's command, with its window in lParam, is routed with its notification code. Menus and
// accelerators first ask the update handlers through a probe; a disabled command returns TRUE,
// swallowed as if it were handled. Id 0 is never routed.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control) {
        // Menus, accelerators and pages: a command that its update handler disables is dropped.
        if (id == 0)
            return FALSE;
        ProbeCmdUI probe;
        probe.m_nID = id;
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        if (!probe.enabled)
            return TRUE;
        code = CN_COMMAND;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message to each window from its target up through the parents, ending at stop
// inclusive, or at the top when stop is not an ancestor. Windows without a permanent object are
// skipped.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        CWnd* w = FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(msg))
            return TRUE;
        if (h == stop)
            break;
    }
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// The children are collected first, and each is checked before use, because a handler may destroy
// windows during the walk. The recursion reaches lower levels only when deep is set.
static void SendToChildren(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent)
{
    std::vector<HWND> children;
    for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    for (HWND c : children) {
        if (!::IsWindow(c))
            continue;
        if (!onlyPermanent || CWnd::FromHandlePermanent(c))
            ::SendMessage(c, message, wParam, lParam);
        if (deep && ::IsWindow(c))
            SendToChildren(c, message, wParam, lParam, deep, onlyPermanent);
    }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) const
{
    SendToChildren(m_hWnd, message, wParam, lParam, deep, onlyPermanent);
}

void CWnd::DoDataExchange(CDataExchange*) {}

// A CUserException from the exchange is deleted and gives FALSE. Exceptions of other types pass
// on.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Relations

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// Returns the owner when the window has one, else the parent. The result may be a temporary
// wrapper.
CWnd* CWnd::GetOwner() const
{
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER) ? ::GetWindow(m_hWnd, GW_OWNER) : ::GetParent(m_hWnd));
}

// The search starts at the parent, so a frame never finds itself. The nearest ancestor with a
// permanent CFrameWnd object wins.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, FromHandlePermanent(h)))
            return frame;
    }
    return nullptr;
}

// Unlike GetParentFrame, the window itself counts. The search keeps going, so the outermost frame
// is returned.
CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CFrameWnd* top = DYNAMIC_DOWNCAST(CFrameWnd, FromHandlePermanent(m_hWnd));
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, FromHandlePermanent(h)))
            top = frame;
    }
    return top;
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

void CWnd::GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int CWnd::SetDlgCtrlID(int id) { return int(::SetWindowLongPtr(m_hWnd, GWLP_ID, id)); }

CWnd* CWnd::GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }

CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }

BOOL CWnd::IsChild(const CWnd* other) const { return other && ::IsChild(m_hWnd, other->m_hWnd); }

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

CWnd* CWnd::WindowFromPoint(POINT screen) { return FromHandle(::WindowFromPoint(screen)); }

// ---------------------------------------------------------------------------------------------
// State and place

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }

BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

DWORD CWnd::GetStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return DWORD(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

// Returns FALSE and does nothing when the bits already match. SetWindowPos runs only for nonzero
// swpFlags, such as SWP_FRAMECHANGED, and keeps the window's size, position, z-order and
// activation.
static BOOL ModifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = DWORD(::GetWindowLong(hwnd, index));
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    ::SetWindowLong(hwnd, index, LONG(changed));
    if (swpFlags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }

BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint)
{
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

void CWnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }

void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }

void CWnd::ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }

void CWnd::ClientToScreen(RECT* rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2); }

void CWnd::ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }

void CWnd::ScreenToClient(RECT* rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2); }

void CWnd::MapWindowPoints(CWnd* to, RECT* rect) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<POINT*>(rect), 2);
}

// Centres the window over the alternate window, else over the parent, or over the full-screen area
// when that window is missing or hidden. Example: an area 800 wide starting at 0 and a window 200
// wide give x = 300. A child converts the screen point to its parent's client coordinates.
void CWnd::CenterWindow(CWnd* alternate)
{
    RECT area;
    HWND over = alternate ? alternate->m_hWnd : ::GetParent(m_hWnd);
    if (over && ::IsWindowVisible(over)) {
        ::GetWindowRect(over, &area);
    } else {
        area = RECT{0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
    }
    RECT mine;
    ::GetWindowRect(m_hWnd, &mine);
    int w = mine.right - mine.left;
    int h = mine.bottom - mine.top;
    POINT at{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
    if (GetStyle() & WS_CHILD)
        ::ScreenToClient(::GetParent(m_hWnd), &at);
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------------------------
// Painting and text

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }

void CWnd::ValidateRect(const RECT* rect) { ::ValidateRect(m_hWnd, rect); }

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(const RECT* rect, HRGN region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region, flags);
}

// The returned CDC is a temporary wrapper. ReleaseDC frees it along with the DC.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }

CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

// A wrapper that GetDC left in tempDCs is removed now, with its handle nulled first, so no wrapper
// of the released DC outlives the release. Any other wrapper is left as it is.
int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc)
        return 0;
    HDC h = dc->m_hDC;
    auto& temps = AfxState().tempDCs;
    auto it = temps.find(h);
    if (it != temps.end() && it->second.get() == dc) {
        dc->m_hDC = nullptr;
        temps.erase(it);
    }
    return ::ReleaseDC(m_hWnd, h);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }

void CWnd::SetWindowText(LPCSTR text) { ::SetWindowText(m_hWnd, text); }

int CWnd::GetWindowText(LPSTR buffer, int size) const { return ::GetWindowText(m_hWnd, buffer, size); }

// One byte more than the reported length leaves room for the terminator. The text keeps only the
// characters actually copied.
void CWnd::GetWindowText(CString& text) const
{
    int n = ::GetWindowTextLength(m_hWnd);
    std::vector<char> buffer(size_t(std::max(n, 0)) + 1);
    int got = ::GetWindowText(m_hWnd, buffer.data(), int(buffer.size()));
    text = CString(buffer.data(), std::max(got, 0));
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

void CWnd::SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemText(m_hWnd, id, text); }

// A missing item empties text and returns 0. Otherwise the item may be read through a temporary
// wrapper.
int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (!item) {
        text.Empty();
        return 0;
    }
    FromHandle(item)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }

UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessage(m_hWnd, id, message, wParam, lParam);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }

void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapseMs, proc); }

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

// A null caption becomes the application's title, or empty when there is no application.
int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    CWinApp* app = AfxGetApp();
    if (!caption)
        caption = app ? app->GetAppTitle() : "";
    return ::MessageBox(m_hWnd, text, caption, type);
}

// ---------------------------------------------------------------------------------------------
// Default handlers: the message's default processing.

int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
// Each default handler calls Default(), which replays the message being dispatched. It therefore
// acts on the right message only when called from its own handler.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
// The default procedure's return value is the brush handle.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return BOOL(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnEnterMenuLoop(BOOL) { Default(); }
void CWnd::OnExitMenuLoop(BOOL) { Default(); }
