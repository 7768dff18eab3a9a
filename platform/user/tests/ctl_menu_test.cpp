/*
 * Tests the window manager's menus by queueing headless mouse and key events before TrackPopupMenu
 * or a menu-bar click, so the modal menu loop replays them. MenuTest's SetUp answers
 * WM_MEASUREITEM and WM_DRAWITEM, which makes each owner-drawn picture from Pictures 26 by 18
 * pixels. It also records the last rectangle and state drawn for each item in `drawn`, keyed by
 * item data. The other tests cover lookup by command and position, refusal of cyclic submenus,
 * reuse of handles, accelerators, frame menu bars, and keyboard walks through popups and submenus.
 */
#include "ctl_fixture.h"

namespace wmtest {
namespace {

// Command of picture 0. Picture i answers kFirst + i, so an expected command is written as kFirst
// plus the picture's index.
constexpr UINT kFirst = 32789;

class MenuTest : public CtlTest {
protected:
    void SetUp() override
    {
        CtlTest::SetUp();
        // Makes Of(WM_INITMENUPOPUP) list every popup that a menu loop opens.
        watch.insert(WM_INITMENUPOPUP);
        handlers[WM_MEASUREITEM] = [](HWND, UINT, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            // Subtracts the check-mark width so that each picture column comes out 26 pixels wide,
            // as the layout checks expect: the second column starts at 26 and the third at 52.
            mis->itemWidth = UINT(26 - GetSystemMetrics(SM_CXMENUCHECK));
            mis->itemHeight = 18;
            return TRUE;
        };
        handlers[WM_DRAWITEM] = [this](HWND, UINT, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            // itemData is the picture's index as given to AppendMenu. A later draw of the same
            // item overwrites the earlier one, so the stored state is the last one drawn.
            drawn[d->itemData] = {d->rcItem, d->itemState};
            FillRect(d->hDC, &d->rcItem,
                     GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_MENU));
            return TRUE;
        };
    }
    // Twenty owner-drawn pictures, eight to a column.
    static HMENU Pictures()
    {
        HMENU m = CreatePopupMenu();
        // MF_MENUBREAK on items 8 and 16 (but not 0) starts a new column, giving columns of 8, 8
        // and 4 items.
        for (UINT i = 0; i < 20; ++i)
            AppendMenu(m, MF_OWNERDRAW | (i % 8 == 0 && i ? MF_MENUBREAK : 0), kFirst + i,
                       reinterpret_cast<LPCSTR>(uintptr_t(i)));
        return m;
    }
    // Last drawn client-relative rectangle and ODS_ state for each item index. SetUp's WM_DRAWITEM
    // handler fills it.
    std::map<ULONG_PTR, std::pair<RECT, UINT>> drawn;
};

TEST_F(MenuTest, OwnerDrawnPicturesLieInColumnsAndAClickAnswers)
{
    HMENU m = Pictures();
    // Item 10 is the third of the second column: the menu's client area starts inside its border.
    int x = 50 + 1 + 26 + 10, y = 60 + 1 + 2 * 18 + 9;
    // x is 87 and y is 106: one border pixel, one 26-pixel column plus 10, and two 18-pixel rows
    // plus 9, measured from the menu's origin at (50, 60). The button is released there 50 ms
    // later, inside the menu loop.
    user::headless::MouseMove(x, y);
    user::headless::MouseUpAfter(50, user::MouseButton::Left, x, y);
    // With TPM_RETURNCMD the chosen command comes back as the return value rather than as a
    // message.
    UINT cmd = UINT(TrackPopupMenu(m, TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, 50, 60, 0, parent, nullptr));
    EXPECT_EQ(cmd, kFirst + 10);
    // Each of the 20 pictures was drawn at least once while the menu was shown.
    ASSERT_EQ(drawn.size(), 20u);
    EXPECT_EQ(drawn[0].first.left, 0);
    EXPECT_EQ(drawn[7].first.top, 7 * 18);
    // Item 8 opens the second column at left 26 and back at the top row.
    EXPECT_EQ(drawn[8].first.left, 26);
    EXPECT_EQ(drawn[8].first.top, 0);
    EXPECT_EQ(drawn[16].first.left, 52);
    EXPECT_EQ(drawn[19].first.top, 3 * 18);
    EXPECT_EQ(drawn[10].second & ODS_SELECTED, ODS_SELECTED); // drawn highlighted under the mouse
    EXPECT_EQ(Of(WM_INITMENUPOPUP).size(), 1u);
    user::headless::Pump();
    EXPECT_TRUE(Notes().empty()); // TPM_RETURNCMD posts nothing
    DestroyMenu(m);
}

TEST_F(MenuTest, KeysWalkTheColumnsAndTheChoiceIsPostedAsACommand)
{
    HMENU m = Pictures();
    // Nothing is lit at first. The first Down lights item 0 and the second lights item 1. Each
    // Right keeps the row and moves one column, to item 9 and then item 17. Enter chooses item 17.
    for (int vk : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT, VK_RETURN}) {
        user::headless::KeyDown(vk);
        user::headless::KeyUp(vk);
    }
    // Without TPM_RETURNCMD the call returns nonzero and the choice travels to `parent` as a
    // queued message.
    EXPECT_TRUE(TrackPopupMenu(m, TPM_LEFTALIGN, 50, 60, 0, parent, nullptr));
    EXPECT_TRUE(Notes().empty()); // posted, not sent
    user::headless::Pump();
    EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{int(kFirst + 17), 0}}));
    DestroyMenu(m);
}

