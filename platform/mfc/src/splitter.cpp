// Static splitters: layout of rows and columns, pane windows per cell, drawing of bars and borders,
// and dragging the bars.
#include "platform/mfc/splitter.h"

#include "platform/mfc/doc.h"
#include "platform/mfc/frame.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int columns, DWORD style, UINT id)
{
    // Creation fails if the splitter already exists, and the grid is limited to 1..kMaxRowsCols in
    // each direction. Sizes are reset so values from an earlier splitter do not carry over.
    if (!parent || m_hWnd || rows < 1 || columns < 1 || rows > kMaxRowsCols || columns > kMaxRowsCols)
        return FALSE;
    rows_ = rows;
    columns_ = columns;
    for (auto& r : rowInfo_)
        r = RowColInfo{};
    for (auto& c : colInfo_)
        c = RowColInfo{};
    RECT pc{};
    parent->GetClientRect(&pc);
    // The splitter fills the parent's client area. WS_CLIPCHILDREN keeps painting of the bars and
    // background off the panes.
    return CreateEx(0, nullptr, nullptr, style | WS_CHILD | WS_CLIPCHILDREN, 0, 0, pc.right, pc.bottom, parent->m_hWnd,
                    reinterpret_cast<HMENU>(uintptr_t(id)), nullptr);
}

BOOL CSplitterWnd::CreateView(int row, int column, CRuntimeClass* viewClass, SIZE initialSize, CCreateContext* context)
{
    // A cell that is out of range or already has a pane is refused.
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || !viewClass || GetPane(row, column))
        return FALSE;
    // These ideal sizes are shared by the whole row and column, so the last view created in a row
    // or column sets its size.
    rowInfo_[size_t(row)].idealSize = initialSize.cy;
    colInfo_[size_t(column)].idealSize = initialSize.cx;
    CObject* object = viewClass->CreateObject();
    CWnd* pane = DYNAMIC_DOWNCAST(CWnd, object);
    // A class that does not produce a window is deleted and refused.
    if (!pane) {
        delete object;
        return FALSE;
    }
    // Without a caller's context, a local one names the view class so the pane still gets one.
    CCreateContext local;
    if (!context) {
        local.m_pNewViewClass = viewClass;
        context = &local;
    }
    // Panes of a splitter draw no border of their own: the splitter draws it.
    if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, initialSize.cx, initialSize.cy), this,
                      UINT(IdFromRowCol(row, column)), context))
        return FALSE;
    return TRUE;
}

void CSplitterWnd::DeleteView(int row, int column)
{
    CWnd* pane = GetPane(row, column);
    if (!pane)
        return;
    CFrameWnd* frame = GetParentFrame();
    // The active view is cleared first, so the frame does not keep pointing at a destroyed window.
    if (frame && frame->GetActiveView() == pane)
        frame->SetActiveView(nullptr, FALSE);
    pane->DestroyWindow();
    RECT cell = GetCellRect(row, column);
    // The now-empty cell is repainted as a background box.
    InvalidateRect(&cell, TRUE);
}

CWnd* CSplitterWnd::GetPane(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return nullptr;
    HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, column));
    return h ? CWnd::FromHandle(h) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* column) const
{
    if (!wnd || !wnd->m_hWnd || ::GetParent(wnd->m_hWnd) != m_hWnd)
        return FALSE;
    // The id's offset from the first pane id is decoded as row*16+column. For example, an offset
    // of 33 gives row 2, column 1. A negative offset means the window is not a pane.
    int id = wnd->GetDlgCtrlID() - int(AFX_IDW_PANE_FIRST);
    int r = id / 16, c = id % 16;
    if (id < 0 || r >= rows_ || c >= columns_)
        return FALSE;
    if (row)
        *row = r;
    if (column)
        *column = c;
    return TRUE;
}

// This and SetColumnInfo only store values; the change takes effect at the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int idealHeight, int minHeight)
{
    if (row < 0 || row >= rows_)
        return;
    rowInfo_[size_t(row)].idealSize = idealHeight;
    rowInfo_[size_t(row)].minSize = minHeight;
}

void CSplitterWnd::GetRowInfo(int row, int& currentHeight, int& minHeight) const
{
    currentHeight = minHeight = 0;
    if (row < 0 || row >= rows_)
        return;
    currentHeight = rowInfo_[size_t(row)].currentSize;
    minHeight = rowInfo_[size_t(row)].minSize;
}

