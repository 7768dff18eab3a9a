// Menus and popup menus, the menu bar of top-level windows, accelerator tables, and the owner-drawn
// item messages that menus and the controls share. Menus belong to the window manager itself.
#pragma once

#include "platform/winuser.h"

#include <cstdint>

using INT_PTR = intptr_t;
using ULONG_PTR = uintptr_t;

// ---------------------------------------------------------------------------------------------
// Owner-drawn items

constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_CONTEXTMENU = 0x007B;

constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr; // the control, or the menu handle for ODT_MENU
    HDC hDC = nullptr;
    RECT rcItem{};
    ULONG_PTR itemData = 0;
};
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};

// ---------------------------------------------------------------------------------------------
// Menus

constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// The width the check mark takes at the left of every popup item; owner-drawn items get it on top
// of the width they measure.
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu); // with its submenus
BOOL IsMenu(HMENU menu);
// `item` is the command id, or the submenu for MF_POPUP; `data` the text, or the item data for
// MF_OWNERDRAW.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, LPCSTR data);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR data);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR data);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags); // destroys a submenu too
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags); // keeps the submenu
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position); // (UINT)-1 for a submenu or a bad position
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);   // (UINT)-1 when there is no such item
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags); // previous state, or (DWORD)-1
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags); // previous state, or -1
// The window's system menu (Restore, Move, Size, Minimize, Maximize, Close), made on first use;
// `revert` puts back the default one. Greying SC_CLOSE there stops the close box, Alt+F4 and
// SC_CLOSE from closing the window.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// The menu bar of a top-level window (also given as CreateWindowEx's menu argument). A click on a
// bar item sends WM_INITMENU, then tracks its popup below it.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// Shows the popup at a screen point and tracks it modally until an item is chosen or the menu is
// cancelled (Escape, a click outside). The owner gets WM_INITMENUPOPUP before, WM_MEASUREITEM and
// WM_DRAWITEM for owner-drawn items, and WM_COMMAND posted for the chosen item; with
// TPM_RETURNCMD the command is returned instead and nothing is posted. 0 when nothing was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);

// Accelerators
struct HACCEL__;
using HACCEL = HACCEL__*;
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key-down (or character) matching an entry becomes WM_COMMAND (high word 1) sent to `hwnd`.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);
