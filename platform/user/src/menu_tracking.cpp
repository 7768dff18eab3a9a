// Popup menus tracked modally: the popup window, owner-drawn items, column breaks and submenus.
#include "menus.h"

#include "platform/ansi.h"
#include "platform/run_mode.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace user::menus {

// State of one popup loop. It lives on TrackPopup's stack and its address sits in the window's
// extra slot 0, so the window procedure can change it. The loop checks done and openSub after each
// message.
struct Tracker {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    HWND window = nullptr;
    // Index into the menu's items of the highlighted item; -1 when none is lit.
    int hot = -1;
    bool done = false;
    // The command id of the chosen item; chose, not this value, tells whether a choice was made.
    UINT_PTR chosen = 0;
    bool chose = false;
    bool notify = false;  // the owner hears of the loop and of each highlighted item
    bool fromBar = false; // opened from a menu bar: Left/Right past the edge go to the next bar item
    // Set to +1 or -1 when Right or Left ran past the edge of a menu opened from the bar; copied
    // to bar->move when the loop ends.
    int barMove = 0;
    std::vector<RECT> barRects; // the bar's items on screen, when opened from a bar
    // This popup's own entry in barRects; the mouse over it does not count as a jump.
    int barIndex = -1;
    int barJump = -1; // the bar item the mouse moved onto
    // Submenus: the item whose submenu the loop should open next, and for a submenu its parent's
    // window and item on screen and why it closed (0 a key, 1 a click elsewhere, 2 back to the parent).
    int openSub = -1;
    bool isSub = false;
    // Both rects are in screen coordinates, taken when the submenu opens.
    RECT parentWindow{}, parentItem{};
    int closeReason = 0;
    bool byKey = false; // the last action was a key: a submenu then opens with its first item lit
};

namespace {

// Null before TrackPopup attaches the tracker and after it clears the slot, so the procedure then
// falls back to DefWindowProc.
Tracker* Current(HWND h) { return reinterpret_cast<Tracker*>(GetWindowLongPtr(h, 0)); }

// Separators, grayed and disabled items cannot take the highlight. Selectable also leaves out
// popups, which open a submenu instead of giving a command.
bool Hoverable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }
bool Selectable(const MenuItem& it) { return Hoverable(it) && !(it.flags & MF_POPUP); }

