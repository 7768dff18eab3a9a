/*
 * Tests the button, combo box and status bar controls of the headless windowing layer through the
 * CtlTest fixture. Make creates child controls of the fixture's parent, and Notes and TakeNotes
 * return the parent's notifications as (control id, code) pairs. Each TakeNotes check covers only
 * what happened since the previous one. handlers lets a test answer messages sent to the parent,
 * such as WM_DRAWITEM. Input goes through user::headless, Pump lets it take effect, and
 * ScreenPixel reads the drawn result back.
 */
#include "ctl_fixture.h"

namespace wmtest {
namespace {

class ButtonTest : public CtlTest {};

TEST_F(ButtonTest, ClicksBySpaceAndMouseNotifyAndAutoKindsToggle)
{
    HWND push = Make(WC_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 80, 24, 1019, "Delete");
    HWND check = Make(WC_BUTTON, BS_AUTOCHECKBOX, 10, 40, 100, 16, 20, "Miles");
    HWND plain = Make(WC_BUTTON, BS_CHECKBOX, 10, 60, 100, 16, 21, "Plain");
    struct Case {
        HWND h;
        LRESULT dlgCode;
    } codes[] = {{push, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON}, {check, DLGC_BUTTON}};
    for (const Case& c : codes)
        EXPECT_EQ(SendMessage(c.h, WM_GETDLGCODE, 0, 0), c.dlgCode);
    // Drops whatever creation and the dialog-code queries logged, so only the clicks below are
    // counted.
    log.clear();
    // (40,12) lies inside the 80x24 push button; the same point is reused for every later press on
    // it.
    POINT p = At(push, 40, 12);
    user::headless::MouseDown(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    // The pushed state is already set while the button is held, before any notification goes out.
    EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    EXPECT_TRUE(Notes().empty()); // the click is reported on release only
    user::headless::MouseUp(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{1019, BN_CLICKED}}));
    // Released outside: no click.
    user::headless::MouseDown(user::MouseButton::Left, p.x, p.y);
    // (250,200) is well outside the button's 10..90 by 10..34 box, so the press is abandoned.
    user::headless::MouseUp(user::MouseButton::Left, 250, 200);
    user::headless::Pump();
    EXPECT_TRUE(TakeNotes().empty());
    // Space on the focused check box toggles it, then reports.
    SetFocus(check);
    Key(VK_SPACE);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{20, BN_CLICKED}}));
    // A plain check box reports but leaves its check to the parent; BM_SETCHECK is silent.
    SendMessage(plain, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessage(plain, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The single BN_CLICKED comes from BM_CLICK, which shows that the BM_SETCHECK above sent no
    // notification.
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{21, BN_CLICKED}}));
    // A disabled button takes no click.
    EnableWindow(push, FALSE);
    user::headless::Click(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(ButtonTest, OwnerDrawnButtonsDrawThroughTheParentPressedOrNot)
{
    std::vector<UINT> states;
    // Records only the selected and focus bits. The handler fills with the highlight colour while
    // selected, so the screen shows the pressed state.
    handlers[WM_DRAWITEM] = [&](HWND, UINT, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        EXPECT_EQ(d->CtlType, ODT_BUTTON);
        states.push_back(d->itemState & (ODS_SELECTED | ODS_FOCUS));
        FillRect(d->hDC, &d->rcItem, GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_MENU));
        return TRUE;
    };
    HWND icon = Make(WC_BUTTON, BS_OWNERDRAW | WS_TABSTOP, 20, 20, 40, 30, 1018, "Ic");
    user::headless::Pump();
    // (30,30) falls inside the button placed at 20,20 with size 40x30; unpressed, it is filled
    // with the menu colour.
    EXPECT_EQ(user::headless::ScreenPixel(30, 30), GetSysColor(COLOR_MENU));
    POINT p = At(icon, 10, 10);
    user::headless::MouseDown(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    EXPECT_EQ(user::headless::ScreenPixel(30, 30), GetSysColor(COLOR_HIGHLIGHT));
    user::headless::MouseUp(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    // After release the selected bit is gone but focus stays, because the click focused the
    // button.
    EXPECT_EQ(states.back(), UINT(ODS_FOCUS));
    EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{1018, BN_CLICKED}}));
}

