// What the desktop does to the program's windows reaches them as the window manager's own messages,
// and the caption's boxes minimise, maximise, restore and close.
#include "platform/desktop_feedback.h"

#include "wm_fixture.h"

namespace {

namespace hl = user::headless;
using wmtest::WmTest;

class DesktopFeedback : public WmTest {
protected:
    // The screen point of the caption box with this hit-test code, found along the caption's middle
    // row from the right; {-1, -1} when the caption has none.
    POINT CaptionBox(HWND h, LRESULT box)
    {
        RECT r;
        GetWindowRect(h, &r);
        for (int x = r.right - 1; x >= r.left; --x) {
            POINT p{x, r.top + 12};
            if (SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(WORD(p.x), WORD(p.y))) == box)
                return {x - 3, p.y}; // inside, away from its edge
        }
        return {-1, -1};
    }
    void ClickAt(POINT p)
    {
        hl::Click(user::MouseButton::Left, p.x, p.y);
        hl::Pump();
    }
    static RECT Rect(HWND h)
    {
        RECT r;
        GetWindowRect(h, &r);
        return r;
    }
};

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(DesktopFeedback, TheCaptionBoxesMinimiseMaximiseRestoreAndClose)
{
    HWND h = Top(20, 20, 200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const RECT normal = Rect(h);
    POINT max = CaptionBox(h, HTMAXBUTTON);
    ASSERT_GE(max.x, 0) << "an overlapped window has a maximise box";
    ASSERT_GE(CaptionBox(h, HTMINBUTTON).x, 0);
    EXPECT_LT(CaptionBox(h, HTMINBUTTON).x, max.x) << "minimise left of maximise";

    ClickAt(max);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_TRUE(Same(Rect(h), RECT{0, 0, 320, 240}));
    ClickAt(CaptionBox(h, HTMAXBUTTON)); // now the restore box
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_TRUE(Same(Rect(h), normal));
    ClickAt(CaptionBox(h, HTMINBUTTON));
    EXPECT_TRUE(IsIconic(h));
    ShowWindow(h, SW_RESTORE);
    ClickAt(CaptionBox(h, HTCLOSE));
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(DesktopFeedback, OnlyTheBoxesTheStyleAsksForAct)
{
    // A dialog's caption: the close box alone.
    HWND dialog = Top(10, 10, 200, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    EXPECT_GE(CaptionBox(dialog, HTCLOSE).x, 0);
    EXPECT_LT(CaptionBox(dialog, HTMAXBUTTON).x, 0);
    EXPECT_LT(CaptionBox(dialog, HTMINBUTTON).x, 0);
    DestroyWindow(dialog);
    // A maximise box without a minimise box: both are shown, the missing one does nothing.
    HWND h = Top(10, 10, 200, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_VISIBLE);
    POINT min = CaptionBox(h, HTMINBUTTON);
    ASSERT_GE(min.x, 0);
    ClickAt(min);
    EXPECT_FALSE(IsIconic(h));
    ClickAt(CaptionBox(h, HTMAXBUTTON));
    EXPECT_TRUE(IsZoomed(h));
}

TEST_F(DesktopFeedback, APlacementByTheDesktopIsTheWindowsOwnMoveAndSize)
{
    HWND h = Top(10, 10, 200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    watch = {WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE};
    log.clear();
    user::QueueNativePlacement(h, {30, 40, 210, 140});
    hl::Pump();
    EXPECT_TRUE(Same(Rect(h), RECT{30, 40, 210, 140}));
    EXPECT_EQ(Messages(h), (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    RECT client;
    GetClientRect(h, &client);
    ASSERT_EQ(Of(WM_SIZE).size(), 1u);
    EXPECT_EQ(LOWORD(Of(WM_SIZE)[0].lParam), client.right);
    EXPECT_EQ(HIWORD(Of(WM_SIZE)[0].lParam), client.bottom);

    // The same place again (the desktop echoing ours) changes nothing.
    log.clear();
    user::QueueNativePlacement(h, {30, 40, 210, 140});
    hl::Pump();
    EXPECT_TRUE(log.empty());

    // A maximised window placed elsewhere by the desktop is maximised no longer.
    ShowWindow(h, SW_SHOWMAXIMIZED);
    user::QueueNativePlacement(h, {0, 0, 250, 200});
    hl::Pump();
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_TRUE(Same(Rect(h), RECT{0, 0, 250, 200}));
}

TEST_F(DesktopFeedback, TheDesktopsMinimiseAndRestoreAreSystemCommands)
{
    HWND h = Top(10, 10, 200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    watch = {WM_SYSCOMMAND};
    user::QueueNativeSystemCommand(h, SC_MINIMIZE);
    hl::Pump();
    EXPECT_TRUE(IsIconic(h));
    user::QueueNativeSystemCommand(h, SC_RESTORE);
    hl::Pump();
    EXPECT_FALSE(IsIconic(h));
    ASSERT_EQ(Of(WM_SYSCOMMAND).size(), 2u) << "the program sees them as its own commands";
    EXPECT_EQ(Of(WM_SYSCOMMAND)[0].wParam, WPARAM(SC_MINIMIZE));
}

TEST_F(DesktopFeedback, MaximisedWindowsTakeTheWorkAreaAndFollowItsChanges)
{
    HWND h = Top(10, 10, 200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    user::SetWorkArea({0, 24, 320, 240}); // a panel along the top
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(Same(Rect(h), RECT{0, 24, 320, 240}));
    watch = {WM_SIZE};
    log.clear();
    user::SetWorkArea({0, 0, 320, 200}); // the panel moved to the bottom
    user::QueueDisplayChange();
    hl::Pump();
    EXPECT_TRUE(Same(Rect(h), RECT{0, 0, 320, 200}));
    EXPECT_EQ(Of(WM_SIZE).size(), 1u);
    EXPECT_TRUE(IsZoomed(h));
}

} // namespace
