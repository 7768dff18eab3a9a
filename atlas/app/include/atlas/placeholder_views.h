// Plain stand-ins for the views the layout arranges: the globe view, the HTML view of panes and
// floating windows, and the two locators. They draw nothing and keep only the state the main frame
// reads and sets, under the names and operations the frame uses; the real views replace them.
#pragma once

#include "platform/mfc/view.h"
#include "zeq/camera.h"

#include <functional>
#include <string>
#include <vector>

class C3dView : public CView {
    DECLARE_DYNCREATE(C3dView)
public:
    int globeNumber = -1;
    std::string statusText;
    BOOL addUserLabelMode = FALSE;
    bool crossOn = false;
    bool crossOneShot = false;
    BOOL measuring = FALSE;
    double radius = 6340000.0;
    double camDistance = 20000000.0;
    Vec3 camPosition{1, 0, 0};
    Vec3 viewDir{1, 0, 0};
    Vec3 up{0, 0, 1};
    double rotation = 0.0;
    int userLabelCount = -1;

    void OnDraw(CDC* dc) override;
    void StartMeasureTool() { measuring = TRUE; }
    void StopMeasureTool() { measuring = FALSE; }
    void ShowCross(BOOL on, BOOL oneShot)
    {
        crossOn = on != 0;
        crossOneShot = oneShot != 0;
    }
    void ToggleAddUserLabelMode() { addUserLabelMode = !addUserLabelMode; }
    int GetUserLabelCount() const { return userLabelCount; }
    void GetCamera(Vec3* eye, Vec3* look, Vec3* upOut) const;
    double GetRotation() const { return rotation; }
    // The status bar's position text for a client point: latitude, two blanks, longitude.
    std::string FormatCursorPosition(int x, int y, BOOL decimal) const;
};

class CCtrlPaletteView : public CView {
    DECLARE_DYNCREATE(CCtrlPaletteView)
public:
    void OnDraw(CDC* dc) override;
    void Navigate2(LPCSTR url, DWORD flags = 0, LPCSTR targetFrame = nullptr, LPCSTR headers = nullptr,
                   LPVOID postData = nullptr, DWORD postDataLength = 0);
    CString GetLocationURL() const { return location_.c_str(); }
    void SetPendingHtml(const CString& html) { pendingHtml_ = html.str(); }
    const std::string& PendingHtml() const { return pendingHtml_; }
    // Every address navigated to, in order.
    const std::vector<std::string>& Navigations() const { return navigations_; }
    // Called with every navigation (tests stand in for what a page does when it loads).
    static std::function<void(const std::string&)>& NavigationHook();

private:
    std::string location_;
    std::string pendingHtml_;
    std::vector<std::string> navigations_;
};

class CPlanetLabels : public CView {
    DECLARE_DYNCREATE(CPlanetLabels)
public:
    void OnDraw(CDC* dc) override;
    void Reload() { ++reloads; }
    void SetColors(COLORREF background, COLORREF list, COLORREF edit);
    int reloads = 0;
    COLORREF colours[3] = {};
};

class CULocator : public CView {
    DECLARE_DYNCREATE(CULocator)
public:
    void OnDraw(CDC* dc) override;
    void SetGlobe(C3dView* view) { globe = view; }
    void Reload();
    int GetCount() const { return count; }
    void SetColors(COLORREF background, COLORREF list, COLORREF edit);
    C3dView* globe = nullptr;
    int reloads = 0;
    int count = 0;
    COLORREF colours[3] = {};
};