TEST_F(ButtonTest, PushButtonAndStaticDrawing)
{
    HWND def = Make(WC_BUTTON, BS_DEFPUSHBUTTON, 10, 10, 80, 24, 1, "OK");
    HWND label = Make(WC_STATIC, SS_LEFT, 10, 50, 100, 16, -1, "Name");
    user::headless::Pump();
    // The default button's black frame, then the raised face.
    EXPECT_EQ(user::headless::ScreenPixel(10, 20), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(user::headless::ScreenPixel(11, 20), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(user::headless::ScreenPixel(50, 12 + 1), GetSysColor(COLOR_BTNFACE));
    // Static text lets clicks through to its parent.
    EXPECT_EQ(SendMessage(label, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    bool ink = false;
    // Scans the label's first 30x12 pixels and stops at the first pixel in the text colour.
    for (int x = 10; x < 40 && !ink; ++x)
        for (int y = 50; y < 62 && !ink; ++y)
            ink = user::headless::ScreenPixel(x, y) == GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_TRUE(ink);
    (void)def;
}

class ComboTest : public CtlTest {};

TEST_F(ComboTest, DropDownListSelectsByKeysAndMouseAndReportsOnlyTheUser)
{
    // The 120-pixel height leaves room for the dropped list, but the window rect keeps only the
    // field.
    HWND c = Make(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 10, 120, 120, 1005);
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_LT(r.bottom - r.top, 40); // the field only; the list drops below
    for (const char* s : {"All", "Cities", "Rivers"})
        SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    log.clear();
    struct Case {
        UINT msg;
        WPARAM wp;
        const char* text;
        LRESULT answer;
    } cases[] = {
        {CB_GETCOUNT, 0, nullptr, 3},
        {CB_GETCURSEL, 0, nullptr, CB_ERR},
        {CB_SETCURSEL, 2, nullptr, 2},
        {CB_FINDSTRINGEXACT, WPARAM(-1), "cities", 1},
        {CB_SELECTSTRING, WPARAM(-1), "ci", 1},
        {CB_GETLBTEXTLEN, 1, nullptr, 6},
        {CB_GETDROPPEDSTATE, 0, nullptr, FALSE},
    };
    // The cases run in order and share the combo's state. CB_SETCURSEL selects Rivers (2), then
    // CB_SELECTSTRING on the prefix "ci" moves the selection to Cities (1). CB_FINDSTRINGEXACT
    // matches "cities" regardless of case, and CB_GETLBTEXTLEN gives 6 for "Cities".
    for (const Case& k : cases)
        EXPECT_EQ(SendMessage(c, k.msg, k.wp, reinterpret_cast<LPARAM>(k.text)), k.answer) << k.msg;
    // Selections changed by messages are not reported; only the user's own changes raise
    // CBN_SELCHANGE.
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(TextOf(c), "Cities");
    SetFocus(c);
    log.clear();
    // From Cities (1) down to Rivers (2), the last row.
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{1005, CBN_SELCHANGE}}));
    Key(VK_DOWN); // already the last
    EXPECT_TRUE(TakeNotes().empty());
    // Click the field: the list drops; click the first row: chosen and reported.
    POINT f = At(c, 20, 8);
    user::headless::Click(user::MouseButton::Left, f.x, f.y);
    user::headless::Pump();
    EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{1005, CBN_DROPDOWN}}));
    GetWindowRect(c, &r);
    // Four pixels below the field's bottom edge is the dropped list's first row, "All".
    user::headless::Click(user::MouseButton::Left, r.left + 20, r.bottom + 4);
    user::headless::Pump();
    EXPECT_EQ(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    // The list closes before the selection change is reported.
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{1005, CBN_CLOSEUP}, {1005, CBN_SELCHANGE}}));
    // Escape while dropped goes back to the selection it had.
    Key(VK_F4);
    Key(VK_DOWN);
    Key(VK_ESCAPE);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    auto notes = TakeNotes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), std::pair<int, int>{1005, CBN_SELCHANGE}), 0);
    // The focused field shows its text highlighted.
    user::headless::Pump();
    // (70,18) sits inside the focused field's text area.
    EXPECT_EQ(user::headless::ScreenPixel(10 + 60, 10 + 8), GetSysColor(COLOR_HIGHLIGHT));
}

} // namespace
} // namespace wmtest

namespace wmtest {
namespace {

class StatusBarTest : public CtlTest {};

TEST_F(StatusBarTest, PanesHoldTextsAndTheBarKeepsToTheBottom)
{
    // The bar is created already attached to the parent's bottom edge.
    HWND bar = CreateStatusWindow(WS_CHILD | WS_VISIBLE, "Ready", parent, 59393);
    ASSERT_TRUE(bar);
    RECT pc, br;
    GetClientRect(parent, &pc);
    GetWindowRect(bar, &br);
    POINT bottom{0, pc.bottom};
    ClientToScreen(parent, &bottom);
    EXPECT_EQ(br.bottom, bottom.y);
    char buf[64];
    // "Ready" has 5 characters, so the length comes back as 5.
    EXPECT_EQ(SendMessage(bar, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), 5);
    EXPECT_STREQ(buf, "Ready");
    // Pane 0 ends at x=150; -1 stretches the last pane to the bar's right edge.
    int edges[] = {150, -1};
    EXPECT_TRUE(SendMessage(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges)));
    EXPECT_TRUE(SendMessage(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("12 N 30 E")));
    // With two parts, pane index 2 does not exist, so setting its text fails.
    EXPECT_FALSE(SendMessage(bar, SB_SETTEXT, 2, reinterpret_cast<LPARAM>("no such pane")));
    EXPECT_EQ(SendMessage(bar, SB_GETTEXTLENGTH, 1, 0), 9);
    int got[4] = {};
    // The buffer has room for 4 edges, but the call returns the real count, 2.
    EXPECT_EQ(SendMessage(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(got)), 2);
    EXPECT_EQ(got[0], 150);
    // The parent grows: the bar follows its bottom edge on its next WM_SIZE.
    SetWindowPos(parent, nullptr, 0, 0, 310, 236, SWP_NOMOVE | SWP_NOZORDER);
    // The bar only re-fits to the resized parent when it receives WM_SIZE.
    SendMessage(bar, WM_SIZE, 0, 0);
    GetClientRect(parent, &pc);
    GetWindowRect(bar, &br);
    bottom = {0, pc.bottom};
    ClientToScreen(parent, &bottom);
    EXPECT_EQ(br.bottom, bottom.y);
    EXPECT_EQ(br.right - br.left, pc.right);
    user::headless::Pump();
    // Each pane is framed in the shadow colour.
    POINT pane{0, 0};
    ClientToScreen(bar, &pane);
    // x=147 lies just inside pane 0's right edge at 150, where the pane's frame is drawn.
    EXPECT_EQ(user::headless::ScreenPixel(pane.x + 148 - 1, pane.y + 8), GetSysColor(COLOR_BTNSHADOW));
}

} // namespace
} // namespace wmtest
