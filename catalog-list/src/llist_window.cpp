// The list control's window: metrics, drawing, keyboard, mouse, drag with autoscroll, wheel and
// scroll bar.
#include "oklamo/llist_control.h"

#include <algorithm>

namespace oklamo {

namespace {
// An OLE colour may be an RGB value or a system colour index; when it cannot be translated, the
// given system colour is used.
COLORREF Translate(OLE_COLOR color, int fallback)
{
    COLORREF rgb = 0;
    return SUCCEEDED(OleTranslateColor(color, nullptr, &rgb)) ? rgb : GetSysColor(fallback);
}
} // namespace

// Hover tips appear only while the thread has a focus window. With rows 16 high, y 40 is window
// row 2. A row that already has the tip, one past the items or one at or beyond Rows() is skipped.
void COklamoLList::TrackHover(int y)
{
    if (!GetFocus())
        return;
    int k = y / rowHeight_;
    int r = topRow_ + k;
    if (y < 0 || r == tipRow_ || r >= itemCount_ || k >= Rows())
        return;
    tipRow_ = r;
    char buffer[256];
    int n = std::clamp(itemQuery_.GetText(buffer, sizeof buffer, r), 0, 255);
    RECT client;
    GetClientRect(Window(), &client);
    ShowTip(std::string(buffer, size_t(n)), RECT{client.left, k * rowHeight_, client.right, (k + 1) * rowHeight_});
}

// The tip covers the row plus one pixel on every side in screen coordinates and is shifted one
// pixel down and right. It shows only when the text is too wide for the row, and it is drawn here
// directly.
void COklamoLList::ShowTip(const std::string& text, RECT row)
{
    HideTip();
    const HWND tip = tip_.Window();
    if (!tip)
        return;
    POINT corners[2] = {{row.left, row.top}, {row.right, row.bottom}};
    ClientToScreen(Window(), &corners[0]);
    ClientToScreen(Window(), &corners[1]);
    tipRect_ = RECT{corners[0].x - 1, corners[0].y - 1, corners[1].x + 1, corners[1].y + 1};
    RECT moved = tipRect_;
    OffsetRect(&moved, 1, 1);
    HDC dc = GetDC(Window());
    HFONT font = FontHandle();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(Window(), dc);
    if (extent.cx + 3 < tipRect_.right - tipRect_.left)
        return; // it fits: no tip
    // The width adds half a character of left padding, as the list rows use, plus 3 pixels.
    int width = extent.cx + charWidth_ / 2 + 3;
    SetWindowPos(tip, HWND_TOPMOST, moved.left, moved.top, width, moved.bottom - moved.top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    HDC tipDc = GetDC(tip);
    HGDIOBJ oldTip = font ? SelectObject(tipDc, font) : nullptr;
    SetTextColor(tipDc, Translate(foreColor_, COLOR_WINDOWTEXT));
    SetBkColor(tipDc, Translate(backColor_, COLOR_WINDOW));
    RECT client;
    GetClientRect(tip, &client);
    ExtTextOutA(tipDc, charWidth_ / 2, 0, ETO_CLIPPED | ETO_OPAQUE, &client, text.c_str(), UINT(text.size()), nullptr);
    if (oldTip)
        SelectObject(tipDc, oldTip);
    ReleaseDC(tip, tipDc);
    // The watch timer hides the tip once the pointer leaves it.
    SetTimer(Window(), TIMER_TIPWATCH, 500, nullptr);
}

void COklamoLList::HideTip()
{
    // Does nothing if the tip is already hidden; UpdateWindow lets the control repaint at once
    // what the tip covered.
    if (!tip_.IsVisible())
        return;
    ShowWindow(tip_.Window(), SW_HIDE);
    if (Window()) {
        KillTimer(Window(), TIMER_TIPWATCH);
        UpdateWindow(Window());
    }
}

// Returns null when there is no font or it gives no handle; callers then draw with the device
// context's current font.
HFONT COklamoLList::FontHandle() const
{
    if (!font_)
        return nullptr;
    com::ComPtr<IFont> font = font_.As<IFont>();
    HFONT handle = nullptr;
    if (!font || FAILED(font->get_hFont(&handle)))
        return nullptr;
    return handle;
}

// In place: the window is repainted; otherwise the container's view sink hears of the change.
void COklamoLList::Repaint() { FireViewChange(); }

void COklamoLList::OnCreate()
{
    // The tip popup is created with the window; if that fails, ShowTip simply does nothing.
    InitAccentFoldTable();
    tip_.Create();
    ApplyBorderStyle();
}

// A nonzero appearance with a border gives the sunken client edge, a zero appearance with a border
// gives a thin line, and no border removes both. SWP_FRAMECHANGED makes the new frame take effect.
void COklamoLList::ApplyBorderStyle()
{
    HWND hwnd = Window();
    if (!hwnd)
        return;
    LONG_PTR style = GetWindowLongPtr(hwnd, GWL_STYLE);
    LONG_PTR exStyle = GetWindowLongPtr(hwnd, GWL_EXSTYLE);
    if (borderVisible_ && appearance_ != 0) {
        exStyle |= WS_EX_CLIENTEDGE;
    } else if (borderVisible_) {
        exStyle &= ~LONG_PTR(WS_EX_CLIENTEDGE);
        style |= WS_BORDER;
    } else {
        exStyle &= ~LONG_PTR(WS_EX_CLIENTEDGE);
        style &= ~LONG_PTR(WS_BORDER);
    }
    SetWindowLongPtr(hwnd, GWL_STYLE, style);
    SetWindowLongPtr(hwnd, GWL_EXSTYLE, exStyle);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Metrics come from the current font. With a client 100 high and rows 16 high, visibleRows_ is 7,
// counting the partly shown last row, and fullRows_ is 6. A client under 2 pixels either way keeps
// the old values.
void COklamoLList::RecalcLayout()
{
    HWND hwnd = Window();
    if (!hwnd)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    int height = client.bottom - client.top;
    if (client.right - client.left < 2 || height < 2)
        return;
    HDC dc = GetDC(hwnd);
    HFONT font = FontHandle();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm)) {
        charWidth_ = tm.tmAveCharWidth;
        // rowHeight_ is at least 1 because rows are found by dividing by it.
        rowHeight_ = std::max<int>(1, tm.tmHeight);
    }
    if (old)
        SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    visibleRows_ = (height + rowHeight_ - 1) / rowHeight_;
    fullRows_ = std::max(1, height / rowHeight_);
    UpdateScrollBar();
}

// The bar shows only when the items outnumber Rows(); the page size makes the thumb match the
// share of items on screen.
void COklamoLList::UpdateScrollBar()
{
    HWND hwnd = Window();
    if (!hwnd)
        return;
    if (itemCount_ > 0 && itemCount_ > Rows()) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = itemCount_ - 1;
        si.nPage = UINT(Rows());
        si.nPos = topRow_;
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
        ShowScrollBar(hwnd, SB_VERT, TRUE);
    } else {
        ShowScrollBar(hwnd, SB_VERT, FALSE);
    }
}

