// What the dialog procedure and the dialog manager share: a dialog's state and the walks over its
// controls. Private to the controls library.
#pragma once

#include "controls_state.h"

#include <vector>

namespace user::ctl {

constexpr int kStateSlot = 3 * int(sizeof(LONG_PTR));

struct Dialog {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 6, baseY = 13; // average character width and height of the dialog font
    int defId = IDOK;
    bool hasDefId = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND lastFocus = nullptr;
    HWND disabledOwner = nullptr; // a modal dialog's owner, enabled again when it ends
};

inline Dialog* DlgOf(HWND h) { return reinterpret_cast<Dialog*>(GetWindowLongPtr(h, kStateSlot)); }

// A dialog made by this library (its state is there).
bool IsDialog(HWND h);

// The dialog's direct child that holds `h`.
HWND ChildOf(HWND dlg, HWND h);
// A control the tab key stops at: WS_TABSTOP, visible and enabled.
bool TabStop(HWND c);
// The dialog's direct children in tab order.
std::vector<HWND> Children(HWND dlg);
// Moves the look of the default button with the focus.
void UpdateDefault(HWND dlg, HWND focus);
// Focuses a control the way the keyboard does: selecting an edit's text, moving the default look.
void FocusControl(HWND dlg, HWND c, bool selectAll);
// A button's click as the keyboard gives it: nothing for a disabled control.
void Command(HWND dlg, int id);
HWND FirstTabStop(HWND dlg);

} // namespace user::ctl
