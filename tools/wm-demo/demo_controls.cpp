/*
 * Gives the demo's frame a menu bar and accelerators, then subclasses the frame so its File
 * commands, the View check mark and the painting of owner-drawn menu items are handled in
 * FrameHook; anything FrameHook does not answer goes on to the procedure it replaced. The Add
 * Place dialog is built from an in-memory template and edits a Place whose pointer travels from
 * DialogBoxIndirectParam into the dialog's user slot. The swatch popup is owner-drawn: each item's
 * data is its index, which FrameHook uses to pick the colour. State shared across calls lives in
 * file-level globals, and AddMenusAndDialog must run first, since FrameHook forwards through the
 * procedure it saved.
 */
#include "demo_controls.h"

#include <cstdio>

namespace wmdemo {
namespace {

// Twelve swatches at six per column give two columns, because PickSwatch starts a new column at
// index 6.
constexpr int kSwatches = 12;
constexpr int kSwatchesPerColumn = 6;
// Index i here is swatch i: its command is kCmdSwatchFirst + i and its menu item data is i.
constexpr COLORREF kSwatchColours[kSwatches] = {
    RGB(200, 30, 30),  RGB(230, 120, 20), RGB(220, 200, 30), RGB(60, 160, 60), RGB(30, 140, 160),  RGB(30, 90, 200),
    RGB(110, 60, 180), RGB(190, 60, 150), RGB(120, 80, 40),  RGB(90, 90, 90),  RGB(170, 170, 170), RGB(20, 20, 20),
};

// The frame's procedure before subclassing; FrameHook forwards every message it does not answer to
// it, so it must be set before the first message arrives.
WNDPROC g_frameProc = nullptr;
HACCEL g_accel = nullptr;
// -1 until a swatch is chosen, by PickSwatch's return or by a swatch WM_COMMAND.
int g_swatch = -1;
// Lives across dialogs, so File > Add Place reopens with the values last accepted with OK.
Place g_place;

// The Place pointer arrives only with WM_INITDIALOG, so it is kept in DWLP_USER for the later
// WM_COMMAND.
INT_PTR PlaceProc(HWND dlg, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_INITDIALOG: {
        auto* place = reinterpret_cast<Place*>(lp);
        SetWindowLongPtr(dlg, DWLP_USER, lp);
        // Ids 101 to 104 must match the items in PlaceTemplate.
        SetDlgItemText(dlg, 101, place->name.c_str());
        for (const char* k : {"City", "Harbour", "Mountain", "River"})
            SendDlgItemMessage(dlg, 102, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
        // The combo box is unsorted, so kind is a position in the order just added; the default of
        // 1 selects Harbour.
        SendDlgItemMessage(dlg, 102, CB_SETCURSEL, WPARAM(place->kind), 0);
        // The list box has LBS_SORT, so region indexes the sorted order, not this one: index 0 is
        // Adriatic.
        for (const char* r : {"Pacific", "Atlantic", "Baltic", "Indian", "Arctic", "Mediterranean", "Caribbean",
                              "North Sea", "Adriatic"})
            SendDlgItemMessage(dlg, 103, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r));
        SendDlgItemMessage(dlg, 103, LB_SETCURSEL, WPARAM(place->region), 0);
        CheckDlgButton(dlg, 104, place->marked ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            auto* place = reinterpret_cast<Place*>(GetWindowLongPtr(dlg, DWLP_USER));
            char buf[128];
            GetDlgItemText(dlg, 101, buf, sizeof buf);
            place->name = buf;
            place->kind = int(SendDlgItemMessage(dlg, 102, CB_GETCURSEL, 0, 0));
            place->region = int(SendDlgItemMessage(dlg, 103, LB_GETCURSEL, 0, 0));
            place->marked = IsDlgButtonChecked(dlg, 104) == BST_CHECKED;
            // Only OK writes back; Cancel leaves the caller's Place as it was.
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Positions and sizes are in dialog units; each item is class, text, id, style, x, y, width,
// height.
DialogTemplate PlaceTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 200;
    t.cy = 150;
    t.caption = "Add Place";
    const DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    t.items = {
        {WC_STATIC, "&Name:", -1, WS_CHILD | WS_VISIBLE, 8, 10, 30, 8},
        {WC_EDIT, "", 101, tab | WS_BORDER | ES_AUTOHSCROLL, 44, 8, 148, 13},
        {WC_STATIC, "&Kind:", -1, WS_CHILD | WS_VISIBLE, 8, 28, 30, 8},
        {WC_COMBOBOX, "", 102, tab | WS_VSCROLL | CBS_DROPDOWNLIST, 44, 26, 148, 70},
        {WC_STATIC, "&Sea:", -1, WS_CHILD | WS_VISIBLE, 8, 46, 30, 8},
        {WC_LISTBOX, "", 103, tab | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 44, 44, 148,
         56},
        {WC_BUTTON, "&Mark on the globe", 104, tab | BS_AUTOCHECKBOX, 44, 106, 148, 10},
        {WC_BUTTON, "OK", IDOK, tab | BS_DEFPUSHBUTTON, 86, 128, 50, 14},
        {WC_BUTTON, "Cancel", IDCANCEL, tab | BS_PUSHBUTTON, 142, 128, 50, 14},
    };
    return t;
}

// Owner-draw messages are answered here only for menus; other owner-drawn controls fall through to
// the saved procedure.
LRESULT FrameHook(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        if (mis->CtlType != ODT_MENU)
            break;
        mis->itemWidth = 56;
        mis->itemHeight = 22;
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        if (dis->CtlType != ODT_MENU)
            break;
        FillRect(dis->hDC, &dis->rcItem,
                 GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_MENU));
        RECT sw = dis->rcItem;
        // The 4-pixel inset leaves a rim of the highlight or menu colour around the swatch, so the
        // selected item stays visible.
        InflateRect(&sw, -4, -4);
        // itemData is the index PickSwatch passed as the item's text; the modulo keeps any other
        // value inside the table.
        HBRUSH b = CreateSolidBrush(kSwatchColours[dis->itemData % kSwatches]);
        FillRect(dis->hDC, &sw, b);
        DeleteObject(b);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case kCmdPlace:
            RunPlaceDialog(h, &g_place);
            return 0;
        case kCmdSwatches: {
            RECT r;
            GetWindowRect(h, &r);
            // Opens the popup 40 and 60 pixels in from the frame's outer top-left corner.
            PickSwatch(h, {r.left + 40, r.top + 60});
            return 0;
        }
        case kCmdTrail: {
            HMENU bar = GetMenu(h);
            UINT state = GetMenuState(bar, kCmdTrail, MF_BYCOMMAND);
            // Flips the Trail check mark according to its current state.
            CheckMenuItem(bar, kCmdTrail, MF_BYCOMMAND | ((state & MF_CHECKED) ? MF_UNCHECKED : MF_CHECKED));
            return 0;
        }
        case kCmdExit:
            DestroyWindow(h);
            return 0;
        default:
            if (LOWORD(wp) >= kCmdSwatchFirst && LOWORD(wp) < kCmdSwatchFirst + kSwatches) {
                // A swatch command that arrives as WM_COMMAND records its index, e.g. 40107 gives
                // 7.
                g_swatch = LOWORD(wp) - int(kCmdSwatchFirst);
                return 0;
            }
            break;
        }
        break;
    default:
        break;
    }
    return CallWindowProc(g_frameProc, h, m, wp, lp);
}

} // namespace

