// Command routing through view, document, frame and application; update handlers on popup items
// and status panes; disabled commands dropped; pane switching and the status bar command.
#include "mfc_fixture.h"

namespace mfctest {
namespace {

using RoutingTest = MfcTest;

std::vector<std::string> TakeLog()
{
    auto out = Log();
    Log().clear();
    return out;
}

TEST_F(RoutingTest, EachCommandReachesTheFirstTargetOnTheRouteThatHandlesIt)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* what;
        UINT id;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"active view", ID_VIEW_CMD, {"view top"}},
        {"the active view's document", ID_DOC_CMD, {"doc"}},
        {"frame", ID_FRAME_CMD, {"frame"}},
        {"application", ID_APP_CMD, {"app"}},
        {"nobody", ID_ORPHAN_CMD, {}},
        {"range member", ID_RANGE_FIRST + 7, {"range 7"}},
        {"range end", ID_RANGE_LAST, {"range 9"}},
    };
    for (const Case& c : cases) {
        Log().clear();
        frame->SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(TakeLog(), c.expected) << c.what;
    }
    // With the other pane active, view commands go there.
    frame->SetActiveView(frame->Pane(1));
    frame->SendMessage(WM_COMMAND, ID_VIEW_CMD, 0);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"view bottom"});
}

TEST_F(RoutingTest, PopupItemsTakeTheirStateFromUpdateHandlersAndItemsWithoutHandlerAreGreyed)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    CMenu* popup = frame->GetMenu()->GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    frame->toggled = 1;
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->m_hMenu), 0);
    struct Case {
        UINT id;
        bool greyed;
        bool checked;
    };
    const Case cases[] = {
        {ID_VIEW_CMD, false, false},  {ID_DOC_CMD, false, false},         {ID_FRAME_CMD, false, false},
        {ID_APP_CMD, false, false},   {ID_ORPHAN_CMD, true, false},       {ID_LOCKED_CMD, true, false},
        {ID_TOGGLE_CMD, false, true}, {ID_RANGE_FIRST + 3, false, false}, {ID_VIEW_STATUS_BAR, false, true},
        {ID_APP_EXIT, false, false},
    };
    for (const Case& c : cases) {
        UINT state = popup->GetMenuState(c.id, MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) != 0, c.greyed) << c.id;
        EXPECT_EQ((state & MF_CHECKED) != 0, c.checked) << c.id;
    }
    CString text;
    popup->GetMenuString(ID_TOGGLE_CMD, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Hide Thing");

    // The next opening follows the changed state: the check goes, the text changes back, and the
    // item without a handler stays grey.
    frame->toggled = 0;
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->m_hMenu), 0);
    EXPECT_EQ(popup->GetMenuState(ID_TOGGLE_CMD, MF_BYCOMMAND) & MF_CHECKED, 0u);
    popup->GetMenuString(ID_TOGGLE_CMD, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Show Thing");
    EXPECT_NE(popup->GetMenuState(ID_ORPHAN_CMD, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(RoutingTest, TheMenuBarOpensWithUpdatedItemsAndSendsTheChosenCommand)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    PumpApp();
    Log().clear();
    auto keys = [](std::initializer_list<int> vks) {
        for (int vk : vks) {
            user::headless::KeyDown(vk);
            user::headless::KeyUp(vk);
        }
    };
    // F10 opens the first menu on its first item; three steps down is the application's command.
    keys({VK_F1 + 9, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    PumpApp();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"app"});
    // One more step passes over the two items the update pass greyed (no handler; disabled by its
    // handler) and lands on the toggle.
    keys({VK_F1 + 9, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    PumpApp();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"toggle"});
    EXPECT_EQ(frame->toggled, 1);
}

TEST_F(RoutingTest, ACommandItsUpdateHandlerDisablesIsDroppedFromMenusAcceleratorsAndPages)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    // As a menu posts it.
    frame->PostMessage(WM_COMMAND, ID_LOCKED_CMD, 0);
    PumpApp();
    // As a page or script sends it.
    frame->SendMessage(WM_COMMAND, ID_LOCKED_CMD, 0);
    // As the accelerator table makes it (Ctrl+L), with the focus in a view.
    frame->Pane(1)->SetFocus();
    PressKey('L', true);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{});
    // An accelerator of an enabled command does run, so the key did reach the table.
    PressKey('F', true);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"frame"});
    // A control's notification with the same id is not checked against the update handler.
    HWND button = ::CreateWindowEx(0, WC_BUTTON, "b", WS_CHILD, 0, 0, 10, 10, frame->m_hWnd,
                                   reinterpret_cast<HMENU>(uintptr_t(ID_LOCKED_CMD)), nullptr, nullptr);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(ID_LOCKED_CMD), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"locked ran"});
}

