// The framework's state owner, temporary wrappers and the test reset.
#include "state.h"

#include "platform/mfc/app.h"
#include "platform/mfc/gdi.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/occ.h"
#include "platform/mfc/wnd.h"

MfcState& AfxState()
{
    static MfcState* state = new MfcState; // never destroyed: windows may outlive static destruction
    return *state;
}

void AfxDeleteTempObjects()
{
    MfcState& s = AfxState();
    auto windows = std::move(s.tempWindows);
    for (auto& [h, w] : windows)
        w->m_hWnd = nullptr;
    windows.clear();
    auto menus = std::move(s.tempMenus);
    for (auto& [h, m] : menus)
        m->m_hMenu = nullptr;
    menus.clear();
    auto dcs = std::move(s.tempDCs);
    for (auto& [h, dc] : dcs)
        dc->m_hDC = nullptr;
    dcs.clear();
    auto objects = std::move(s.tempObjects);
    for (auto& [h, o] : objects)
        o->m_hObject = nullptr;
    objects.clear();
}

namespace mfc {

void ResetState()
{
    MfcState& s = AfxState();
    // Top-level framework windows first; their children and objects go with them.
    std::vector<HWND> windows;
    for (auto& [h, w] : s.windows)
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD))
            windows.push_back(h);
    for (HWND h : windows)
        if (::IsWindow(h))
            ::DestroyWindow(h);
    AfxDeleteTempObjects();
    s.windows.clear();
    s.menus.clear();
    s.frames.clear();
    s.creating = nullptr;
    s.current = MSG{};
    s.waitCount = 0;
    AfxEnableControlContainer(nullptr); // back to the framework's own manager
    s.occManager = nullptr;
    ClearResources();
    if (s.app)
        s.app->m_pMainWnd = nullptr;
}

} // namespace mfc
