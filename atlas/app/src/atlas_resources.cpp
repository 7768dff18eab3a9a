// The atlas program's resources, as the framework loads them by id.
#include "atlas/atlas_resources.h"

#include "atlas/resource_ids.h"
#include "globeview/c3d_view.h"
#include "platform/mfc/app.h"
#include "platform/mfc/resources.h"
#include "platform/winctl.h"

#include <utility>

namespace {

// The virtual-key code for F6. Plain it selects the next pane, with Shift the previous one.
constexpr WORD kVkF6 = 0x75;

// A plain command item: only text and id are set, and the rest keeps MenuItem's defaults.
mfc::MenuItem Item(const char* text, UINT id)
{
    mfc::MenuItem item;
    item.text = text;
    item.id = id;
    return item;
}

// Text after a tab is only the item's shortcut label. The keys themselves work through
// MainAccelerators, which has an entry for each shortcut named here.
std::vector<mfc::MenuItem> MainMenu()
{
    using mfc::MenuItem;
    return {
        MenuItem::Popup("&File", {Item("&Print...\tCtrl+P", ID_FILE_PRINT), Item("E&xit", ID_APP_EXIT)}),
        MenuItem::Popup("&Edit",
                        {Item("&Copy\tCtrl+C", ID_EDIT_COPY), Item("&Select All\tCtrl+A", ID_EDIT_SELECT_ALL)}),
        MenuItem::Popup("&View", {Item("Globe Control", ID_VIEW_GLOBE_CONTROL), Item("Locator", ID_VIEW_LOCATOR),
                                  Item("Measure Tool", ID_VIEW_MEASURE_TOOL), Item("Home Page", ID_HOME_PAGE),
                                  MenuItem::Separator(), Item("&Status Bar", ID_VIEW_STATUS_BAR)}),
        MenuItem::Popup("Bookmarks", {Item("&Add Bookmark...", ID_ADD_BOOKMARK),
                                      Item("&Delete Bookmark...", ID_DELETE_BOOKMARK), MenuItem::Separator()}),
        MenuItem::Popup("User Labels",
                        {Item("Add", ID_ADD_USER_LABEL), MenuItem::Separator(), Item("View", ID_VIEW_USER_LABELS)}),
        MenuItem::Popup("&Help", {Item("&About Atlas...", ID_APP_ABOUT)}),
    };
}

std::vector<ACCEL> MainAccelerators()
{
    // FVIRTKEY is always set, so a letter is given as its upper-case character, which equals its
    // virtual-key code. The command id is narrowed to the 16-bit cmd field, so ids must fit in it.
    auto key = [](BYTE modifiers, WORD virtualKey, UINT command) {
        ACCEL entry;
        entry.fVirt = BYTE(FVIRTKEY | modifiers);
        entry.key = virtualKey;
        entry.cmd = WORD(command);
        return entry;
    };
    // Ctrl+Insert, Shift+Insert, Shift+Delete and Alt+Backspace are the older alternates for copy,
    // paste, cut and undo. Paste, cut and undo have keys here but no menu item.
    return {
        key(FCONTROL, 'A', ID_EDIT_SELECT_ALL),
        key(FCONTROL, 'C', ID_EDIT_COPY),
        key(FCONTROL, VK_INSERT, ID_EDIT_COPY),
        key(FCONTROL, 'P', ID_FILE_PRINT),
        key(FCONTROL, 'V', ID_EDIT_PASTE),
        key(FSHIFT, VK_INSERT, ID_EDIT_PASTE),
        key(FCONTROL, 'X', ID_EDIT_CUT),
        key(FSHIFT, VK_DELETE, ID_EDIT_CUT),
        key(FCONTROL, 'Z', ID_EDIT_UNDO),
        key(FALT, VK_BACK, ID_EDIT_UNDO),
        key(0, kVkF6, ID_NEXT_PANE),
        key(FSHIFT, kVkF6, ID_PREV_PANE),
    };
}

DialogTemplate AddBookmarkDialog()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 186;
    t.cy = 87;
    t.caption = "Add Bookmark";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    // The static label takes id -1 because nothing addresses it. Add is IDOK and the default
    // button, so Enter ends the dialog through OK. OK's data exchange copies the edit text into
    // CAddBookmarkDialog's title.
    t.items = {
        Control(WC_STATIC, "Bookmark description :", -1, SS_LEFT, 7, 7, 172, 8),
        Control(WC_EDIT, "", IDC_BOOKMARK_TITLE, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 20, 172, 14),
        Control(WC_BUTTON, "Add", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 38, 62, 50, 14),
        Control(WC_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 98, 62, 50, 14),
    };
    return t;
}

