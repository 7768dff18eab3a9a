// Plain stand-in for the user locator, which the layout arranges beside the globe view and the
// HTML panes. It draws nothing and keeps only the state the main frame reads and sets; the real view
// replaces it.
#pragma once

#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "panes/planet_labels.h"
#include "platform/mfc/view.h"

#include <functional>
#include <string>
#include <vector>

class CULocator : public CView {
    DECLARE_DYNCREATE(CULocator)
public:
    void OnDraw(CDC* dc) override;
    void SetGlobe(C3dView* view) { globe = view; }
    void Reload();
    int GetCount() const { return count; }
    void SetColors(COLORREF background, COLORREF list, COLORREF edit);
    C3dView* globe = nullptr;
    int reloads = 0;
    int count = 0;
    COLORREF colours[3] = {};
};