// Only the position moves here; UpdateScrollBar sets the range.
void COklamoLList::UpdateScrollPos()
{
    HWND hwnd = Window();
    if (!hwnd || itemCount_ <= Rows())
        return;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = topRow_;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Any tip is hidden before painting. Rows are drawn opaque up to the partly shown last row, with
// the selected row in its own pair of colours. The space below them, or the whole area when the
// list is empty, is filled with the back colour.
void COklamoLList::OnDraw(HDC dc, const RECT& bounds)
{
    HideTip();
    COLORREF text = Translate(foreColor_, COLOR_WINDOWTEXT);
    COLORREF back = Translate(backColor_, COLOR_WINDOW);
    COLORREF selText = Translate(0x8000000E, COLOR_HIGHLIGHTTEXT);
    COLORREF selBack = Translate(0x8000000D, COLOR_HIGHLIGHT);
    HFONT font = FontHandle();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    if (itemCount_ == 0) {
        SetBkColor(dc, back);
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &bounds, "", 0, nullptr);
    } else {
        RECT row = {bounds.left, bounds.top, bounds.right, bounds.top + rowHeight_};
        int k = 0;
        for (; k < visibleRows_ && topRow_ + k < itemCount_; ++k) {
            int r = topRow_ + k;
            bool selected = r == selection_;
            SetTextColor(dc, selected ? selText : text);
            SetBkColor(dc, selected ? selBack : back);
            char buffer[256];
            int n = std::clamp(itemQuery_.GetText(buffer, sizeof buffer, r), 0, 255);
            ExtTextOutA(dc, row.left + charWidth_ / 2, row.top, ETO_CLIPPED | ETO_OPAQUE, &row, buffer, UINT(n),
                        nullptr);
            OffsetRect(&row, 0, rowHeight_);
        }
        if (row.top < bounds.bottom) {
            RECT rest = {bounds.left, row.top, bounds.right, bounds.bottom};
            SetBkColor(dc, back);
            ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rest, "", 0, nullptr);
        }
    }
    if (old)
        SelectObject(dc, old);
    // The focus rectangle is drawn last and only while this window has the focus, so the focus
    // messages can toggle it.
    if (Window() && GetFocus() == Window())
        DrawCaretFocusRect(dc);
}

