// The atlas application object: start-up (paths, layout file, save folder, main frame), the one-slot
// deferred command and the idle pass that runs it.
#pragma once

#include "atlas/data_paths.h"
#include "atlas/pending_command.h"
#include "atlas/start_up.h"
#include "pgformat/pg_format.h"
#include "platform/mfc/app.h"

#include <string>
#include <vector>

class CAtlasApp : public CWinApp, public DataPaths {
    DECLARE_DYNAMIC(CAtlasApp)
public:
    CAtlasApp();
    ~CAtlasApp() override;

    std::vector<PGObject> layoutTree; // the top-level blocks of "LayOut.txt"
    PendingCommand pendingCommand;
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

protected:
    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()
};

// The running atlas application, or null.
CAtlasApp* AtlasApp();
