// Dialogs from registered templates: modal runs driven by keys with data exchange, the exchange's
// writes only on change, control binding, modeless dialogs.
#include "mfc_fixture.h"

namespace mfctest {
namespace {

constexpr UINT kTitleDialog = 135;
constexpr int kTitleEdit = 1018;
constexpr int kCountEdit = 1019;
constexpr int kList = 1020;

// Builds the dialog used by every test in dialog units and stores it under kTitleDialog; SetUp
// calls it before each test. Tab order follows item order, so Tab in the title edit reaches the
// count edit, and the static (no WS_TABSTOP) is skipped.
void RegisterTitleDialog()
{
    DialogTemplate t;
    t.cx = 186;
    t.cy = 87;
    t.caption = "Add Bookmark";
    t.fontName = "MS Sans Serif";
    t.items = {
        {WC_STATIC, "Bookmark description :", -1, WS_CHILD | WS_VISIBLE, 7, 7, 100, 8},
        {WC_EDIT, "", kTitleEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 20, 172, 14},
        {WC_EDIT, "", kCountEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 7, 40, 40, 14},
        {WC_LISTBOX, "", kList, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY, 60, 40, 60, 30},
        {WC_BUTTON, "Add", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 66, 50, 14},
        {WC_BUTTON, "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 129, 66, 50, 14},
    };
    mfc::RegisterDialog(kTitleDialog, t);
}

// Holds the two exchanged members, the bound list box and counters of the notifications its
// message map receives, which the exchange test reads.
class TitleDialog : public CDialog {
public:
    TitleDialog() : CDialog(kTitleDialog) {}
    CString title;
    int count = 0;
    CListBox list;
    int titleChanges = 0;
    int selChanges = 0;

    // One routine serves both directions: with the dialog starting it fills the controls from the
    // members, and on OK it reads them back. The int form rejects text that is not a number, which
    // keeps the dialog open. DDX_Control attaches list to the template's list box on the first
    // exchange.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, kTitleEdit, title);
        DDX_Text(dx, kCountEdit, count);
        DDX_Control(dx, kList, list);
    }
    // The base call runs the first exchange, which attaches list to its control; the strings are
    // added after it, so AddString goes to the template's list box.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        list.AddString("alpha");
        list.AddString("beta");
        return TRUE;
    }
    afx_msg void OnTitleChange() { ++titleChanges; }
    afx_msg void OnSelChange() { ++selChanges; }
    DECLARE_MESSAGE_MAP()
};

// Routes EN_CHANGE from the title edit and LBN_SELCHANGE from the list to the counters; the ids
// must match the template items.
BEGIN_MESSAGE_MAP(TitleDialog, CDialog)
    ON_EN_CHANGE(kTitleEdit, OnTitleChange)
    ON_LBN_SELCHANGE(kList, OnSelChange)
END_MESSAGE_MAP()

class DialogTest : public MfcTest {
protected:
    void SetUp() override
    {
        MfcTest::SetUp();
        RegisterTitleDialog();
    }
    // Presses and releases one key; text is the character the key delivers, left empty for keys
    // such as VK_END or VK_TAB.
    static void Key(int vk, const std::string& text = {})
    {
        user::headless::KeyDown(vk, text);
        user::headless::KeyUp(vk);
    }
    static void Type(const std::string& text)
    {
        for (char c : text) {
            // Letter virtual-key codes equal the upper-case letters, so 'm' becomes 'M' with text
            // "m"; digits and space already equal their key codes and pass unchanged.
            int vk = std::isalpha(static_cast<unsigned char>(c)) ? std::toupper(static_cast<unsigned char>(c)) : c;
            Key(vk, std::string(1, c));
        }
    }
};

// The hook runs inside the modal loop once the dialog is up. Enter presses the default button
// (IDOK), whose exchange reads the edits back: "Bookmark 1" plus " moon" gives the title, and "4"
// with "2" appended gives 42.
TEST_F(DialogTest, AModalDialogExchangesItsMembersWithTheControlsDrivenByKeys)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    TitleDialog dialog;
    dialog.title = "Bookmark 1";
    dialog.count = 4;
    user::SetModalDialogHook([](HWND) {
        // The focus starts in the title edit with its text selected: End, then type.
        Key(VK_END);
        Type(" moon");
        Key(VK_TAB);
        Key(VK_END);
        Type("2");
        Key(VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.title, "Bookmark 1 moon");
    EXPECT_EQ(dialog.count, 42);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.list.m_hWnd, nullptr) << "the bound control went with the dialog";
    // The owner is enabled again.
    EXPECT_TRUE(frame->IsWindowEnabled());
}

// Escape ends with IDCANCEL and no reading exchange, so title keeps its value even though the edit
// was changed.
TEST_F(DialogTest, EscapeLeavesTheMembersAndABadNumberKeepsTheDialogOpen)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    TitleDialog dialog;
    dialog.title = "kept";
    user::SetModalDialogHook([](HWND) {
        Type("changed");
        Key(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(dialog.title, "kept");

    // "x" in the number field: OK refuses with a message box and the dialog stays; Escape ends it.
    user::headless::ClearMessageBoxes();
    // Tab reaches the count edit, "x" makes it unreadable as an int, Enter's exchange fails and
    // shows exactly one box, and only Escape ends the loop.
    user::SetModalDialogHook([](HWND) {
        Key(VK_TAB);
        Type("x");
        Key(VK_RETURN);
        Key(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(user::headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(user::headless::MessageBoxes()[0].caption, "Orbit Test");
}

TEST_F(DialogTest, CtrlASelectsTheWholeTextOfAnEdit)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    TitleDialog dialog;
    dialog.title = "old title";
    user::SetModalDialogHook([](HWND) {
        Key(VK_END); // the caret at the end, nothing selected
        user::headless::KeyDown(VK_CONTROL);
        Key('A', "\x01");
        user::headless::KeyUp(VK_CONTROL);
        Type("new"); // replaces what Ctrl+A selected, and nothing else went in
        Key(VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.title, "new");
}

// A dialog that moves itself while it starts.
class PlacedDialog : public TitleDialog {
public:
    // Moves the dialog only after the base OnInitDialog, which runs the first exchange; the test
    // expects this position to survive, so centring must not override a move made here.
    BOOL OnInitDialog() override
    {
        TitleDialog::OnInitDialog();
        ::SetWindowPos(m_hWnd, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
};

// The frame spans x 100..600 and y 50..450, so a centred dialog has its centre at (350, 250); one
// unit of slack allows for rounding odd sizes.
TEST_F(DialogTest, DialogsOpenCentredOverTheirOwnerUnlessTheyPlaceThemselves)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    frame->MoveWindow(100, 50, 500, 400);
    // Static so the capture-free hook lambda can write it; the same hook is reused for the second
    // dialog.
    static CRect seen;
    user::SetModalDialogHook([](HWND dialog) {
        ::GetWindowRect(dialog, &seen);
        Key(VK_ESCAPE);
    });
    TitleDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_GT(seen.Width(), 0);
    EXPECT_LE(std::abs(seen.CenterPoint().x - 350), 1) << seen.left;
    EXPECT_LE(std::abs(seen.CenterPoint().y - 250), 1) << seen.top;

    PlacedDialog placed;
    EXPECT_EQ(placed.DoModal(), IDCANCEL);
    EXPECT_EQ(seen.TopLeft(), CPoint(5, 6));
}

// Create makes the dialog modeless, so the exchange is driven by calling UpdateData by hand and
// the dialog stays up between calls.
TEST_F(DialogTest, ExchangeWritesAControlOnlyWhenItsTextDiffers)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    TitleDialog dialog;
    ASSERT_TRUE(dialog.Create(kTitleDialog, frame));
    // The initial exchange wrote "" over "": no change notification.
    EXPECT_EQ(dialog.titleChanges, 0);
    dialog.title = "Bookmark 2";
    dialog.UpdateData(FALSE);
    EXPECT_EQ(dialog.titleChanges, 1);
    dialog.UpdateData(FALSE);
    EXPECT_EQ(dialog.titleChanges, 1) << "the same text is not written again";
    CString shown;
    dialog.GetDlgItemText(kTitleEdit, shown);
    EXPECT_STREQ(shown, "Bookmark 2");
    // Bound control: the member wraps the template's list box.
    EXPECT_EQ(dialog.list.m_hWnd, ::GetDlgItem(dialog.m_hWnd, kList));
    EXPECT_EQ(dialog.list.GetCount(), 2);
    // Selection set from code sends no LBN_SELCHANGE; a click does.
    dialog.list.SetCurSel(1);
    EXPECT_EQ(dialog.selChanges, 0);
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// The wrapper is destroyed at the end of the inner block while its control still exists.
TEST_F(DialogTest, AControlWrapperThatGoesFirstGivesTheControlBackItsProcedure)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    HWND hwnd;
    {
        CListBox list;
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 50, 50), frame, 77));
        hwnd = list.m_hWnd;
        EXPECT_EQ(list.AddString("one"), 0);
        EXPECT_EQ(list.GetCount(), 1);
    }
    // The list box is destroyed with its wrapper, through its own procedure (no leak under ASan).
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(DialogTest, ADialogWithoutTemplateFails)
{
    // 9999 is never registered: DoModal answers -1 and Create FALSE, without a window.
    CDialog dialog(9999);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.Create(9999));
}

} // namespace
} // namespace mfctest