// Measures every item and lays the items out in columns; returns the client size.
SIZE Layout(Tracker& t)
{
    // Two passes: first measure every item, then place them in columns. Measuring uses the same
    // stock font as PaintMenu, so the widths match what is drawn.
    Menu* m = M(t.menu);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Four pixels of padding above the font's line height for each text item.
    int lh = LineHeight(dc) + 4;
    std::vector<SIZE> sizes;
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        SIZE s{};
        // The owner fills itemWidth and itemHeight in answer to WM_MEASUREITEM; the check column
        // is then added to the width.
        if (it.flags & MF_OWNERDRAW) {
            MEASUREITEMSTRUCT mis;
            mis.CtlType = ODT_MENU;
            mis.itemID = UINT(it.id);
            mis.itemData = it.data;
            SendMessage(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            s = {LONG(mis.itemWidth) + kCheckWidth, LONG(mis.itemHeight)};
        } else if (it.flags & MF_SEPARATOR) {
            // A separator has no width of its own; finishColumn stretches it to the column's
            // width.
            s = {0, 8};
        } else {
            std::string label = it.text;
            // Text after a tab is the accelerator, set 16 pixels after the label. For
            // "Open\tCtrl+O" the width is the label's width, plus 16, plus the accelerator's
            // width, plus 15 for the check column and 8 of padding. A popup item adds 12 for its
            // arrow.
            size_t tab = label.find('\t');
            int w = TextWidth(dc, label.substr(0, tab));
            if (tab != std::string::npos)
                w += 16 + TextWidth(dc, label.substr(tab + 1));
            s = {kCheckWidth + w + 2 * kItemPadX + ((it.flags & MF_POPUP) ? 12 : 0), lh};
        }
        sizes.push_back(s);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Columns: an item with a break starts a new one.
    int x = 0, y = 0, colW = 0, height = 0;
    size_t colStart = 0;
    // Gives every item of the finished column the column's full width, so highlight and hit
    // testing cover the whole row. Then moves x past the column.
    auto finishColumn = [&](size_t end) {
        for (size_t k = colStart; k < end; ++k)
            m->items[k].rect.right = x + colW;
        x += colW;
    };
    for (size_t i = 0; i < m->items.size(); ++i) {
        // A break on the first item is ignored, so no empty column is made. Example: A (50 wide,
        // 20 high), B (70 wide), then C (40 wide) with MF_MENUBREAK. A and B get right edge 70, C
        // starts at x 70, y 0 and ends at 110, and the size is {110, 40}.
        if (i > 0 && (m->items[i].flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
            finishColumn(i);
            colStart = i;
            y = 0;
            colW = 0;
        }
        // The right edge set here holds only until finishColumn widens it.
        m->items[i].rect = {x, y, x + sizes[i].cx, y + sizes[i].cy};
        colW = std::max<int>(colW, sizes[i].cx);
        y += sizes[i].cy;
        height = std::max(height, y);
    }
    finishColumn(m->items.size());
    // Clamped to 1 so an empty menu still gets a window of nonzero size.
    return {std::max(x, 1), std::max(height, 1)};
}

// Returns the first item whose rect, in client coordinates from Layout, holds the point. It
// returns -1 for the empty space under a shorter column.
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
    FillSysColor(dc, c, COLOR_MENU);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; m && i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        bool hot = int(i) == t.hot;
        // A column with a bar break gets a one-pixel shadow line along its left edge.
        if (i > 0 && (it.flags & MF_MENUBARBREAK)) {
            RECT bar{it.rect.left - 1, 0, it.rect.left, c.bottom};
            FillSysColor(dc, bar, COLOR_BTNSHADOW);
        }
        // The owner draws the whole item, check and arrow included; hwndItem carries the menu
        // handle.
        if (it.flags & MF_OWNERDRAW) {
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_MENU;
            dis.itemID = UINT(it.id);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (hot ? ODS_SELECTED : 0) | ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0) |
                            ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) | ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0);
            dis.hwndItem = reinterpret_cast<HWND>(t.menu);
            dis.hDC = dc;
            dis.rcItem = it.rect;
            dis.itemData = it.data;
            SendMessage(t.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (it.flags & MF_SEPARATOR) {
            int y = (it.rect.top + it.rect.bottom) / 2;
            FillSysColor(dc, RECT{it.rect.left + 1, y - 1, it.rect.right - 1, y}, COLOR_BTNSHADOW);
            FillSysColor(dc, RECT{it.rect.left + 1, y, it.rect.right - 1, y + 1}, COLOR_BTNHIGHLIGHT);
            continue;
        }
        // Gray text takes precedence over the highlight text color.
        bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (hot)
            FillSysColor(dc, it.rect, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        std::string label = it.text;
        // Ampersands are dropped before drawing, so mnemonic markers do not show.
        label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
        size_t tab = label.find('\t');
        // The label and the right-aligned accelerator share one rect that skips the check column
        // and the padding on both sides.
        RECT tr{it.rect.left + kCheckWidth + kItemPadX, it.rect.top, it.rect.right - kItemPadX, it.rect.bottom};
        DrawTextAligned(dc, label.substr(0, tab), tr, Align::Left);
        if (tab != std::string::npos)
            DrawTextAligned(dc, label.substr(tab + 1), tr, Align::Right);
        if (it.flags & MF_POPUP) { // the arrow of a submenu
            int cy = (it.rect.top + it.rect.bottom) / 2;
            // Four one-pixel columns that shrink toward the right make a triangle pointing right:
            // k 0 spans cy-3 to cy+4 (7 pixels), k 3 spans cy to cy+1.
            for (int k = 0; k < 4; ++k)
                FillRect(dc, &(const RECT&)RECT{it.rect.right - 10 + k, cy - 3 + k, it.rect.right - 9 + k, cy + 4 - k},
                         GetSysColorBrush(grey  ? COLOR_GRAYTEXT
                                          : hot ? COLOR_HIGHLIGHTTEXT
                                                : COLOR_MENUTEXT));
        }
        // The check mark is a 5 by 5 square inside the check column.
        if (it.flags & MF_CHECKED) {
            RECT mark{it.rect.left + 4, (it.rect.top + it.rect.bottom) / 2 - 2, it.rect.left + 9,
                      (it.rect.top + it.rect.bottom) / 2 + 3};
            FillRect(dc, &mark, GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        }
    }
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

// Tells the owner which item is highlighted (WM_MENUSELECT): a command by its id, a submenu by its
// position with MF_POPUP, nothing highlighted as item 0 without flags.
void NotifySelect(const Tracker& t)
{
    // Silent under TPM_NONOTIFY or once the owner is gone.
    if (!t.notify || !IsWindow(t.owner))
        return;
    Menu* m = M(t.menu);
    UINT item = 0;
    UINT flags = 0;
    if (m && t.hot >= 0 && t.hot < int(m->items.size())) {
        const MenuItem& it = m->items[size_t(t.hot)];
        // Only these state flags reach the owner, always with MF_HILITE added; MAKEWPARAM keeps
        // only the low word of the id.
        flags = (it.flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_OWNERDRAW)) | MF_HILITE;
        item = (it.flags & MF_POPUP) ? UINT(t.hot) : UINT(it.id);
    }
    SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(WORD(item), WORD(flags)), reinterpret_cast<LPARAM>(t.menu));
}

