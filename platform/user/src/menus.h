// The window manager's menus inside the core: lookups and edits of menu objects, the popup loop
// shared by TrackPopupMenu and the menu bar.
#pragma once

#include "core.h"

#include <vector>

namespace user::menus {

constexpr int kCheckWidth = 15; // SM_CXMENUCHECK
constexpr int kItemPadX = 4;
// Submenus nest at most this deep below the menu a walk starts from; deeper ones are not searched.
constexpr int kMaxMenuDepth = 64;

Menu* M(HMENU h); // null for a handle that names no live menu
HMENU NewMenu(bool popup);
// True when `inner` is `outer` or holds it at any depth: linking `inner` below `outer` would make
// a menu that contains itself.
bool Reaches(HMENU inner, HMENU outer);
// Finds an item by position or by command (searching submenus); returns its menu and index.
bool Locate(HMENU menu, UINT item, UINT flags, Menu** owner, size_t* index, int depth = 0);
// The letter after a single "&" in an item's text, upper case; 0 without one.
int Mnemonic(const std::string& text);

// Where a popup opened from a menu bar sits on the bar, and where the user moved to from it.
struct BarContext {
    std::vector<RECT> rects; // screen
    int index = -1;
    int move = 0;
    int jump = -1;
};
struct Tracker;
// The popup loop shared by TrackPopupMenu and the menu bar. `bar->move` tells the bar to open the
// next (+1) or previous (-1) of its items instead.
BOOL TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner, BarContext* bar, bool selectFirst,
                Tracker* parent = nullptr);

} // namespace user::menus
