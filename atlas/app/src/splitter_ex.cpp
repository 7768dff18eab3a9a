// The layout's splitter window.
#include "atlas/splitter_ex.h"

IMPLEMENT_DYNAMIC(CSplitterEx, CSplitterWnd)

CSplitterEx::CSplitterEx()
{
    // Bars and gaps 2 pixels wide in both directions.
    m_cxSplitter = m_cySplitter = 2;
    m_cxSplitterGap = m_cySplitterGap = 2;
}

CSplitterEx::~CSplitterEx() = default;

void CSplitterEx::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect)
{
    if (type != splitBorder || !dc) {
        CSplitterWnd::OnDrawSplitter(dc, type, rect);
        return;
    }
    // The border becomes two black outlines, the inner one inset by one system border width on
    // each side. All other splitter parts keep the base drawing.
    CRect frame = rect;
    dc->Draw3dRect(frame, RGB(0, 0, 0), RGB(0, 0, 0));
    frame.InflateRect(-GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER));
    dc->Draw3dRect(frame, RGB(0, 0, 0), RGB(0, 0, 0));
}

// Returns 0 for every point, MFC's no-hit value, so no bar can be grabbed.
int CSplitterEx::HitTest(CPoint) const { return 0; }
