// The application object: start-up and the idle pass.
#include "atlas/atlas_app.h"

#include "atlas/atlas_resources.h"
#include "atlas/main_frame.h"
#include "atlas/resource_ids.h"
#include "atlas/window_names.h"
#include "globeview/c3d_view.h"
#include "panes/custom_control_site.h"
#include "panes/dhtml_external.h"
#include "platform/files.h"
#include "platform/html_reach.h"
#include "platform/path_mapper.h"
#include "platform/print.h"
#include "platform/startup_marks.h"

IMPLEMENT_DYNAMIC(CAtlasApp, CWinApp)

BEGIN_MESSAGE_MAP(CAtlasApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CAtlasApp::CAtlasApp() { ownDataPaths = currentDataPaths = this; }

CAtlasApp::~CAtlasApp() = default;

CAtlasApp* AtlasApp() { return DYNAMIC_DOWNCAST(CAtlasApp, AfxGetApp()); }

void CAtlasApp::ReadPathSettings(const std::string& iniName) { ::ReadPathSettings(*this, iniName); }

void CAtlasApp::ReadAppSettings(std::string& company, std::string& application, BOOL& common) const
{
    ::ReadAppSettings(layoutTree, company, application, common);
}

DWORD CAtlasApp::SetupSaveFolder(const std::string& company, const std::string& application, BOOL common)
{
    return ::SetupSaveFolder(*this, company, application, common, saveFolderServices);
}

BOOL CAtlasApp::InitInstance()
{
    RegisterAtlasResources();
    // Pages print through the same dialog and printers as the globe.
    print::RouteHtmlPrinting();
    EnableCustomOccManager();
    if (!external)
        external = std::make_unique<CDHTMLExternal>(*this);
    Enable3dControls();
    SetRegistryKey("Local AppWizard-Generated Applications");

    ReadPathSettings("plnx.ini");
    if (!dataFolder.empty() && CdPath.size() >= 2 && CdPath[1] == ':')
        paths::SetDrive(CdPath[0], dataFolder);

    std::string message;
    layoutTree.clear();
    if (!LoadLayoutFile(*this, "LayOut.txt", layoutTree, message)) {
        layoutTree.clear();
        AfxMessageBox(message.c_str());
        return FALSE;
    }
    platform::MarkStartupStage("layout");

    std::string company;
    std::string application;
    BOOL common = FALSE;
    ReadAppSettings(company, application, common);
    std::string errorText;
    if (!SettleSaveFolder(*this, company, application, common, errorText, saveFolderServices)) {
        AfxMessageBox(errorText.c_str());
        return FALSE;
    }
    // Saves into the folder write through temporary files; a run killed during one left its file.
    if (auto native = paths::ToNative(SaveFolder))
        files::RemoveStaleTemporaries(*native);
    // Pages read only the data (where the written pages go too), on the hard disk or the CD.
    std::vector<std::string> pageFolders;
    for (const std::string& folder : {HdPath, CdPath})
        if (auto native = paths::ToNative(folder); native && !folder.empty())
            pageFolders.push_back(*native);
    html::SetLocalDocumentFolders(std::move(pageFolders));
    SetGlobeViewHost(&globeHost);

    CMainFrame* frame = new CMainFrame;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        // A frame whose window was made and destroyed again has deleted itself.
        if (CMainFrame::IsLive(frame))
            delete frame;
        m_pMainWnd = nullptr;
        return FALSE;
    }
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->UpdateWindow();
    platform::MarkStartupStage("windows");
    return TRUE;
}

BOOL CAtlasApp::OnIdle(LONG count)
{
    CMainFrame* frame = DYNAMIC_DOWNCAST(CMainFrame, m_pMainWnd);
    RunPendingCommand(pendingCommand, frame);

    // The frame may have gone while the request ran.
    frame = DYNAMIC_DOWNCAST(CMainFrame, m_pMainWnd);
    if (frame && frame->m_hWnd) {
        if (C3dView* globe = frame->GlobePane()) {
            if (frame->statusBar.m_hWnd && frame->statusBar.GetPaneText(0).str() != globe->statusText)
                frame->statusBar.SetPaneText(0, globe->statusText.c_str());
            if (globe->crossOn && !frame->IsNamedWindowVisible(kMeasureToolWindow))
                globe->ShowCross(FALSE, TRUE);
        }
    }
    BOOL more = CWinApp::OnIdle(count);
    // A request written while the last one ran waits for the next pass.
    return more || pendingCommand.kind != PendingNone;
}

void CAtlasApp::OnAppAbout()
{
    if (CMainFrame* frame = DYNAMIC_DOWNCAST(CMainFrame, m_pMainWnd))
        frame->ShowNamedWindow(kAboutWindow, TRUE);
}
