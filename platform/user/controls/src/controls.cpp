// The class table of the standard controls and dialogs, handed to the window manager as its class
// provider when this library loads, and the state the controls keep in the window manager's state.
#include "controls_state.h"

#include "platform/user_classes.h"

namespace user::ctl {
namespace {

constexpr int kOneSlot = int(sizeof(LONG_PTR)); // the control's state object

const SystemClass kClasses[] = {
    {WC_EDIT, &EditProc, CS_DBLCLKS, -1, IDC_IBEAM, kOneSlot, UINT(DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS)},
    {WC_LISTBOX, &ListBoxProc, CS_DBLCLKS, -1, IDC_ARROW, kOneSlot, UINT(DLGC_WANTARROWS | DLGC_WANTCHARS)},
    {WC_COMBOBOX, &ComboProc, CS_DBLCLKS, -1, IDC_ARROW, kOneSlot, UINT(DLGC_WANTARROWS | DLGC_WANTCHARS)},
    {WC_BUTTON, &ButtonProc, CS_DBLCLKS, -1, IDC_ARROW, kOneSlot, UINT(DLGC_BUTTON)},
    {WC_STATIC, &StaticProc, 0, -1, IDC_ARROW, kOneSlot, UINT(DLGC_STATIC)},
    {WC_DIALOG, &DialogProc, CS_SAVEBITS, COLOR_BTNFACE, IDC_ARROW, DLGWINDOWEXTRA, 0},
    {STATUSCLASSNAME, &StatusProc, 0, COLOR_BTNFACE, IDC_ARROW, kOneSlot, 0},
};

std::unique_ptr<ProviderState> MakeState() { return std::make_unique<ControlsState>(); }

const ClassProvider kProvider{kClasses, std::size(kClasses), &MakeState};

// Loading the library is what makes the controls exist: no program has to call anything first.
[[maybe_unused]] const bool kInstalled = (SetClassProvider(&kProvider), true);

} // namespace

ControlsState& CS() { return static_cast<ControlsState&>(*CurrentProviderState()); }

} // namespace user::ctl
