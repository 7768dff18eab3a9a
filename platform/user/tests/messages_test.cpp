// Window lifetime, message order, sending, posting, retrieving, modal loops and timers.
#include "wm_fixture.h"

#include "platform/clock.h"

#include <set>

using namespace wmtest;
using user::headless::Pump;

namespace {

class Queue : public WmTest {};

TEST_F(Queue, CreateShowSizeAndDestroyArriveInOrder)
{
    // Creation sends WM_SIZE and WM_MOVE right after WM_CREATE and before the window is shown;
    // activation and focus fall between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
    watch = {WM_NCCREATE,   WM_NCCALCSIZE,        WM_CREATE,           WM_SIZE,       WM_MOVE,
             WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE,
             WM_SETFOCUS,   WM_KILLFOCUS,         WM_DESTROY,          WM_NCDESTROY};
    HWND h = Top(10, 20, 100, 80, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(h);
    EXPECT_EQ(Messages(),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                 WM_WINDOWPOSCHANGING, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);

    // Moving and sizing: WM_MOVE only when it moved, WM_SIZE only when it changed size.
    log.clear();
    // The size goes from 100x80 to 120x90 with SWP_NOMOVE, so WM_NCCALCSIZE and WM_SIZE come but
    // no WM_MOVE.
    SetWindowPos(h, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}));
    log.clear();
    // Same 120x90 size at a new place: WM_MOVE comes, with no WM_NCCALCSIZE and no WM_SIZE.
    MoveWindow(h, 5, 6, 120, 90, TRUE);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    RECT r;
    GetWindowRect(h, &r);
    // Right is 5 + 120 = 125 and bottom is 6 + 90 = 96.
    EXPECT_EQ(r, (RECT{5, 6, 125, 96}));

    // Children: WM_DESTROY from the parent down, WM_NCDESTROY from the children up.
    HWND a = Child(h, 0, 0, 10, 10);
    HWND b = Child(h, 10, 0, 10, 10);
    // g is a grandchild under b, so the destroy order below shows depth as well as creation order.
    HWND g = Child(b, 0, 0, 5, 5);
    watch = {WM_DESTROY, WM_NCDESTROY};
    log.clear();
    EXPECT_TRUE(DestroyWindow(h));
    // WM_DESTROY walks down depth first (h, a, b, g); WM_NCDESTROY goes leaves first, so g comes
    // before b and h comes last.
    EXPECT_EQ(log, (std::vector<Entry>{{h, WM_DESTROY},
                                       {a, WM_DESTROY},
                                       {b, WM_DESTROY},
                                       {g, WM_DESTROY},
                                       {a, WM_NCDESTROY},
                                       {g, WM_NCDESTROY},
                                       {b, WM_NCDESTROY},
                                       {h, WM_NCDESTROY}}));
    for (HWND gone : {h, a, b, g})
        EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    // A second destroy fails, and sending to the dead handle returns 0 without calling any
    // procedure.
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
}

