// The application's control site for the browser of its HTML views: it answers the browser's UI
// questions (no context menu, no 3D border, every key to the browser) and gives pages the
// application's scripting object as window.external, for local documents only.
#pragma once

#include "platform/html_com.h"
#include "platform/mfc/occ.h"

class CCustomControlSite : public COleControlSite {
    DECLARE_DYNAMIC(CCustomControlSite)
public:
    explicit CCustomControlSite(COleControlContainer* container);
    ~CCustomControlSite() override;

    // IDocHostUIHandler; every other kind: E_NOINTERFACE.
    HRESULT QuerySiteInterface(REFIID iid, void** out) override;

    class XDocHostUIHandler;

private:
    XDocHostUIHandler* handler_;
};

// Makes CCustomControlSite the site of every control; one manager serves the whole run.
class CCustomOccManager : public COccManager {
    DECLARE_DYNAMIC(CCustomOccManager)
public:
    COleControlSite* CreateSite(COleControlContainer* container) override;
};

// Installs a CCustomOccManager unless one is installed already, and returns the installed one:
// the run keeps one manager however many views are made.
CCustomOccManager* EnableCustomOccManager();
