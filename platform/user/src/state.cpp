// Resetting the window manager between tests: every window goes, then the whole state is made
// again, so nothing a test left behind (menus, DCs, the controls' image lists, key times, the
// cascade of default positions) reaches the next one.
#include "core.h"

namespace user {

State::~State()
{
    for (auto& [h, w] : windows)
        handles::Remove(h, handles::Kind::Window);
    for (auto& [h, m] : menus)
        handles::Remove(h, handles::Kind::Menu);
    for (auto& [h, t] : accelTables)
        handles::Remove(h, handles::Kind::AcceleratorTable);
}

void Reset()
{
    State& s = S();
    std::vector<HWND> tops;
    for (Window* w : s.desktop.children)
        tops.push_back(w->handle);
    for (HWND h : tops)
        if (W(h))
            DestroyWindow(h);
    // The clipboard's data and the DCs still out are graphics objects: they are freed, not dropped.
    if (s.clipboardOpen)
        CloseClipboard();
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    ReleaseAllDCs();
    RebuildState();
    UpdateScreenMetrics();
}

} // namespace user
