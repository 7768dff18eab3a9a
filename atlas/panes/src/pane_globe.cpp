// Finding the globe view in pane 0.
#include "panes/pane_globe.h"

#include "atlas/globe_pane.h"
#include "atlas/main_frame.h"
#include "platform/mfc/app.h"

// Accepts a window that is itself a PaneGlobe; otherwise GlobeViewPaneGlobe is asked to find one
// within it.
PaneGlobe* PaneGlobeOf(CWnd* pane)
{
    if (auto* globe = dynamic_cast<PaneGlobe*>(pane))
        return globe;
    return GlobeViewPaneGlobe(pane);
}

// Looks up pane 0 in the main frame's pane map; null when the main window is not a CMainFrame or
// there is no pane 0.
PaneGlobe* MainPaneGlobe()
{
    auto* frame = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
    if (!frame)
        return nullptr;
    auto pane = frame->PaneMap.find(0);
    return pane == frame->PaneMap.end() ? nullptr : PaneGlobeOf(pane->second);
}
