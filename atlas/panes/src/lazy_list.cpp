// The virtual list box: metrics, painting, mouse, keys and the scroll bar.
#include "panes/lazy_list.h"

#include "platform/winctl.h"

#include <algorithm>
#include <cstdint>

namespace {

// Rows are drawn and tipped from a buffer of this size.
constexpr int kRowTextCapacity = 256;
// Size of the buffer that the std::string overload of GetItemText reads into.
constexpr int kStringCapacity = 4096;

// Saturates a 64-bit result into int range; row sums such as top_ + fullRows_ are worked out in
// int64_t so that a top near INT32_MAX cannot wrap.
int ClampToInt(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

BEGIN_MESSAGE_MAP(CLList, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_VSCROLL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(WM_SETFONT, OnSetFont)
    ON_MESSAGE(WM_GETFONT, OnGetFont)
    ON_MESSAGE(WM_CTLCOLORLISTBOX, OnCtlColorListBox)
END_MESSAGE_MAP()

CLList::CLList() = default;
CLList::~CLList() = default;

// Default() runs the base window procedure's creation first, and -1 from it aborts creation before
// the tip window is made.
int CLList::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    if (Default() == -1)
        return -1;
    tip_.Create(this);
    return 0;
}

void CLList::OnDestroy()
{
    CWnd::OnDestroy();
    if (tip_.m_hWnd)
        tip_.DestroyWindow();
}

// A negative Count is treated as an empty list, and an out-of-range selection falls back to 0. The
// new top is 0 when the selection comes before the end of the old full rows, and otherwise it is
// the selection itself. For example, with oldTop 0 and fullRows_ 10, selection 3 gives top 0,
// while selection 25 gives top 25, so that row is drawn first.
void CLList::SetSource(IndexQuery* source, int selection)
{
    source_ = source;
    count_ = source ? std::max(0, source->Count()) : 0;
    if (selection >= count_ || selection < 0)
        selection = 0;
    int oldTop = top_;
    selection_ = selection;
    top_ = int64_t(selection) < int64_t(oldTop) + fullRows_ ? 0 : selection;
    UpdateScrollBar();
    Repaint();
}

// Clamps the index into the list, or sets it to -1 when the list is empty, then scrolls as little
// as possible. With top_ 0 and fullRows_ 10, i = 15 gives top_ 6, so row 15 becomes the last full
// row. No LBN_SELCHANGE is sent.
void CLList::SetCurSel(int i)
{
    i = count_ == 0 ? -1 : std::clamp(i, 0, count_ - 1);
    selection_ = i;
    if (i < top_)
        top_ = i;
    else if (int64_t(i) >= int64_t(top_) + fullRows_)
        top_ = ClampToInt(int64_t(i) - fullRows_ + 1);
    SetScrollPosition();
    Repaint();
}

// The buffer is terminated before the range checks, so every caller gets an empty string on
// failure; a negative count from the source becomes 0.
int CLList::GetItemText(int i, char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = '\0';
    if (!source_ || i < 0 || i >= count_)
        return 0;
    return std::max(0, source_->GetText(buffer, capacity, i));
}

void CLList::GetItemText(int i, std::string& text)
{
    text.clear();
    char buffer[kStringCapacity];
    int n = GetItemText(i, buffer, kStringCapacity);
    // The source's count may exceed what fits, so it is clamped to capacity - 1.
    text.assign(buffer, size_t(std::clamp(n, 0, kStringCapacity - 1)));
}

// The font is selected into the DC so that the metrics describe font_. If the metrics fail or give
// zero height, the previous row height is kept.
void CLList::Measure(int clientHeight)
{
    if (HDC dc = ::GetDC(m_hWnd)) {
        HGDIOBJ old = font_ ? ::SelectObject(dc, font_) : nullptr;
        TEXTMETRIC tm{};
        if (::GetTextMetrics(dc, &tm) && tm.tmHeight > 0) {
            rowHeight_ = tm.tmHeight;
            charWidth_ = tm.tmAveCharWidth;
        }
        if (old)
            ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    clientHeight = std::max(clientHeight, 0);
    // visibleRows_ rounds up to count a partly shown last row, and fullRows_ rounds down. A client
    // height of 100 with rows of 16 gives 7 visible rows and 6 full ones.
    visibleRows_ = ClampToInt((int64_t(clientHeight) + rowHeight_ - 1) / rowHeight_);
    fullRows_ = clientHeight / rowHeight_;
    UpdateScrollBar();
}

void CLList::OnSize(UINT, int, int cy) { Measure(cy); }

// Re-measures against the current client height so that the row counts follow the new font; lParam
// decides whether to repaint.
LRESULT CLList::OnSetFont(WPARAM font, LPARAM redraw)
{
    font_ = reinterpret_cast<HFONT>(font);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    Measure(client.bottom - client.top);
    if (redraw)
        Repaint();
    return 0;
}

// Returns the handle stored by WM_SETFONT, or null if none has been set.
LRESULT CLList::OnGetFont(WPARAM, LPARAM) { return LRESULT(font_); }

// Passes the colour request to the parent, so the parent's brush and DC colours apply to the list.
LRESULT CLList::OnCtlColorListBox(WPARAM dc, LPARAM window)
{
    HWND parent = ::GetParent(m_hWnd);
    return parent ? ::SendMessage(parent, WM_CTLCOLORLISTBOX, dc, window) : 0;
}

// Asks the dialog manager to deliver arrow keys and characters to this control rather than use
// them for navigation.
UINT CLList::OnGetDlgCode() { return UINT(DLGC_WANTARROWS | DLGC_WANTCHARS); }

// The bar is hidden when the list is empty or shorter than visibleRows_. Otherwise its range is
// 0..count_-1 with a page of fullRows_, so the thumb stops at count_ - fullRows_. If SetScrollInfo
// fails, a plain range is set instead.
void CLList::UpdateScrollBar()
{
    if (!m_hWnd)
        return;
    if (count_ == 0 || count_ < visibleRows_) {
        ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
        return;
    }
    ::ShowScrollBar(m_hWnd, SB_VERT, TRUE);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = count_ - 1;
    info.nPage = UINT(std::max(fullRows_, 0));
    info.nPos = top_;
    if (!::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE))
        ::SetScrollRange(m_hWnd, SB_VERT, 0, count_ - 1, TRUE);
}

// Moves only the thumb and never shows or hides the bar; it is skipped when there are fewer items
// than full rows.
void CLList::SetScrollPosition()
{
    if (count_ >= fullRows_)
        ::SetScrollPos(m_hWnd, SB_VERT, top_, TRUE);
}

void CLList::Repaint()
{
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Imitates a list-box notification: the control ID goes in the low word, the code in the high word
// and the window handle in lParam. The message is posted, so the parent handles it after the
// current message.
void CLList::Notify(WORD code)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return;
    int id = ::GetDlgCtrlID(m_hWnd);
    ::PostMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(id & 0xFFFF), code), LPARAM(m_hWnd));
}

