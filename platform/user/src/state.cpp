// The window manager's one state object: made on first use, and made again between tests. On a
// reset every window goes, then the whole state is made again, so nothing a test left behind
// (menus, DCs, the controls' image lists, key times, the cascade of default positions) reaches the
// next one.
#include "core.h"

namespace user {
namespace {

// Never freed: windows may be touched while the process exits.
State* g_state = nullptr;

State* NewState()
{
    auto* s = new State;
    s->desktop.handle = reinterpret_cast<HWND>(uintptr_t(0x10000));
    s->desktop.style = WS_VISIBLE | WS_CLIPCHILDREN;
    return s;
}

} // namespace

State& S()
{
    if (!g_state) {
        g_state = NewState();
        InitSystemMetrics();
        InstallDCProvider();
    }
    return *g_state;
}

void RebuildState()
{
    std::unique_ptr<State> old(&S());
    g_state = NewState();
    State& s = *g_state;
    s.backend = std::move(old->backend);
    s.nextAtom = old->nextAtom;
    s.nextTimerId = old->nextTimerId;
}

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
