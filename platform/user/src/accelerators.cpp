// Accelerator tables: keys that become commands.
#include "core.h"

#include <memory>

using namespace user;

// The entries are copied, so the caller's array can go away; a null array or a count of zero or
// less gives no table. When the handle table refuses a handle, the unique_ptr frees the copy.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    auto table = std::make_unique<AccelTable>();
    table->entries.assign(entries, entries + count);
    HACCEL h = handles::AddAs<HACCEL>(handles::Kind::AcceleratorTable, table.get());
    if (h)
        S().accelTables[h] = std::move(table);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    // Fails for an unknown handle or a handle of another kind, and then the map is left untouched.
    if (!handles::Remove(table, handles::Kind::AcceleratorTable))
        return FALSE;
    S().accelTables.erase(table);
    return TRUE;
}

// Returns 1 after the first matching entry has sent WM_COMMAND, with 1 in the high word.
// Virtual-key entries match key-down messages only with an exact Shift, Ctrl and Alt state;
// character entries match WM_CHAR or WM_SYSCHAR on the code and compare only Alt. For example,
// FVIRTKEY|FCONTROL with 'S' matches Ctrl+S but not Ctrl+Shift+S.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg)
{
    auto it = S().accelTables.find(table);
    if (it == S().accelTables.end() || !msg || !IsWindow(hwnd))
        return 0;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !chr)
        return 0;
    // The high bit of GetKeyState means the key was down as of the last message taken from the
    // queue.
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0, ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0,
         alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    for (const ACCEL& a : it->second->entries) {
        if (a.fVirt & FVIRTKEY) {
            if (!keyDown || msg->wParam != a.key)
                continue;
            if (bool(a.fVirt & FSHIFT) != shift || bool(a.fVirt & FCONTROL) != ctrl || bool(a.fVirt & FALT) != alt)
                continue;
        } else {
            if (!chr || msg->wParam != a.key)
                continue;
            if (bool(a.fVirt & FALT) != alt)
                continue;
        }
        // A disabled window, or one behind a modal dialog, takes no commands.
        if (!IsWindowEnabled(hwnd))
            return 0;
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
