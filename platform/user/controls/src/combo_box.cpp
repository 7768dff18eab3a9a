// The combo box with a drop-down list: a field showing the selection, a button, and a popup list
// box that drops below it. Its items live in that list box.
#include "control_helpers.h"

#include <algorithm>

namespace user::ctl {
namespace {

// The width in pixels of the drop button at the right end of the field.
constexpr int kButtonW = 16;

// The popup list box holds every item and the selection, so the combo box keeps no copy of either.
// `dropped` is true while the list is shown and the combo holds the capture. `selOnDrop` is the
// selection at the moment of dropping; it is restored on cancel and compared on accept.
struct Combo {
    HWND list = nullptr; // the drop-down list, a popup list box owned by the combo box
    bool dropped = false;
    bool focused = false;
    // This is the template's full height. The field itself is shrunk to one line, so the list gets
    // whatever is left over.
    int droppedHeight = 100; // the height the template gave, list included
    HFONT font = nullptr;
    int selOnDrop = -1;
};

// The field is the font's line height plus 6 pixels for the borders: a 13-pixel line gives a field
// 19 pixels high.
int FieldHeight(HWND h, Combo& c)
{
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, FontOf(c.font));
    int lh = LineHeight(dc);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return lh + 6;
}

// Answers the list's current selection, or a negative value when nothing is selected.
int Cur(Combo& c) { return int(SendMessage(c.list, LB_GETCURSEL, 0, 0)); }

// With `keep` the highlighted item is accepted; without it the selection goes back to `selOnDrop`.
// CBN_CLOSEUP always comes first, and CBN_SELCHANGE follows only when an accepted selection
// differs from the one at the drop.
void CloseUp(HWND h, Combo& c, bool keep)
{
    if (!c.dropped)
        return;
    c.dropped = false;
    if (!keep)
        SendMessage(c.list, LB_SETCURSEL, WPARAM(c.selOnDrop), 0);
    ShowWindow(c.list, SW_HIDE);
    if (GetCapture() == h)
        ReleaseCapture();
    InvalidateRect(h, nullptr, TRUE);
    Notify(h, CBN_CLOSEUP);
    if (keep && Cur(c) != c.selOnDrop)
        Notify(h, CBN_SELCHANGE);
}

// CBN_DROPDOWN is sent before anything is measured, so the parent can fill the list first. The
// parent may also destroy the combo box in that handler, which is why the window is checked again.
void Drop(HWND h, Combo& c)
{
    if (c.dropped)
        return;
    Notify(h, CBN_DROPDOWN);
    if (!IsWindow(h))
        return;
    RECT r;
    GetWindowRect(h, &r);
    // Take droppedHeight 100, a window 21 high, items 15 high and 3 items. The space is max(21,
    // 79) = 79, the items need 3 * 15 + 2 = 47, so the list is 47 high. An empty list still gets
    // room for one item.
    int listH = std::max(FieldHeight(h, c), c.droppedHeight - (r.bottom - r.top));
    int count = int(SendMessage(c.list, LB_GETCOUNT, 0, 0));
    int ih = int(SendMessage(c.list, LB_GETITEMHEIGHT, 0, 0));
    listH = std::min(listH, std::max(1, count) * ih + 2);
    // The list goes directly under the combo box in screen coordinates. It is topmost and is not
    // activated, so the keyboard focus stays on the combo box.
    SetWindowPos(c.list, HWND_TOPMOST, r.left, r.bottom, r.right - r.left, listH, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    c.selOnDrop = Cur(c);
    c.dropped = true;
    // The selected item is scrolled to the top of the list; with no selection the list shows its
    // first item.
    SendMessage(c.list, LB_SETTOPINDEX, WPARAM(std::max(0, c.selOnDrop)), 0);
    // The capture sends every click and move to the combo box while it is dropped; WM_LBUTTONDOWN
    // and WM_MOUSEMOVE then decide against the list's rectangle.
    SetCapture(h);
    InvalidateRect(h, nullptr, TRUE);
}

// A selection change by the user from the closed combo box.
void Step(HWND h, Combo& c, int to)
{
    // The target is clamped to the list and a move onto the current item does nothing. With 5
    // items, item 3 selected and Page Down pressed, 11 is clamped to 4. While dropped, the notice
    // waits for CloseUp.
    int n = int(SendMessage(c.list, LB_GETCOUNT, 0, 0));
    if (n == 0)
        return;
    to = std::clamp(to, 0, n - 1);
    if (to == Cur(c))
        return;
    SendMessage(c.list, LB_SETCURSEL, WPARAM(to), 0);
    InvalidateRect(h, nullptr, TRUE);
    if (!c.dropped)
        Notify(h, CBN_SELCHANGE);
}

// The combo box is drawn in layers: a sunken frame, the field in the parent's edit colours, the
// button (flat while dropped), the arrow, then the selected item's text.
void Paint(HWND h, Combo& c)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    Fill(dc, rc, COLOR_WINDOW);
    Edge3D(dc, rc, true);
    RECT field{rc.left + 2, rc.top + 2, rc.right - 2 - kButtonW, rc.bottom - 2};
    HBRUSH brush = ControlColors(h, dc, WM_CTLCOLOREDIT);
    FillRect(dc, &field, brush);
    RECT button{field.right, rc.top + 2, rc.right - 2, rc.bottom - 2};
    Fill(dc, button, COLOR_BTNFACE);
    if (c.dropped)
        FrameRect(dc, &button, GetSysColorBrush(COLOR_BTNSHADOW));
    else
        Edge3D(dc, button, false);
    // The arrow: a small triangle pointing down.
    int cx = (button.left + button.right) / 2 + (c.dropped ? 1 : 0), cy = (button.top + button.bottom) / 2 - 1;
    // The arrow has four rows 7, 5, 3 and 1 pixels wide, each one pixel lower than the last, and
    // it shifts one pixel right while dropped.
    for (int i = 0; i < 4; ++i) {
        RECT row{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1};
        Fill(dc, row, IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    }
    HGDIOBJ old = SelectObject(dc, FontOf(c.font));
    SetBkMode(dc, TRANSPARENT);
    // The field shows the list's selected item. It is highlighted only while focused and closed,
    // which matches the focus rectangle below.
    int sel = Cur(c);
    if (sel >= 0) {
        int len = int(SendMessage(c.list, LB_GETTEXTLEN, WPARAM(sel), 0));
        // The buffer has one extra byte for the terminator the list writes, and is then cut back
        // to the text.
        std::string text(size_t(std::max(0, len)) + 1, '\0');
        SendMessage(c.list, LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text.data()));
        text.resize(size_t(std::max(0, len)));
        RECT tr{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
        if (c.focused && !c.dropped) {
            Fill(dc, tr, COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else if (!IsWindowEnabled(h)) {
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        }
        RECT inner{tr.left + 2, tr.top, tr.right, tr.bottom};
        DrawTextAligned(dc, text, inner, Align::Left);
    }
    if (c.focused && !c.dropped) {
        RECT fr{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
        DrawFocusRect(dc, &fr);
    }
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

// Each CB_ message with a list counterpart maps to that LB_ message. 0 is none of those LB_ codes,
// so it marks a message the combo box handles itself.
UINT ToListMessage(UINT m)
{
    switch (m) {
    case CB_ADDSTRING:
        return LB_ADDSTRING;
    case CB_DELETESTRING:
        return LB_DELETESTRING;
    case CB_GETCOUNT:
        return LB_GETCOUNT;
    case CB_GETCURSEL:
        return LB_GETCURSEL;
    case CB_GETLBTEXT:
        return LB_GETTEXT;
    case CB_GETLBTEXTLEN:
        return LB_GETTEXTLEN;
    case CB_INSERTSTRING:
        return LB_INSERTSTRING;
    case CB_RESETCONTENT:
        return LB_RESETCONTENT;
    case CB_FINDSTRING:
        return LB_FINDSTRING;
    case CB_SELECTSTRING:
        return LB_SELECTSTRING;
    case CB_SETCURSEL:
        return LB_SETCURSEL;
    case CB_GETITEMDATA:
        return LB_GETITEMDATA;
    case CB_SETITEMDATA:
        return LB_SETITEMDATA;
    case CB_FINDSTRINGEXACT:
        return LB_FINDSTRINGEXACT;
    default:
        return 0;
    }
}

} // namespace

LRESULT ComboProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    Combo* c = StateOf<Combo>(h);
    if (m == WM_NCCREATE) {
        // A scroll bar style belongs to the drop-down list, not to the field.
        SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~LONG(WS_VSCROLL | WS_HSCROLL));
        // The scroll bar bits are cleared before the state exists, so that the field is never
        // created with scroll bars.
        SetState(h, new Combo);
        return DefWindowProc(h, m, wp, lp);
    }
    if (!c)
        return DefWindowProc(h, m, wp, lp);
    // Forwarded messages answer the list's result. The ones that can change the selection or the
    // items repaint the field. CB_SETCURSEL sends no notice.
    if (UINT lm = ToListMessage(m)) {
        LRESULT r = SendMessage(c->list, lm, wp, lp);
        if (m == CB_SETCURSEL || m == CB_SELECTSTRING || m == CB_RESETCONTENT || m == CB_DELETESTRING)
            InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    switch (m) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        // The full height is saved before the SetWindowPos below shrinks the window to one line.
        c->droppedHeight = cs->cy;
        // The list sorts only when the combo box has CBS_SORT. Answering -1 when the list cannot
        // be made fails the combo box's creation.
        DWORD ls = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | ((cs->style & CBS_SORT) ? LBS_SORT : 0);
        c->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, WC_LISTBOX, "", ls, 0, 0, 10, 10,
                                 h, nullptr, nullptr, nullptr);
        if (!c->list)
            return -1;
        SetWindowPos(h, nullptr, 0, 0, cs->cx, FieldHeight(h, *c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        // The list is destroyed here because it is a popup owned by the combo box, not its child.
        if (c->list)
            DestroyWindow(c->list);
        c->list = nullptr;
        return 0;
    case WM_NCDESTROY:
        return FreeState(h, c, m, wp, lp);
    case WM_PAINT:
        Paint(h, *c);
        return 0;
    // Answering 1 skips the erase, because Paint fills the whole client area anyway.
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        // The list gets the same font so its items measure alike, and the field height is fitted
        // to the new font.
        c->font = reinterpret_cast<HFONT>(wp);
        SendMessage(c->list, WM_SETFONT, wp, lp);
        {
            RECT r;
            GetWindowRect(h, &r);
            SetWindowPos(h, nullptr, 0, 0, r.right - r.left, FieldHeight(h, *c),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c->font);
    case WM_GETDLGCODE:
        // While dropped, the combo box asks for every key, so Enter and Escape reach it instead of
        // the dialog's default and Cancel buttons.
        return DefWindowProc(h, m, wp, lp) | (c->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        c->focused = true;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        c->focused = false;
        // Losing focus while dropped cancels the drop, restoring the selection that was there
        // before.
        CloseUp(h, *c, false);
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    // The text is the selected item's text. With a buffer of 4 and "Medium" selected, "Med" is
    // copied plus the terminator and 3 is returned; with nothing selected the text is empty.
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        int sel = Cur(*c);
        int len = sel >= 0 ? int(SendMessage(c->list, LB_GETTEXTLEN, WPARAM(sel), 0)) : 0;
        if (m == WM_GETTEXTLENGTH)
            return len;
        if (!lp || wp == 0)
            return 0;
        std::string text(size_t(len) + 1, '\0');
        if (sel >= 0)
            SendMessage(c->list, LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text.data()));
        size_t n = std::min(size_t(wp) - 1, size_t(len));
        std::copy(text.begin(), text.begin() + long(n), reinterpret_cast<char*>(lp));
        reinterpret_cast<char*>(lp)[n] = 0;
        return LRESULT(n);
    }
    case CB_SHOWDROPDOWN:
        // Closing by message accepts the current selection.
        if (wp)
            Drop(h, *c);
        else
            CloseUp(h, *c, true);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->dropped;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The point is taken to screen coordinates and then to the list's client coordinates. A
        // nonzero high word from LB_ITEMFROMPOINT means the point is below the last item; that
        // closes the list and restores the old selection.
        if (c->dropped) {
            // Clicks while dropped come here by the capture: in the list they choose, elsewhere close.
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            ClientToScreen(h, &p);
            RECT lr;
            GetWindowRect(c->list, &lr);
            if (PtInRect(&lr, p)) {
                ScreenToClient(c->list, &p);
                LRESULT at = SendMessage(c->list, LB_ITEMFROMPOINT, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
                if (!HIWORD(at))
                    SendMessage(c->list, LB_SETCURSEL, LOWORD(at), 0);
                CloseUp(h, *c, !HIWORD(at));
            } else {
                CloseUp(h, *c, false);
            }
            return 0;
        }
        // A click on a closed combo box gives it focus first. The focus handlers may destroy it,
        // so it is checked before dropping.
        if (GetFocus() != h)
            SetFocus(h);
        if (IsWindow(h))
            Drop(h, *c);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (c->dropped) {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            ClientToScreen(h, &p);
            RECT lr;
            GetWindowRect(c->list, &lr);
            if (PtInRect(&lr, p)) {
                ScreenToClient(c->list, &p);
                LRESULT at = SendMessage(c->list, LB_ITEMFROMPOINT, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
                // Hovering moves the list's selection without a notice; the parent hears of the
                // change only when an accepted close differs from `selOnDrop`.
                if (!HIWORD(at) && int(LOWORD(at)) != Cur(*c))
                    SendMessage(c->list, LB_SETCURSEL, LOWORD(at), 0);
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // `lp` is the window that takes the capture. Losing it to any other window cancels the
        // drop.
        if (c->dropped && reinterpret_cast<HWND>(lp) != h)
            CloseUp(h, *c, false);
        return 0;
    case WM_MOUSEWHEEL:
        if (c->dropped)
            return SendMessage(c->list, m, wp, lp);
        // With the list closed, the wheel moves one item: rolling up selects the previous item.
        Step(h, *c, Cur(*c) + (GET_WHEEL_DELTA_WPARAM(wp) > 0 ? -1 : 1));
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+Down and Alt+Up both open or close the list; closing this way accepts the current
        // item.
        if (wp == WPARAM(VK_DOWN) || wp == WPARAM(VK_UP)) {
            if (c->dropped)
                CloseUp(h, *c, true);
            else
                Drop(h, *c);
            return 0;
        }
        return DefWindowProc(h, m, wp, lp);
    case WM_KEYDOWN: {
        int n = int(SendMessage(c->list, LB_GETCOUNT, 0, 0));
        int cur = Cur(*c);
        switch (wp) {
        case VK_F4:
            if (c->dropped)
                CloseUp(h, *c, true);
            else
                Drop(h, *c);
            break;
        case VK_RETURN:
            CloseUp(h, *c, true);
            break;
        case VK_ESCAPE:
            CloseUp(h, *c, false);
            break;
        case VK_UP:
            // Up with no selection picks the first item; Down with none also lands on item 0,
            // since it computes -1 + 1.
            Step(h, *c, cur < 0 ? 0 : cur - 1);
            break;
        case VK_DOWN:
            Step(h, *c, cur + 1);
            break;
        case VK_HOME:
            Step(h, *c, 0);
            break;
        case VK_END:
            Step(h, *c, n - 1);
            break;
        case VK_PRIOR:
            // Page Up and Page Down move eight items, clamped by Step.
            Step(h, *c, cur - 8);
            break;
        case VK_NEXT:
            Step(h, *c, cur + 8);
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_CHAR: {
        unsigned char ch = static_cast<unsigned char>(wp);
        if (ch < 0x20)
            return 0;
        char s[2] = {char(ch), 0};
        // The search is a one-character string, starting from the current selection's index.
        LRESULT i = SendMessage(c->list, LB_FINDSTRING, WPARAM(Cur(*c)), reinterpret_cast<LPARAM>(s));
        if (i >= 0)
            Step(h, *c, int(i));
        return 0;
    }
    case WM_COMMAND:
        // The list's own notifications stay inside the combo box.
        return 0;
    default:
        return DefWindowProc(h, m, wp, lp);
    }
}

} // namespace user::ctl
