// Menu bars of top-level windows and their system menus.
#include "menus.h"

#include "platform/ansi.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace user::menus {
namespace {

// Item rectangles of a bar laid out from `bar`'s left edge, in window coordinates.
std::vector<RECT> BarItems(Menu* m, const RECT& bar)
{
    std::vector<RECT> out;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Items are laid out left to right from 2 pixels inside the bar, each as wide as its label
    // plus 12 pixels, all as tall as the bar. For example, labels 30 and 40 pixels wide on a bar
    // starting at 0 give items from 2 to 44 and from 44 to 96. There is one rectangle per item, in
    // item order.
    int x = bar.left + 2;
    for (const MenuItem& it : m->items) {
        std::string label = it.text;
        // Ampersands only mark mnemonics, so they are dropped before measuring. DrawMenuBarItems
        // strips them the same way, so the drawn text matches the measured width.
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        int w = TextWidth(dc, label) + 12;
        out.push_back({x, bar.top, x + w, bar.bottom});
        x += w;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return out;
}

} // namespace
} // namespace user::menus

using namespace user;
using namespace user::menus;

namespace user {

void ForgetMenusOf(Window* w)
{
    // Both the bar menu and any system menu made by GetSystemMenu are destroyed, and the map entry
    // is erased, so a later lookup by this window's handle finds nothing.
    if (w->menu) {
        DestroyMenu(w->menu);
        w->menu = nullptr;
    }
    auto it = S().systemMenus.find(w->handle);
    if (it != S().systemMenus.end()) {
        DestroyMenu(it->second);
        S().systemMenus.erase(it);
    }
}

bool SystemCloseAllowed(const Window* w)
{
    auto it = S().systemMenus.find(w->handle);
    // A window whose system menu was never asked for may always close.
    if (it == S().systemMenus.end())
        return true;
    UINT state = GetMenuState(it->second, UINT(SC_CLOSE), MF_BYCOMMAND);
    // GetMenuState yields UINT(-1) when no item carries SC_CLOSE, for example after it was
    // removed, and that also allows closing. Only a grayed or disabled Close item blocks it.
    return state == UINT(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

int MenuBarHeight(const Window* w)
{
    // A handle that no longer names a live menu, such as one already destroyed, gives a
    // zero-height bar, as does a child window.
    return (w && w->menu && M(w->menu) && !(w->style & WS_CHILD)) ? GetSystemMetrics(SM_CYMENU) : 0;
}

void DrawMenuBarItems(Window* w, HDC dc, const RECT& bar)
{
    Menu* m = M(w->menu);
    // The bar background is filled even when the menu is gone, so the area is still painted.
    FillSysColor(dc, bar, COLOR_MENU);
    if (!m)
        return;
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    std::vector<RECT> rects = BarItems(m, bar);
    for (size_t i = 0; i < rects.size(); ++i) {
        const MenuItem& it = m->items[i];
        // An item is highlighted only while it is the one OpenBarItems has open and this window is
        // the active one.
        bool open = int(i) == S().openBarItem && w->handle == GetActiveWindow();
        if (open)
            FillSysColor(dc, rects[i], COLOR_HIGHLIGHT);
        // A disabled look wins over the open highlight.
        SetTextColor(dc, GetSysColor((it.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT
                                     : open                                 ? COLOR_HIGHLIGHTTEXT
                                                                            : COLOR_MENUTEXT));
        std::string label = it.text;
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        DrawTextAligned(dc, label, rects[i], Align::Centre);
    }
    SelectObject(dc, old);
}

// Opens bar item `i` and the ones the user moves to with Left and Right.
void OpenBarItems(Window* w, int i, bool byKey)
{
    HWND h = w->handle;
    HMENU bar = w->menu;
    // WM_INITMENU is sent once for the whole session, not again when the user moves between bar
    // items.
    SendMessage(h, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    bool jumped = false;
    // Each pass tracks one popup. The loop ends when a popup closes without a move or jump, when
    // the window is destroyed, or after 64 passes.
    for (int guard = 0; guard < 64 && IsWindow(h); ++guard) {
        // The window and menu are looked up again on each pass, and the item is copied, because
        // handlers run during tracking may change or destroy them.
        Window* again = W(h);
        Menu* m = again ? M(again->menu) : nullptr;
        if (!m || i < 0 || size_t(i) >= m->items.size())
            return;
        MenuItem item = m->items[size_t(i)];
        if (item.flags & (MF_GRAYED | MF_DISABLED))
            return;
        if (!(item.flags & MF_POPUP)) {
            if (!jumped) // a command on the bar itself is chosen by a click or a key, not by passing over it
                PostMessage(h, WM_COMMAND, MAKEWPARAM(WORD(item.id), 0), 0);
            return;
        }
        RECT wr;
        GetWindowRect(h, &wr);
        std::vector<RECT> rects = BarItems(m, MenuBarRect(again));
        // openBarItem is set before the forced frame redraw so that DrawMenuBarItems paints this
        // item highlighted at once.
        S().openBarItem = i;
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(h);
        BarContext ctx;
        ctx.index = i;
        // The bar rectangles are moved to screen coordinates for the context, matching the popup
        // position below, which is the item's bottom-left corner.
        for (RECT r : rects) {
            OffsetRect(&r, wr.left, wr.top);
            ctx.rects.push_back(r);
        }
        TrackPopup(item.sub, TPM_LEFTALIGN | TPM_TOPALIGN, wr.left + rects[size_t(i)].left,
                   wr.top + rects[size_t(i)].bottom, h, &ctx, byKey);
        // The highlight is cleared and the frame repainted. The window may be gone by now, so
        // IsWindow is checked before the repaint.
        S().openBarItem = -1;
        if (IsWindow(h))
            SetWindowPos(h, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        int n = int(m->items.size());
        if (ctx.jump >= 0) {
            i = ctx.jump;
            byKey = false;
            jumped = true;
        } else if (ctx.move) {
            // Moving wraps around both ends: with 4 items, item 0 and a move of -1 give ((-1 % 4)
            // + 4) % 4 = 3.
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
    // The click is made relative to the window's top-left corner because BarItems works in window
    // coordinates. A click between or past the items opens nothing.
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
    // Any key other than F10 must come with Alt held down, which is the high bit of GetKeyState.
    if (vk == WPARAM(VK_F10)) { // F10 opens the first menu
        OpenBarItems(w, 0, true);
        return true;
    }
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
    // Child windows cannot have a bar, and a non-null handle must name a live menu. Null removes
    // the bar.
    if (!w || (w->style & WS_CHILD) || (menu && !M(menu)))
        return FALSE;
    // The previous menu is not destroyed here.
    w->menu = menu;
    // The frame change makes the non-client area be laid out again, so the bar height from
    // MenuBarHeight takes effect.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    if (!IsWindow(hwnd))
        return nullptr;
    // System menus are kept per window. With revert set, the existing copy is destroyed and a
    // fresh default is built and stored, but null is returned. Without revert, the existing copy
    // is returned, or one is made on first use.
    auto it = S().systemMenus.find(hwnd);
    if (it != S().systemMenus.end()) {
        if (!revert)
            return it->second;
        DestroyMenu(it->second);
        S().systemMenus.erase(it);
    }
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, UINT_PTR(SC_RESTORE), "&Restore");
    AppendMenu(m, MF_STRING, UINT_PTR(SC_MOVE), "&Move");
    AppendMenu(m, MF_STRING, UINT_PTR(SC_SIZE), "&Size");
    AppendMenu(m, MF_STRING, UINT_PTR(SC_MINIMIZE), "Mi&nimize");
    AppendMenu(m, MF_STRING, UINT_PTR(SC_MAXIMIZE), "Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, UINT_PTR(SC_CLOSE), "&Close\tAlt+F4");
    S().systemMenus[hwnd] = m;
    return revert ? nullptr : m;
}

// Child windows always report no menu.
HMENU GetMenu(HWND hwnd)
{
    user::Window* w = user::W(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd)
{
    if (!GetMenu(hwnd))
        return FALSE;
    // Nothing is redrawn directly: the frame-change repaint draws the bar.
    return SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                        SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
