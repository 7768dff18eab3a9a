// The framework's one owner of process-wide state: the handle maps, temporary wrappers, the
// resource table, the window being created, the current message, the wait cursor, the registered
// frames, the control container's manager and the HTML views' UI-handler provider. Reset between
// tests with mfc::ResetState().
#pragma once

#include "platform/mfc/htmlview.h"
#include "platform/mfc/occ.h"
#include "platform/mfc/resources.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CWnd;
class CMenu;
class CDC;
class CGdiObject;
class CWinApp;
class CFrameWnd;
class COccManager;

struct ResourceTable {
    std::map<UINT, std::string> strings;
    std::map<UINT, std::vector<mfc::MenuItem>> menus;
    std::map<UINT, std::vector<ACCEL>> accelerators;
    std::map<UINT, DialogTemplate> dialogs;
    std::set<UINT> icons;
};

struct MfcState {
    ResourceTable resources;

    std::unordered_map<HWND, CWnd*> windows; // permanent objects
    std::unordered_map<HWND, std::unique_ptr<CWnd>> tempWindows;
    std::unordered_map<HMENU, CMenu*> menus;
    std::unordered_map<HMENU, std::unique_ptr<CMenu>> tempMenus;
    std::unordered_map<HDC, std::unique_ptr<CDC>> tempDCs;
    std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> tempObjects;

    CWnd* creating = nullptr; // attached at the first message of the window being created
    MSG current{};            // the message being handled, for Default()
    CWinApp* app = nullptr;
    int waitCount = 0;
    COccManager* occManager = nullptr;
    std::unique_ptr<COccManager> ownedOccManager; // the one AfxEnableControlContainer was given last
    // What the HTML views ask for a page's UI handler (and so its window.external); kept across
    // resets: a program installs it once, before any test of it runs.
    HtmlUIHandlerProvider htmlUIHandlerProvider = nullptr;
    void* htmlUIHandlerContext = nullptr;
    // The program's file name and command line as AfxWinMain found them; the application object
    // points into these.
    std::string exeName;
    std::string commandLine;
    bool syncingCaptions = false; // a mini-frame group's captions are being brought in line
    std::vector<CFrameWnd*> frames; // every frame with a window, in creation order
};

MfcState& AfxState();
// Frees the temporary wrappers made by FromHandle (called at idle time).
void AfxDeleteTempObjects();
