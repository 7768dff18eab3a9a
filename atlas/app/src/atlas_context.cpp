// The atlas program's context: the application object's, else the standalone one.
#include "atlas/atlas_context.h"

#include "platform/mfc/app.h"

void AtlasContext::Reset()
{
    GlobeViewContext::Reset();
    liveFrames.clear();
    currentDataPaths = ownDataPaths;
    hostCallbackDepth = 0;
}

AtlasContext& TheAtlasContext()
{
    if (auto* context = dynamic_cast<AtlasContext*>(AfxGetApp()))
        return *context;
    static AtlasContext standalone;
    return standalone;
}