TEST_F(MenuTest, EscapeOrAClickOutsideAnswersNothing)
{
    HMENU m = Pictures();
    user::headless::KeyDown(VK_ESCAPE);
    // The queued Escape closes the menu with no choice, so the return is 0.
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 50, 60, 0, parent, nullptr), 0);
    // x 280 lies well right of the three 26-pixel columns that start at x 51, so the click lands
    // outside the menu.
    user::headless::Click(user::MouseButton::Left, 280, 200);
    EXPECT_EQ(TrackPopupMenu(m, 0, 50, 60, 0, parent, nullptr), 0);
    user::headless::Pump();
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(user::headless::DryRuns(), 0);
    DestroyMenu(m);
}

TEST_F(MenuTest, ItemsByCommandAndPositionWithStates)
{
    HMENU bar = CreateMenu();
    HMENU marks = CreatePopupMenu();
    AppendMenu(marks, MF_STRING, 32783, "&Add Bookmark...");
    AppendMenu(marks, MF_STRING, 32784, "&Delete Bookmark...");
    AppendMenu(marks, MF_SEPARATOR, 0, nullptr);
    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(marks), "Bookmarks"));
    EXPECT_EQ(GetSubMenu(bar, 0), marks);
    // A popup item has no command of its own, so GetMenuItemID gives -1 for it.
    EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1));
    EXPECT_EQ(GetMenuItemID(marks, 1), 32784u);
    char buf[64];
    // The return is the text length without the terminator: 9 for "Bookmarks".
    EXPECT_EQ(GetMenuString(bar, 0, buf, sizeof buf, MF_BYPOSITION), 9);
    EXPECT_STREQ(buf, "Bookmarks");
    // Appending bookmark entries, then deleting at the fixed position until it fails.
    for (UINT i = 0; i < 2; ++i)
        AppendMenu(marks, MF_STRING, 3584 + 3 + i, i ? "Rome" : "Oslo");
    // 3 items were added earlier and 2 here, giving 5.
    EXPECT_EQ(GetMenuItemCount(marks), 5);
    int deleted = 0;
    // Each successful delete shifts the next item down into position 3, so "Oslo" and then "Rome"
    // go. The third call fails because only positions 0 to 2 remain.
    while (DeleteMenu(marks, 3, MF_BYPOSITION))
        ++deleted;
    EXPECT_EQ(deleted, 2);
    // Check and enable states found by command through the submenu.
    EXPECT_EQ(CheckMenuItem(bar, 32783, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 32783, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(marks, 32784, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(marks, 1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    // An unknown command gives -1 instead of a state.
    EXPECT_EQ(CheckMenuItem(bar, 99, MF_BYCOMMAND), DWORD(-1));
    // For a popup item, the high byte of the state holds the submenu's item count. That count is 3
    // here: Add, Delete and the separator.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) >> 8, 3u);
    EXPECT_TRUE(DestroyMenu(bar));
    // Destroying the bar also destroys its submenus.
    EXPECT_FALSE(IsMenu(marks)); // destroyed with its menu bar
}

// A menu never holds itself: such links are refused, so walks by command end.
TEST_F(MenuTest, MenusThatWouldContainThemselvesAreRefused)
{
    HMENU top = CreatePopupMenu();
    HMENU middle = CreatePopupMenu();
    HMENU bottom = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(bottom, MF_STRING, 7, "Seven"));
    ASSERT_TRUE(AppendMenu(middle, MF_POPUP, reinterpret_cast<UINT_PTR>(bottom), "Bottom"));
    ASSERT_TRUE(AppendMenu(top, MF_POPUP, reinterpret_cast<UINT_PTR>(middle), "Middle"));

    const auto as = [](HMENU m) { return reinterpret_cast<UINT_PTR>(m); };
    EXPECT_FALSE(AppendMenu(top, MF_POPUP, as(top), "Self"));
    // This would make bottom contain middle while middle already contains bottom.
    EXPECT_FALSE(AppendMenu(bottom, MF_POPUP, as(middle), "Two-level cycle"));
    EXPECT_FALSE(AppendMenu(bottom, MF_POPUP, as(top), "Three-level cycle"));
    EXPECT_FALSE(InsertMenu(bottom, 0, MF_BYPOSITION | MF_POPUP, as(top), "Cycle"));
    // Found by command, the item lives in `bottom`: putting `middle` there would close a loop.
    EXPECT_FALSE(InsertMenu(top, 7, MF_BYCOMMAND | MF_POPUP, as(middle), "Cycle"));
    // Item 7 is found inside bottom, and turning it into a popup of top would make bottom contain
    // its own ancestor.
    EXPECT_FALSE(ModifyMenu(top, 7, MF_BYCOMMAND | MF_POPUP, as(top), "Cycle"));
    // Position 0 of middle holds bottom, and replacing it with middle itself would be a self-link.
    EXPECT_FALSE(ModifyMenu(middle, 0, MF_BYPOSITION | MF_POPUP, as(middle), "Self"));
    EXPECT_EQ(GetMenuItemCount(bottom), 1);
    EXPECT_EQ(GetMenuState(top, 8, MF_BYCOMMAND), UINT(-1));
    // MF_STRING is 0, so this shows item 7 is still a plain string item and the refused ModifyMenu
    // left it unchanged.
    EXPECT_EQ(GetMenuState(top, 7, MF_BYCOMMAND), UINT(MF_STRING));

    // The same submenu twice in one menu is no loop.
    HMENU shared = CreatePopupMenu();
    EXPECT_TRUE(AppendMenu(top, MF_POPUP, as(shared), "Once"));
    // `shared` now hangs from both top and middle. Two paths to one menu are allowed because
    // neither path leads back to an ancestor.
    EXPECT_TRUE(AppendMenu(middle, MF_POPUP, as(shared), "Twice"));
    // Destroying top reaches middle, bottom and `shared` (twice), and all four handles end up
    // invalid.
    EXPECT_TRUE(DestroyMenu(top));
    for (HMENU m : {top, middle, bottom, shared})
        EXPECT_FALSE(IsMenu(m));
}

TEST_F(MenuTest, ADestroyedMenuHandleNamesNoLaterMenu)
{
    HMENU old = CreatePopupMenu();
    ASSERT_TRUE(DestroyMenu(old));
    // Eight new menus in a row must all get handles that differ from the freed one.
    for (int k = 0; k < 8; ++k) {
        HMENU made = CreatePopupMenu();
        EXPECT_NE(made, old);
        EXPECT_FALSE(IsMenu(old));
        // Appending to the stale handle fails, and the empty `made` shows the item did not land in
        // the new menu either.
        EXPECT_FALSE(AppendMenu(old, MF_STRING, 1, "x"));
        EXPECT_EQ(GetMenuItemCount(made), 0);
        DestroyMenu(made);
    }
}

TEST_F(MenuTest, AcceleratorsBecomeCommands)
{
    // Ctrl+P maps to 57607 and VK_F1 + 4 maps to 32775. Both entries are virtual-key entries.
    ACCEL table[] = {{FVIRTKEY | FCONTROL, 'P', 57607}, {FVIRTKEY, VK_F1 + 4, 32775}};
    HACCEL acc = CreateAcceleratorTable(table, 2);
    ASSERT_TRUE(acc);
    // A message loop that lets the accelerator table see each message first. Messages it turns
    // into commands skip TranslateMessage and DispatchMessage, and the count of such messages is
    // returned.
    auto run = [&] {
        MSG msg;
        int translated = 0;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (TranslateAccelerator(parent, acc, &msg)) {
                ++translated;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return translated;
    };
    SetFocus(parent);
    // Only the first entry uses 'P', and that entry needs Control held.
    Key('P', false, false); // plain P is no accelerator
    user::headless::KeyDown(VK_CONTROL);
    user::headless::KeyDown('P');
    user::headless::KeyUp('P');
    user::headless::KeyUp(VK_CONTROL);
    user::headless::KeyDown(VK_F1 + 4);
    // Only the Ctrl+P key-down and the F5 key-down match. Key-ups and the plain P pass through to
    // dispatch.
    EXPECT_EQ(run(), 2);
    auto notes = Notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], (std::pair<int, int>{57607, 1}));
    EXPECT_EQ(notes[1], (std::pair<int, int>{32775, 1}));
    EXPECT_TRUE(DestroyAcceleratorTable(acc));
    // The table is already freed, so a second destroy fails.
    EXPECT_FALSE(DestroyAcceleratorTable(acc));
}

} // namespace
} // namespace wmtest

