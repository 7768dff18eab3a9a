// The globe view layer's context: found as the application object, else the standalone one.
#include "globeview/globe_view_context.h"

#include "platform/mfc/app.h"

void GlobeViewContext::Reset()
{
    installedHost = nullptr;
    plainHostSaveFolder.clear();
    preferences = GlobePreferences();
    if (printCancelDlg.m_hWnd)
        printCancelDlg.DestroyWindow();
    printCancelDlg.abortFlag = 0;
}

GlobeViewContext& TheGlobeViewContext()
{
    if (auto* context = dynamic_cast<GlobeViewContext*>(AfxGetApp()))
        return *context;
    static GlobeViewContext standalone;
    return standalone;
}
