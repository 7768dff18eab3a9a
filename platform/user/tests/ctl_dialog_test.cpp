/*
 * Runs a small form built in memory as a modal dialog and checks what comes out of it. FormProc
 * fills a combo box and a list box at WM_INITDIALOG, logs the combo's notifications and, only on
 * IDOK, copies the edit text and both selections into the shared g_values. DialogTest::Run
 * installs a modal-dialog hook that records whether the owner is disabled and then runs a script
 * of synthetic keys inside the dialog's own loop. SetUp resets g_values and TearDown clears the
 * hook, so each test starts clean. A last test builds a modeless dialog to check dialog-unit
 * layout, the item helpers and the background brush.
 */
#include "ctl_fixture.h"

namespace wmtest {
namespace {

// What FormProc leaves for the test to read after the dialog returns; style and place stay -1
// unless OK overwrote them with the current selections.
struct Values {
    std::string name;
    int style = -1;
    int place = -1;
    std::vector<int> comboNotes;
    bool ownerDisabled = false;
};
// A global, because FormProc is a plain function pointer with no captured state; SetUp resets it
// before every test.
Values g_values;

// Control ids match Form(): 1009 is the edit, 1016 the combo box and 1003 the list box; TRUE means
// handled.
INT_PTR FormProc(HWND dlg, UINT m, WPARAM wp, LPARAM)
{
    switch (m) {
    case WM_INITDIALOG:
        for (const char* s : {"Plain", "Bold", "Boxed"})
            SendDlgItemMessage(dlg, 1016, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // The combo has no CBS_SORT, so index 0 is "Plain" and one Down key later it is 1, "Bold".
        SendDlgItemMessage(dlg, 1016, CB_SETCURSEL, 0, 0);
        for (const char* s : {"Harbour", "Summit", "Lake"})
            SendDlgItemMessage(dlg, 1003, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // Returning TRUE lets the dialog manager focus the first tab stop, the edit, which the
        // first test checks.
        return TRUE;
    case WM_COMMAND:
        // Every code from the combo is kept, so a test can count CBN_SELCHANGE among them.
        if (LOWORD(wp) == 1016)
            g_values.comboNotes.push_back(HIWORD(wp));
        // Values are read only here, so Escape or a close leaves g_values at its defaults.
        if (LOWORD(wp) == IDOK) {
            char buf[64];
            // Text longer than 63 characters is cut to fit the 64-byte buffer with its terminator.
            GetDlgItemText(dlg, 1009, buf, sizeof buf);
            g_values.name = buf;
            g_values.style = int(SendDlgItemMessage(dlg, 1016, CB_GETCURSEL, 0, 0));
            g_values.place = int(SendDlgItemMessage(dlg, 1003, LB_GETCURSEL, 0, 0));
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

// Item order sets the tab order: edit, combo, list, Cancel, OK; the static label has no WS_TABSTOP
// and is skipped.
DialogTemplate Form()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 186;
    t.cy = 170;
    t.caption = "Add Place";
    t.items = {
        {WC_STATIC, "Name", -1, WS_CHILD | WS_VISIBLE, 14, 22, 20, 8},
        {WC_EDIT, "", 1009, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 41, 19, 121, 14},
        {WC_COMBOBOX, "", 1016, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 41, 40, 122, 73},
        {WC_LISTBOX, "", 1003, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 41, 60, 122,
         60},
        {WC_BUTTON, "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 22, 139, 50, 14},
        {WC_BUTTON, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 115, 139, 50, 14},
    };
    return t;
}

class DialogTest : public CtlTest {
protected:
    void SetUp() override
    {
        CtlTest::SetUp();
        g_values = Values{};
    }
    void TearDown() override
    {
        // Clears the hook so no later modal dialog runs a script that captured this fixture.
        user::SetModalDialogHook({});
        CtlTest::TearDown();
    }
    // Runs the form with keys typed once it shows.
    INT_PTR Run(std::function<void(HWND)> script)
    {
        // Runs once the dialog shows; the owner state is sampled before the script, while the
        // modal loop still has the parent disabled.
        user::SetModalDialogHook([this, script](HWND dlg) {
            g_values.ownerDisabled = !IsWindowEnabled(parent);
            script(dlg);
        });
        DialogTemplate t = Form();
        // Blocks until EndDialog and returns its result, or -1 when the loop is ended by WM_QUIT.
        return DialogBoxIndirectParam(nullptr, &t, parent, &FormProc, 0);
    }
    // Unlike the fixture's Key it does not pump, so the keys stay queued for the dialog's modal
    // loop to take after the script returns.
    static void Press(int vk, bool shift = false)
    {
        if (shift)
            user::headless::KeyDown(VK_SHIFT);
        user::headless::KeyDown(vk);
        user::headless::KeyUp(vk);
        if (shift)
            user::headless::KeyUp(VK_SHIFT);
    }
    // The fixture's Type without the pump, for the same reason as Press.
    static void Queue(const std::string& text)
    {
        for (char c : text) {
            user::headless::KeyDown(VkOf(c), std::string(1, c));
            user::headless::KeyUp(VkOf(c));
        }
    }
};

TEST_F(DialogTest, ScriptedKeysFillTheFormAndEnterPressesTheDefaultButton)
{
    HWND focusAtStart = nullptr;
    INT_PTR r = Run([&](HWND dlg) {
        focusAtStart = GetFocus();
        EXPECT_EQ(GetDlgCtrlID(focusAtStart), 1009) << "the first tab stop has the focus";
        Queue("Oslo");
        Press(VK_TAB);  // to the combo box
        Press(VK_DOWN); // Bold
        Press(VK_TAB);  // to the list
        Press(VK_DOWN); // Harbour
        Press(VK_DOWN); // Lake (sorted: Harbour, Lake, Summit)
        Press(VK_RETURN);
        (void)dlg;
    });
    EXPECT_EQ(r, IDOK);
    // The owner was disabled while the dialog ran and is enabled again once it returned.
    EXPECT_TRUE(g_values.ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(parent));
    EXPECT_EQ(g_values.name, "Oslo");
    EXPECT_EQ(g_values.style, 1);
    EXPECT_EQ(g_values.place, 1);
    // The combo box reported the user's change once; CB_SETCURSEL at start was not reported.
    EXPECT_EQ(std::count(g_values.comboNotes.begin(), g_values.comboNotes.end(), CBN_SELCHANGE), 1);
    EXPECT_EQ(user::headless::DryRuns(), 0);
}

TEST_F(DialogTest, EscapeCancelsAndLeavesTheValuesUnread)
{
    // Escape becomes IDCANCEL, so "Bergen" is typed but never copied out.
    INT_PTR r = Run([](HWND) {
        Queue("Bergen");
        Press(VK_ESCAPE);
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(g_values.name, "");
    EXPECT_TRUE(IsWindowEnabled(parent));
}

TEST_F(DialogTest, TabOrderWrapsAndAFocusedButtonTakesEnter)
{
    std::vector<int> order;
    INT_PTR r = Run([&](HWND dlg) {
        // Shift+Tab from the first control wraps to the last tab stop, OK; Tab goes on around.
        HWND f = GetFocus();
        // Six forward steps from the edit pass the five tab stops and wrap back through 1009 to
        // 1016.
        for (int i = 0; i < 6; ++i) {
            f = GetNextDlgTabItem(dlg, f, FALSE);
            order.push_back(GetDlgCtrlID(f));
        }
        // Backwards from the first stop wraps to the last one.
        EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dlg, GetDlgItem(dlg, 1009), TRUE)), IDOK);
        Press(VK_TAB, true); // OK
        Press(VK_TAB, true); // Cancel
        Press(VK_RETURN);    // the focused Cancel button, not the default OK
    });
    EXPECT_EQ(order, (std::vector<int>{1016, 1003, IDCANCEL, IDOK, 1009, 1016}));
    EXPECT_EQ(r, IDCANCEL);
}

TEST_F(DialogTest, ClosingTheDialogIsCancelAndQuitEndsTheLoop)
{
    // The dialog manager turns WM_CLOSE into an IDCANCEL command, which FormProc ends with.
    INT_PTR r = Run([](HWND dlg) { PostMessage(dlg, WM_CLOSE, 0, 0); });
    EXPECT_EQ(r, IDCANCEL);
    // A quit posted inside the modal loop ends it with -1.
    r = Run([](HWND) { PostQuitMessage(3); });
    EXPECT_EQ(r, -1);
    int code = 0;
    EXPECT_TRUE(user::headless::QuitPosted(&code)); // posted again for the enclosing loop
    EXPECT_EQ(code, 3);
}

TEST_F(DialogTest, ModelessDialogItemsAndColours)
{
    HBRUSH cyan = CreateSolidBrush(RGB(0, 231, 231));
    // The dialog procedure below is a lambda without captures so it converts to a function
    // pointer; a static is how it reaches the brush.
    static HBRUSH s_brush;
    s_brush = cyan;
    DialogTemplate t;
    t.style = WS_CHILD | WS_VISIBLE;
    t.cx = 120;
    t.cy = 60;
    t.items = {
        {WC_BUTTON, "Miles", 10, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 4, 60, 10},
        {WC_EDIT, "12", 11, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 4, 20, 40, 12},
    };
    HWND dlg = CreateDialogIndirectParam(
        nullptr, &t, parent,
        [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m == WM_CTLCOLORDLG)
                return reinterpret_cast<INT_PTR>(s_brush);
            // TRUE only for WM_INITDIALOG, FALSE for everything else it does not handle.
            return m == WM_INITDIALOG;
        },
        0);
    ASSERT_TRUE(dlg);
    // 4 horizontal and 8 vertical dialog units are one base character cell each, so the mapped
    // rect gives pixels per cell; if 8 vertical units map to 16 pixels, the edit's 20 units land
    // at 20 * 16 / 8 = 40 pixels.
    RECT unit{4, 8, 8, 16};
    ASSERT_TRUE(MapDialogRect(dlg, &unit));
    HWND edit = GetDlgItem(dlg, 11);
    RECT er;
    GetWindowRect(edit, &er);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    EXPECT_EQ(er.left - origin.x, unit.left);
    EXPECT_EQ(er.top - origin.y, 20 * (unit.bottom - unit.top) / 8);
    BOOL ok = FALSE;
    // "12" parses unsigned as 12 and sets ok.
    EXPECT_EQ(GetDlgItemInt(dlg, 11, &ok, FALSE), 12u);
    EXPECT_TRUE(ok);
    SetDlgItemText(dlg, 11, "x1");
    // "x1" is not a number, so ok comes back FALSE.
    GetDlgItemInt(dlg, 11, &ok, TRUE);
    EXPECT_FALSE(ok);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 10), 0u);
    // BM_CLICK toggles the auto check box as a user click would.
    SendDlgItemMessage(dlg, 10, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 10), 1u);
    CheckDlgButton(dlg, 10, BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 10), 0u);
    // Lets the dialog paint before its pixels are sampled.
    user::headless::Pump();
    // The dialog's background comes from its WM_CTLCOLORDLG answer.
    RECT c;
    GetClientRect(dlg, &c);
    // Two pixels in from the bottom-right corner, clear of both items, which sit top left.
    EXPECT_EQ(user::headless::ScreenPixel(origin.x + c.right - 2, origin.y + c.bottom - 2), RGB(0, 231, 231));
    // The window goes first, while its procedure can still hand out the brush; the brush is
    // deleted after.
    DestroyWindow(dlg);
    DeleteObject(cyan);
}

} // namespace
} // namespace wmtest
