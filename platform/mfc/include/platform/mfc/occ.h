// The control container hooks: the manager an application installs decides which site hosts each
// control a window contains; a site answers the control's questions about its host through the
// interfaces it offers (an HTML view asks its site for the host's UI handler).
#pragma once

#include "platform/mfc/cmdtarget.h"

class CWnd;

// The window that hosts controls.
class COleControlContainer {
public:
    explicit COleControlContainer(CWnd* wnd) : m_pWnd(wnd) {}
    CWnd* m_pWnd;
};

// One hosted control's place in its container.
class COleControlSite : public CCmdTarget {
    DECLARE_DYNAMIC(COleControlSite)
public:
    explicit COleControlSite(COleControlContainer* container) : m_pCtrlCont(container) {}
    // The interfaces the site offers its control beyond the standard ones; the interface is
    // AddRef'ed for the caller. E_NOINTERFACE when the site has none of that kind.
    virtual HRESULT QuerySiteInterface(REFIID iid, void** out);
    COleControlContainer* m_pCtrlCont;
};

class COccManager : public CObject {
    DECLARE_DYNAMIC(COccManager)
public:
    COccManager() = default;
    // A new site for a control in `container`; the caller owns it.
    virtual COleControlSite* CreateSite(COleControlContainer* container);
};

// Installs the control-container manager (the framework's own when null). The framework owns a
// manager given here and deletes it when another replaces it or at the end.
void AfxEnableControlContainer(COccManager* manager = nullptr);
// The installed manager, or null before AfxEnableControlContainer.
COccManager* AfxGetOccManager();
