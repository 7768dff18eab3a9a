// The list box: strings with item data, optionally sorted without regard to case, single
// selection by mouse and keyboard, a vertical scroll bar, owner-drawn rows and notifications of
// what the user did.
#include "control_helpers.h"

#include <algorithm>
#include <cstring>

namespace user::ctl {
namespace {

// Implements the list box window procedure. Each window has List state, created at WM_NCCREATE and
// freed at WM_NCDESTROY, holding the items, the selection, the first visible row and the row
// height. Program requests (LB_*) and user input (mouse, wheel, scroll bar, keys, characters) go
// through a few helpers. Insert and the delete case change items and shift the selection index.
// Select moves the selection and keeps it in view through EnsureVisible and SetTop. UpdateScroll
// clamps the top row and syncs the scroll bar. Refresh invalidates only while redraw is on. Paint
// draws rows downward from the top row, either itself or through WM_DRAWITEM to the parent for
// owner-drawn boxes.
struct Item {
    std::string text;
    LPARAM data = 0;
};

// sel is -1 when nothing is selected; top is the index of the first visible row; wheelRest holds
// wheel movement smaller than one notch; redraw false suppresses invalidation and scroll bar
// updates.
struct List {
    std::vector<Item> items;
    int sel = -1;
    int top = 0;
    int itemHeight = 0;
    HFONT font = nullptr;
    bool focused = false;
    bool tracking = false;
    bool redraw = true;
    int wheelRest = 0;
    bool scrollBar = false; // created with WS_VSCROLL (the style bit goes while the bar is hidden)
};

DWORD Style(HWND h) { return DWORD(GetWindowLong(h, GWL_STYLE)); }
bool OwnerDraw(HWND h) { return (Style(h) & LBS_OWNERDRAWFIXED) != 0; }
// An owner-drawn box without LBS_HASSTRINGS keeps no text: the pointer passed as the string is
// stored as the item's data.
bool Strings(HWND h) { return !OwnerDraw(h) || (Style(h) & LBS_HASSTRINGS); }

int Rows(HWND h, List& l)
{
    RECT c;
    GetClientRect(h, &c);
    // Only whole rows count, with at least 1: a client height of 100 and itemHeight 16 gives 6,
    // because the partly shown seventh row is left out.
    return std::max(1, int(c.bottom) / std::max(1, l.itemHeight));
}

void Refresh(HWND h, List& l)
{
    if (l.redraw)
        InvalidateRect(h, nullptr, TRUE);
}

void UpdateScroll(HWND h, List& l)
{
    int count = int(l.items.size()), rows = Rows(h, l);
    // Keeps the last page full: 20 items in 6 rows cap top at 14, and fewer items than rows force
    // top to 0; this clamping happens even without a bar, and SetTop relies on it.
    l.top = std::clamp(l.top, 0, std::max(0, count - rows));
    if (!l.scrollBar || !l.redraw)
        return;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((Style(h) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    si.nMax = std::max(0, count - 1);
    si.nPage = UINT(rows);
    si.nPos = l.top;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    // Without LBS_DISABLENOSCROLL the bar is shown only while the items overflow the rows.
    if (!(Style(h) & LBS_DISABLENOSCROLL))
        ShowScrollBar(h, SB_VERT, count > rows);
}

void SetTop(HWND h, List& l, int top)
{
    // Callers may pass out-of-range values (n from SB_BOTTOM, negatives from the wheel);
    // UpdateScroll clamps them, and the box is repainted only if the clamped top actually moved.
    int old = l.top;
    l.top = top;
    UpdateScroll(h, l);
    if (l.top != old)
        Refresh(h, l);
}

void EnsureVisible(HWND h, List& l, int i)
{
    if (i < 0)
        return;
    // Scrolls as little as possible: with top 0 and 6 rows, item 9 becomes the last visible row,
    // so top becomes 4.
    int rows = Rows(h, l);
    if (i < l.top)
        SetTop(h, l, i);
    else if (i >= l.top + rows)
        SetTop(h, l, i - rows + 1);
}

// Changes the selection; `user` tells an action of the user, which notifies the parent.
void Select(HWND h, List& l, int i, bool user)
{
    // Out-of-range indices are clamped rather than rejected, and an empty list always ends at -1.
    // The notification does not depend on `changed`, so every user-driven caller here checks for a
    // change first.
    i = l.items.empty() ? -1 : std::clamp(i, -1, int(l.items.size()) - 1);
    bool changed = i != l.sel;
    l.sel = i;
    EnsureVisible(h, l, i);
    if (changed)
        Refresh(h, l);
    if (user && (Style(h) & LBS_NOTIFY))
        Notify(h, LBN_SELCHANGE);
}

int Find(List& l, int start, const std::string& s, bool exact)
{
    int n = int(l.items.size());
    if (n == 0)
        return int(LB_ERR);
    // Searches start after `start` and wrap around. With 5 items and start 3, the order is 4, 0,
    // 1, 2, 3; a start outside the list searches from 0.
    int from = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        const std::string& t = l.items[size_t(i)].text;
        if (exact ? CompareNoCase(t, s) == 0 : StartsWithNoCase(t, s))
            return i;
    }
    return int(LB_ERR);
}

int Insert(HWND h, List& l, int at, const char* text, LPARAM data, bool sorted)
{
    Item it;
    if (Strings(h))
        it.text = text ? text : "";
    else
        it.data = reinterpret_cast<LPARAM>(text);
    (void)data;
    int n = int(l.items.size());
    // A sorted insert ignores `at`. upper_bound places the new item after any items that compare
    // equal ignoring case, so duplicates keep their arrival order: "banana" goes after "apple" and
    // "Banana".
    if (sorted && Strings(h)) {
        auto pos = std::upper_bound(l.items.begin(), l.items.end(), it.text,
                                    [](const std::string& s, const Item& x) { return CompareNoCase(s, x.text) < 0; });
        at = int(pos - l.items.begin());
    } else if (at < 0 || at > n) {
        if (at > n)
            return int(LB_ERR);
        at = n;
    }
    l.items.insert(l.items.begin() + at, std::move(it));
    // Shifts the selection so the same item stays selected after the insert.
    if (l.sel >= at)
        ++l.sel;
    UpdateScroll(h, l);
    Refresh(h, l);
    return at;
}

void DrawItem(HWND h, List& l, HDC dc, int i, const RECT& r)
{
    bool selected = i == l.sel;
    if (OwnerDraw(h)) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = UINT(GetDlgCtrlID(h));
        dis.itemID = UINT(i);
        dis.itemAction = ODA_DRAWENTIRE;
        // ODS_FOCUS is set only on the selected row while the box has focus.
        dis.itemState = (selected ? ODS_SELECTED : 0) | (l.focused && selected ? ODS_FOCUS : 0) |
                        (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = ULONG_PTR(l.items[size_t(i)].data);
        SendMessage(GetParent(h), WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
        return;
    }
    // The text colour is restored after a highlighted row, so the highlight text colour does not
    // carry into later rows, while the disabled grey set by Paint does.
    COLORREF text = GetTextColor(dc);
    if (selected) {
        Fill(dc, r, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    const std::string& s = l.items[size_t(i)].text;
    // The text is inset 2 pixels from the left and clipped to the row.
    RECT tr{r.left + 2, r.top, r.right, r.bottom};
    ExtTextOut(dc, tr.left, r.top, ETO_CLIPPED, &tr, s.c_str(), UINT(s.size()), nullptr);
    SetTextColor(dc, text);
    if (selected && l.focused)
        DrawFocusRect(dc, &r);
}

void Paint(HWND h, List& l)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH brush = ControlColors(h, dc, WM_CTLCOLORLISTBOX);
    RECT c;
    GetClientRect(h, &c);
    // The background is filled here with the brush from ControlColors, which is why WM_ERASEBKGND
    // returns 1.
    FillRect(dc, &c, brush);
    HGDIOBJ old = SelectObject(dc, FontOf(l.font));
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(h))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // Rows are drawn until one starts at or below the client bottom. With itemHeight 16 and a
    // client height of 100, rows start at 0 through 96, so 7 rows are drawn and the last is cut
    // off.
    for (int i = l.top; i < int(l.items.size()); ++i) {
        RECT r{0, (i - l.top) * l.itemHeight, c.right, (i - l.top + 1) * l.itemHeight};
        if (r.top >= c.bottom)
            break;
        DrawItem(h, l, dc, i, r);
    }
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

int ItemAt(HWND h, List& l, int y)
{
    (void)h;
    // The result is not clamped: it is negative for y < 0 and may be past the last item, so
    // callers check the range. For example, y 40, itemHeight 16 and top 3 give 3 + 2 = 5.
    int i = l.top + (y < 0 ? -1 : y / std::max(1, l.itemHeight));
    return i;
}

void MeasureHeight(HWND h, List& l)
{
    // The font's line height is offered to the parent, which may change it through WM_MEASUREITEM;
    // the result is at least 1. WM_SETFONT does not call this for owner-drawn boxes, so their
    // height is set at WM_CREATE.
    if (OwnerDraw(h)) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_LISTBOX;
        mis.CtlID = UINT(GetDlgCtrlID(h));
        HDC dc = GetDC(h);
        HGDIOBJ old = SelectObject(dc, FontOf(l.font));
        mis.itemHeight = UINT(LineHeight(dc));
        SelectObject(dc, old);
        ReleaseDC(h, dc);
        SendMessage(GetParent(h), WM_MEASUREITEM, WPARAM(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
        l.itemHeight = std::max(1, int(mis.itemHeight));
        return;
    }
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, FontOf(l.font));
    l.itemHeight = LineHeight(dc);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
}

} // namespace

LRESULT ListBoxProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    List* l = StateOf<List>(h);
    if (m == WM_NCCREATE) {
        auto* list = new List;
        list->scrollBar = (reinterpret_cast<const CREATESTRUCT*>(lp)->style & WS_VSCROLL) != 0;
        SetState(h, list);
        return DefWindowProc(h, m, wp, lp);
    }
    // Messages that arrive without state are passed to DefWindowProc.
    if (!l)
        return DefWindowProc(h, m, wp, lp);
    // n is read once, before any case changes the items.
    int n = int(l->items.size());
    switch (m) {
    case WM_CREATE:
        MeasureHeight(h, *l);
        UpdateScroll(h, *l);
        return 0;
    case WM_NCDESTROY:
        return FreeState(h, l, m, wp, lp);
    case WM_PAINT:
        Paint(h, *l);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        UpdateScroll(h, *l);
        return 0;
    case WM_SETFONT:
        l->font = reinterpret_cast<HFONT>(wp);
        // Only boxes that draw their own text remeasure; a nonzero low word of lp asks for an
        // immediate repaint.
        if (!OwnerDraw(h))
            MeasureHeight(h, *l);
        UpdateScroll(h, *l);
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(l->font);
    case WM_SETREDRAW:
        // Turning redraw back on resyncs the scroll bar that UpdateScroll skipped while redraw was
        // off, then repaints.
        l->redraw = wp != 0;
        if (l->redraw) {
            UpdateScroll(h, *l);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_SETFOCUS:
        l->focused = true;
        Refresh(h, *l);
        if (Style(h) & LBS_NOTIFY)
            Notify(h, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        l->focused = false;
        Refresh(h, *l);
        if (Style(h) & LBS_NOTIFY)
            Notify(h, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;

    case LB_ADDSTRING:
        return Insert(h, *l, -1, reinterpret_cast<const char*>(lp), 0, (Style(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        // LB_INSERTSTRING never sorts, even with LBS_SORT.
        return Insert(h, *l, int(intptr_t(wp)), reinterpret_cast<const char*>(lp), 0, false);
    case LB_DELETESTRING: {
        int i = int(intptr_t(wp));
        if (i < 0 || i >= n)
            return LB_ERR;
        l->items.erase(l->items.begin() + i);
        // Deleting the selected item clears the selection, and deleting an item above it moves the
        // index down; the return value is the remaining count.
        if (l->sel == i)
            l->sel = -1;
        else if (l->sel > i)
            --l->sel;
        UpdateScroll(h, *l);
        Refresh(h, *l);
        return LRESULT(l->items.size());
    }
    case LB_RESETCONTENT:
        l->items.clear();
        l->sel = -1;
        l->top = 0;
        UpdateScroll(h, *l);
        Refresh(h, *l);
        return 0;
    case LB_GETCOUNT:
        return n;
    case LB_SETCURSEL: {
        int i = int(intptr_t(wp));
        // -1 is accepted to clear the selection, yet it returns LB_ERR. This selection does not
        // notify the parent.
        if (i < -1 || i >= n)
            return LB_ERR;
        Select(h, *l, i, false);
        return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
        return l->sel;
    case LB_GETSEL: {
        int i = int(intptr_t(wp));
        return i < 0 || i >= n ? LB_ERR : LRESULT(i == l->sel);
    }
    case LB_GETTEXT: {
        int i = int(intptr_t(wp));
        if (i < 0 || i >= n || !lp)
            return LB_ERR;
        // Without strings, the stored LPARAM value is copied into the caller's buffer and its size
        // is returned.
        if (!Strings(h)) {
            std::memcpy(reinterpret_cast<void*>(lp), &l->items[size_t(i)].data, sizeof(LPARAM));
            return LRESULT(sizeof(LPARAM));
        }
        const std::string& s = l->items[size_t(i)].text;
        // Copies the text and its terminating NUL, so the buffer needs LB_GETTEXTLEN + 1 bytes;
        // the return value excludes the NUL.
        std::memcpy(reinterpret_cast<char*>(lp), s.c_str(), s.size() + 1);
        return LRESULT(s.size());
    }
    case LB_GETTEXTLEN: {
        int i = int(intptr_t(wp));
        if (i < 0 || i >= n)
            return LB_ERR;
        return Strings(h) ? LRESULT(l->items[size_t(i)].text.size()) : LRESULT(sizeof(LPARAM));
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        // A null lp searches for the empty string; wp is the index the search starts after.
        std::string s = lp ? reinterpret_cast<const char*>(lp) : "";
        int i = Find(*l, int(intptr_t(wp)), s, m == LB_FINDSTRINGEXACT);
        // LB_SELECTSTRING selects the found item without notifying and leaves the selection alone
        // when nothing matches.
        if (m == LB_SELECTSTRING && i >= 0)
            Select(h, *l, i, false);
        return i;
    }
    case LB_GETITEMDATA: {
        int i = int(intptr_t(wp));
        return i < 0 || i >= n ? LB_ERR : l->items[size_t(i)].data;
    }
    case LB_SETITEMDATA: {
        int i = int(intptr_t(wp));
        if (i < 0 || i >= n)
            return LB_ERR;
        l->items[size_t(i)].data = lp;
        return TRUE;
    }
    case LB_GETTOPINDEX:
        return l->top;
    case LB_SETTOPINDEX: {
        int i = int(intptr_t(wp));
        // An empty list accepts any non-negative index, which UpdateScroll then clamps to 0.
        if (i < 0 || (i >= n && n > 0))
            return LB_ERR;
        SetTop(h, *l, i);
        return 0;
    }
    case LB_GETITEMHEIGHT:
        return l->itemHeight;
    case LB_SETITEMHEIGHT:
        // The height comes from the low word of lp and must be 1..255.
        if (LOWORD(lp) == 0 || LOWORD(lp) > 255)
            return LB_ERR;
        l->itemHeight = LOWORD(lp);
        UpdateScroll(h, *l);
        Refresh(h, *l);
        return 0;
    case LB_GETITEMRECT: {
        int i = int(intptr_t(wp));
        if (i < 0 || i >= n || !lp)
            return LB_ERR;
        RECT c;
        GetClientRect(h, &c);
        *reinterpret_cast<RECT*>(lp) = {0, (i - l->top) * l->itemHeight, c.right, (i - l->top + 1) * l->itemHeight};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        int i = ItemAt(h, *l, GET_Y_LPARAM(lp));
        RECT c;
        GetClientRect(h, &c);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        bool outside = !PtInRect(&c, p) || i < 0 || i >= n;
        // The low word is the item index, clamped to existing items; the high word is 1 when the
        // point is outside the client area or on no item. With 4 items, a point below the last row
        // gives index 3 and high word 1.
        return LRESULT(MAKELONG(WORD(std::clamp(i, 0, std::max(0, n - 1))), outside ? 1 : 0));
    }

    case WM_LBUTTONDOWN: {
        if (GetFocus() != h)
            SetFocus(h);
        // SetFocus sends WM_SETFOCUS, whose LBN_SETFOCUS notification runs the parent's code, so
        // the window is checked again before its state is used.
        if (!IsWindow(h))
            return 0;
        int i = ItemAt(h, *l, GET_Y_LPARAM(lp));
        if (i >= 0 && i < n && i != l->sel)
            Select(h, *l, i, true);
        // Capture keeps WM_MOUSEMOVE coming while dragging outside the box; it is released on
        // button up or when capture is lost.
        l->tracking = true;
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (l->tracking && GetCapture() == h && (wp & MK_LBUTTON)) {
            // Dragging above or below the list picks the first or last item, and Select's
            // EnsureVisible scrolls toward it.
            int i = std::clamp(ItemAt(h, *l, GET_Y_LPARAM(lp)), 0, n - 1);
            if (n > 0 && i != l->sel)
                Select(h, *l, i, true);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (l->tracking) {
            l->tracking = false;
            if (GetCapture() == h)
                ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        int i = ItemAt(h, *l, GET_Y_LPARAM(lp));
        if (i >= 0 && i < n) {
            if (i != l->sel)
                Select(h, *l, i, true);
            if (Style(h) & LBS_NOTIFY)
                Notify(h, LBN_DBLCLK);
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Each full WHEEL_DELTA notch scrolls 3 rows, and the remainder is kept: deltas of 60 and
        // then 60 scroll nothing and then 3 rows up; -120 moves top down by 3.
        l->wheelRest += GET_WHEEL_DELTA_WPARAM(wp);
        int lines = l->wheelRest / WHEEL_DELTA * 3;
        l->wheelRest %= WHEEL_DELTA;
        if (lines)
            SetTop(h, *l, l->top - lines);
        return 0;
    }
    case WM_VSCROLL: {
        int rows = Rows(h, *l);
        switch (LOWORD(wp)) {
        case SB_LINEUP:
            SetTop(h, *l, l->top - 1);
            break;
        case SB_LINEDOWN:
            SetTop(h, *l, l->top + 1);
            break;
        case SB_PAGEUP:
            // A page moves one row less than is visible, and at least 1, so one row stays in view.
            SetTop(h, *l, l->top - std::max(1, rows - 1));
            break;
        case SB_PAGEDOWN:
            SetTop(h, *l, l->top + std::max(1, rows - 1));
            break;
        case SB_TOP:
            SetTop(h, *l, 0);
            break;
        case SB_BOTTOM:
            // Passing n relies on UpdateScroll to clamp it to the last full page.
            SetTop(h, *l, n);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The thumb position comes from the 16-bit HIWORD of wp.
            SetTop(h, *l, int(HIWORD(wp)));
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_KEYDOWN: {
        if (Style(h) & LBS_WANTKEYBOARDINPUT) {
            // The parent gets the key and the current selection (0 when none); a reply of -2 means
            // the parent handled the key, so default handling is skipped.
            LRESULT r = SendMessage(GetParent(h), WM_VKEYTOITEM, MAKEWPARAM(LOWORD(wp), WORD(std::max(0, l->sel))),
                                    reinterpret_cast<LPARAM>(h));
            if (r == -2)
                return 0;
        }
        if (n == 0)
            return 0;
        int rows = Rows(h, *l), cur = l->sel, to = cur;
        switch (wp) {
        case VK_UP:
            // With no selection, Up and PageUp go to item 0, and Down also reaches 0 because cur +
            // 1 = 0.
            to = cur < 0 ? 0 : cur - 1;
            break;
        case VK_DOWN:
            to = cur + 1;
            break;
        case VK_PRIOR:
            to = cur < 0 ? 0 : cur - std::max(1, rows - 1);
            break;
        case VK_NEXT:
            to = cur + std::max(1, rows - 1);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = n - 1;
            break;
        default:
            return 0;
        }
        // Clamps overshoots, so PageDown near the end lands on the last item.
        to = std::clamp(to, 0, n - 1);
        if (to != cur)
            Select(h, *l, to, true);
        return 0;
    }
    case WM_CHAR: {
        unsigned char c = static_cast<unsigned char>(wp);
        // Control characters are ignored, and boxes without strings ignore typing entirely.
        if (c < 0x20 || !Strings(h))
            return 0;
        // Typing a letter selects the next entry beginning with it.
        int i = Find(*l, l->sel, std::string(1, char(c)), false);
        if (i >= 0 && i != l->sel)
            Select(h, *l, i, true);
        return 0;
    }
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

} // namespace user::ctl
