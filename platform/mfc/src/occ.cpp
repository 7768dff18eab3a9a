// The control-container manager and the default control site.
#include "platform/mfc/occ.h"

#include "state.h"

#include <memory>

IMPLEMENT_DYNAMIC(COleControlSite, CCmdTarget)
IMPLEMENT_DYNAMIC(COccManager, CObject)

HRESULT COleControlSite::QuerySiteInterface(REFIID, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

COleControlSite* COccManager::CreateSite(COleControlContainer* container) { return new COleControlSite(container); }

namespace {
std::unique_ptr<COccManager>& Installed()
{
    static std::unique_ptr<COccManager> manager;
    return manager;
}
} // namespace

void AfxEnableControlContainer(COccManager* manager)
{
    if (!manager)
        manager = new COccManager;
    if (Installed().get() != manager)
        Installed().reset(manager);
    AfxState().occManager = manager;
}

COccManager* AfxGetOccManager() { return AfxState().occManager; }