// With no items the rectangle goes on the first row; a caret scrolled out of view draws nothing.
void COklamoLList::DrawCaretFocusRect(HDC dc)
{
    int k = itemCount_ > 0 ? caret_ - topRow_ : 0;
    if (k < 0 || k >= visibleRows_)
        return;
    RECT client;
    GetClientRect(Window(), &client);
    RECT row = {client.left, k * rowHeight_, client.right, (k + 1) * rowHeight_};
    DrawFocusRect(dc, &row);
}

// Moves start from the selection, or from the caret when nothing is selected: with no selection
// and the caret at 4, Up selects 4. Page moves keep one row of overlap, so with Rows() at 10,
// PageUp from 25 gives 16. With no items every target ends up as no selection.
void COklamoLList::OnKeyDown(int key)
{
    int s = selection_;
    int c = caret_;
    int last = itemCount_ - 1;
    int target;
    switch (key) {
    case VK_UP:
    case VK_LEFT:
        target = s >= 0 ? std::max(0, s - 1) : c;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        target = s >= 0 ? std::min(last, s + 1) : c;
        break;
    case VK_PRIOR:
        target = std::max(0, (s >= 0 ? s : c) - Rows() + 1);
        break;
    case VK_NEXT:
        target = std::min(last, (s >= 0 ? s : c) + Rows() - 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = last;
        break;
    default:
        return;
    }
    // A move onto the current selection only scrolls it into view and fires nothing.
    if (target == selection_)
        EnsureVisible();
    else
        SetSelection(target, true);
}

// A press on a row selects it and captures the mouse, so moves outside the window keep dragging
// the selection. A press below the last item does nothing.
void COklamoLList::OnLButtonDown(int y)
{
    HideTip();
    if (itemCount_ > 0) {
        int row = y / rowHeight_ + topRow_;
        if (row < itemCount_) {
            SetSelection(row, true);
            SetCapture(Window());
        }
    }
}

// Fires only when the double-clicked row is the selected one.
void COklamoLList::OnLButtonDblClk(int y)
{
    if (itemCount_ == 0)
        return;
    int row = y / rowHeight_ + topRow_;
    if (row == selection_ && row >= 0 && row < itemCount_)
        Fire_LListDblClick();
}

// Both focus messages draw the XOR focus rectangle once more: it shows with the focus and goes without.
void COklamoLList::OnFocusChange()
{
    HWND hwnd = Window();
    if (!hwnd)
        return;
    HDC dc = GetDC(hwnd);
    DrawCaretFocusRect(dc);
    ReleaseDC(hwnd, dc);
}

// The farther the pointer is beyond the list, the faster it scrolls: 1 row gives 300 ms, 2 rows
// 100 ms and more 5 ms. The direction is kept only if the timer started.
void COklamoLList::StartAutoscroll(int distance, int direction)
{
    UINT interval = distance == 1 ? 300 : distance == 2 ? 100 : 5;
    if (SetTimer(Window(), TIMER_AUTOSCROLL, interval, nullptr))
        autoscroll_ = direction;
}

void COklamoLList::StopAutoscroll()
{
    if (autoscroll_ != 0) {
        KillTimer(Window(), TIMER_AUTOSCROLL);
        autoscroll_ = 0;
    }
}

// Without capture the pointer only tracks tips. While dragging, the row under the pointer is
// selected; beyond an edge, the selection stops one row past it and autoscroll starts. With rows
// 16 high and top 10, y -20 is row 8, two rows above, so autoscroll runs upward at 100 ms and row
// 9 is selected.
void COklamoLList::OnMouseMove(int y)
{
    if (!Window() || itemCount_ == 0)
        return;
    if (GetCapture() != Window()) {
        TrackHover(y);
        return;
    }
    StopAutoscroll();
    int c = y < 0 ? topRow_ - (rowHeight_ - y - 1) / rowHeight_ : topRow_ + y / rowHeight_;
    if (c < topRow_) {
        StartAutoscroll(topRow_ - c, -1);
        c = topRow_ - 1;
    }
    c = std::max(0, c);
    int end = topRow_ + Rows();
    if (c >= end) {
        StartAutoscroll(c - end + 1, 1);
        c = end;
    }
    // The row one past the bottom may lie past the items, so it is clamped to the last one.
    SetSelection(std::min(c, itemCount_ - 1), true);
}

void COklamoLList::OnLButtonUp()
{
    if (Window() && GetCapture() == Window())
        ReleaseCapture();
    StopAutoscroll();
}

// The tip stays while the pointer is over it and a focus window exists; otherwise tipRow_ is reset
// so the same row can show its tip again.
void COklamoLList::OnTimer(UINT_PTR id)
{
    if (id == TIMER_TIPWATCH) {
        if (!tip_.IsVisible()) {
            KillTimer(Window(), TIMER_TIPWATCH);
            return;
        }
        POINT pointer{};
        GetCursorPos(&pointer);
        if (GetFocus() && PtInRect(&tipRect_, pointer))
            return;
        tipRow_ = -1;
        HideTip();
        return;
    }
    if (id != TIMER_AUTOSCROLL)
        return;
    if (autoscroll_ == 0) {
        KillTimer(Window(), TIMER_AUTOSCROLL);
        return;
    }
    // Each autoscroll tick moves the selection one row, and EnsureVisible then scrolls it into
    // view.
    SetSelection(std::clamp(selection_ + autoscroll_, 0, std::max(0, itemCount_ - 1)), true);
}

void COklamoLList::OnMouseWheel(int delta)
{
    // 120 units make one row. Smaller deltas round to 0 and do nothing, and 240 moves the top up 2
    // rows.
    int n = delta / 120;
    int top = std::clamp(topRow_ - n, 0, std::max(0, itemCount_ - Rows()));
    if (top != topRow_) {
        topRow_ = top;
        Repaint();
        UpdateScrollPos();
    }
}

void COklamoLList::OnVScroll(WORD code)
{
    if (itemCount_ == 0)
        return;
    HWND hwnd = Window();
    int rows = Rows();
    switch (code) {
    // Line scrolls move the existing pixels with ScrollWindow and paint only the uncovered row.
    case SB_LINEUP:
        if (topRow_ > 0) {
            --topRow_;
            ScrollWindow(hwnd, 0, rowHeight_, nullptr, nullptr);
            UpdateWindow(hwnd);
            UpdateScrollPos();
        }
        break;
    case SB_LINEDOWN:
        if (topRow_ + rows < itemCount_) {
            ++topRow_;
            ScrollWindow(hwnd, 0, -rowHeight_, nullptr, nullptr);
            UpdateWindow(hwnd);
            UpdateScrollPos();
        }
        break;
    case SB_PAGEUP:
        if (topRow_ != 0) {
            // Page moves keep one row in common with the previous page.
            topRow_ = std::max(0, topRow_ - rows + 1);
            Repaint();
            UpdateScrollPos();
        }
        break;
    case SB_PAGEDOWN:
        if (topRow_ + rows < itemCount_) {
            topRow_ = std::min(topRow_ + rows - 1, itemCount_ - rows);
            Repaint();
            UpdateScrollPos();
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        SCROLLINFO si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd, SB_VERT, &si);
        topRow_ = std::clamp(si.nTrackPos, 0, itemCount_ - 1);
        Repaint();
        UpdateScrollPos();
        break;
    }
    default:
        break;
    }
}

bool COklamoLList::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    switch (message) {
    case WM_CREATE:
        OnCreate();
        return true;
    case WM_SIZE:
        RecalcLayout();
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        OnFocusChange();
        return true;
    // The background is never erased, since OnDraw fills the whole area itself.
    case WM_ERASEBKGND:
        *result = 1;
        return true;
    // Asks the dialog manager to pass arrow keys and characters to the control instead of moving
    // the focus.
    case WM_GETDLGCODE:
        *result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    case WM_KEYDOWN:
        OnKeyDown(int(wParam));
        return true;
    case WM_TIMER:
        OnTimer(wParam);
        return true;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam));
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(GET_Y_LPARAM(lParam));
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown(GET_Y_LPARAM(lParam));
        return true;
    case WM_LBUTTONUP:
        OnLButtonUp();
        return true;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(GET_Y_LPARAM(lParam));
        return true;
    case WM_MOUSEWHEEL:
        OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return true;
    default:
        // Returning false leaves the message to other handlers or to default processing.
        return false;
    }
}

} // namespace oklamo
