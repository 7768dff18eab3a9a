// Mouse and key input: routing, capture, double clicks, hit testing, activation, focus and keys.
#include "wm_fixture.h"

#include "platform/clock.h"

using namespace wmtest;
using user::MouseButton;
namespace hl = user::headless;

namespace {

class Input : public WmTest {
protected:
    std::vector<Entry> Mouse() const
    {
        std::vector<Entry> out;
        for (const Entry& e : log)
            if ((e.message >= WM_MOUSEFIRST && e.message <= WM_MOUSELAST) ||
                (e.message >= WM_NCMOUSEMOVE && e.message <= WM_NCMBUTTONDBLCLK))
                out.push_back(e);
        return out;
    }
    static POINT Pt(LPARAM l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }
};

TEST_F(Input, TheCaptureWindowGetsTheMouseOutsideItselfWithSignedClientCoordinates)
{
    HWND a = Top(100, 100, 50, 50);
    HWND b = Top(10, 10, 40, 40);
    handlers[WM_LBUTTONDOWN] = [](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        SetCapture(h);
        return 0;
    };
    handlers[WM_LBUTTONUP] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        ReleaseCapture();
        return 0;
    };
    hl::Pump();
    log.clear();
    // Press, then moves over b and off the screen, then release over b: all of it goes to a.
    hl::MouseDown(MouseButton::Left, 110, 120);
    hl::MouseMove(20, 20);
    hl::MouseMove(-5, 90);
    hl::MouseUp(MouseButton::Left, 20, 20);
    hl::MouseMove(21, 21); // no capture now: b
    hl::Pump();
    auto m = Mouse();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0], (Entry{a, WM_LBUTTONDOWN}));
    EXPECT_EQ(m[0].wParam, MK_LBUTTON);
    EXPECT_EQ(Pt(m[0].lParam), (POINT{10, 20}));
    EXPECT_EQ(m[1], (Entry{a, WM_MOUSEMOVE}));
    EXPECT_EQ(Pt(m[1].lParam), (POINT{-80, -80}));
    EXPECT_EQ(m[1].wParam, MK_LBUTTON);
    EXPECT_EQ(Pt(m[2].lParam), (POINT{-105, -10}));
    EXPECT_EQ(m[3], (Entry{a, WM_LBUTTONUP}));
    EXPECT_EQ(m[3].wParam, 0u);
    EXPECT_EQ(m[4], (Entry{b, WM_MOUSEMOVE}));
    EXPECT_EQ(GetCapture(), nullptr);
    // Taking the capture away tells the window that had it.
    SetCapture(a);
    log.clear();
    SetCapture(b);
    ASSERT_EQ(Of(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(Of(WM_CAPTURECHANGED)[0].hwnd, a);
    EXPECT_EQ(Of(WM_CAPTURECHANGED)[0].lParam, reinterpret_cast<LPARAM>(b));
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskForThem)
{
    HWND dbl = Top(0, 0, 50, 50, WS_POPUP | WS_VISIBLE, 0, "Rec");
    HWND plain = Top(100, 0, 50, 50, WS_POPUP | WS_VISIBLE, 0, "RecNoDbl");
    hl::Pump();
    struct Case {
        HWND h;
        int x;
        int secondDx; // distance of the second click
        int waitMs;   // between the clicks
        UINT second;  // what the second press becomes
    };
    const Case cases[] = {
        {dbl, 10, 0, 100, WM_LBUTTONDBLCLK},  {dbl, 10, 2, 500, WM_LBUTTONDBLCLK}, // within time and distance
        {dbl, 10, 0, 501, WM_LBUTTONDOWN},                                         // too late
        {dbl, 10, 3, 100, WM_LBUTTONDOWN},                                         // too far
        {plain, 110, 0, 100, WM_LBUTTONDOWN},                                      // the class did not ask
    };
    for (const Case& c : cases) {
        log.clear();
        hl::Click(MouseButton::Left, c.x, 10);
        hl::Pump();
        platform_clock::Advance(uint64_t(c.waitMs));
        hl::Click(MouseButton::Left, c.x + c.secondDx, 10);
        hl::Pump();
        auto presses = Mouse();
        ASSERT_EQ(presses.size(), 4u);
        EXPECT_EQ(presses[0].message, UINT(WM_LBUTTONDOWN));
        EXPECT_EQ(presses[2].message, c.second) << "case x=" << c.x << " dx=" << c.secondDx << " wait=" << c.waitMs;
        EXPECT_EQ(presses[2].hwnd, c.h);
        platform_clock::Advance(1000);
    }
    // A third quick click after a double click starts again.
    log.clear();
    for (int i = 0; i < 3; ++i)
        hl::Click(MouseButton::Left, 10, 10);
    hl::Pump();
    auto presses = Mouse();
    ASSERT_EQ(presses.size(), 6u);
    EXPECT_EQ(presses[2].message, UINT(WM_LBUTTONDBLCLK));
    EXPECT_EQ(presses[4].message, UINT(WM_LBUTTONDOWN));
}

TEST_F(Input, HitTestingPassesThroughTransparentWindowsAndRegionHoles)
{
    HWND back = Top(0, 0, 200, 200);
    HWND parent = Top(20, 20, 100, 100);
    HWND below = Child(parent, 0, 0, 60, 60, WS_CHILD | WS_VISIBLE, 1);
    HWND glass = Child(parent, 0, 0, 60, 60, WS_CHILD | WS_VISIBLE, 2); // created later: lower in z order
    SetWindowPos(glass, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND tip = Top(150, 150, 40, 40, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    handlers[WM_NCHITTEST] = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (h == glass || h == tip)
            return HTTRANSPARENT;
        return DefWindowProc(h, m, w, l);
    };
    // A window region with a hole: a 20x20 square cut out of the parent's middle.
    HRGN shape = CreateRectRgn(0, 0, 100, 100);
    HRGN hole = CreateRectRgn(70, 70, 90, 90);
    CombineRgn(shape, shape, hole, RGN_DIFF);
    DeleteObject(hole);
    SetWindowRgn(parent, shape, TRUE);

    EXPECT_EQ(WindowFromPoint({30, 30}), below); // through the transparent child to its sibling
    EXPECT_EQ(WindowFromPoint({95, 95}), back);  // through the hole to the window behind
    EXPECT_EQ(WindowFromPoint({85, 50}), parent);
    EXPECT_EQ(WindowFromPoint({160, 160}), back); // through the transparent topmost tool window
    EXPECT_EQ(WindowFromPoint({250, 50}), nullptr);

    // A child with a region lets the parent have its holes.
    HRGN small = CreateRectRgn(0, 0, 10, 10);
    SetWindowRgn(below, small, TRUE);
    EXPECT_EQ(WindowFromPoint({30, 30}), parent);
    EXPECT_EQ(WindowFromPoint({25, 25}), below);

    // Clicks go the same way (the last one activates the window behind, which comes forward).
    hl::Pump();
    log.clear();
    hl::Click(MouseButton::Left, 25, 25);
    hl::Click(MouseButton::Left, 95, 95);
    hl::Pump();
    auto m = Mouse();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].hwnd, below);
    EXPECT_EQ(Pt(m[0].lParam), (POINT{5, 5}));
    EXPECT_EQ(m[2].hwnd, back);
    EXPECT_EQ(GetTopWindow(nullptr), tip); // the topmost band stays above
}