DialogTemplate DeleteBookmarkDialog()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 206;
    t.cy = 194;
    t.caption = "Delete Bookmark";
    t.fontName = "MS Sans Serif";
    t.pointSize = 8;
    // LBS_NOTIFY makes the list send LBN_SELCHANGE, which CDeleteBookmarkDialog needs to enable
    // Delete. Close is IDCANCEL and the default button, so Enter closes the dialog rather than
    // deleting.
    t.items = {
        Control(WC_LISTBOX, "", IDC_BOOKMARK_LIST,
                WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, 7, 192, 156),
        Control(WC_BUTTON, "Delete", IDC_BOOKMARK_DELETE, BS_PUSHBUTTON | WS_TABSTOP, 42, 172, 50, 14),
        Control(WC_BUTTON, "Close", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, 114, 172, 50, 14),
    };
    return t;
}

} // namespace

void RegisterAtlasResources()
{
    // IDR_MAINFRAME names the string, menu, accelerators and icon alike, because MFC loads a
    // frame's resources by one id. All of these must be registered before the framework asks for
    // them.
    mfc::RegisterString(IDR_MAINFRAME, "Application title");
    mfc::RegisterString(AFX_IDS_APP_TITLE, "Orvisto");
    mfc::RegisterString(AFX_IDS_IDLEMESSAGE, "Ready");
    // MFC sizes a status bar indicator pane from the width of its string, so this text sets the
    // coordinates pane's width.
    mfc::RegisterString(ID_INDICATOR_COORDS, "99c99c N  999c99c W");
    // The format takes two integer arguments, one for each conversion.
    mfc::RegisterString(IDS_UNKNOWN_ERROR, "Unknown error 0x%08x (%d)");
    // The globe's navigation commands: their prompts, shown while a menu item of theirs is highlighted.
    const std::pair<UINT, const char*> globeCommands[] = {
        {ID_GLOBE_MOVE_LEFT, "Move left"},
        {ID_GLOBE_MOVE_RIGHT, "Move right"},
        {ID_GLOBE_ROTATE_LEFT, "Rotate left"},
        {ID_GLOBE_ROTATE_RIGHT, "Rotate right"},
        {ID_GLOBE_ROTATE_UP, "Rotate up"},
        {ID_GLOBE_ROTATE_DOWN, "Rotate down"},
        {ID_GLOBE_ORBITAL, "Starts orbital moving of planet"},
        {ID_GLOBE_FULL_SCREEN, "Switches to/from planet window full screen"},
        {ID_GLOBE_CENTER, "Center planet in the window"},
        {ID_GLOBE_ZOOM_IN, "Zoom In"},
        {ID_GLOBE_ZOOM_OUT, "Zoom Out"},
    };
    for (const auto& [id, text] : globeCommands)
        mfc::RegisterString(id, text);
    // The menu and accelerators below are the ones built above, under the frame's id.
    mfc::RegisterMenu(IDR_MAINFRAME, MainMenu());
    mfc::RegisterAccelerators(IDR_MAINFRAME, MainAccelerators());
    mfc::RegisterIcon(IDR_MAINFRAME);
    mfc::RegisterDialog(IDD_ADD_BOOKMARK, AddBookmarkDialog());
    mfc::RegisterDialog(IDD_DELETE_BOOKMARK, DeleteBookmarkDialog());
}