TEST_F(RoutingTest, StatusPanesAreMeasuredFromIndicatorsAndUpdatedAtIdle)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    CStatusBar& bar = frame->status;
    ASSERT_EQ(bar.GetCount(), 3);
    // Widths come from the indicator strings in the bar's font.
    UINT id, style;
    int width;
    bar.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(id, ID_INDICATOR_TEST);
    EXPECT_EQ(width, bar.PaneWidthFor("99c99c N  999c99c W"));
    int deadWidth;
    bar.GetPaneInfo(2, id, style, deadWidth);
    EXPECT_EQ(deadWidth, bar.PaneWidthFor("DEAD"));
    EXPECT_GT(width, deadWidth);
    RECT r1, r2, client;
    bar.GetItemRect(1, &r1);
    bar.GetItemRect(2, &r2);
    bar.GetClientRect(&client);
    EXPECT_EQ(r2.right, client.right);
    EXPECT_EQ(r2.left, r1.right);
    EXPECT_EQ(r1.right - r1.left, width);
    // The panes start with their indicator text; the idle pass runs the update handlers.
    EXPECT_STREQ(bar.GetPaneText(1), "99c99c N  999c99c W");
    app.OnIdle(0);
    EXPECT_STREQ(bar.GetPaneText(1), "pane 1");
    app.OnIdle(0);
    EXPECT_STREQ(bar.GetPaneText(1), "pane 2");
    // A pane nobody updates is disabled: its text is not shown.
    EXPECT_NE(bar.GetPaneStyle(2) & SBPS_DISABLED, 0u);
    char shown[64] = "x";
    bar.SendMessage(SB_GETTEXT, 2, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, "");
}

TEST_F(RoutingTest, TheMessagePaneShowsReadyAndTheFramesMessages)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    PumpApp();
    EXPECT_STREQ(frame->status.GetPaneText(0), "Ready");
    frame->SetMessageText("Loading globe");
    EXPECT_STREQ(frame->status.GetPaneText(0), "Loading globe");
    frame->SendMessage(WM_EXITMENULOOP, FALSE, 0);
    EXPECT_STREQ(frame->status.GetPaneText(0), "Ready");
}

TEST_F(RoutingTest, TheMessagePaneShowsTheHighlightedCommandsPromptAndReadyAfterTheMenu)
{
    mfc::RegisterString(ID_VIEW_CMD, "Shows the view\nView");
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    PumpApp();
    // F10 opens the first menu on "View" (the program's prompt); Down reaches "Doc" (no string);
    // Up twice wraps to "Exit" and "Status Bar" (the framework's prompts).
    for (int vk : {VK_F1 + 9, VK_DOWN, VK_UP, VK_UP, VK_UP, VK_ESCAPE}) {
        user::headless::KeyDown(vk);
        user::headless::KeyUp(vk);
    }
    PumpApp();
    EXPECT_EQ(frame->prompts, (std::vector<std::string>{"Shows the view", "", "Shows the view",
                                                        "Quits the application", "Shows or hides the status bar"}));
    EXPECT_STREQ(frame->status.GetPaneText(0), "Ready");
}

