// Menu objects: making, editing and finding items, by command (through submenus) or by position.
#include "menus.h"

#include "platform/ansi.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace user::menus {
namespace {

MenuItem MakeItem(UINT flags, UINT_PTR item, LPCSTR data)
{
    MenuItem it;
    // MF_BYPOSITION only says how an item is addressed, so it is never stored.
    it.flags = flags & ~MF_BYPOSITION; // MF_APPEND and MF_CHANGE share their bits with item states
    // The same item argument is a submenu handle for popups and a command id otherwise.
    // Owner-drawn items keep the data pointer as an opaque value. Separators get no text, and a
    // null string leaves the text empty.
    if (flags & MF_POPUP)
        it.sub = reinterpret_cast<HMENU>(item);
    else
        it.id = item;
    if (flags & MF_OWNERDRAW)
        it.data = reinterpret_cast<ULONG_PTR>(data);
    else if (!(flags & MF_SEPARATOR) && data)
        it.text = data;
    return it;
}

} // namespace

// Null unless the handle is live in the handle table and was registered as a menu.
Menu* M(HMENU h) { return handles::FindAs<Menu>(h, handles::Kind::Menu); }

// Menu handles come from the one handle table and are never given out twice, so a destroyed menu's
// handle fails every call instead of naming a menu made later. Null when the table is full.
HMENU NewMenu(bool popup)
{
    gdi::SetSystemMetric(SM_CXMENUCHECK, kCheckWidth);
    gdi::SetSystemMetric(SM_CYMENUCHECK, kCheckWidth);
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    // The menus map owns the Menu object, while the handle table only holds a pointer to it. If no
    // handle is given, the unique_ptr frees the menu when the function returns.
    HMENU h = handles::AddAs<HMENU>(handles::Kind::Menu, menu.get());
    if (h)
        S().menus[h] = std::move(menu);
    return h;
}

bool Reaches(HMENU inner, HMENU outer)
{
    // Searches depth-first from inner with a work list. The seen set lets shared submenus and
    // loops end. inner equal to outer counts as reaching it. For example, if A holds B and B holds
    // C, then Reaches(A, C) is true, so C may not take A as a submenu.
    std::vector<HMENU> pending{inner};
    std::unordered_map<HMENU, bool> seen;
    while (!pending.empty()) {
        HMENU h = pending.back();
        pending.pop_back();
        if (h == outer)
            return true;
        if (!seen.emplace(h, true).second)
            continue;
        if (Menu* m = M(h))
            for (const MenuItem& it : m->items)
                if (it.flags & MF_POPUP)
                    pending.push_back(it.sub);
    }
    return false;
}

// Finds an item by position or by command (searching submenus); returns its menu and index.
bool Locate(HMENU menu, UINT item, UINT flags, Menu** owner, size_t* index, int depth)
{
    Menu* m = M(menu);
    // The depth cap bounds the recursion through nested submenus.
    if (!m || depth > kMaxMenuDepth)
        return false;
    if (flags & MF_BYPOSITION) {
        // By position, only the top level of menu is searched.
        if (item >= m->items.size())
            return false;
        *owner = m;
        *index = item;
        return true;
    }
    // By command, the search goes depth-first in item order, so a match inside an earlier item's
    // submenu beats a later top-level item. Popups and separators never match an id.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            *owner = m;
            *index = i;
            return true;
        }
        if ((it.flags & MF_POPUP) && Locate(it.sub, item, flags, owner, index, depth + 1))
            return true;
    }
    return false;
}

// The letter after a single "&" in an item's text, upper case; 0 without one.
int Mnemonic(const std::string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        // A doubled ampersand is a literal ampersand and is skipped as a pair. For example,
        // "R&&&D" gives 'D'. A trailing lone '&' gives 0 because the loop stops one character
        // early.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return ansi::Upper(BYTE(text[i + 1]));
    }
    return 0;
}

} // namespace user::menus