// Does nothing when the index is unchanged, so the owner hears WM_MENUSELECT only when the
// highlight changes.
void SetHot(Tracker& t, int i)
{
    if (i == t.hot)
        return;
    t.hot = i;
    if (t.window)
        InvalidateRect(t.window, nullptr, TRUE);
    NotifySelect(t);
}

// A hoverable popup item only asks the loop to open its submenu. This check comes first because
// Selectable turns popups away. A valid command ends the loop with that choice, and anything else
// is ignored.
void Choose(Tracker& t, int i)
{
    Menu* m = M(t.menu);
    if (i >= 0 && m && i < int(m->items.size()) && Hoverable(m->items[size_t(i)]) &&
        (m->items[size_t(i)].flags & MF_POPUP)) {
        t.openSub = i;
        return;
    }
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
    // Takes the nearest hoverable item lying wholly on the chosen side, measured by the distance
    // between top-left corners. Example: hot item at left 0, right 70, top 20; candidates at
    // (70,0) score 20+70=90 and at (70,20) score 70, so the second wins.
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
        // With nothing on that side, Left closes a submenu back to its parent, and a menu opened
        // from the bar hands the move to the bar. Otherwise nothing happens.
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
    // With nothing lit, Left and Right act as if already at the edge.
    if (acrossColumns && t.isSub && delta < 0) {
        t.done = true;
        return;
    }
    if (acrossColumns && t.fromBar) {
        t.barMove = delta;
        t.done = true;
        return;
    }
    // Wraps around; from -1 it starts at the first item going down or the last going up. Example:
    // n 5, hot 0, delta -1 gives ((0-1)%5+5)%5 = 4. The n-step bound stops the search when no item
    // is hoverable.
    int i = t.hot;
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (delta > 0 ? 0 : n - 1) : ((i + delta) % n + n) % n;
        if (Hoverable(m->items[size_t(i)])) {
            SetHot(t, i);
            return;
        }
    }
}

} // namespace