TEST_F(RoutingTest, F6AndShiftF6MoveTheActiveViewAlongThePanes)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetActiveView(), frame->Pane(0));
    PressKey(VK_F1 + 5);
    EXPECT_EQ(frame->GetActiveView(), frame->Pane(1));
    EXPECT_EQ(::GetFocus(), frame->Pane(1)->m_hWnd);
    PressKey(VK_F1 + 5);
    EXPECT_EQ(frame->GetActiveView(), frame->Pane(0)) << "wraps around";
    PressKey(VK_F1 + 5, false, true);
    EXPECT_EQ(frame->GetActiveView(), frame->Pane(1));
}

TEST_F(RoutingTest, TheStatusBarCommandShowsAndHidesTheBarAndTheLayoutFollows)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    RECT client, splitter;
    frame->GetClientRect(&client);
    frame->splitter.GetWindowRect(&splitter);
    EXPECT_EQ(splitter.bottom - splitter.top, client.bottom - 20);
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_FALSE(frame->status.IsWindowVisible());
    frame->splitter.GetWindowRect(&splitter);
    EXPECT_EQ(splitter.bottom - splitter.top, client.bottom);
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR, 0);
    EXPECT_TRUE(frame->status.IsWindowVisible());
}

TEST_F(RoutingTest, ExitClosesTheMainFrameWhichEndsTheLoop)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    frame->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
    int code = app.Run();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(g_liveFrames, 0);
    EXPECT_EQ(g_liveViews, 0);
    EXPECT_EQ(g_liveDocs, 0);
    EXPECT_EQ(user::headless::DryRuns(), 0) << "the loop ended on WM_QUIT, not on an empty queue";
}

TEST_F(RoutingTest, MessageBoxesTakeTheApplicationTitleAsCaption)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    user::headless::ClearMessageBoxes();
    AfxMessageBox("Layout file \"LayOut.txt\" not found");
    frame->MessageBox("Error while parsing layout.txt", nullptr, MB_ICONHAND);
    const auto& boxes = user::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Orbit Test");
    EXPECT_EQ(boxes[0].owner, frame->m_hWnd);
    EXPECT_EQ(boxes[1].caption, "Orbit Test");
    EXPECT_EQ(boxes[1].type, MB_ICONHAND);
}

// A frame whose client area cannot be built, as with a layout error.
class BrokenFrame : public CFrameWnd {
public:
    BrokenFrame() { ++g_liveFrames; }
    ~BrokenFrame() override { --g_liveFrames; }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override
    {
        MessageBox("Error while parsing layout.txt", nullptr, MB_ICONHAND);
        return FALSE;
    }
};

TEST_F(RoutingTest, AFrameWhoseClientCannotBeBuiltFailsToLoadAndGoesAway)
{
    RegisterFrameResources();
    user::headless::ClearMessageBoxes();
    auto* frame = new BrokenFrame;
    app.m_pMainWnd = frame;
    EXPECT_FALSE(frame->LoadFrame(kFrameResource));
    EXPECT_EQ(g_liveFrames, 0) << "the frame object deleted itself with its window";
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    ASSERT_EQ(user::headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(user::headless::MessageBoxes()[0].caption, "Orbit Test");
}

TEST_F(RoutingTest, TheWaitCursorNestsAndWinsOverWindowCursors)
{
    TestFrame* frame = MakeFrame();
    ASSERT_NE(frame, nullptr);
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
        }
        EXPECT_EQ(user::StandardCursorId(user::headless::CurrentCursor()),
                  user::StandardCursorId(::LoadCursor(nullptr, IDC_WAIT)));
        // A window asked for its cursor keeps the wait cursor while it is on.
        frame->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(frame->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(user::StandardCursorId(user::headless::CurrentCursor()),
                  user::StandardCursorId(::LoadCursor(nullptr, IDC_WAIT)));
    }
    EXPECT_EQ(user::StandardCursorId(user::headless::CurrentCursor()),
              user::StandardCursorId(::LoadCursor(nullptr, IDC_ARROW)));
}

} // namespace
} // namespace mfctest