// The rectangle of the selected row relative to top_; with no items it is the first row.
RECT CLList::FocusRect() const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    int row = (!source_ || count_ == 0) ? 0 : selection_ - top_;
    int top = ClampToInt(int64_t(row) * rowHeight_);
    return RECT{0, top, client.right, ClampToInt(int64_t(top) + rowHeight_)};
}

// DrawFocusRect inverts pixels, so a second call at the same place erases the rectangle;
// OnSetFocus and OnKillFocus rely on this. Nothing is drawn while the selection is scrolled out of
// view.
void CLList::DrawFocus(HDC dc)
{
    bool inView = !source_ || count_ == 0 || (selection_ >= top_ && int64_t(selection_) < int64_t(top_) + visibleRows_);
    if (!inView)
        return;
    RECT r = FocusRect();
    ::DrawFocusRect(dc, &r);
}

// Hides the tip so it does not cover stale text. An empty list is filled with the window colour by
// an opaque ExtTextOut of no characters. Otherwise every visible row is painted: the selected row
// in highlight colours, every other row in colours the parent may set through WM_CTLCOLORLISTBOX,
// whose returned brush is ignored. Rows past the end are cleared.
void CLList::OnPaint()
{
    tip_.Hide();
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const COLORREF normalText = ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF normalBack = ::GetSysColor(COLOR_WINDOW);
    const COLORREF selectedText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    const COLORREF selectedBack = ::GetSysColor(COLOR_HIGHLIGHT);
    if (!source_ || count_ == 0) {
        ::SetBkColor(dc, normalBack);
        ::ExtTextOut(dc, 0, 0, ETO_OPAQUE, &client, "", 0, nullptr);
    } else {
        HGDIOBJ oldFont = font_ ? ::SelectObject(dc, font_) : nullptr;
        HWND parent = ::GetParent(m_hWnd);
        char text[kRowTextCapacity];
        for (int i = 0; i < visibleRows_; ++i) {
            int64_t r = int64_t(top_) + i;
            // The last row's bottom is cut at the client bottom, so a partial row paints only
            // inside the window.
            RECT row{0, ClampToInt(int64_t(i) * rowHeight_), client.right,
                     ClampToInt(std::min<int64_t>(int64_t(i + 1) * rowHeight_, client.bottom))};
            bool selected = r == selection_;
            ::SetTextColor(dc, selected ? selectedText : normalText);
            ::SetBkColor(dc, selected ? selectedBack : normalBack);
            if (!selected && parent)
                ::SendMessage(parent, WM_CTLCOLORLISTBOX, WPARAM(dc), LPARAM(m_hWnd));
            if (r < count_) {
                int n = GetItemText(int(r), text, kRowTextCapacity);
                n = std::clamp(n, 0, kRowTextCapacity - 1);
                ::ExtTextOut(dc, charWidth_ / 2, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, text, UINT(n), nullptr);
            } else {
                ::ExtTextOut(dc, 0, row.top, ETO_OPAQUE, &row, "", 0, nullptr);
            }
        }
        if (oldFont)
            ::SelectObject(dc, oldFont);
    }
    // The focus rectangle is drawn after the rows so it lies over their text.
    if (::GetFocus() == m_hWnd)
        DrawFocus(dc);
    ::EndPaint(m_hWnd, &ps);
}

