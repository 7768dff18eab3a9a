// PaneHost: what the HTML panes, the scripting object and the locators ask of the program around
// them (deferred requests, commands to the main window, the named windows, pane 0's globe, paths).
// The application object implements it; the panes own the interface so that they never depend on
// the program.
#pragma once

#include "globeview/pane_globe.h"
#include "platform/mfc/wnd.h"

#include <string>

class CDHTMLExternal;

class PaneHost {
public:
    virtual ~PaneHost() = default;

    // Deferred requests: each leaves the request in the program's one slot, replacing any request
    // waiting there; the program runs it at its next idle pass, outside the browser's callbacks.
    virtual void DeferLoadGlobe(int pane, const std::string& text) = 0;
    virtual void DeferPaneNavigate(int pane, const std::string& url) = 0;
    virtual void DeferNavigateWindow(const std::string& name, const std::string& url) = 0;

    // The main window: a WM_COMMAND (lParam 0), its close, a page in its main pane. Nothing happens
    // without a main window.
    virtual void SendCommand(UINT id) = 0;
    virtual void CloseMainWindow() = 0;
    virtual void LoadURLMainWindow(const std::string& url) = 0;

    // The named floating windows (any case); an unknown name does nothing or answers FALSE.
    virtual void ShowNamedWindow(const std::string& name, BOOL show) = 0;
    virtual BOOL IsNamedWindowVisible(const std::string& name) = 0;
    virtual void NavigateNamedWindow(const std::string& name, const std::string& url) = 0;

    // The globe view in pane 0, or null.
    virtual PaneGlobe* MainGlobe() = 0;
    // A program path resolved against the data paths (unchanged when nothing resolves it).
    virtual std::string ResolveDataPath(const std::string& path) = 0;
    // The object pages see as window.external, or null.
    virtual CDHTMLExternal* ScriptingObject() = 0;
};

// The running application's host, or null when the application is not an atlas.
PaneHost* AppPaneHost();
// The globe behind a pane window, or null when the window is none (or no globe view).
PaneGlobe* PaneGlobeOf(CWnd* pane);
// The globe view in pane 0 of the running application, or null.
PaneGlobe* MainPaneGlobe();