namespace wmtest {
namespace {

TEST_F(MenuTest, MenuBarOfAFrameOpensItsPopupsAndSendsTheChosenCommand)
{
    watch.insert(WM_INITMENU);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 57607, "&Print...\tCtrl+P");
    AppendMenu(file, MF_STRING, 57665, "E&xit");
    HMENU marks = CreatePopupMenu();
    AppendMenu(marks, MF_STRING, 32783, "&Add Bookmark...");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(marks), "Bookmarks");
    HWND frame = CreateWindowEx(0, "Rec", "Atlas", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 280, 180, nullptr, bar,
                                nullptr, nullptr);
    ASSERT_TRUE(frame);
    EXPECT_EQ(GetMenu(frame), bar);
    RECT wr, cr;
    GetWindowRect(frame, &wr);
    GetClientRect(frame, &cr);
    RECT probe = cr;
    // Adjusting with bMenu TRUE turns the client rectangle back into the window rectangle.
    AdjustWindowRectEx(&probe, WS_OVERLAPPEDWINDOW, TRUE, 0);
    EXPECT_EQ(probe.bottom - probe.top, wr.bottom - wr.top); // the bar counted once each way
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    // Middle of the bar's row, just above the client area.
    int barY = origin.y - GetSystemMetrics(SM_CYMENU) / 2;
    EXPECT_EQ(SendMessage(frame, WM_NCHITTEST, 0, MAKELPARAM(WORD(origin.x + 20), WORD(barY))), HTMENU);
    user::headless::Pump();
    // Near the right end the bar has no items, so only its background colour shows there.
    EXPECT_EQ(user::headless::ScreenPixel(wr.right - 30, barY), GetSysColor(COLOR_MENU));
    // Click "Bookmarks" (the second item, right of "File"), then choose its first item by keys.
    log.clear();
    // The click opens the Bookmarks popup with nothing lit, so Down lights its first item and
    // Enter chooses it.
    user::headless::Click(user::MouseButton::Left, origin.x + 60, barY);
    user::headless::KeyDown(VK_DOWN);
    user::headless::KeyDown(VK_RETURN);
    user::headless::Pump();
    EXPECT_EQ(Of(WM_INITMENU).size(), 1u);
    ASSERT_EQ(Of(WM_INITMENUPOPUP).size(), 1u);
    // Only the clicked title's popup opened, and wParam names the popup menu that opened.
    EXPECT_EQ(reinterpret_cast<HMENU>(Of(WM_INITMENUPOPUP)[0].wParam), marks);
    EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{32783, 0}}));
    // Open Bookmarks, slide over to File: its popup takes over; Down and Enter choose Print.
    log.clear();
    user::headless::Click(user::MouseButton::Left, origin.x + 60, barY);
    // Moving over File while Bookmarks is open switches the popup, so WM_INITMENUPOPUP arrives
    // once for each.
    user::headless::MouseMove(origin.x + 12, barY);
    user::headless::KeyDown(VK_DOWN);
    user::headless::KeyDown(VK_RETURN);
    user::headless::Pump();
    EXPECT_EQ(Of(WM_INITMENUPOPUP).size(), 2u);
    EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{57607, 0}}));
    int withBar = cr.bottom;
    SetMenu(frame, nullptr);
    GetClientRect(frame, &cr);
    EXPECT_EQ(cr.bottom, withBar + GetSystemMetrics(SM_CYMENU)); // the client area takes the bar's place
    DestroyWindow(frame);
    DestroyMenu(bar);
}

} // namespace
} // namespace wmtest

