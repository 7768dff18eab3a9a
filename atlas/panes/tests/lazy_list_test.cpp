// The virtual list box and its title tip on the headless screen with a fake index.
#include "panes/lazy_list.h"

#include "platform/mfc.h"
#include "platform/testing/headless_parent.h"
#include "platform/user_headless.h"
#include "platform/winctl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Rows "row 0", "row 1", ... and one long row when asked.
class FakeIndex : public IndexQuery {
public:
    // longRow is the index of the one row that returns 300 'W's instead of "row N". The default of
    // -1 matches no row, so every row stays short.
    explicit FakeIndex(int count, int longRow = -1) : count_(count), longRow_(longRow) {}
    int Count() override { return count_; }
    // Copies at most capacity - 1 characters and always ends them with a NUL. It returns the
    // number copied, so a 300-character row is cut to fit a small buffer. Each call adds to
    // fetches, which lets tests count how many rows painting reads.
    int GetText(char* buffer, int capacity, int i) override
    {
        ++fetches;
        std::string text = i == longRow_ ? std::string(300, 'W') : "row " + std::to_string(i);
        int n = std::min(int(text.size()), capacity - 1);
        std::memcpy(buffer, text.data(), size_t(n));
        buffer[n] = '\0';
        return n;
    }
    int GetData(int32_t*, int, int) override { return 0; }
    int LowerBound(const char*) override { return 0; }
    // Counts GetText calls and can be reset by a test before the step it measures.
    int fetches = 0;

private:
    int count_;
    int longRow_;
};

// One notification the list sent to its parent. The wParam holds the control id in the low word
// and the code in the high word.
struct Posted {
    UINT message;
    WPARAM wParam;
};
// Function-local statics give the plain-function ParentProc somewhere to record messages. SetUp
// clears both, so no count carries over from one test to the next.
std::vector<Posted>& Log()
{
    static std::vector<Posted> log;
    return log;
}
int& CtlColorRequests()
{
    static int n = 0;
    return n;
}
// The background ParentProc sets for the list. Paint tests look for this colour on unselected
// rows.
const COLORREF kListBack = RGB(231, 0, 231);

// Records only WM_COMMAND and WM_VKEYTOITEM. For WM_CTLCOLORLISTBOX it counts the request and sets
// the background colour on the list's DC. Everything else goes to the default procedure.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND || message == WM_VKEYTOITEM)
        Log().push_back({message, wParam});
    if (message == WM_CTLCOLORLISTBOX) {
        ++CtlColorRequests();
        ::SetBkColor(HDC(wParam), kListBack);
        return 0;
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// The id the list is created with. Codes() checks that every WM_COMMAND carries it in its low
// word.
constexpr int kListId = 1003;

class LazyListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log().clear();
        CtlColorRequests() = 0;
        // Each test gets a fresh 640x480 headless screen with the parent window placed at
        // (10,10)-(410,310).
        parent_ = testing_support::StartScreenWithParent(
            640, 480, {"LazyListParent", {10, 10, 410, 310}, ParentProc, ::GetSysColorBrush(COLOR_WINDOW)});
        // The list is created only 10 pixels high because its row height can be read only after
        // creation. ResizeToRows then sets the real size.
        list_ = std::make_unique<CLList>();
        // Client height = 10 full rows and a part of an 11th.
        ASSERT_TRUE(list_->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, RECT{0, 0, 200, 10},
                                    CWnd::FromHandle(parent_), kListId));
        rowHeight_ = list_->GetRowHeight();
        // Ten full rows plus half a row, so one row is only partly visible. The metrics test
        // expects 11 visible rows and 10 full ones from this.
        ResizeToRows(10, rowHeight_ / 2);
    }
    void TearDown() override
    {
        // The list is destroyed before its parent, and the framework state is reset before the
        // headless screen stops.
        list_.reset();
        ::DestroyWindow(parent_);
        mfc::ResetState();
        user::headless::Stop();
    }
    // Sizes the window so that the client area is rows * rowHeight + extra high.
    // AdjustWindowRectEx adds the frame and scroll-bar sizes, and the assert confirms the client
    // came out exactly that high.
    void ResizeToRows(int rows, int extra)
    {
        RECT r{0, 0, 200, rows * rowHeight_ + extra};
        ::AdjustWindowRectEx(&r, WS_CHILD | WS_VSCROLL, FALSE, 0);
        ::MoveWindow(list_->m_hWnd, 0, 0, 200 + (r.right - r.left - 200), r.bottom - r.top, TRUE);
        RECT client;
        ::GetClientRect(list_->m_hWnd, &client);
        ASSERT_EQ(client.bottom, rows * rowHeight_ + extra);
    }
    void Key(UINT key) { list_->SendMessage(WM_KEYDOWN, key, 0); }
    // Posted notifications arrive only when the queue is pumped. Each call pumps, returns the
    // notification codes in order, and clears the log, so later calls see only new ones.
    std::vector<WORD> Codes()
    {
        user::headless::Pump();
        std::vector<WORD> codes;
        for (const Posted& p : Log())
            if (p.message == WM_COMMAND) {
                EXPECT_EQ(LOWORD(p.wParam), kListId);
                codes.push_back(HIWORD(p.wParam));
            }
        Log().clear();
        return codes;
    }
    // Converts list client coordinates to screen coordinates, which headless clicks and pixel
    // reads need.
    POINT Screen(int x, int y)
    {
        POINT p{x, y};
        ::ClientToScreen(list_->m_hWnd, &p);
        return p;
    }

    HWND parent_ = nullptr;
    std::unique_ptr<CLList> list_;
    int rowHeight_ = 0;
};

