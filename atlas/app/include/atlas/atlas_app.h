// The atlas application object: start-up (paths, layout file, save folder, main frame), the one-slot
// deferred command and the idle pass that runs it, and the host the HTML panes work through.
#pragma once

#include "atlas/atlas_context.h"
#include "atlas/data_paths.h"
#include "atlas/pending_command.h"
#include "atlas/start_up.h"
#include "panes/pane_host.h"
#include "pgformat/pg_format.h"
#include "platform/mfc/app.h"

#include <memory>
#include <string>
#include <vector>

// The application object owns the program's process-wide state: it is the program's AtlasContext,
// the first base, so the state is made before the object becomes the framework's application and
// goes after it has stopped being it.
class CAtlasApp : public AtlasContext, public CWinApp, public DataPaths, public PaneHost {
    DECLARE_DYNAMIC(CAtlasApp)
public:
    CAtlasApp();
    ~CAtlasApp() override;

    std::vector<PGObject> layoutTree; // the top-level blocks of "LayOut.txt"
    PendingCommand pendingCommand;
    // The object pages see as window.external (one per run).
    std::unique_ptr<CDHTMLExternal> external;
    // What settling the save folder asks of the system (tests replace steps).
    SaveFolderServices saveFolderServices;
    // A native folder that stands for the CD for this run ("--data"): the CD path's drive is
    // mapped to it once "plnx.ini" has named that path. Empty: the machine's drive map holds.
    std::string dataFolder;

    BOOL InitInstance() override;
    BOOL OnIdle(LONG count) override;

    void ReadPathSettings(const std::string& iniName);
    void ReadAppSettings(std::string& company, std::string& application, BOOL& common) const;
    DWORD SetupSaveFolder(const std::string& company, const std::string& application, BOOL common);

    // PaneHost: the main frame's named windows, pane 0 and the pending slot.
    void DeferLoadGlobe(int pane, const std::string& text) override;
    void DeferPaneNavigate(int pane, const std::string& url) override;
    void DeferNavigateWindow(const std::string& name, const std::string& url) override;
    void SendCommand(UINT id) override;
    void CloseMainWindow() override;
    void LoadURLMainWindow(const std::string& url) override;
    void ShowNamedWindow(const std::string& name, BOOL show) override;
    BOOL IsNamedWindowVisible(const std::string& name) override;
    void NavigateNamedWindow(const std::string& name, const std::string& url) override;
    PaneGlobe* MainGlobe() override;
    std::string ResolveDataPath(const std::string& path) override;
    CDHTMLExternal* ScriptingObject() override;

protected:
    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()
};

// The running atlas application, or null.
CAtlasApp* AtlasApp();
