// CMenu over the window manager's menus.
#include "platform/mfc/menu.h"

#include "platform/mfc/resources.h"
#include "platform/mfc/wnd.h"
#include "state.h"

#include <vector>

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() { DestroyMenu(); }

// A handle in the permanent map returns its owning object. Any other handle gets a temporary
// wrapper cached in tempMenus, so repeated calls for one handle return the same pointer. A null
// handle gives null.
CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    MfcState& s = AfxState();
    auto it = s.menus.find(menu);
    if (it != s.menus.end())
        return it->second;
    auto& temp = s.tempMenus[menu];
    if (!temp) {
        temp = std::make_unique<CMenu>();
        temp->m_hMenu = menu; // not in the permanent map: a temporary owns nothing
    }
    return temp.get();
}

BOOL CMenu::Attach(HMENU menu)
{
    // One object wraps at most one handle. Registering it in the permanent map makes FromHandle
    // return this object and marks it as the menu's owner for DestroyMenu.
    if (!menu || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    AfxState().menus[menu] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu) {
        auto& map = AfxState().menus;
        auto it = map.find(menu);
        // The entry is erased only when it points at this object, so detaching a temporary wrapper
        // never removes the owner's registration.
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }

BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(UINT resourceId)
{
    HMENU menu = mfc::LoadMenuResource(resourceId);
    if (!menu)
        return FALSE;
    // Attach fails when this object already holds a menu; the freshly built menu is destroyed here
    // so it is not leaked.
    if (!Attach(menu)) {
        ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    auto& map = AfxState().menus;
    auto it = map.find(m_hMenu);
    // Ownership must be read before Detach, because Detach erases the map entry this test looks
    // at.
    bool permanent = it != map.end() && it->second == this;
    HMENU menu = Detach();
    // Only an owning object destroys the menu; a temporary wrapper leaves it alone.
    return permanent ? ::DestroyMenu(menu) : FALSE;
}

int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }

UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }

UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    char small[256];
    int n = ::GetMenuString(m_hMenu, item, small, int(sizeof small), flags);
    // The 256-byte buffer holds at most 255 characters. A result below 255 surely fit, but 255 may
    // mean truncation. For example, a 300-character item returns 255, so it is read again into 64
    // KiB.
    if (n < int(sizeof small) - 1) {
        text = CString(small, n);
        return n;
    }
    std::vector<char> big(65536);
    n = ::GetMenuString(m_hMenu, item, big.data(), int(big.size()), flags);
    text = CString(big.data(), n);
    return n;
}

int CMenu::GetMenuString(UINT item, LPSTR buffer, int size, UINT flags) const
{
    return ::GetMenuString(m_hMenu, item, buffer, size, flags);
}

// The submenu usually comes back as a temporary wrapper, and calling DestroyMenu on that wrapper
// leaves the submenu intact.
CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    return ::AppendMenu(m_hMenu, flags, idOrPopup, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    return ::InsertMenu(m_hMenu, position, flags, idOrPopup, text);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    return ::ModifyMenu(m_hMenu, position, flags, idOrPopup, text);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }

BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }

UINT CMenu::EnableMenuItem(UINT item, UINT flags) { return UINT(::EnableMenuItem(m_hMenu, item, flags)); }

UINT CMenu::CheckMenuItem(UINT item, UINT flags) { return UINT(::CheckMenuItem(m_hMenu, item, flags)); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect)
{
    // A null owner is passed as a null window handle; the zero is the reserved argument.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