TEST_F(LazyListTest, MetricsAndScrollBarFollowTheClientAndTheSource)
{
    EXPECT_GT(rowHeight_, 0);
    // A partly shown row counts as visible but not as full.
    EXPECT_EQ(list_->VisibleRows(), 11);
    EXPECT_EQ(list_->FullRows(), 10);
    FakeIndex index(25);
    list_->SetSource(&index, 0);
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    // With 25 rows, nMax is 24 (count - 1) and the page is the 10 full rows, not the 11 visible
    // ones.
    ASSERT_TRUE(::GetScrollInfo(list_->m_hWnd, SB_VERT, &info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 24);
    EXPECT_EQ(info.nPage, 10u);

    // End selects row 24. The top becomes 24 - 10 + 1 = 15, so the last row is the bottom full
    // row.
    Key(VK_END);
    EXPECT_EQ(list_->GetCurSel(), 24);
    EXPECT_EQ(list_->GetTopIndex(), 15);
    EXPECT_EQ(Codes(), std::vector<WORD>{LBN_SELCHANGE});

    FakeIndex few(5);
    // Rebinding to a 5-row source sets the selection directly. With only 5 rows the top goes back
    // to 0, and binding posts no notification.
    list_->SetSource(&few, 3);
    EXPECT_EQ(list_->GetCurSel(), 3);
    EXPECT_EQ(list_->GetTopIndex(), 0) << "a selection above the end of the old page keeps the top";
    EXPECT_EQ(Codes(), std::vector<WORD>{}) << "binding posts nothing";
    // A selection of 9 in a 5-row source is out of range and becomes 0.
    list_->SetSource(&few, 9);
    EXPECT_EQ(list_->GetCurSel(), 0) << "out of range becomes 0";
}

TEST_F(LazyListTest, KeysMoveTheSelectionAndAlwaysNotify)
{
    FakeIndex index(25);
    list_->SetSource(&index, 0);
    struct Step {
        UINT key;
        int selection;
        int top;
    };
    // Worked steps from row 0. Page Down moves 10 (the full rows) to row 10, with top 1. Down goes
    // to 11 with top 2. Page Up goes to 1; the top stays at 1 because row 1 is already in view. Up
    // at row 0 and Down at row 24 do not move but still notify. Right and Left step like Down and
    // Up.
    const Step steps[] = {
        {VK_NEXT, 10, 1}, {VK_DOWN, 11, 2},  {VK_PRIOR, 1, 1},   {VK_UP, 0, 0},     {VK_UP, 0, 0},
        {VK_END, 24, 15}, {VK_DOWN, 24, 15}, {VK_RIGHT, 24, 15}, {VK_LEFT, 23, 15}, {VK_HOME, 0, 0},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(list_->GetCurSel(), s.selection) << "key " << s.key;
        EXPECT_EQ(list_->GetTopIndex(), s.top) << "key " << s.key;
        EXPECT_EQ(Codes(), std::vector<WORD>{LBN_SELCHANGE}) << "key " << s.key;
    }
    // A letter key gives no selection change.
    Key('A');
    EXPECT_EQ(Codes(), std::vector<WORD>{}) << "other keys are ignored";
    // A character is passed to the parent as WM_VKEYTOITEM with the character in wParam.
    list_->SendMessage(WM_CHAR, 'q', 0);
    user::headless::Pump();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, WM_VKEYTOITEM);
    EXPECT_EQ(Log()[0].wParam, WPARAM('q'));
    EXPECT_EQ(list_->SendMessage(WM_GETDLGCODE), LRESULT(0x81));
}

TEST_F(LazyListTest, PageKeysStepAtLeastOneRowInATinyList)
{
    FakeIndex index(25);
    list_->SetSource(&index, 5);
    // Leaves half a row of client area, so no row is full. Page keys must still move one row
    // rather than zero.
    ResizeToRows(0, rowHeight_ / 2);
    ASSERT_EQ(list_->VisibleRows(), 1);
    Key(VK_NEXT);
    EXPECT_EQ(list_->GetCurSel(), 6);
    Key(VK_PRIOR);
    EXPECT_EQ(list_->GetCurSel(), 5) << "Page Up moves up";
}