TEST_F(Queue, HidingAndShowingSendShowWindowOnlyOnChange)
{
    HWND h = Top(0, 0, 50, 50, WS_POPUP);
    watch = {WM_SHOWWINDOW, WM_WINDOWPOSCHANGED};
    log.clear();
    // The window was made without WS_VISIBLE: ShowWindow returns the earlier visibility, and
    // hiding a hidden window sends nothing.
    EXPECT_FALSE(ShowWindow(h, SW_HIDE));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetActiveWindow(), nullptr); // SW_SHOWNA does not activate
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    // Each real change sends WM_SHOWWINDOW and then WM_WINDOWPOSCHANGED; the second WM_SHOWWINDOW
    // carries FALSE for the hide.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGED, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED}));
    EXPECT_EQ(Of(WM_SHOWWINDOW)[1].wParam, WPARAM(FALSE));

    // A hidden parent hides its children without changing their own style.
    HWND c = Child(h, 0, 0, 10, 10);
    EXPECT_FALSE(IsWindowVisible(c));
    EXPECT_TRUE(GetWindowLong(c, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(Queue, CreationRefusedByTheWindowLeavesNoWindow)
{
    // Returning -1 from WM_CREATE makes creation fail, yet the half-made window still gets
    // WM_DESTROY and WM_NCDESTROY.
    handlers[WM_CREATE] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return -1; };
    watch = {WM_CREATE, WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(Top(0, 0, 10, 10), nullptr);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    // WS_CHILD with no parent is refused, just as an unknown class is.
    EXPECT_EQ(CreateWindowEx(0, "Rec", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    // The class cannot go while it has windows, and can afterwards.
    handlers.clear();
    HWND h = Top(0, 0, 10, 10);
    // Class names match without regard to case, so "rec" and "REC" both name "Rec"; the first call
    // fails only because h still lives.
    EXPECT_FALSE(UnregisterClass("rec", nullptr));
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass("REC", nullptr));
}

TEST_F(Queue, ClassesRegisteredAndUnregisteredForEverKeepGettingAtoms)
{
    // More registrations than the atom range holds: an atom is not given out twice before the
    // range wraps, and after the wrap freed atoms come back.
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "Passing";
    std::set<ATOM> seen;
    // There are 0x4000 + 10 rounds against the 0x4000 atoms from 0xC000 up, so the range must
    // wrap; every atom must still be at least 0xC000.
    for (int i = 0; i < 0x4000 + 10; ++i) {
        ATOM atom = RegisterClass(&wc);
        ASSERT_GE(atom, 0xC000) << i;
        if (i < 0x3F00) { // the fixture's and the system's classes hold a few atoms of the range
            ASSERT_TRUE(seen.insert(atom).second) << i;
        }
        ASSERT_TRUE(UnregisterClass("Passing", nullptr)) << i;
    }
    // A class that lives through a whole wrap keeps its atom to itself.
    ATOM kept = RegisterClass(&wc);
    ASSERT_NE(kept, 0);
    wc.lpszClassName = "Other";
    for (int i = 0; i < 0x4000; ++i) {
        ATOM atom = RegisterClass(&wc);
        ASSERT_NE(atom, 0) << i;
        ASSERT_NE(atom, kept) << i;
        ASSERT_TRUE(UnregisterClass("Other", nullptr)) << i;
    }
    // The atom cast to a pointer value names the class, so creation by atom must find "Passing".
    LPCSTR byAtom = reinterpret_cast<LPCSTR>(uintptr_t(kept));
    HWND h = CreateWindowEx(0, byAtom, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    char name[16] = {};
    GetClassName(h, name, sizeof name);
    EXPECT_STREQ(name, "Passing");
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass("Passing", nullptr));
}

TEST_F(Queue, SendIsReentrantAndSurvivesDestructionInsideTheHandler)
{
    HWND a = Top(0, 0, 10, 10, WS_POPUP);
    HWND b = Top(20, 0, 10, 10, WS_POPUP);
    std::vector<std::string> trace;
    // Sends bounce between a and b up to depth 3, and each level adds 10 to the inner result:
    // depth 3 returns 10, so depth 0 returns 40.
    handlers[WM_USER] = [&](HWND h, UINT, WPARAM depth, LPARAM) -> std::optional<LRESULT> {
        trace.push_back("enter " + std::to_string(depth) + (h == a ? "a" : "b"));
        LRESULT inner = 0;
        if (depth < 3)
            inner = SendMessage(h == a ? b : a, WM_USER, depth + 1, 0);
        trace.push_back("leave " + std::to_string(depth));
        return inner + 10;
    };
    EXPECT_EQ(SendMessage(a, WM_USER, 0, 0), 40);
    EXPECT_EQ(trace, (std::vector<std::string>{"enter 0a", "enter 1b", "enter 2a", "enter 3b", "leave 3", "leave 2",
                                               "leave 1", "leave 0"}));

    // A handler that destroys its own window still has its 5 returned by SendMessage; after that,
    // sends to the dead handle return 0.
    handlers[WM_USER + 1] = [](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        DestroyWindow(h);
        return 5;
    };
    EXPECT_EQ(SendMessage(a, WM_USER + 1, 0, 0), 5);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(SendMessage(a, WM_USER + 1, 0, 0), 0);
}

TEST_F(Queue, PeekTakesPostedMessagesInOrderThroughFilters)
{
    HWND parent = Top(0, 0, 50, 50, WS_POPUP);
    HWND child = Child(parent, 0, 0, 5, 5);
    HWND other = Top(60, 0, 10, 10, WS_POPUP);
    PostMessage(parent, WM_USER + 1, 1, 0);
    PostMessage(other, WM_USER + 2, 2, 0);
    PostMessage(child, WM_USER + 3, 3, 0);
    PostMessage(nullptr, WM_USER + 4, 4, 0); // a thread message
    PostMessage(parent, WM_USER + 5, 5, 0);

    MSG m;
    // Looking does not take.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 1u);
    // A window filter covers the window and its children.
    std::vector<WPARAM> got;
    // The filter on parent takes parent's and child's messages in post order, 1, 3 and 5, and
    // leaves 2 and 4.
    while (PeekMessage(&m, parent, 0, 0, PM_REMOVE))
        got.push_back(m.wParam);
    EXPECT_EQ(got, (std::vector<WPARAM>{1, 3, 5}));
    // Thread messages only.
    ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 4u);
    EXPECT_EQ(m.hwnd, nullptr);
    // A range that excludes the last one.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 10, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(m.hwnd, other);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, PostedComeBeforeInputBeforePaintBeforeTimers)
{
    HWND h = Top(0, 0, 50, 50); // visible: a paint is pending
    SetTimer(h, 9, 10, nullptr);
    // The timer is due first (20 ms past a 10 ms period) and the mouse move is queued before the
    // post, yet the expected order is posted, input, paint, timer.
    platform_clock::Advance(20);
    user::headless::MouseMove(5, 5);
    PostMessage(h, WM_USER, 0, 0);
    std::vector<UINT> order;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        // WM_SETCURSOR also comes along with the mouse move; it is skipped so that only the four
        // kinds are compared.
        if (m.message == WM_SETCURSOR)
            continue;
        order.push_back(m.message);
        DispatchMessage(&m);
        // The loop stops at the first WM_TIMER, since the order up to it is all that is checked.
        if (m.message == WM_TIMER)
            break;
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

TEST_F(Queue, QuitSeenInsideNestedModalLoopsEndsThemAllAndReachesTheOuterLoop)
{
    HWND h = Top(0, 0, 50, 50, WS_POPUP);
    int depthReached = 0;
    std::vector<int> leftAt;
    // A loop that pumps while it waits, leaving WM_QUIT queued for the loop outside it.
    handlers[WM_USER] = [&](HWND hwnd, UINT, WPARAM depth, LPARAM) -> std::optional<LRESULT> {
        // Each depth posts the next one, and depth 2 posts the quit; each level then runs its own
        // pump, so depth 1 runs inside depth 0 and depth 2 inside depth 1.
        depthReached = std::max(depthReached, int(depth));
        if (depth < 2)
            PostMessage(hwnd, WM_USER, depth + 1, 0);
        else
            PostQuitMessage(3);
        for (int pass = 0; pass < 100; ++pass) {
            MSG m;
            // Peeking first without removal means WM_QUIT is never taken here, so each level
            // returns and leaves it queued for the level outside; that gives leftAt the order 2,
            // 1, 0.
            while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
                if (m.message == WM_QUIT) {
                    leftAt.push_back(int(depth));
                    return 0;
                }
                PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
        return 0;
    };
    // A caption drag's modal loop nested in there too: our own loops put WM_QUIT back.
    PostMessage(h, WM_USER, 0, 0);
    MSG m;
    int dispatched = 0;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        DispatchMessage(&m);
        ++dispatched;
    }
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(depthReached, 2);
    EXPECT_EQ(leftAt, (std::vector<int>{2, 1, 0}));
    // The outer loop dispatched only the depth 0 message; its GetMessage then took WM_QUIT with
    // the code 3, which leaves no quit pending.
    EXPECT_EQ(dispatched, 1);
    EXPECT_FALSE(user::headless::QuitPosted());
}

TEST_F(Queue, QuitInsideTheWindowManagersOwnModalLoopIsPostedAgain)
{
    HWND h = Top(10, 10, 100, 80, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    SetTimer(h, 1, 50, nullptr);
    bool inMoveLoop = false;
    handlers[WM_ENTERSIZEMOVE] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        inMoveLoop = true;
        return 0;
    };
    handlers[WM_TIMER] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (inMoveLoop)
            PostQuitMessage(8);
        return 0;
    };
    // Press on the caption and never release: the move loop runs until WM_QUIT.
    user::headless::MouseDown(user::MouseButton::Left, 40, 18);
    MSG m;
    BOOL r;
    while ((r = GetMessage(&m, nullptr, 0, 0)) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(inMoveLoop);
    EXPECT_EQ(m.wParam, 8u);
    EXPECT_EQ(GetCapture(), nullptr);
    // GetMessage never ran out of work here: the timer kept messages coming until the quit.
    EXPECT_EQ(user::headless::DryRuns(), 0);
}

TEST_F(Queue, TimersFireOnTheFakeClockAndCanBeReplacedOrKilledInTheirHandler)
{
    HWND h = Top(0, 0, 10, 10, WS_POPUP);
    std::vector<std::pair<UINT_PTR, DWORD>> ticks;
    DWORD start = GetTickCount();
    handlers[WM_TIMER] = [&](HWND hwnd, UINT, WPARAM id, LPARAM) -> std::optional<LRESULT> {
        // GetMessageTime gives the fake-clock time of each tick, measured from start.
        ticks.push_back({id, DWORD(GetMessageTime()) - start});
        if (id == 1 && ticks.size() == 1)
            SetTimer(hwnd, 1, 250, nullptr); // replaced: counted again from now
        if (id == 2 && std::count_if(ticks.begin(), ticks.end(), [](auto& t) { return t.first == 2; }) == 2)
            KillTimer(hwnd, 2);
        return 0;
    };
    EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 1u);
    EXPECT_EQ(SetTimer(h, 2, 150, nullptr), 2u);
    user::headless::Advance(1000);
    EXPECT_EQ(ticks,
              (std::vector<std::pair<UINT_PTR, DWORD>>{{1, 100}, {2, 150}, {2, 300}, {1, 350}, {1, 600}, {1, 850}}));
    // Timer 2 is already gone, so killing it again fails.
    EXPECT_FALSE(KillTimer(h, 2));
    EXPECT_TRUE(KillTimer(h, 1));

    // A late timer fires once, not once for every period missed.
    ticks.clear();
    SetTimer(h, 3, 100, nullptr);
    // Ten periods pass without pumping, yet one Pump delivers a single tick.
    platform_clock::Advance(1000);
    Pump();
    EXPECT_EQ(ticks.size(), 1u);
    // Timers go with their window.
    DestroyWindow(h);
    platform_clock::Advance(1000);
    // Destroying h took timer 3 with it, so Pump reports nothing.
    EXPECT_EQ(Pump(), 0);
}

int g_callbackTicks = 0;
// Counts its calls and kills its own timer on the second, through a null window and the id it was
// given.
void CountTick(HWND, UINT, UINT_PTR id, DWORD)
{
    ++g_callbackTicks;
    if (g_callbackTicks == 2)
        KillTimer(nullptr, id);
}

TEST_F(Queue, TimerCallbacksWithoutAWindowGetTheirOwnIds)
{
    g_callbackTicks = 0;
    // With a null window the id argument 0 is not used; each call gets a fresh nonzero id, so a
    // and b differ.
    UINT_PTR a = SetTimer(nullptr, 0, 100, &CountTick);
    UINT_PTR b = SetTimer(nullptr, 0, 100, nullptr);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    KillTimer(nullptr, b);
    user::headless::Advance(1000);
    // At a 100 ms period, 1000 ms would give ten calls, but CountTick stops its timer after two; b
    // was killed before it fired.
    EXPECT_EQ(g_callbackTicks, 2);
}

TEST_F(Queue, AClockStepLetsALoopThatWaitsOnTheTimeEnd)
{
    // With a 10 ms step the 3000 ms wait ends after 300 passes, one step per pass.
    user::headless::SetClockStep(10);
    DWORD start = GetTickCount();
    int passes = 0;
    MSG m;
    while (GetTickCount() - start < 3000) { // as a splash screen waits
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        ++passes;
    }
    EXPECT_EQ(passes, 300);

    // The test's own pump does not step, so a timer shorter than the step cannot keep it going.
    HWND h = Top(0, 0, 10, 10, WS_POPUP);
    SetTimer(h, 1, 10, nullptr);
    platform_clock::Advance(10);
    // The one due tick is handled, and Pump then stops, since it does not move the clock.
    EXPECT_EQ(user::headless::Pump(), 1);
}

TEST_F(Queue, GetMessageCallsTheIdleHookThenEndsWhenNothingCanArrive)
{
    struct Idle {
        int calls = 0;
    } idle;
    user::SetIdleHook(
        [](long count, void* ctx) {
            auto* i = static_cast<Idle*>(ctx);
            ++i->calls;
            // The hook sees counts 0, 1 and 2 and keeps asking while the count is below 2; with no
            // windows or timers, GetMessage then returns 0 and counts one dry run.
            return count < 2; // three calls, then it is done
        },
        &idle);
    MSG m;
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(idle.calls, 3);
    EXPECT_EQ(user::headless::DryRuns(), 1);
    // A timer that lies within the wait limit is waited for.
    HWND h = Top(0, 0, 10, 10, WS_POPUP);
    SetTimer(h, 1, 5000, nullptr);
    uint64_t before = platform_clock::NowMs();
    ASSERT_GT(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_TIMER);
    // The fake clock moves exactly the 5000 ms to the timer's due time.
    EXPECT_EQ(platform_clock::NowMs() - before, 5000u);
}

TEST_F(Queue, SubclassingReplacesTheProcedureAndCanCallTheOldOne)
{
    HWND h = Top(0, 0, 10, 10, WS_POPUP);
    // Kept static so that the lambda captures nothing, still converts to WNDPROC and can reach the
    // old procedure.
    static WNDPROC old;
    old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWLP_WNDPROC));
    WNDPROC sub = [](HWND hwnd, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER)
            return 100 + CallWindowProc(old, hwnd, m, w, l);
        return CallWindowProc(old, hwnd, m, w, l);
    };
    handlers[WM_USER] = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 1; };
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub)), reinterpret_cast<LONG_PTR>(old));
    // Setting GWLP_WNDPROC returns the old procedure; sub adds 100 to the handler's 1, giving 101.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 101);
    SetWindowLongPtr(h, GWLP_USERDATA, 77);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 77);
    SetWindowText(h, "Hello");
    char buf[4];
    // A 4-byte buffer takes 3 characters and the terminator, while the length still reports all 5.
    EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "Hel");
    EXPECT_EQ(GetWindowTextLength(h), 5);
}

} // namespace