namespace wmtest {
namespace {

TEST_F(MenuTest, KeysOpenTheMenuBarAndWalkAcrossIt)
{
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 57607, "&Print...\tCtrl+P");
    AppendMenu(file, MF_STRING, 57665, "E&xit");
    HMENU view = CreatePopupMenu();
    AppendMenu(view, MF_STRING | MF_GRAYED, 32774, "&Globe Control");
    AppendMenu(view, MF_STRING, 32775, "&Locator");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    HWND frame = CreateWindowEx(0, "Rec", "Atlas", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 280, 180, nullptr, bar,
                                nullptr, nullptr);
    // The frame gets activation and focus so that F10, Alt and the mnemonics reach its menu bar.
    SetActiveWindow(frame);
    SetFocus(frame);
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> keys; // key, with Alt held
        int command;
    } cases[] = {
        {"F10, Enter: the first item of the first menu", {{VK_F1 + 9, false}, {VK_RETURN, false}}, 57607},
        {"Alt+F, X: the marked item", {{'F', true}, {'X', false}}, 57665},
        {"F10, Right, Enter: the grey item is passed over",
         {{VK_F1 + 9, false}, {VK_RIGHT, false}, {VK_RETURN, false}},
         32775},
        {"Alt+V, Right wraps to File", {{'V', true}, {VK_RIGHT, false}, {VK_DOWN, false}, {VK_RETURN, false}}, 57665},
        {"Escape closes without a command", {{VK_F1 + 9, false}, {VK_ESCAPE, false}}, 0},
    };
    // Each case starts with an empty log and ends with a Pump, so Notes() holds only that case's
    // posted command. The expected pairs carry 0 in the second value, the code for a menu choice.
    for (const Case& c : cases) {
        log.clear();
        // For an Alt entry, VK_MENU stays down around that single key, so "Alt+F, X" presses X
        // without Alt.
        for (auto [vk, alt] : c.keys) {
            if (alt)
                user::headless::KeyDown(VK_MENU);
            user::headless::KeyDown(vk);
            user::headless::KeyUp(vk);
            if (alt)
                user::headless::KeyUp(VK_MENU);
        }
        user::headless::Pump();
        auto notes = Notes();
        if (c.command) {
            EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{c.command, 0}})) << c.what;
        } else {
            EXPECT_TRUE(notes.empty()) << c.what;
        }
    }
    DestroyWindow(frame);
    EXPECT_FALSE(IsMenu(bar)); // went with the window
}

} // namespace
} // namespace wmtest