TEST_F(LazyListTest, ClicksSelectAndScrollThePartRowIntoView)
{
    FakeIndex index(25);
    list_->SetSource(&index, 0);
    // Clears the log of anything from binding the source.
    Codes();
    // The click lands in the partly shown 11th row. It selects row 10 and scrolls the top to 1 so
    // that row is fully in view, and it takes the focus.
    POINT p = Screen(20, 10 * rowHeight_ + 1);
    user::headless::Click(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    EXPECT_EQ(list_->GetCurSel(), 10);
    EXPECT_EQ(list_->GetTopIndex(), 1);
    EXPECT_EQ(Codes(), std::vector<WORD>{LBN_SELCHANGE});
    EXPECT_EQ(::GetFocus(), list_->m_hWnd);
    // Row 10 is now the 10th visible row.
    p = Screen(20, 9 * rowHeight_ + 1);
    user::headless::Click(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    EXPECT_EQ(Codes(), std::vector<WORD>{}) << "clicking the selected row posts nothing";
    // A double click counts only on the row that is already selected. The one on row 0's spot at y
    // = 1 posts nothing.
    list_->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 9 * rowHeight_ + 1));
    EXPECT_EQ(Codes(), std::vector<WORD>{LBN_DBLCLK});
    list_->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 1));
    EXPECT_EQ(Codes(), std::vector<WORD>{}) << "a double click on another row posts nothing";

    // A null source is allowed. Mouse clicks are then dropped, but key handling still posts
    // LBN_SELCHANGE.
    list_->SetSource(nullptr, 0);
    list_->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(20, 1));
    EXPECT_EQ(Codes(), std::vector<WORD>{}) << "no source: clicks are ignored";
    Key(VK_DOWN);
    EXPECT_EQ(Codes(), std::vector<WORD>{LBN_SELCHANGE}) << "keys still notify";
}

TEST_F(LazyListTest, TheScrollBarMovesOnlyTheTopRow)
{
    FakeIndex index(25);
    list_->SetSource(&index, 3);
    struct Step {
        WORD code;
        int top;
    };
    // From top 0: Line Down gives 1, and Page Down adds 10 to reach 11. A second Page Down stops
    // at 15, which is 25 rows - 10 full. The moves back down to 0 clamp the same way. The
    // selection stays at 3 throughout and nothing is posted.
    const Step steps[] = {{SB_LINEDOWN, 1}, {SB_PAGEDOWN, 11}, {SB_PAGEDOWN, 15}, {SB_LINEDOWN, 15},
                          {SB_LINEUP, 14},  {SB_PAGEUP, 4},    {SB_PAGEUP, 0},    {SB_LINEUP, 0}};
    for (const Step& s : steps) {
        list_->SendMessage(WM_VSCROLL, s.code, 0);
        EXPECT_EQ(list_->GetTopIndex(), s.top) << "code " << s.code;
        EXPECT_EQ(list_->GetCurSel(), 3) << "code " << s.code;
    }
    EXPECT_EQ(Codes(), std::vector<WORD>{});
}

TEST_F(LazyListTest, PaintingDrawsVisibleRowsInTheParentsColoursAndTheFocusOnlyInView)
{
    FakeIndex index(25);
    list_->SetSource(&index, 0);
    ::SetFocus(list_->m_hWnd);
    user::headless::Pump();
    // Resets both counters after focus and binding so that only the forced repaint below is
    // measured.
    CtlColorRequests() = 0;
    index.fetches = 0;
    ::InvalidateRect(list_->m_hWnd, nullptr, TRUE);
    ::UpdateWindow(list_->m_hWnd);
    // Eleven fetches means the partly shown row is read too. The colour requests number 10 because
    // the selected row is drawn in the highlight without asking the parent.
    EXPECT_EQ(index.fetches, 11) << "only the visible rows are read";
    EXPECT_EQ(CtlColorRequests(), 10) << "asked for every unselected row";

    // A blank spot of an unselected row shows the parent's colour; the selected row the highlight.
    POINT row1 = Screen(150, rowHeight_ + rowHeight_ / 2);
    EXPECT_EQ(user::headless::ScreenPixel(row1.x, row1.y), kListBack);
    POINT row0 = Screen(150, rowHeight_ / 2);
    EXPECT_EQ(user::headless::ScreenPixel(row0.x, row0.y), ::GetSysColor(COLOR_HIGHLIGHT));

    // The focus rectangle is XORed on row 0's edge; scrolled out of view it is not drawn.
    POINT edge = Screen(0, 0);
    COLORREF withFocus = user::headless::ScreenPixel(edge.x, edge.y);
    // Scrolling away and back repaints row 0 at the top, and its edge pixel must equal the first
    // drawing. A focus rectangle drawn twice by XOR would cancel out and fail this.
    list_->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    ::UpdateWindow(list_->m_hWnd);
    list_->SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    ::UpdateWindow(list_->m_hWnd);
    EXPECT_EQ(user::headless::ScreenPixel(edge.x, edge.y), withFocus);
    // With row 1 at the top the selected row 0 is out of view, so no focus rectangle should be at
    // the corner.
    list_->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    ::UpdateWindow(list_->m_hWnd);
    POINT newEdge = Screen(0, 0);
    EXPECT_NE(user::headless::ScreenPixel(newEdge.x, newEdge.y), withFocus)
        << "row 1 at the top shows no focus rectangle";
}

