// The atlas program's process-wide state in one object, owned by the application object (CAtlasApp
// is one, for its lifetime): the globe view layer's part (the base), the program's globe view host
// the main frames alive, the current data paths and the depth of running HTML host callbacks.
// `Reset` puts all of it back as new (tests, between cases).
#pragma once

#include "atlas/atlas_globe_host.h"
#include "globeview/globe_view_context.h"

#include <set>

class CMainFrame;
class DataPaths;

class AtlasContext : public GlobeViewContext {
public:
    AtlasGlobeHost globeHost; // installed as the globe view's host once start-up has settled the paths
    std::set<const CMainFrame*> liveFrames; // every CMainFrame constructed and not yet destroyed
    // What CurrentDataPaths answers with: the application object's own paths, paths a test set
    // (SetCurrentDataPaths), or null for the built-in defaults.
    const DataPaths* currentDataPaths = nullptr;
    int hostCallbackDepth = 0; // HostCallbackScope objects alive

    void Reset();

protected:
    // The paths Reset goes back to: the application object's own, null elsewhere.
    const DataPaths* ownDataPaths = nullptr;
};

// The running atlas application's context, else a standalone one (tools, tests without the
// application object).
AtlasContext& TheAtlasContext();
