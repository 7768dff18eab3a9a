// The demo's menus and dialog: a menu bar on the frame, a dialog with an edit, a combo box, a list
// box, a check box and OK/Cancel, and an owner-drawn popup of colour swatches in two columns.
#pragma once

#include "platform/winctl.h"

#include <string>

namespace wmdemo {

constexpr UINT kCmdPlace = 40001;
constexpr UINT kCmdSwatches = 40002;
constexpr UINT kCmdExit = 40003;
constexpr UINT kCmdTrail = 40004;
constexpr UINT kCmdSwatchFirst = 40100; // one per swatch

struct Place {
    std::string name = "Harbour";
    int kind = 1;    // index in the combo box
    int region = -1; // index in the list box
    bool marked = true;
};

// Gives the frame its menu bar and accelerators and takes its commands (by subclassing it).
bool AddMenusAndDialog(HWND frame);
// Runs the dialog modally over `owner`; the place is read back on OK.
INT_PTR RunPlaceDialog(HWND owner, Place* place);
// Tracks the swatch popup at a screen point; the chosen swatch index, or -1.
int PickSwatch(HWND owner, POINT screen);
HACCEL Accelerators();
// The last swatch chosen (-1 none) and the last place entered, for the demo's own test.
int ChosenSwatch();
const Place& LastPlace();

} // namespace wmdemo
