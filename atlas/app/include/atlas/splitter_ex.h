// The layout's static splitter: 2-pixel bars drawn as a double black frame, and bars that cannot be
// dragged.
#pragma once

#include "platform/mfc/splitter.h"

class CSplitterEx : public CSplitterWnd {
    DECLARE_DYNAMIC(CSplitterEx)
public:
    CSplitterEx();
    ~CSplitterEx() override;

    void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) override;
    // No point hits a bar: the panes keep the sizes the layout gives them.
    int HitTest(CPoint point) const override;
};