TEST_F(Input, DisabledWindowsDoNotTakeTheMouse)
{
    HWND top = Top(0, 0, 100, 100);
    HWND child = Child(top, 10, 10, 20, 20);
    EnableWindow(child, FALSE);
    hl::Pump();
    log.clear();
    hl::Click(MouseButton::Left, 15, 15);
    hl::Pump();
    ASSERT_EQ(Mouse().size(), 2u);
    EXPECT_EQ(Mouse()[0].hwnd, top); // the parent under the disabled child
    EnableWindow(top, FALSE);
    log.clear();
    hl::Click(MouseButton::Left, 50, 50);
    hl::Pump();
    EXPECT_TRUE(Mouse().empty());
}

TEST_F(Input, NonClientPressesComeWithTheHitTestCodeAndScreenPoint)
{
    HWND h = Top(10, 10, 100, 100, WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL);
    SetScrollRange(h, SB_VERT, 0, 10, FALSE);
    handlers[WM_NCLBUTTONDOWN] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 0; };
    hl::Pump();
    log.clear();
    hl::MouseDown(MouseButton::Left, 100, 50); // on the scroll bar
    hl::MouseDown(MouseButton::Left, 10, 50);  // on the border
    hl::Pump();
    auto m = Mouse();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].message, UINT(WM_NCLBUTTONDOWN));
    EXPECT_EQ(LRESULT(m[0].wParam), HTVSCROLL);
    EXPECT_EQ(Pt(m[0].lParam), (POINT{100, 50}));
    EXPECT_EQ(LRESULT(m[1].wParam), HTBORDER);
}

