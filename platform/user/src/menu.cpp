// Menus: menu objects, popup menus tracked modally (owner-drawn items, column breaks) and
// accelerator tables.
#include "ctl_common.h"

namespace user::ctl {
LRESULT MenuWindowProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }
} // namespace user::ctl
