// Finding the program's host and the globe view in pane 0.
#include "panes/pane_host.h"

#include "platform/mfc/app.h"

PaneHost* AppPaneHost() { return dynamic_cast<PaneHost*>(AfxGetApp()); }

PaneGlobe* PaneGlobeOf(CWnd* pane) { return dynamic_cast<PaneGlobe*>(pane); }

PaneGlobe* MainPaneGlobe()
{
    PaneHost* host = AppPaneHost();
    return host ? host->MainGlobe() : nullptr;
}