void CSplitterWnd::SetColumnInfo(int column, int idealWidth, int minWidth)
{
    if (column < 0 || column >= columns_)
        return;
    colInfo_[size_t(column)].idealSize = idealWidth;
    colInfo_[size_t(column)].minSize = minWidth;
}

void CSplitterWnd::GetColumnInfo(int column, int& currentWidth, int& minWidth) const
{
    currentWidth = minWidth = 0;
    if (column < 0 || column >= columns_)
        return;
    currentWidth = colInfo_[size_t(column)].currentSize;
    minWidth = colInfo_[size_t(column)].minSize;
}

// Entries are laid out in order, each followed by a gap. An entry gets its ideal size, clamped to
// the space left, or 0 when its ideal is below its minimum; the last entry takes whatever remains.
// For example, with size 300, gap 7 and two ideals of 100, the first gets 100 and the second
// starts 107 later with 193.
void CSplitterWnd::LayoutLine(std::array<RowColInfo, kMaxRowsCols>& info, int count, int start, int size, int gap)
{
    int left = std::max(size, 0);
    int at = start;
    for (int i = 0; i < count; ++i) {
        RowColInfo& r = info[size_t(i)];
        int cur;
        if (i == count - 1)
            cur = left;
        else if (r.idealSize < r.minSize)
            cur = 0; // too small to show
        else
            cur = std::min(std::max(r.idealSize, 0), left);
        r.currentSize = cur;
        r.position = at;
        at += cur + gap;
        // Once the space runs out, the remainder stays at 0, so the later entries get zero size.
        left = std::max(0, left - cur - gap);
    }
}

CRect CSplitterWnd::GetCellRect(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return CRect();
    const RowColInfo& r = rowInfo_[size_t(row)];
    const RowColInfo& c = colInfo_[size_t(column)];
    // The rectangle comes from the last layout and is empty for a splitter that has not been laid
    // out.
    return CRect(c.position, r.position, c.position + c.currentSize, r.position + r.currentSize);
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd || rows_ == 0)
        return;
    RECT client{};
    GetClientRect(&client);
    // The border is subtracted on both sides, leaving room for the frame OnPaint draws around each
    // pane.
    LayoutLine(colInfo_, columns_, client.left + m_cxBorder, client.right - client.left - 2 * m_cxBorder,
               m_cxSplitterGap);
    LayoutLine(rowInfo_, rows_, client.top + m_cyBorder, client.bottom - client.top - 2 * m_cyBorder, m_cySplitterGap);
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c));
            if (!pane)
                continue; // an empty cell is painted as background
            CRect cell = GetCellRect(r, c);
            ::MoveWindow(pane, cell.left, cell.top, cell.Width(), cell.Height(), TRUE);
        }
    }
    // A full repaint is needed because the bars and borders move with the cells.
    Invalidate(TRUE);
}

CWnd* CSplitterWnd::GetActivePane(int* row, int* column)
{
    CFrameWnd* frame = GetParentFrame();
    CWnd* view = frame ? frame->GetActiveView() : nullptr;
    // Only the frame's active view counts, and only when it is a pane of this splitter.
    if (view && IsChildPane(view, row, column))
        return view;
    return nullptr;
}

void CSplitterWnd::SetActivePane(int row, int column, CWnd* wnd)
{
    CWnd* pane = wnd ? wnd : GetPane(row, column);
    if (!pane)
        return;
    CFrameWnd* frame = GetParentFrame();
    // A view is activated through its frame so the frame tracks it; any other window just takes
    // focus.
    if (auto* view = DYNAMIC_DOWNCAST(CView, pane); view && frame)
        frame->SetActiveView(view);
    else
        pane->SetFocus();
}

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect)
{
    // Without a device context, the area is invalidated so the next paint draws it.
    if (!dc) {
        InvalidateRect(&rect, TRUE);
        return;
    }
    switch (type) {
    // Two nested 3D rectangles, shadow above and left with highlight below and right, make a
    // sunken edge around the pane.
    case splitBorder: {
        CRect r = rect;
        dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        r.InflateRect(-1, -1);
        dc->Draw3dRect(&r, ::GetSysColor(COLOR_3DDKSHADOW), ::GetSysColor(COLOR_3DLIGHT));
        break;
    }
    default:
        dc->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
        break;
    }
}

