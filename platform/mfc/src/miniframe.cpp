// Mini frames: owned tool popups whose caption follows their owner's activation.
#include "platform/mfc/miniframe.h"

#include "state.h"

#include <vector>

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
    ON_WM_NCACTIVATE()
END_MESSAGE_MAP()

CMiniFrameWnd::CMiniFrameWnd() = default;

BOOL CMiniFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    m_strTitle = title;
    // The rectangle is turned into position and size. The id goes in the menu-handle argument,
    // which is where Win32 takes a child window's control id.
    return CreateEx(WS_EX_TOOLWINDOW, className, title, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(uintptr_t(id)),
                    nullptr);
}

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Either mini-frame thick-frame flag becomes a real sizing border.
    if (cs.style & (MFS_THICKFRAME | MFS_4THICKFRAME))
        cs.style |= LONG(WS_THICKFRAME);
    cs.dwExStyle |= WS_EX_TOOLWINDOW;
    return TRUE;
}

BOOL CMiniFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (CFrameWnd::PreTranslateMessage(msg))
        return TRUE;
    // Only system keystrokes other than a bare Alt are considered, and only when this window has
    // no menu of its own.
    if (msg->message != WM_SYSKEYDOWN || msg->wParam == WPARAM(VK_MENU) || ::GetMenu(m_hWnd))
        return FALSE;
    bool altF4 = msg->wParam == WPARAM(VK_F4) && (::GetKeyState(VK_MENU) & 0x8000);
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // Alt+F4 is left alone so it closes this window. Other Alt keys go to an owner with a menu, so
    // its menu still answers while the tool window has focus.
    if (altF4 || !owner || !::GetMenu(owner))
        return FALSE;
    ::SendMessage(owner, WM_SYSKEYDOWN, msg->wParam, msg->lParam);
    return TRUE;
}

// The group is the owner plus every sync-active mini frame it owns. The group is active when the
// active window is one of them.
static bool InSyncGroup(HWND owner, HWND active)
{
    if (!active)
        return false;
    if (active == owner)
        return true;
    auto* mini = DYNAMIC_DOWNCAST(CMiniFrameWnd, CWnd::FromHandlePermanent(active));
    return mini && (mini->GetStyle() & MFS_SYNCACTIVE) && ::GetWindow(active, GW_OWNER) == owner;
}

void CMiniFrameWnd::SyncCaptions(HWND owner)
{
    // Sending WM_NCACTIVATE below reenters OnNcActivate, which calls SyncCaptions again. This flag
    // stops that recursion.
    bool& syncing = AfxState().syncingCaptions;
    if (syncing || !owner)
        return;
    syncing = true;
    bool groupActive = InSyncGroup(owner, ::GetActiveWindow());
    // The loop walks a copy of the frame list, so it is not disturbed if handling a sent message
    // changes the list.
    std::vector<CFrameWnd*> frames = AfxState().frames;
    for (CFrameWnd* f : frames) {
        auto* mini = DYNAMIC_DOWNCAST(CMiniFrameWnd, f);
        if (!mini || !mini->m_hWnd || !(mini->GetStyle() & MFS_SYNCACTIVE) ||
            ::GetWindow(mini->m_hWnd, GW_OWNER) != owner)
            continue;
        // A message is sent only when a caption's state differs, so captions that are already
        // right are not repainted.
        if (bool(mini->captionActive_) != groupActive)
            ::SendMessage(mini->m_hWnd, WM_NCACTIVATE, groupActive, 0);
    }
    auto* ownerFrame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(owner));
    if (ownerFrame && bool(ownerFrame->captionActive_) != groupActive)
        ::SendMessage(owner, WM_NCACTIVATE, groupActive, 0);
    syncing = false;
}

BOOL CMiniFrameWnd::OnNcActivate(BOOL active)
{
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if ((GetStyle() & MFS_SYNCACTIVE) && owner) {
        // The caption shows the group's state, whatever this window itself was told.
        HWND now = ::GetActiveWindow();
        // The caption is active if the group holds activation, if this window is the active one,
        // or if it is told active while no window is active yet.
        bool group = InSyncGroup(owner, now) || now == m_hWnd || (active && !now);
        captionActive_ = group;
        DefWindowProc(WM_NCACTIVATE, group, 0);
        SyncCaptions(owner);
        return TRUE;
    }
    captionActive_ = active;
    return BOOL(DefWindowProc(WM_NCACTIVATE, active, 0));
}