TEST_F(LazyListTest, TheTipShowsOnlyForOverWideRowsWhileTheAppHasTheFocus)
{
    // Row 2 is the 300-character row, far wider than the 200-pixel list. It is the only row that
    // should raise the tip.
    FakeIndex index(25, 2);
    list_->SetSource(&index, 0);
    HWND tip = list_->TitleTip().m_hWnd;
    ASSERT_NE(tip, nullptr);
    char className[32] = {};
    ::GetClassName(tip, className, sizeof className);
    EXPECT_STREQ(className, "ZTitleTip");

    ::SetFocus(nullptr);
    list_->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 2 * rowHeight_ + 1));
    EXPECT_FALSE(::IsWindowVisible(tip)) << "no focus window: no tip";

    ::SetFocus(list_->m_hWnd);
    list_->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 1 * rowHeight_ + 1));
    EXPECT_FALSE(::IsWindowVisible(tip)) << "a short row fits";
    list_->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 2 * rowHeight_ + 1));
    // When shown, the tip captures the mouse and sits at the top-left corner of row 2 in screen
    // coordinates. It is wider than the list so the full text fits.
    ASSERT_TRUE(::IsWindowVisible(tip));
    EXPECT_EQ(::GetCapture(), tip);
    RECT r;
    ::GetWindowRect(tip, &r);
    POINT rowTop = Screen(0, 2 * rowHeight_);
    EXPECT_EQ(r.left, rowTop.x);
    EXPECT_EQ(r.top, rowTop.y);
    EXPECT_GT(r.right - r.left, 200);

    // A key press hides it and goes on to the list.
    MSG key{tip, WM_KEYDOWN, VK_DOWN, 0, 0, {}};
    // PreTranslateMessage returns false so the key is not consumed. It hides the tip, releases the
    // capture, and the Down key then moves the list's selection from 0 to 1.
    EXPECT_FALSE(list_->TitleTip().PreTranslateMessage(&key));
    EXPECT_FALSE(::IsWindowVisible(tip));
    EXPECT_NE(::GetCapture(), tip);
    Codes();
    EXPECT_EQ(list_->GetCurSel(), 1) << "the key reached the list";
}

TEST_F(LazyListTest, ADoubleClickThroughTheTipReachesTheList)
{
    FakeIndex index(25, 2);
    list_->SetSource(&index, 0);
    ::SetFocus(list_->m_hWnd);
    CTitleTip& tip = list_->TitleTip();
    auto showTip = [&] {
        list_->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 2 * rowHeight_ + 1));
        ASSERT_TRUE(::IsWindowVisible(tip.m_hWnd));
    };
    showTip();
    // The press is in tip coordinates. The tip consumes it, hides itself, and passes it to the
    // list as a click on row 2, the row beneath it.
    MSG press{tip.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2), 0, {}};
    EXPECT_TRUE(tip.PreTranslateMessage(&press));
    EXPECT_FALSE(::IsWindowVisible(tip.m_hWnd));
    EXPECT_EQ(Codes(), std::vector<WORD>{LBN_SELCHANGE}) << "the first press selects the row under the tip";
    EXPECT_EQ(list_->GetCurSel(), 2);
    // The tip is shown again and the clock is advanced a little before the same press. The list
    // then reads the second press as a double click on the selected row and posts LBN_DBLCLK.
    showTip();
    user::headless::Advance(10);
    EXPECT_TRUE(tip.PreTranslateMessage(&press));
    EXPECT_EQ(Codes(), std::vector<WORD>{LBN_DBLCLK});

    // Moving off the row hides the tip and hands the move to the list.
    showTip();
    // The move is in tip coordinates and y = -20 lies above the tip, off row 2, which makes the
    // tip hide.
    tip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, -20));
    EXPECT_FALSE(::IsWindowVisible(tip.m_hWnd));
}

} // namespace