void CSplitterWnd::OnSize(UINT type, int, int)
{
    // The default procedure handles WM_SIZE first. A minimized splitter is not laid out.
    Default();
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CSplitterWnd::OnEraseBkgnd(CDC*)
{
    return TRUE; // OnPaint covers everything
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    // Everything that is not a pane: bars, intersections, the outer margin and empty cells.
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    for (int c = 0; c + 1 < columns_; ++c) {
        const RowColInfo& info = colInfo_[size_t(c)];
        // The bar is centred in the gap after the column. For example, a column at 0 of width 100,
        // with a gap of 7 and a bar of 4, puts the bar at x=101.
        int x = info.position + info.currentSize + (m_cxSplitterGap - m_cxSplitter) / 2;
        OnDrawSplitter(&dc, splitBar, CRect(x, client.top, x + m_cxSplitter, client.bottom));
    }
    for (int r = 0; r + 1 < rows_; ++r) {
        const RowColInfo& info = rowInfo_[size_t(r)];
        int y = info.position + info.currentSize + (m_cySplitterGap - m_cySplitter) / 2;
        OnDrawSplitter(&dc, splitBar, CRect(client.left, y, client.right, y + m_cySplitter));
    }
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            CRect cell = GetCellRect(r, c);
            if (!::GetDlgItem(m_hWnd, IdFromRowCol(r, c))) {
                OnDrawSplitter(&dc, splitBox, cell);
                continue;
            }
            // The border sits in the margin the layout reserved around each pane.
            cell.InflateRect(m_cxBorder, m_cyBorder);
            OnDrawSplitter(&dc, splitBorder, cell);
        }
    }
}

// The whole gap counts as a hit, not just the drawn bar. Column bars are tested first, so they win
// where bars cross. The code adds the index of the row or column before the bar.
int CSplitterWnd::HitTest(CPoint point) const
{
    for (int c = 0; c + 1 < columns_; ++c) {
        const RowColInfo& info = colInfo_[size_t(c)];
        int x = info.position + info.currentSize;
        if (point.x >= x && point.x < x + m_cxSplitterGap)
            return hSplitterBar1 + c;
    }
    for (int r = 0; r + 1 < rows_; ++r) {
        const RowColInfo& info = rowInfo_[size_t(r)];
        int y = info.position + info.currentSize;
        if (point.y >= y && point.y < y + m_cySplitterGap)
            return vSplitterBar1 + r;
    }
    return noHit;
}

BOOL CSplitterWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (hitTest == HTCLIENT && wnd == this) {
        POINT p{};
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        int hit = HitTest(CPoint(p));
        // Codes from hSplitterBar1 on are column bars (left-right sizing); codes from
        // vSplitterBar1 on are row bars.
        if (hit >= hSplitterBar1 && hit < hSplitterBar1 + kMaxRowsCols) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        if (hit >= vSplitterBar1 && hit < vSplitterBar1 + kMaxRowsCols) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    int hit = HitTest(point);
    if ((hit >= hSplitterBar1 && hit < hSplitterBar1 + kMaxRowsCols) ||
        (hit >= vSplitterBar1 && hit < vSplitterBar1 + kMaxRowsCols)) {
        // The bar being dragged is kept in tracking_, where zero means no drag. Capturing the
        // mouse keeps moves coming outside the window.
        tracking_ = hit;
        SetCapture();
    }
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (!tracking_ || ::GetCapture() != m_hWnd)
        return;
    // Column bars are told from row bars by comparing with hSplitterBar1, so their codes lie above
    // the row-bar codes.
    if (tracking_ >= hSplitterBar1) {
        RowColInfo& info = colInfo_[size_t(tracking_ - hSplitterBar1)];
        // Dragging sets the ideal size of the column before the bar to the cursor's distance from
        // its start. The layout then clamps that size, and the last column absorbs the rest.
        info.idealSize = std::max(0, int(point.x) - info.position);
    } else {
        RowColInfo& info = rowInfo_[size_t(tracking_ - vSplitterBar1)];
        info.idealSize = std::max(0, int(point.y) - info.position);
    }
    RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    if (!tracking_)
        return;
    // Clearing tracking_ first makes a stray button-up after capture loss do nothing.
    tracking_ = 0;
    ::ReleaseCapture();
}
