// The control-container manager and the default control site.
#include "platform/mfc/occ.h"

#include "state.h"

#include <memory>

IMPLEMENT_DYNAMIC(COleControlSite, CCmdTarget)
IMPLEMENT_DYNAMIC(COccManager, CObject)

HRESULT COleControlSite::QuerySiteInterface(REFIID, void** out)
{
    // The default site offers no interfaces and clears the out pointer, as COM expects.
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

COleControlSite* COccManager::CreateSite(COleControlContainer* container) { return new COleControlSite(container); }

void AfxEnableControlContainer(COccManager* manager)
{
    if (!manager)
        manager = new COccManager;
    MfcState& s = AfxState();
    // The state takes ownership of the manager and deletes any earlier one. Passing the current
    // manager again skips the reset, which would otherwise delete it.
    if (s.ownedOccManager.get() != manager)
        s.ownedOccManager.reset(manager);
    s.occManager = manager;
}

COccManager* AfxGetOccManager() { return AfxState().occManager; }
