// The globe view seen through what the HTML panes ask of pane 0's globe. The globe view library
// knows nothing of the panes, so the program supplies the bridge.
#pragma once

#include "panes/pane_globe.h"

// The globe of a C3dView window, or null for any other window. The answer stays owned here and
// stays usable for as long as the view lives.
PaneGlobe* GlobeViewPaneGlobe(CWnd* pane);
