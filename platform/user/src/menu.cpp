// Menus: menu objects, popup menus tracked modally (owner-drawn items, column breaks) and
// accelerator tables.
#include "core.h"
#include "ctl_common.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace user::ctl {
namespace {

// Width of the column left of every item's text, where the check mark is drawn; NewMenu publishes
// it as SM_CXMENUCHECK.
constexpr int kCheckWidth = 15;   // SM_CXMENUCHECK
constexpr int kItemPadX = 4;

// A command item uses id, a submenu item uses sub; an owner-drawn item keeps the caller's value in
// data and has no text.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    HMENU sub = nullptr;
    std::string text;
    ULONG_PTR data = 0;
    RECT rect{}; // in the popup window's client area while tracked
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// The registry of live menus; M, Reaches and Locate look up handles here, and DestroyMenu erases
// them.
std::unordered_map<HMENU, std::unique_ptr<Menu>>& Menus()
{
    static std::unordered_map<HMENU, std::unique_ptr<Menu>> menus;
    return menus;
}

// Null for a handle that was never made or is destroyed, which is how every menu call rejects it.
Menu* M(HMENU h)
{
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : it->second.get();
}

// Menu handles come from a counter and are never given out twice, so a destroyed menu's handle
// fails every call instead of naming a menu made later at the same address.
HMENU NewMenu(bool popup)
{
    static uintptr_t made = 0;
    gdi::SetSystemMetric(SM_CXMENUCHECK, kCheckWidth);
    gdi::SetSystemMetric(SM_CYMENUCHECK, kCheckWidth);
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    // The first menu is 2^40 + 16, the next 2^40 + 32, and so on.
    HMENU h = reinterpret_cast<HMENU>((uintptr_t(1) << 40) + 16 * ++made);
    Menus()[h] = std::move(menu);
    return h;
}

// Submenus nest at most this deep below the menu a walk starts from; deeper ones are not searched.
constexpr int kMaxMenuDepth = 64;

// True when `inner` is `outer` or holds it at any depth: linking `inner` below `outer` would make
// a menu that contains itself.
bool Reaches(HMENU inner, HMENU outer)
{
    // A walk with a work list; seen keeps a submenu shared by two items from being walked twice.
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
bool Locate(HMENU menu, UINT item, UINT flags, Menu** owner, size_t* index, int depth = 0)
{
    Menu* m = M(menu);
    // Past kMaxMenuDepth the search stops and reports no match.
    if (!m || depth > kMaxMenuDepth)
        return false;
    // By position only the given menu is searched, never its submenus.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return false;
        *owner = m;
        *index = item;
        return true;
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        // By command, depth first: the first matching command item wins, whether in this menu or a
        // submenu met earlier.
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

MenuItem MakeItem(UINT flags, UINT_PTR item, LPCSTR data)
{
    MenuItem it;
    // The item keeps every other flag given, as its state.
    it.flags = flags & ~MF_BYPOSITION; // MF_APPEND and MF_CHANGE share their bits with item states
    if (flags & MF_POPUP)
        it.sub = reinterpret_cast<HMENU>(item);
    else
        it.id = item;
    // For owner-drawn items the data pointer is kept as a value; for text items the string is
    // copied.
    if (flags & MF_OWNERDRAW)
        it.data = reinterpret_cast<ULONG_PTR>(data);
    else if (!(flags & MF_SEPARATOR) && data)
        it.text = data;
    return it;
}

// ---- tracking a popup -------------------------------------------------------------------------


struct Tracker {
    // One Tracker lives on TrackPopup's stack for each open popup; its window reaches it through
    // window long 0.
    HMENU menu = nullptr;
    HWND owner = nullptr;
    HWND window = nullptr;
    // Index of the lit item, -1 for none.
    int hot = -1;
    bool done = false;
    // The command id; chose tells a chosen id apart from none, since an id can be 0.
    UINT_PTR chosen = 0;
    bool chose = false;
    bool fromBar = false;  // opened from a menu bar: Left/Right past the edge go to the next bar item
    // Set to +1 or -1 when Right or Left should move the bar to its next or previous item.
    int barMove = 0;
    std::vector<RECT> barRects; // the bar's items on screen, when opened from a bar
    int barIndex = -1;
    int barJump = -1;      // the bar item the mouse moved onto
    // Submenus: the item whose submenu the loop should open next, and for a submenu its parent's
    // window and item on screen and why it closed (0 a key, 1 a click elsewhere, 2 back to the parent).
    int openSub = -1;
    bool isSub = false;
    RECT parentWindow{}, parentItem{};
    int closeReason = 0;
    bool byKey = false;    // the last action was a key: a submenu then opens with its first item lit
};

// Null until TrackPopup stores the tracker and again once it clears it before destroying the
// window.
Tracker* Current(HWND h) { return reinterpret_cast<Tracker*>(GetWindowLongPtr(h, 0)); }

bool Hoverable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }
// A submenu item can be lit and opened but is never chosen as a command.
bool Selectable(const MenuItem& it) { return Hoverable(it) && !(it.flags & MF_POPUP); }

// Measures every item and lays the items out in columns; returns the client size.
SIZE Layout(Tracker& t)
{
    Menu* m = M(t.menu);
    HDC dc = GetDC(nullptr);
    // Measured on a screen DC in the same font PaintMenu uses, so sizes match the drawing.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int lh = LineHeight(dc) + 4;
    std::vector<SIZE> sizes;
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        SIZE s{};
        if (it.flags & MF_OWNERDRAW) {
            MEASUREITEMSTRUCT mis;
            mis.CtlType = ODT_MENU;
            mis.itemID = UINT(it.id);
            mis.itemData = it.data;
            // The owner fills in the size; the check column is added on top.
            SendMessage(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            s = {LONG(mis.itemWidth) + kCheckWidth, LONG(mis.itemHeight)};
        } else if (it.flags & MF_SEPARATOR) {
            s = {0, 8};
        } else {
            std::string label = it.text;
            size_t tab = label.find('\t');
            // Text after a tab is the shortcut shown right-aligned; it adds a gap of 16 to the
            // width.
            int w = TextWidth(dc, label.substr(0, tab));
            if (tab != std::string::npos)
                w += 16 + TextWidth(dc, label.substr(tab + 1));
            // Submenu items get 12 more for the arrow.
            s = {kCheckWidth + w + 2 * kItemPadX + ((it.flags & MF_POPUP) ? 12 : 0), lh};
        }
        sizes.push_back(s);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Columns: an item with a break starts a new one.
    int x = 0, y = 0, colW = 0, height = 0;
    size_t colStart = 0;
    auto finishColumn = [&](size_t end) {
        // Every item of a finished column is widened to the column's width, so its highlight spans
        // it; example: widths 60 and 80 both end at x + 80, and the next column starts at 80.
        for (size_t k = colStart; k < end; ++k)
            m->items[k].rect.right = x + colW;
        x += colW;
    };
    for (size_t i = 0; i < m->items.size(); ++i) {
        // A break on the first item is ignored: it would open an empty column.
        if (i > 0 && (m->items[i].flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
            finishColumn(i);
            colStart = i;
            y = 0;
            colW = 0;
        }
        m->items[i].rect = {x, y, x + sizes[i].cx, y + sizes[i].cy};
        colW = std::max<int>(colW, sizes[i].cx);
        y += sizes[i].cy;
        height = std::max(height, y);
    }
    finishColumn(m->items.size());
    // At least 1 by 1, so an empty menu still gets a window.
    return {std::max(x, 1), std::max(height, 1)};
}

// The first item whose rectangle holds the point, in client coordinates; separators and greyed
// items count, so callers test them.
int ItemAt(Tracker& t, POINT client)
{
    Menu* m = M(t.menu);
    for (size_t i = 0; i < m->items.size(); ++i)
        if (PtInRect(&m->items[i].rect, client))
            return int(i);
    return -1;
}

void PaintMenu(HWND h, Tracker& t)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    Menu* m = M(t.menu);
    RECT c;
    GetClientRect(h, &c);
    Fill(dc, c, COLOR_MENU);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; m && i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        bool hot = int(i) == t.hot;
        if (i > 0 && (it.flags & MF_MENUBARBREAK)) {
            // A one-pixel line just left of the column a bar break starts.
            RECT bar{it.rect.left - 1, 0, it.rect.left, c.bottom};
            Fill(dc, bar, COLOR_BTNSHADOW);
        }
        if (it.flags & MF_OWNERDRAW) {
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_MENU;
            dis.itemID = UINT(it.id);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (hot ? ODS_SELECTED : 0) | ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0) |
                            ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) | ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0);
            // The menu handle travels in hwndItem so the owner can tell which menu draws.
            dis.hwndItem = reinterpret_cast<HWND>(t.menu);
            dis.hDC = dc;
            dis.rcItem = it.rect;
            dis.itemData = it.data;
            SendMessage(t.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (it.flags & MF_SEPARATOR) {
            // The separator is a shadow line over a highlight line at the item's middle.
            int y = (it.rect.top + it.rect.bottom) / 2;
            Fill(dc, RECT{it.rect.left + 1, y - 1, it.rect.right - 1, y}, COLOR_BTNSHADOW);
            Fill(dc, RECT{it.rect.left + 1, y, it.rect.right - 1, y + 1}, COLOR_BTNHIGHLIGHT);
            continue;
        }
        bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (hot)
            Fill(dc, it.rect, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        std::string label = it.text;
        // Ampersands are dropped from the drawn text.
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        size_t tab = label.find('\t');
        RECT tr{it.rect.left + kCheckWidth + kItemPadX, it.rect.top, it.rect.right - kItemPadX, it.rect.bottom};
        DrawTextAligned(dc, label.substr(0, tab), tr, 0);
        if (tab != std::string::npos)
            DrawTextAligned(dc, label.substr(tab + 1), tr, 2);
        if (it.flags & MF_POPUP) { // the arrow of a submenu
            int cy = (it.rect.top + it.rect.bottom) / 2;
            // Four one-pixel columns, 7, 5, 3 and 1 high, make a triangle pointing right.
            for (int k = 0; k < 4; ++k)
                FillRect(dc, &(const RECT&)RECT{it.rect.right - 10 + k, cy - 3 + k, it.rect.right - 9 + k, cy + 4 - k},
                         GetSysColorBrush(grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        }
        if (it.flags & MF_CHECKED) {
            // The check mark is a 5 by 5 square in the check column.
            RECT mark{it.rect.left + 4, (it.rect.top + it.rect.bottom) / 2 - 2, it.rect.left + 9,
                      (it.rect.top + it.rect.bottom) / 2 + 3};
            FillRect(dc, &mark, GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        }
    }
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

// The letter after a single "&" in an item's text, upper case; 0 without one.
int Mnemonic(const std::string& text)
{
    // "&&" is a literal ampersand and is skipped, and a final "&" has no letter: "a&&b&c" gives
    // 'C', "Save &As" gives 'A'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // Upper case so it matches a letter's virtual-key code.
        return std::toupper(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

void SetHot(Tracker& t, int i)
{
    if (i == t.hot)
        return;
    t.hot = i;
    // The whole window is repainted, and only when the lit item changes.
    if (t.window)
        InvalidateRect(t.window, nullptr, TRUE);
}

void Choose(Tracker& t, int i)
{
    Menu* m = M(t.menu);
    // A submenu item does not end the loop: it asks the loop to open its submenu.
    if (i >= 0 && m && i < int(m->items.size()) && Hoverable(m->items[size_t(i)]) && (m->items[size_t(i)].flags & MF_POPUP)) {
        t.openSub = i;
        return;
    }
    // Out of range, separators, greyed or disabled items choose nothing.
    if (i < 0 || !m || i >= int(m->items.size()) || !Selectable(m->items[size_t(i)]))
        return;
    t.chosen = m->items[size_t(i)].id;
    t.chose = true;
    t.done = true;
}

// Moves the highlight to the next selectable item (delta +1 or -1), or across columns.
void StepHot(Tracker& t, int delta, bool acrossColumns)
{
    Menu* m = M(t.menu);
    int n = int(m->items.size());
    if (n == 0)
        return;
    // Left and Right with a lit item: the nearest hoverable item on that side wins, by the sum of
    // the distances between top-left corners.
    if (acrossColumns && t.hot >= 0) {
        RECT r = m->items[size_t(t.hot)].rect;
        int best = -1;
        for (int i = 0; i < n; ++i) {
            const RECT& o = m->items[size_t(i)].rect;
            bool rightSide = delta > 0 ? o.left >= r.right : o.right <= r.left;
            if (!rightSide || !Hoverable(m->items[size_t(i)]))
                continue;
            if (best < 0 || std::abs(o.top - r.top) + std::abs(o.left - r.left) <
                                std::abs(m->items[size_t(best)].rect.top - r.top) +
                                    std::abs(m->items[size_t(best)].rect.left - r.left))
                best = i;
        }
        if (best >= 0)
            SetHot(t, best);
        else if (t.isSub && delta < 0) {
            t.done = true; // Left past the first column goes back to the parent menu
        } else if (t.fromBar) {
            t.barMove = delta;
            t.done = true;
        }
        return;
    }
    // With no lit item, Left and Right go straight to the parent or the bar.
    if (acrossColumns && t.isSub && delta < 0) {
        t.done = true;
        return;
    }
    if (acrossColumns && t.fromBar) {
        t.barMove = delta;
        t.done = true;
        return;
    }
    int i = t.hot;
    for (int k = 0; k < n; ++k) {
        // Wraps around: with 5 items, hot 0 and delta -1 gives 4; no lit item starts at the first
        // or last; after n tries with nothing hoverable the highlight stays.
        i = i < 0 ? (delta > 0 ? 0 : n - 1) : ((i + delta) % n + n) % n;
        if (Hoverable(m->items[size_t(i)])) {
            SetHot(t, i);
            return;
        }
    }
}

} // namespace

LRESULT MenuWindowProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Tracker* t = Current(h);
    // Messages before the tracker is set, or after it is cleared, get the default handling.
    if (!t)
        return DefWindowProc(h, m, wp, lp);
    switch (m) {
    case WM_PAINT:
        PaintMenu(h, *t);
        return 0;
    case WM_MOUSEACTIVATE:
        // Clicking the popup leaves the owner window active.
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        t->byKey = false;
        POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // Under the capture the mouse may be anywhere, so the point is taken to screen coordinates
        // for the bar and parent checks.
        ClientToScreen(h, &screen);
        for (size_t k = 0; k < t->barRects.size(); ++k)
            if (int(k) != t->barIndex && PtInRect(&t->barRects[k], screen)) {
                t->barJump = int(k); // the mouse went to another menu of the bar
                t->done = true;
                return 0;
            }
        // Moving along the parent's own item keeps the submenu open; anywhere else on the parent
        // closes it.
        if (t->isSub && PtInRect(&t->parentWindow, screen) && !PtInRect(&t->parentItem, screen)) {
            t->closeReason = 2; // back over the parent menu
            t->done = true;
            return 0;
        }
        int i = ItemAt(*t, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        Menu* menu = M(t->menu);
        bool hover = i >= 0 && Hoverable(menu->items[size_t(i)]);
        SetHot(*t, hover ? i : -1);
        if (hover && (menu->items[size_t(i)].flags & MF_POPUP))
            t->openSub = i; // a submenu opens when the mouse comes to its item
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        RECT c;
        GetClientRect(h, &c);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (!PtInRect(&c, p)) {
            POINT screen = p;
            ClientToScreen(h, &screen);
            // A click on the parent only closes this submenu (2); anywhere else closes the whole
            // chain (1).
            t->closeReason = t->isSub && PtInRect(&t->parentWindow, screen) ? 2 : 1;
            t->done = true; // a click elsewhere closes the menu
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        RECT c;
        GetClientRect(h, &c);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // A release outside the popup chooses nothing.
        if (PtInRect(&c, p))
            Choose(*t, ItemAt(*t, p));
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        t->byKey = true;
        switch (wp) {
        case VK_ESCAPE: t->done = true; break;
        // Pressing Alt again leaves the menu.
        case VK_MENU: t->done = true; break;
        case VK_RETURN: Choose(*t, t->hot); break;
        case VK_UP: StepHot(*t, -1, false); break;
        case VK_DOWN: StepHot(*t, 1, false); break;
        case VK_LEFT: StepHot(*t, -1, true); break;
        case VK_RIGHT: {
            Menu* menu = M(t->menu);
            // Right on a submenu item opens it; elsewhere it moves across columns or along the
            // bar.
            if (t->hot >= 0 && menu && (menu->items[size_t(t->hot)].flags & MF_POPUP))
                t->openSub = t->hot;
            else
                StepHot(*t, 1, true);
            break;
        }
        default: {
            // A letter chooses the item it marks.
            Menu* menu = M(t->menu);
            for (size_t i = 0; menu && i < menu->items.size(); ++i)
                if (!(menu->items[i].flags & MF_OWNERDRAW) && Mnemonic(menu->items[i].text) == int(wp) && wp != 0) {
                    Choose(*t, int(i));
                    break;
                }
            break;
        }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Capture lost to another window closes the menu, except while a submenu is about to open
        // and take it.
        if (reinterpret_cast<HWND>(lp) != h && t->openSub < 0) // a submenu borrowing it is no reason to close
            t->done = true;
        return 0;
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

// Menu bars ----------------------------------------------------------------------------------

// Item rectangles of a bar laid out from `bar`'s left edge, in window coordinates.
std::vector<RECT> BarItems(Menu* m, const RECT& bar)
{
    std::vector<RECT> out;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Each item is its text width without ampersands plus 12, side by side from 2 pixels in, as
    // high as the bar.
    int x = bar.left + 2;
    for (const MenuItem& it : m->items) {
        std::string label = it.text;
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        int w = TextWidth(dc, label) + 12;
        out.push_back({x, bar.top, x + w, bar.bottom});
        x += w;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return out;
}

// DrawMenuBarItems lights this item, and only in the active window.
int g_openBarItem = -1; // the bar item whose popup is being tracked

// System menus made by GetSystemMenu, one per window, kept until ForgetMenusOf or a revert
// destroys them.
std::unordered_map<HWND, HMENU>& SystemMenus()
{
    static std::unordered_map<HWND, HMENU> menus;
    return menus;
}

// Accelerator tables ---------------------------------------------------------------------------

struct AccelTable {
    std::vector<ACCEL> entries;
};
std::unordered_map<HACCEL, std::unique_ptr<AccelTable>>& Tables()
{
    static std::unordered_map<HACCEL, std::unique_ptr<AccelTable>> tables;
    return tables;
}

} // namespace user::ctl

using namespace user::ctl;

namespace {
// Passes the bar to TrackPopup and brings back where the user went: the bar item rects in screen
// coordinates, the open index, and the move or jump asked for.
struct BarContext {
    std::vector<RECT> rects; // screen
    int index = -1;
    int move = 0;
    int jump = -1;
};
BOOL TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner, BarContext* bar, bool selectFirst,
                Tracker* parent = nullptr);
} // namespace

namespace user {

void ForgetMenusOf(Window* w)
{
    // The window's bar menu and system menu are both destroyed with it.
    if (w->menu) {
        DestroyMenu(w->menu);
        w->menu = nullptr;
    }
    auto it = SystemMenus().find(w->handle);
    if (it != SystemMenus().end()) {
        DestroyMenu(it->second);
        SystemMenus().erase(it);
    }
}

bool SystemCloseAllowed(const Window* w)
{
    auto it = SystemMenus().find(w->handle);
    if (it == SystemMenus().end())
        return true;
    UINT state = GetMenuState(it->second, UINT(SC_CLOSE), MF_BYCOMMAND);
    // No SC_CLOSE item in the system menu (-1) also allows closing; only a greyed or disabled one
    // forbids it.
    return state == UINT(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

int MenuBarHeight(const Window* w)
{
    // Child windows and destroyed menu handles get no bar.
    return (w && w->menu && M(w->menu) && !(w->style & WS_CHILD)) ? GetSystemMetrics(SM_CYMENU) : 0;
}

void DrawMenuBarItems(Window* w, HDC dc, const RECT& bar)
{
    Menu* m = M(w->menu);
    Fill(dc, bar, COLOR_MENU);
    if (!m)
        return;
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    std::vector<RECT> rects = BarItems(m, bar);
    for (size_t i = 0; i < rects.size(); ++i) {
        const MenuItem& it = m->items[i];
        bool open = int(i) == g_openBarItem && w->handle == GetActiveWindow();
        if (open)
            Fill(dc, rects[i], COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor((it.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT
                                     : open                                  ? COLOR_HIGHLIGHTTEXT
                                                                             : COLOR_MENUTEXT));
        std::string label = it.text;
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        DrawTextAligned(dc, label, rects[i], 1);
    }
    SelectObject(dc, old);
}

// Opens bar item `i` and the ones the user moves to with Left and Right.
void OpenBarItems(Window* w, int i, bool byKey)
{
    HWND h = w->handle;
    HMENU bar = w->menu;
    // WM_INITMENU goes once for the whole bar session, not once per popup.
    SendMessage(h, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    bool jumped = false;
    for (int guard = 0; guard < 64 && IsWindow(h); ++guard) {
        // The window and menu are looked up again each round: messages handled inside the popup
        // may change or destroy them.
        Window* again = W(h);
        Menu* m = again ? M(again->menu) : nullptr;
        if (!m || i < 0 || size_t(i) >= m->items.size())
            return;
        // A copy, since the item vector may change while its popup is tracked.
        MenuItem item = m->items[size_t(i)];
        if (item.flags & (MF_GRAYED | MF_DISABLED))
            return;
        if (!(item.flags & MF_POPUP)) {
            // Keys or a click reaching a command item on the bar post its WM_COMMAND.
            if (!jumped) // a command on the bar itself is chosen by a click or a key, not by passing over it
                PostMessage(h, WM_COMMAND, MAKEWPARAM(WORD(item.id), 0), 0);
            return;
        }
        RECT wr;
        GetWindowRect(h, &wr);
        std::vector<RECT> rects = BarItems(m, MenuBarRect(again));
        g_openBarItem = i;
        // The frame is redrawn so the bar shows the open item lit, and again afterwards to unlight
        // it.
        SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(h);
        BarContext ctx;
        ctx.index = i;
        for (RECT r : rects) {
            OffsetRect(&r, wr.left, wr.top);
            ctx.rects.push_back(r);
        }
        // The popup opens under the item, converted from window to screen coordinates.
        TrackPopup(item.sub, TPM_LEFTALIGN | TPM_TOPALIGN, wr.left + rects[size_t(i)].left, wr.top + rects[size_t(i)].bottom,
                   h, &ctx, byKey);
        g_openBarItem = -1;
        if (IsWindow(h))
            SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        int n = int(m->items.size());
        if (ctx.jump >= 0) {
            i = ctx.jump;
            // A mouse jump opens the next popup without a lit item; a key move lights its first
            // item.
            byKey = false;
            jumped = true;
        } else if (ctx.move) {
            // Wraps: with 4 items, Left on item 0 opens item 3.
            i = ((i + ctx.move) % n + n) % n;
            byKey = true;
            jumped = false;
        } else {
            return;
        }
    }
}

void TrackMenuBar(Window* w, POINT screen)
{
    Menu* m = M(w->menu);
    if (!m)
        return;
    RECT wr;
    GetWindowRect(w->handle, &wr);
    std::vector<RECT> rects = BarItems(m, MenuBarRect(w));
    // Bar item rects are in window coordinates, so the screen point is made relative to the
    // window's corner.
    POINT p{screen.x - wr.left, screen.y - wr.top};
    for (size_t k = 0; k < rects.size(); ++k)
        if (PtInRect(&rects[k], p)) {
            OpenBarItems(w, int(k), false);
            return;
        }
}

bool MenuBarKey(Window* w, WPARAM vk)
{
    Menu* m = w ? M(w->menu) : nullptr;
    if (!m || m->items.empty())
        return false;
    // F10 opens the first menu whether or not Alt is held.
    if (vk == WPARAM(VK_F1 + 9)) { // F10 opens the first menu
        OpenBarItems(w, 0, true);
        return true;
    }
    // Mnemonic letters open bar items only while Alt is down.
    if (!(GetKeyState(VK_MENU) & 0x8000))
        return false;
    for (size_t i = 0; i < m->items.size(); ++i)
        if (Mnemonic(m->items[i].text) == int(vk)) {
            OpenBarItems(w, int(i), true);
            return true;
        }
    return false;
}

} // namespace user

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    user::Window* w = user::W(hwnd);
    // Child windows and unknown handles are refused; a null menu removes the bar.
    if (!w || (w->style & WS_CHILD) || (menu && !M(menu)))
        return FALSE;
    w->menu = menu;
    // The frame is recalculated so the bar's height is added or removed.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    if (!IsWindow(hwnd))
        return nullptr;
    auto it = SystemMenus().find(hwnd);
    if (it != SystemMenus().end()) {
        // Without revert an existing system menu is returned as it is.
        if (!revert)
            return it->second;
        // A revert destroys the current menu and builds the default again, but returns null.
        DestroyMenu(it->second);
        SystemMenus().erase(it);
    }
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, UINT_PTR(SC_RESTORE), "&Restore");
    AppendMenu(m, MF_STRING, UINT_PTR(SC_MOVE), "&Move");
    AppendMenu(m, MF_STRING, UINT_PTR(SC_SIZE), "&Size");
    AppendMenu(m, MF_STRING, UINT_PTR(SC_MINIMIZE), "Mi&nimize");
    AppendMenu(m, MF_STRING, UINT_PTR(SC_MAXIMIZE), "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, UINT_PTR(SC_CLOSE), "&Close\tAlt+F4");
    SystemMenus()[hwnd] = m;
    return revert ? nullptr : m;
}

HMENU GetMenu(HWND hwnd)
{
    user::Window* w = user::W(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd)
{
    if (!GetMenu(hwnd))
        return FALSE;
    return SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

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
        auto found = Menus().find(h);
        if (found == Menus().end())
            continue; // shared by two parents: gone already
        for (const MenuItem& it : found->second->items)
            if (it.flags & MF_POPUP)
                pending.push_back(it.sub);
        Menus().erase(found);
    }
    return TRUE;
}

namespace {
// A submenu must exist and must not hold the menu it is put into.
bool UsableSubmenu(UINT flags, UINT_PTR item, HMENU into)
{
    if (!(flags & MF_POPUP))
        return true;
    HMENU sub = reinterpret_cast<HMENU>(item);
    // Refuses a submenu that is dead or already holds `into`, which would make a loop.
    return M(sub) && !Reaches(sub, into);
}

// A linear search from a menu object back to its handle.
HMENU HandleOf(const Menu* menu)
{
    for (const auto& [h, m] : Menus())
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
    size_t index = m->items.size();
    // Position -1 appends; a position past the end also appends, but a command that is not found
    // fails.
    if (position != UINT(-1) && !Locate(menu, position, flags, &owner, &index)) {
        if (!(flags & MF_BYPOSITION))
            return FALSE;
        owner = m;
        index = m->items.size(); // past the end: appended
    }
    // Found by command, the item may live in a submenu: that one must not end up inside itself.
    if (owner != m && !UsableSubmenu(flags, item, HandleOf(owner)))
        return FALSE;
    // Inserted before the located item, which may be inside a submenu.
    owner->items.insert(owner->items.begin() + long(index), MakeItem(flags, item, data));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR data)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index) || !UsableSubmenu(flags, item, HandleOf(owner)))
        return FALSE;
    // The item is replaced whole: text, id and state all come from the new flags.
    owner->items[index] = MakeItem(flags, item, data);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    // The submenu of a removed item stays alive, unlike DeleteMenu.
    owner->items.erase(owner->items.begin() + long(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    HMENU sub = (owner->items[index].flags & MF_POPUP) ? owner->items[index].sub : nullptr;
    owner->items.erase(owner->items.begin() + long(index));
    if (sub)
        DestroyMenu(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    Menu* m = M(menu);
    // -1 marks a bad handle, distinct from an empty menu.
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    Menu* m = M(menu);
    // Submenu items have no id here and give -1.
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
    // Without a buffer only the text length is returned.
    if (!buffer || size <= 0)
        return int(s.size());
    // Truncated to leave room for the terminator: text "Open" into size 4 gives "Ope" and 3; the
    // text keeps its ampersands.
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
    // Only the MF_CHECKED bit of flags is taken; the old bit is returned, or -1 when the item is
    // not found.
    f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, flags, &owner, &index))
        return -1;
    UINT& f = owner->items[index].flags;
    BOOL previous = BOOL(f & (MF_GRAYED | MF_DISABLED));
    // The old greyed and disabled bits are returned, -1 when the item is not found.
    f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

namespace {
// The popup loop shared by TrackPopupMenu and the menu bar. `barMove` tells the bar to open the
// next (+1) or previous (-1) of its items instead.
BOOL TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner, BarContext* bar, bool selectFirst, Tracker* parent)
{
    Menu* m = M(menu);
    if (!m || !IsWindow(owner))
        return FALSE;
    bool notify = !(flags & TPM_NONOTIFY);
    if (notify) {
        // WM_ENTERMENULOOP goes only for the outermost popup; submenus skip it.
        if (!parent)
            SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
    // The owner's WM_INITMENUPOPUP may destroy the menu or the owner, so both are checked again.
    if (!M(menu) || !IsWindow(owner))
        return FALSE;
    Tracker t;
    t.menu = menu;
    t.owner = owner;
    t.fromBar = bar != nullptr;
    if (parent) {
        t.isSub = true;
        GetWindowRect(parent->window, &t.parentWindow);
        // The parent's item rect, moved to screen coordinates, is the strip where the mouse may
        // move without closing this submenu.
        RECT item = M(parent->menu)->items[size_t(parent->openSub)].rect;
        POINT o{0, 0};
        ClientToScreen(parent->window, &o);
        OffsetRect(&item, o.x, o.y);
        t.parentItem = item;
    }
    if (bar) {
        t.barRects = bar->rects;
        t.barIndex = bar->index;
    }
    SIZE size = Layout(t);
    if (selectFirst)
        StepHot(t, 1, false);
    RECT r{0, 0, size.cx, size.cy};
    // The window rect adds the border around the laid-out client size.
    AdjustWindowRectEx(&r, WS_POPUP | WS_BORDER, FALSE, 0);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (flags & TPM_CENTERALIGN)
        x -= w / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= w;
    if (flags & TPM_VCENTERALIGN)
        y -= h / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= h;
    // SM_CYFULLSCREEN leaves out the caption height, so it is added back to get the screen's
    // height.
    int sw = GetSystemMetrics(SM_CXFULLSCREEN), sh = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
    // Kept on screen: on a 640-wide screen a 100-wide popup asked for at 600 opens at 540.
    x = std::clamp(x, 0, std::max(0, sw - w));
    y = std::clamp(y, 0, std::max(0, sh - h));
    RegisterSystemClassImpl("#32768");
    HWND window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "#32768", "", WS_POPUP | WS_BORDER,
                                 x, y, w, h, owner, nullptr, nullptr, nullptr);
    if (!window)
        return FALSE;
    t.window = window;
    // From here MenuWindowProc reaches the tracker on this stack frame.
    SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(&t));
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The capture brings every mouse message to the popup, so clicks elsewhere can close it.
    SetCapture(window);
    HWND focusBefore = GetFocus();
    MSG msg;
    while (!t.done && IsWindow(window)) {
        if (!user::ModalGetMessage(&msg))
            break;
        // Keys go to the menu whatever has the focus.
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            // Keys go straight to the menu's procedure, whatever window has the focus.
            MenuWindowProc(window, msg.message, msg.wParam, msg.lParam);
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        while (t.openSub >= 0 && !t.done && IsWindow(window)) {
            // The submenu runs its own loop beside this one, right of its item.
            Menu* mm = M(menu);
            if (!mm || size_t(t.openSub) >= mm->items.size())
                break;
            MenuItem item = mm->items[size_t(t.openSub)];
            POINT o{0, 0};
            ClientToScreen(window, &o);
            RECT wr;
            GetWindowRect(window, &wr);
            Tracker* self = &t;
            // The submenu opens at this popup's right edge less 2, its top level with its item;
            // TPM_RETURNCMD brings its choice back here instead of posting it.
            UINT_PTR cmd = UINT_PTR(TrackPopup(item.sub, (flags & TPM_NONOTIFY) | TPM_RETURNCMD, wr.right - 2,
                                               o.y + item.rect.top, owner, nullptr, t.byKey, self));
            // Read from this tracker, where the submenu's loop copied its reason.
            int reason = t.closeReason;
            t.openSub = -1;
            if (cmd) {
                t.chosen = cmd;
                t.chose = true;
                t.done = true;
            } else if (reason == 1) {
                t.done = true;
            }
            if (IsWindow(window) && !t.done)
                SetCapture(window);
            InvalidateRect(window, nullptr, TRUE);
        }
        if (GetCapture() != window && !t.done && IsWindow(window))
            SetCapture(window);
    }
    if (IsWindow(window)) {
        // The pointer is cleared first so messages sent while the window is destroyed no longer
        // reach the tracker.
        SetWindowLongPtr(window, 0, 0);
        if (GetCapture() == window)
            ReleaseCapture();
        DestroyWindow(window);
    }
    if (focusBefore && IsWindow(focusBefore) && GetFocus() != focusBefore)
        SetFocus(focusBefore);
    if (notify && !parent && IsWindow(owner))
        SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    // Tells the parent loop why this submenu closed.
    if (parent)
        parent->closeReason = t.closeReason;
    if (bar) {
        bar->move = t.barMove;
        bar->jump = t.barJump;
    }
    if (!t.chose)
        return 0;
    // With TPM_RETURNCMD the chosen id is the result; otherwise WM_COMMAND is posted and TRUE
    // returned, or with TPM_NONOTIFY nothing is posted.
    if (flags & TPM_RETURNCMD)
        return BOOL(t.chosen);
    if (notify && IsWindow(owner))
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(t.chosen), 0), 0);
    return TRUE;
}
} // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    // The reserved value and the rectangle are ignored.
    return TrackPopup(menu, flags, x, y, owner, nullptr, false);
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    auto table = std::make_unique<AccelTable>();
    // The entries are copied, so the caller's array may go.
    table->entries.assign(entries, entries + count);
    // The handle is the table's own address.
    HACCEL h = reinterpret_cast<HACCEL>(table.get());
    Tables()[h] = std::move(table);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) { return Tables().erase(table) ? TRUE : FALSE; }

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg)
{
    auto it = Tables().find(table);
    if (it == Tables().end() || !msg || !IsWindow(hwnd))
        return 0;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !chr)
        return 0;
    bool shift = ShiftDown(), ctrl = ControlDown(), alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    for (const ACCEL& a : it->second->entries) {
        if (a.fVirt & FVIRTKEY) {
            // A virtual-key entry matches only a key-down, and Shift, Ctrl and Alt must each be
            // exactly as the entry asks.
            if (!keyDown || msg->wParam != a.key)
                continue;
            if (bool(a.fVirt & FSHIFT) != shift || bool(a.fVirt & FCONTROL) != ctrl || bool(a.fVirt & FALT) != alt)
                continue;
        } else {
            // A character entry matches only a WM_CHAR or WM_SYSCHAR code, and only Alt is
            // compared.
            if (!chr || msg->wParam != a.key)
                continue;
            if (bool(a.fVirt & FALT) != alt)
                continue;
        }
        // A disabled window, or one behind a modal dialog, takes no commands.
        if (!IsWindowEnabled(hwnd))
            return 0;
        // The first matching entry wins; the high word 1 marks the command as coming from an
        // accelerator.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
