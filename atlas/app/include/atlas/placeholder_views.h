// Plain stand-ins for the views the layout arranges beside the globe view: the HTML view of panes
// and floating windows, and the two locators. They draw nothing and keep only the state the main
// frame reads and sets, under the names and operations the frame uses; the real views replace them.
#pragma once

#include "globeview/c3d_view.h"
#include "platform/mfc/view.h"

#include <functional>
#include <string>
#include <vector>

class CCtrlPaletteView : public CView {
    DECLARE_DYNCREATE(CCtrlPaletteView)
public:
    void OnDraw(CDC* dc) override;
    void Navigate2(LPCSTR url, DWORD flags = 0, LPCSTR targetFrame = nullptr, LPCSTR headers = nullptr,
                   LPVOID postData = nullptr, DWORD postDataLength = 0);
    CString GetLocationURL() const { return location_.c_str(); }
    // A named object of the page's script, with a reference for the caller; this view runs no
    // script, so there is none.
    IDispatch* GetScriptObject(const char*) { return nullptr; }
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
