// The system window classes: the window manager's own table (the popup menu window) and the one
// provider's, registered on first use from their rows.
#include "core.h"

#include "platform/ansi.h"

namespace user {
namespace {

const SystemClass kOwnClasses[] = {
    {kMenuClass, &menus::MenuWindowProc, CS_SAVEBITS, COLOR_MENU, IDC_ARROW, int(sizeof(LONG_PTR)), 0},
};

// Which classes exist is fixed when the libraries load, so the provider is not part of the state
// that Reset rebuilds; only what it keeps is.
const ClassProvider* g_provider = nullptr;

const SystemClass* FindRow(const SystemClass* rows, size_t count, LPCSTR name)
{
    for (size_t i = 0; i < count; ++i)
        if (ansi::EqualNoCase(rows[i].name, name))
            return &rows[i];
    return nullptr;
}

bool Register(const SystemClass& row)
{
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, row.name, &wc)) {
        wc = WNDCLASS{};
        wc.style = row.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = row.proc;
        wc.cbWndExtra = row.extraBytes;
        wc.hCursor = row.cursor ? LoadCursor(nullptr, row.cursor) : nullptr;
        wc.hbrBackground = row.background < 0 ? nullptr : reinterpret_cast<HBRUSH>(intptr_t(row.background + 1));
        wc.lpszClassName = row.name;
        if (!RegisterClass(&wc))
            return false;
    }
    if (WindowClass* cls = FindWindowClass(row.name))
        cls->dialogCode = row.dialogCode;
    return true;
}

} // namespace

void SetClassProvider(const ClassProvider* provider)
{
    // Called while the libraries load: the state is left alone until it is first asked for.
    g_provider = provider;
}

bool RegisterSystemClass(LPCSTR name)
{
    if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000)
        return false;
    const SystemClass* row = FindRow(kOwnClasses, std::size(kOwnClasses), name);
    if (!row && g_provider)
        row = FindRow(g_provider->classes, g_provider->count, name);
    return row && Register(*row);
}

ProviderState* CurrentProviderState()
{
    if (!g_provider)
        return nullptr;
    State& s = S();
    if (!s.providerState && g_provider->makeState)
        s.providerState = g_provider->makeState();
    return s.providerState.get();
}

} // namespace user