namespace wmtest {
namespace {

TEST_F(MenuTest, GreyedCloseInTheSystemMenuKeepsTheWindowOpen)
{
    watch.insert(WM_CLOSE);
    HWND box = Top(40, 40, 160, 90, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    HMENU sys = GetSystemMenu(box, FALSE);
    ASSERT_TRUE(sys);
    // Asking again with FALSE returns the same system menu, not a new copy.
    EXPECT_EQ(GetSystemMenu(box, FALSE), sys);
    // Returns the previous state. Graying SC_CLOSE makes the WM_SYSCOMMAND below do nothing.
    EXPECT_EQ(EnableMenuItem(sys, UINT(SC_CLOSE), MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    log.clear();
    SendMessage(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(Of(WM_CLOSE).empty());
    EnableMenuItem(sys, UINT(SC_CLOSE), MF_BYCOMMAND | MF_ENABLED);
    SendMessage(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(Of(WM_CLOSE).size(), 1u);
    // The default answer to WM_CLOSE destroyed it; its system menu went with it, as a menu bar does.
    EXPECT_FALSE(IsWindow(box));
    // The window's destruction takes its system menu with it.
    EXPECT_FALSE(IsMenu(sys));
    HWND frame = Top(40, 40, 160, 90, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, "&Go");
    ASSERT_TRUE(SetMenu(frame, bar));
    DestroyWindow(frame);
    EXPECT_FALSE(IsMenu(bar));
}

} // namespace
} // namespace wmtest

namespace wmtest {
namespace {

TEST_F(MenuTest, SubmenusOpenToTheRightAndAnswerForTheWholeMenu)
{
    HMENU styles = CreatePopupMenu();
    AppendMenu(styles, MF_STRING, 101, "&Plain");
    AppendMenu(styles, MF_STRING, 102, "&Bold");
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 100, "&Open");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(styles), "&Styles");
    AppendMenu(menu, MF_STRING, 103, "E&xit");
    EXPECT_EQ(GetMenuItemID(menu, 1), UINT(-1));
    // Traced on Open, Styles and Exit. For example, in the third case Down, Down lights Styles,
    // Enter opens it, Escape closes only the submenu, and Down then Enter choose Exit (103). Every
    // case opens two popups: the menu and Styles.
    struct Case {
        const char* what;
        std::vector<int> keys;
        UINT answer;
        size_t popups; // WM_INITMENUPOPUP seen
    } cases[] = {
        {"Right opens the submenu with its first item lit", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, 102, 2},
        {"Left goes back; the parent goes on", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, 100, 2},
        {"Enter on the submenu's item opens it; Escape closes it alone",
         {VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_DOWN, VK_RETURN},
         103,
         2},
        {"a letter opens it too", {'S', 'P'}, 101, 2},
    };
    for (const Case& c : cases) {
        log.clear();
        for (int k : c.keys) {
            user::headless::KeyDown(k);
            user::headless::KeyUp(k);
        }
        EXPECT_EQ(UINT(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 60, 0, parent, nullptr)), c.answer) << c.what;
        EXPECT_EQ(Of(WM_INITMENUPOPUP).size(), c.popups) << c.what;
    }
    EXPECT_EQ(user::headless::DryRuns(), 0);

    // By mouse: resting on Styles opens it; a click on its second item answers.
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetrics(screen, &tm);
    SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    // Height of one text item in DEFAULT_GUI_FONT as this test's arithmetic assumes: the font's
    // height plus 4.
    int row = tm.tmHeight + 4;
    handlers[WM_INITMENUPOPUP] = [&](HWND, UINT, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (reinterpret_cast<HMENU>(wp) == styles) {
            RECT pr; // the parent popup: the topmost window now
            GetWindowRect(GetTopWindow(nullptr), &pr);
            // The submenu is taken to start 2 pixels left of the parent's right edge, with its top
            // at the Styles row (60 + 1 + row). Adding its 1-pixel border, one row for Plain and
            // half a row puts the point in the middle of Bold, so the answer is 102.
            int x = pr.right - 2 + 20, y = 60 + 1 + row + 1 + row + row / 2;
            user::headless::MouseMove(x, y);
            user::headless::Click(user::MouseButton::Left, x, y);
        }
        return 0;
    };
    // Rests the pointer half-way down the second row, on Styles, so the menu loop opens the
    // submenu. WM_INITMENUPOPUP then queues the move and click onto Bold.
    user::headless::MouseMove(50 + 20, 60 + 1 + row + row / 2);
    EXPECT_EQ(UINT(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 60, 0, parent, nullptr)), 102u);
    DestroyMenu(menu);
    EXPECT_FALSE(IsMenu(styles));
}

} // namespace
} // namespace wmtest
