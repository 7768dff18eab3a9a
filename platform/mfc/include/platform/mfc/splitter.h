// CSplitterWnd: a static splitter of up to 16 x 16 cells, each holding one pane window (usually a
// view) with id IdFromRowCol(row, column). Rows and columns but the last take their ideal size,
// the last takes the rest; panes sit inside a border, with a bar between neighbours. A cell without
// a window is painted as background. Classes change the look through OnDrawSplitter and the bars'
// dragging through HitTest.
#pragma once

#include "platform/mfc/view.h"

#include <array>

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    static constexpr int kMaxRowsCols = 16;

    CSplitterWnd();
    ~CSplitterWnd() override;

    // FALSE for counts outside 1 to 16 or when the window cannot be made.
    BOOL CreateStatic(CWnd* parent, int rows, int columns, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    // Makes a view of the class in the cell; `initialSize` becomes the cell's ideal width and height.
    virtual BOOL CreateView(int row, int column, CRuntimeClass* viewClass, SIZE initialSize, CCreateContext* context);
    // Destroys the cell's window (a view deletes itself); the cell is then empty.
    virtual void DeleteView(int row, int column);

    int GetRowCount() const { return rows_; }
    int GetColumnCount() const { return columns_; }
    CWnd* GetPane(int row, int column) const;
    BOOL IsChildPane(CWnd* wnd, int* row, int* column) const;
    int IdFromRowCol(int row, int column) const { return int(AFX_IDW_PANE_FIRST) + row * 16 + column; }

    void SetRowInfo(int row, int idealHeight, int minHeight);
    void GetRowInfo(int row, int& currentHeight, int& minHeight) const;
    void SetColumnInfo(int column, int idealWidth, int minWidth);
    void GetColumnInfo(int column, int& currentWidth, int& minWidth) const;

    virtual void RecalcLayout();
    // The pane rectangle of a cell in splitter client coordinates (after the last layout).
    CRect GetCellRect(int row, int column) const;
    CWnd* GetActivePane(int* row = nullptr, int* column = nullptr);
    virtual void SetActivePane(int row, int column, CWnd* wnd = nullptr);

    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
    // Draws one part; with a null dc the part is only invalidated.
    virtual void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect);
    // Hit codes: 0 none; hSplitterBar1 + i for the bar after column i, vSplitterBar1 + i for the bar
    // after row i, splitterIntersection1 + ... where both meet.
    enum HitCode { noHit = 0, vSplitterBar1 = 101, hSplitterBar1 = 201, splitterIntersection1 = 301 };
    virtual int HitTest(CPoint point) const;

    // Widths of a bar between panes and of the border around each pane (pixels).
    int m_cxSplitter = 7, m_cySplitter = 7;
    int m_cxSplitterGap = 7, m_cySplitterGap = 7;
    int m_cxBorder = 2, m_cyBorder = 2;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);

    struct RowColInfo {
        int idealSize = 0;
        int minSize = 0;
        int currentSize = 0;
        int position = 0; // left or top of the pane
    };
    std::array<RowColInfo, kMaxRowsCols> rowInfo_{};
    std::array<RowColInfo, kMaxRowsCols> colInfo_{};
    int rows_ = 0;
    int columns_ = 0;
    int tracking_ = 0; // the hit code being dragged
    void LayoutLine(std::array<RowColInfo, kMaxRowsCols>& info, int count, int start, int size, int gap);

    DECLARE_MESSAGE_MAP()
};