// The popup loop also calls this directly for every key message, whatever window has the focus.
LRESULT MenuWindowProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Tracker* t = Current(h);
    if (!t)
        return DefWindowProc(h, m, wp, lp);
    switch (m) {
    case WM_PAINT:
        PaintMenu(h, *t);
        return 0;
    // The popup never takes activation, so the owner keeps it.
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        // A submenu opened by the mouse then starts with nothing lit.
        t->byKey = false;
        // The bar and parent rects are in screen coordinates. Capture brings moves from outside
        // the window too.
        POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(h, &screen);
        for (size_t k = 0; k < t->barRects.size(); ++k)
            if (int(k) != t->barIndex && PtInRect(&t->barRects[k], screen)) {
                t->barJump = int(k); // the mouse went to another menu of the bar
                t->done = true;
                return 0;
            }
        // The parent's opening item is left out so that sliding back over it keeps the submenu
        // open.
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
        // A press inside only waits for the release. closeReason 2 lets the parent go on, while 1
        // closes the parent too.
        if (!PtInRect(&c, p)) {
            POINT screen = p;
            ClientToScreen(h, &screen);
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
        // A release outside the client area chooses nothing.
        if (PtInRect(&c, p))
            Choose(*t, ItemAt(*t, p));
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        t->byKey = true;
        switch (wp) {
        // Escape and Alt close without a choice. In a submenu closeReason stays 0, so only that
        // submenu closes.
        case VK_ESCAPE:
            t->done = true;
            break;
        case VK_MENU:
            t->done = true;
            break;
        case VK_RETURN:
            Choose(*t, t->hot);
            break;
        case VK_UP:
            StepHot(*t, -1, false);
            break;
        case VK_DOWN:
            StepHot(*t, 1, false);
            break;
        case VK_LEFT:
            StepHot(*t, -1, true);
            break;
        case VK_RIGHT: {
            Menu* menu = M(t->menu);
            // Right on a submenu item opens it; otherwise Right moves across columns.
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
        // Capture moving to this window itself, or while a submenu is pending or open, keeps the
        // loop running.
        if (reinterpret_cast<HWND>(lp) != h && t->openSub < 0) // a submenu borrowing it is no reason to close
            t->done = true;
        return 0;
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

// The popup loop shared by TrackPopupMenu and the menu bar. `barMove` tells the bar to open the
// next (+1) or previous (-1) of its items instead.
BOOL TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner, BarContext* bar, bool selectFirst, Tracker* parent)
{
    Menu* m = M(menu);
    if (!m || !IsWindow(owner))
        return FALSE;
    bool notify = !(flags & TPM_NONOTIFY);
    // WM_ENTERMENULOOP goes out only for the outermost popup. Every popup, submenus included,
    // sends WM_INITMENUPOPUP before layout, so the owner can edit the menu first.
    if (notify) {
        if (!parent)
            SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }
    // Checked again because the owner's handlers may destroy the menu or the owner.
    if (!M(menu) || !IsWindow(owner))
        return FALSE;
    Tracker t;
    t.menu = menu;
    t.owner = owner;
    t.notify = notify;
    t.fromBar = bar != nullptr;
    if (parent) {
        t.isSub = true;
        GetWindowRect(parent->window, &t.parentWindow);
        // The opening item's client rect is moved to screen coordinates by the parent window's
        // client origin.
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
    // Lights the first hoverable item. t.window is still null, so nothing repaints, but the owner
    // is told.
    if (selectFirst)
        StepHot(t, 1, false);
    RECT r{0, 0, size.cx, size.cy};
    AdjustWindowRectEx(&r, WS_POPUP | WS_BORDER, FALSE, 0);
    int w = r.right - r.left, h = r.bottom - r.top;
    // The anchor is the top-left corner unless an alignment flag moves it.
    if (flags & TPM_CENTERALIGN)
        x -= w / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= w;
    if (flags & TPM_VCENTERALIGN)
        y -= h / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= h;
    // The screen height adds the caption to the full-screen client height. max(0, …) keeps the
    // clamp's range valid when the menu is larger than the screen, which puts it at 0.
    int sw = GetSystemMetrics(SM_CXFULLSCREEN), sh = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
    x = std::clamp(x, 0, std::max(0, sw - w));
    y = std::clamp(y, 0, std::max(0, sh - h));
    user::RegisterSystemClass(user::kMenuClass);
    HWND window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "#32768", "",
                                 WS_POPUP | WS_BORDER, x, y, w, h, owner, nullptr, nullptr, nullptr);
    if (!window)
        return FALSE;
    t.window = window;
    // Attached before the window is shown so the first messages reach the tracker.
    SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(&t));
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Capture lets presses outside the popup arrive and close it.
    SetCapture(window);
    HWND focusBefore = GetFocus();
    MSG msg;
    user::runmode::ModalLoop modal;
    // The loop also ends when the window is destroyed or ModalGetMessage fails.
    while (!t.done && IsWindow(window)) {
        if (!user::ModalGetMessage(&msg))
            break;
        // Keys go to the menu whatever has the focus.
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            MenuWindowProc(window, msg.message, msg.wParam, msg.lParam);
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // The submenu's loop runs to its end before this loop reads another message.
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
            // Placed at this window's right edge, 2 pixels in, and level with its item.
            // TPM_RETURNCMD brings the command back here instead of posting it. A submenu opened
            // by key lights its first item.
            UINT_PTR cmd = UINT_PTR(TrackPopup(item.sub, (flags & TPM_NONOTIFY) | TPM_RETURNCMD, wr.right - 2,
                                               o.y + item.rect.top, owner, nullptr, t.byKey, self));
            // The child copies its closeReason into this tracker before returning. 1 closes this
            // menu as well; 0 and 2 keep it open.
            int reason = t.closeReason;
            t.openSub = -1;
            // A command chosen in a submenu passes up the chain as this menu's own choice.
            if (cmd) {
                t.chosen = cmd;
                t.chose = true;
                t.done = true;
            } else if (reason == 1) {
                t.done = true;
            }
            // Takes capture back from the closed submenu's window.
            if (IsWindow(window) && !t.done)
                SetCapture(window);
            InvalidateRect(window, nullptr, TRUE);
        }
        // Capture lost while the loop stays open is taken back.
        if (GetCapture() != window && !t.done && IsWindow(window))
            SetCapture(window);
    }
    if (IsWindow(window)) {
        // Cleared before destruction because t goes out of scope on return; later messages then go
        // to DefWindowProc.
        SetWindowLongPtr(window, 0, 0);
        if (GetCapture() == window)
            ReleaseCapture();
        DestroyWindow(window);
    }
    if (focusBefore && IsWindow(focusBefore) && GetFocus() != focusBefore)
        SetFocus(focusBefore);
    // Only the outermost popup tells the owner that the menu closed and the loop ended.
    if (notify && !parent && IsWindow(owner)) {
        // The menu closed: item 0xFFFF of no menu.
        SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        if (IsWindow(owner))
            SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    // Read by the parent's loop right after this call returns.
    if (parent)
        parent->closeReason = t.closeReason;
    if (bar) {
        bar->move = t.barMove;
        bar->jump = t.barJump;
    }
    if (!t.chose)
        return 0;
    // The command id comes back cast to BOOL.
    if (flags & TPM_RETURNCMD)
        return BOOL(t.chosen);
    if (notify && IsWindow(owner))
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(t.chosen), 0), 0);
    return TRUE;
}

} // namespace user::menus

using namespace user;
using namespace user::menus;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    // The reserved int and the rect are ignored; the popup is top-level, with no bar and nothing
    // lit at first.
    return TrackPopup(menu, flags, x, y, owner, nullptr, false);
}