using namespace user;
using namespace user::menus;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }
BOOL IsMenu(HMENU menu) { return M(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu)
{
    if (!M(menu))
        return FALSE;
    // A work list rather than recursion: however deep the submenus nest, the stack does not grow.
    std::vector<HMENU> pending{menu};
    while (!pending.empty()) {
        HMENU h = pending.back();
        pending.pop_back();
        // Children are queued before the parent's entry is erased, since erasing frees the items
        // being read.
        auto found = S().menus.find(h);
        if (found == S().menus.end())
            continue; // shared by two parents: gone already
        for (const MenuItem& it : found->second->items)
            if (it.flags & MF_POPUP)
                pending.push_back(it.sub);
        // Once removed from the table, the handle fails M(), so every menu call on it returns
        // failure.
        handles::Remove(h, handles::Kind::Menu);
        S().menus.erase(found);
    }
    return TRUE;
}

namespace {
// A submenu must exist and must not hold the menu it is put into.
bool UsableSubmenu(UINT flags, UINT_PTR item, HMENU into)
{
    // Plain items and separators need no check.
    if (!(flags & MF_POPUP))
        return true;
    HMENU sub = reinterpret_cast<HMENU>(item);
    // Reaches also catches a menu being put into itself.
    return M(sub) && !Reaches(sub, into);
}

HMENU HandleOf(const Menu* menu)
{
    // A linear reverse lookup over every live menu. It gives null for a Menu not in the map.
    for (const auto& [h, m] : S().menus)
        if (m.get() == menu)
            return h;
    return nullptr;
}
} // namespace

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, LPCSTR data)
{
    Menu* m = M(menu);
    if (!m || !UsableSubmenu(flags, item, menu))
        return FALSE;
    m->items.push_back(MakeItem(flags, item, data));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR data)
{
    Menu* m = M(menu);
    if (!m || !UsableSubmenu(flags, item, menu))
        return FALSE;
    Menu* owner = m;
    // A position of UINT(-1) means append.
    size_t index = m->items.size();
    // An out-of-range position appends. With 3 items, MF_BYPOSITION and position 7 gives index 3.
    // A command that is not found fails instead.
    if (position != UINT(-1) && !Locate(menu, position, flags, &owner, &index)) {
        if (!(flags & MF_BYPOSITION))
            return FALSE;
        owner = m;
        index = m->items.size(); // past the end: appended
    }
    // Found by command, the item may live in a submenu: that one must not end up inside itself.
    if (owner != m && !UsableSubmenu(flags, item, HandleOf(owner)))
        return FALSE;
    // The new item goes before the one located, in whichever menu holds it.
    owner->items.insert(owner->items.begin() + long(index), MakeItem(flags, item, data));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR data)
{
    Menu* owner = nullptr;
    size_t index = 0;
    // The submenu check runs against the menu that holds the item, which may be a nested one when
    // found by command.
    if (!Locate(menu, position, flags, &owner, &index) || !UsableSubmenu(flags, item, HandleOf(owner)))
        return FALSE;
    // The whole item is replaced. A submenu the old item held is not destroyed here, unlike
    // DeleteMenu.
    owner->items[index] = MakeItem(flags, item, data);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    // Only detaches the item. A submenu it held stays alive for the caller.
    owner->items.erase(owner->items.begin() + long(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    // The submenu handle is read before the erase, because the erase invalidates the item. Its
    // whole tree is then destroyed.
    HMENU sub = (owner->items[index].flags & MF_POPUP) ? owner->items[index].sub : nullptr;
    owner->items.erase(owner->items.begin() + long(index));
    if (sub)
        DestroyMenu(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    Menu* m = M(menu);
    // -1 marks an invalid handle, as distinct from an empty menu.
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    Menu* m = M(menu);
    // Popup items carry no command id, so they report UINT(-1), as do bad positions.
    if (!m || position < 0 || position >= int(m->items.size()) || (m->items[size_t(position)].flags & MF_POPUP))
        return UINT(-1);
    return UINT(m->items[size_t(position)].id);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    Menu* m = M(menu);
    if (!m || position < 0 || position >= int(m->items.size()) || !(m->items[size_t(position)].flags & MF_POPUP))
        return nullptr;
    return m->items[size_t(position)].sub;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, flags, &owner, &index))
        return 0;
    const std::string& s = owner->items[index].text;
    // With no buffer or a non-positive size, the full text length is returned and nothing is
    // copied.
    if (!buffer || size <= 0)
        return int(s.size());
    // Text is cut to size - 1 and always terminated. "&File" with size 4 copies "&Fi" and returns
    // 3. Ampersands are counted.
    size_t n = std::min(s.size(), size_t(size - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return int(n);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, flags, &owner, &index))
        return UINT(-1);
    const MenuItem& it = owner->items[index];
    UINT state = it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_OWNERDRAW |
                             MF_MENUBREAK | MF_MENUBARBREAK | MF_HILITE);
    if (it.flags & MF_POPUP)
        state |= UINT(std::min(GetMenuItemCount(it.sub), 255)) << 8;
    return state;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, flags, &owner, &index))
        return DWORD(-1);
    UINT& f = owner->items[index].flags;
    DWORD previous = f & MF_CHECKED;
    // The item is checked if flags carry MF_CHECKED and unchecked otherwise. The return value is
    // the old checked bit.
    f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    // -1 means the item was not found. Otherwise the return value is the item's old gray and
    // disabled bits.
    if (!Locate(menu, item, flags, &owner, &index))
        return -1;
    UINT& f = owner->items[index].flags;
    BOOL previous = BOOL(f & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together from flags, so a flags value with neither bit enables the
    // item.
    f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}