void CLList::OnSetFocus(CWnd*)
{
    if (HDC dc = ::GetDC(m_hWnd)) {
        DrawFocus(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
}

void CLList::OnKillFocus(CWnd*)
{
    if (HDC dc = ::GetDC(m_hWnd)) {
        DrawFocus(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
}

// Maps y to an item index and clamps it to the last item. With rows of 16, top_ 10 and y 40, the
// row is 12. A click on the already selected row changes nothing and sends no notification.
void CLList::OnLButtonDown(UINT, CPoint point)
{
    if (!source_ || count_ == 0)
        return;
    ::SetFocus(m_hWnd);
    int64_t row = std::min<int64_t>(int64_t(std::max(point.y, 0)) / rowHeight_ + top_, count_ - 1);
    if (row == selection_)
        return;
    selection_ = int(row);
    // The partly visible last row scrolls into view.
    if (row >= int64_t(top_) + fullRows_)
        top_ = ClampToInt(int64_t(top_) + 1);
    SetScrollPosition();
    Repaint();
    Notify(LBN_SELCHANGE);
}

// A double-click notifies only when it lands on the selected row, which the first click of the
// pair has already chosen.
void CLList::OnLButtonDblClk(UINT, CPoint point)
{
    if (!source_ || count_ == 0)
        return;
    int64_t row = int64_t(std::max(point.y, 0)) / rowHeight_ + top_;
    if (row < count_ && row == selection_)
        Notify(LBN_DBLCLK);
}

// Shows the full text of the row under the cursor as a tip over that row's rectangle, then lets
// Default() handle the move as usual.
void CLList::OnMouseMove(UINT, CPoint point)
{
    int row = std::max(point.y, 0) / rowHeight_;
    int64_t r = int64_t(top_) + row;
    if (r < count_) {
        std::string text;
        char buffer[kRowTextCapacity];
        int n = std::clamp(GetItemText(int(r), buffer, kRowTextCapacity), 0, kRowTextCapacity - 1);
        text.assign(buffer, size_t(n));
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        int rowTop = ClampToInt(int64_t(row) * rowHeight_);
        RECT rect{client.left, rowTop, client.right, ClampToInt(int64_t(rowTop) + rowHeight_)};
        tip_.Show(rect, text, 0);
    }
    Default();
}

// Makes the selection the last full row when it lies below them; for example, selection 20 with
// fullRows_ 6 gives top_ 15.
void CLList::ScrollDownToSelection()
{
    if (int64_t(selection_) >= int64_t(top_) + fullRows_)
        top_ = ClampToInt(int64_t(selection_) - fullRows_ + 1);
}

void CLList::ScrollUpToSelection()
{
    if (selection_ < top_)
        top_ = selection_;
}

// Every handled key ends with a LBN_SELCHANGE, even when the selection stayed put; unhandled keys
// return before the notification.
void CLList::OnKeyDown(UINT key, UINT, UINT)
{
    // A page moves at least one row, even in a list shorter than a row.
    const int page = std::max(visibleRows_ - 1, 1);
    switch (key) {
    case VK_UP:
    case VK_LEFT:
        if (selection_ > 0)
            --selection_;
        // Both helpers are called because the thumb may have scrolled the selection out of view in
        // either direction.
        ScrollDownToSelection();
        ScrollUpToSelection();
        break;
    case VK_DOWN:
    case VK_RIGHT:
        if (selection_ < count_ - 1)
            ++selection_;
        ScrollDownToSelection();
        ScrollUpToSelection();
        break;
    // With visibleRows_ 7 a page is 6 rows, so selection 20 goes to 14 and stops at 0.
    case VK_PRIOR:
        if (selection_ > 0)
            selection_ = ClampToInt(std::max<int64_t>(int64_t(selection_) - page, 0));
        ScrollUpToSelection();
        break;
    case VK_NEXT:
        if (selection_ < count_ - 1)
            selection_ = ClampToInt(std::min<int64_t>(int64_t(selection_) + page, count_ - 1));
        ScrollDownToSelection();
        break;
    case VK_HOME:
        selection_ = 0;
        top_ = 0;
        break;
    // Only the top is adjusted here; at the end of a long list the last item becomes the last full
    // row.
    case VK_END:
        if (selection_ < count_ - 1)
            selection_ = count_ - 1;
        ScrollDownToSelection();
        break;
    default:
        return;
    }
    SetScrollPosition();
    Repaint();
    Notify(LBN_SELCHANGE);
}

// Characters go to the parent as WM_VKEYTOITEM with the character code alone in wParam and the
// list's handle in lParam.
void CLList::OnChar(UINT key, UINT, UINT)
{
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessage(parent, WM_VKEYTOITEM, WPARAM(key), LPARAM(m_hWnd));
}

void CLList::OnVScroll(UINT code, UINT, CScrollBar*)
{
    // lastTop is the top that shows the last item as the last full row: 100 items with 6 full rows
    // give 94. Cases that cannot move return early and skip the repaint.
    const int64_t lastTop = int64_t(count_) - fullRows_;
    const int page = std::max(visibleRows_ - 1, 1);
    switch (code) {
    case SB_LINEUP:
        if (top_ <= 0)
            return;
        --top_;
        break;
    case SB_LINEDOWN:
        if (top_ >= lastTop)
            return;
        ++top_;
        break;
    case SB_PAGEUP:
        if (top_ == 0)
            return;
        top_ = ClampToInt(std::max<int64_t>(int64_t(top_) - page, 0));
        break;
    case SB_PAGEDOWN:
        if (top_ >= lastTop)
            return;
        top_ = ClampToInt(std::min<int64_t>(int64_t(top_) + page, lastTop));
        break;
    // The top is taken from the live tracking position that GetScrollInfo reports.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        if (::GetScrollInfo(m_hWnd, SB_VERT, &info))
            top_ = info.nTrackPos;
        break;
    }
    default:
        break;
    }
    SetScrollPosition();
    Repaint();
}