TEST_F(Input, ClickingActivatesUnlessTheWindowDeclines)
{
    HWND a = Top(0, 0, 50, 50);
    HWND b = Top(100, 0, 50, 50);
    EXPECT_EQ(GetActiveWindow(), b);
    hl::Click(MouseButton::Left, 10, 10);
    hl::Pump();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    HWND top = GetTopWindow(nullptr);
    EXPECT_EQ(top, a);
    handlers[WM_MOUSEACTIVATE] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return MA_NOACTIVATEANDEAT;
    };
    log.clear();
    hl::Click(MouseButton::Left, 110, 10);
    hl::Pump();
    EXPECT_EQ(GetActiveWindow(), a);
    auto m = Mouse();
    ASSERT_EQ(m.size(), 1u); // the press was eaten, the release arrives
    EXPECT_EQ(m[0].message, UINT(WM_LBUTTONUP));
}

TEST_F(Input, KeysGoToTheFocusAndTranslateIntoCharacters)
{
    HWND top = Top(0, 0, 100, 100);
    HWND edit = Child(top, 0, 0, 50, 20);
    SetFocus(edit);
    SHORT shiftSeen = 0;
    handlers[WM_KEYDOWN] = [&](HWND, UINT, WPARAM vk, LPARAM) -> std::optional<LRESULT> {
        if (vk == 'B')
            shiftSeen = GetKeyState(VK_SHIFT);
        return 0;
    };
    watch = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY};
    hl::Pump();
    log.clear();
    hl::KeyDown('A');
    hl::KeyUp('A');
    hl::KeyDown(VK_SHIFT);
    hl::KeyDown('B');
    hl::KeyUp('B');
    hl::KeyUp(VK_SHIFT);
    hl::KeyDown('C', "\xE7"); // the backend knows the layout: c cedilla
    hl::Pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Entry& e : log) {
        EXPECT_EQ(e.hwnd, edit);
        got.push_back({e.message, e.wParam});
    }
    EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'},
                                                         {WM_CHAR, 'a'},
                                                         {WM_KEYUP, 'A'},
                                                         {WM_KEYDOWN, VK_SHIFT},
                                                         {WM_KEYDOWN, 'B'},
                                                         {WM_CHAR, 'B'},
                                                         {WM_KEYUP, 'B'},
                                                         {WM_KEYUP, VK_SHIFT},
                                                         {WM_KEYDOWN, 'C'},
                                                         {WM_CHAR, 0xE7}}));
    EXPECT_TRUE(shiftSeen & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);

    // Alt+F4 closes the top-level window through SC_CLOSE.
    log.clear();
    hl::KeyDown(VK_MENU);
    hl::KeyDown(VK_F4);
    hl::Pump();
    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(Of(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(Of(WM_SYSCOMMAND)[0].wParam & 0xFFF0, SC_CLOSE);
}

TEST_F(Input, FocusChangesTellBothWindows)
{
    HWND top = Top(0, 0, 100, 100);
    HWND a = Child(top, 0, 0, 10, 10);
    HWND b = Child(top, 20, 0, 10, 10);
    SetFocus(a);
    watch = {WM_SETFOCUS, WM_KILLFOCUS};
    log.clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(log, (std::vector<Entry>{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
    EXPECT_EQ(Of(WM_KILLFOCUS)[0].wParam, WPARAM(b));
    // Destroying the focus window gives the focus to its parent.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(Input, TheWheelGoesToTheFocusAndClimbsToItsParent)
{
    HWND top = Top(0, 0, 100, 100);
    HWND child = Child(top, 0, 0, 10, 10);
    SetFocus(child);
    hl::Pump();
    log.clear();
    hl::Wheel(-120, 50, 50);
    hl::Pump();
    auto wheel = Of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(wheel[0].hwnd, child);
    EXPECT_EQ(wheel[1].hwnd, top);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -120);
    EXPECT_EQ(Pt(wheel[0].lParam), (POINT{50, 50})); // screen coordinates
}

TEST_F(Input, TheClassCursorIsSetOverTheClientAreaAndParentsMayOverride)
{
    HWND top = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_THICKFRAME);
    HWND child = Child(top, 10, 10, 20, 20);
    hl::MouseMove(50, 50);
    hl::Pump();
    EXPECT_EQ(hl::CurrentCursor(), LoadCursor(nullptr, IDC_ARROW));
    hl::MouseMove(1, 50);
    hl::Pump();
    EXPECT_EQ(hl::CurrentCursor(), LoadCursor(nullptr, IDC_SIZEWE));
    handlers[WM_SETCURSOR] = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (h == top && LOWORD(uintptr_t(l)) == HTCLIENT) {
            SetCursor(LoadCursor(nullptr, IDC_CROSS));
            return TRUE;
        }
        return DefWindowProc(h, m, w, l);
    };
    hl::MouseMove(15, 15);
    hl::Pump();
    EXPECT_EQ(hl::CurrentCursor(), LoadCursor(nullptr, IDC_CROSS));
    (void)child;
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p, (POINT{15, 15}));
}

// A parent that destroys itself and its child while asked for the cursor: the child's default
// handling must not read the freed window afterwards (the address checker sees any such read).
TEST_F(Input, AParentDestroyedWhileSettingTheCursorEndsTheChildsHandling)
{
    HWND top = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND child = Child(top, 10, 10, 20, 20);
    handlers[WM_SETCURSOR] = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (h == top) {
            DestroyWindow(top);
            return FALSE; // not handled: the child goes on with its own default handling
        }
        return DefWindowProc(h, m, w, l);
    };
    hl::MouseMove(15, 15);
    hl::Pump();
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
}

} // namespace

namespace {

class AppActivation : public WmTest {};

TEST_F(AppActivation, LosingTheUserTakesActivationAndFocusAndComingBackRestoresThem)
{
    HWND top = Top(0, 0, 100, 100);
    HWND child = Child(top, 0, 0, 10, 10);
    SetFocus(child);
    watch = {WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS};
    log.clear();
    user::QueueAppActivation(false);
    hl::Pump();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(log, (std::vector<Entry>{{top, WM_ACTIVATE}, {child, WM_KILLFOCUS}}));
    EXPECT_EQ(LOWORD(log[0].wParam), WA_INACTIVE);
    log.clear();
    user::QueueAppActivation(true, top);
    hl::Pump();
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);
    EXPECT_EQ(log, (std::vector<Entry>{{top, WM_ACTIVATE}, {top, WM_SETFOCUS}}));
}

} // namespace