// SetMenu comes first; if it fails, the frame is neither subclassed nor given accelerators.
bool AddMenusAndDialog(HWND frame)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kCmdPlace, "&Add Place...\tCtrl+D");
    AppendMenu(file, MF_STRING, kCmdSwatches, "&Colours...\tCtrl+K");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, kCmdExit, "E&xit");
    HMENU view = CreatePopupMenu();
    AppendMenu(view, MF_STRING | MF_CHECKED, kCmdTrail, "&Trail");
    AppendMenu(view, MF_STRING | MF_GRAYED, 0xFFFF, "&Grid");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    if (!SetMenu(frame, bar))
        return false;
    g_frameProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrameHook)));
    // The Ctrl+D and Ctrl+K texts on the menu items are only labels; these entries are what make
    // the keys send the commands, through the loop's TranslateAccelerator.
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'D', WORD(kCmdPlace)}, {FVIRTKEY | FCONTROL, 'K', WORD(kCmdSwatches)}};
    g_accel = CreateAcceleratorTable(keys, 2);
    // Success depends on the subclassing alone, not on the accelerator table.
    return g_frameProc != nullptr;
}

INT_PTR RunPlaceDialog(HWND owner, Place* place)
{
    DialogTemplate t = PlaceTemplate();
    // Modal: returns whatever EndDialog was given, IDOK or IDCANCEL.
    return DialogBoxIndirectParam(nullptr, &t, owner, &PlaceProc, reinterpret_cast<LPARAM>(place));
}

int PickSwatch(HWND owner, POINT screen)
{
    HMENU menu = CreatePopupMenu();
    // Break at i == 6 only, so items 0 to 5 form the first column and 6 to 11 the second; Down,
    // Down, Right selects 0, then 1, then 7.
    for (int i = 0; i < kSwatches; ++i)
        AppendMenu(menu, MF_OWNERDRAW | (i % kSwatchesPerColumn == 0 && i ? MF_MENUBREAK : 0),
                   kCmdSwatchFirst + UINT(i), reinterpret_cast<LPCSTR>(uintptr_t(i)));
    UINT cmd =
        UINT(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, screen.x, screen.y, 0, owner, nullptr));
    DestroyMenu(menu);
    if (cmd >= kCmdSwatchFirst && cmd < kCmdSwatchFirst + kSwatches)
        g_swatch = int(cmd - kCmdSwatchFirst);
    // Dismissed gives -1; any other command returns g_swatch as it now stands.
    return cmd ? g_swatch : -1;
}

HACCEL Accelerators() { return g_accel; }
int ChosenSwatch() { return g_swatch; }
const Place& LastPlace() { return g_place; }

} // namespace wmdemo
