// The frame (non-client sizes and hit tests), scroll bars operated by the mouse, painting and the
// composed screen.
#include "wm_fixture.h"

#include "platform/clock.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace wmtest;
using user::MouseButton;
namespace hl = user::headless;

namespace {

// Frame sizes, hit testing and scroll-bar state, using the plain window fixture.
class Frame : public WmTest {};

TEST_F(Frame, ClientAreaLiesInsideBordersEdgesCaptionsAndScrollBars)
{
    struct Case {
        const char* what;
        DWORD style;
        DWORD ex;
        RECT inset; // left, top, right, bottom taken by the frame
    };
    // The top inset is the side frame plus the caption. Here that is 18 rows of caption above the
    // 3-pixel frame, and 15 for a tool window.
    const Case cases[] = {
        {"plain popup", WS_POPUP, 0, {0, 0, 0, 0}},
        {"border", WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
        {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 2, 2}},
        {"border and client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 3, 3}},
        {"vertical scroll bar", WS_POPUP | WS_VSCROLL, 0, {0, 0, 16, 0}},
        {"both scroll bars in an edge", WS_POPUP | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, {2, 2, 18, 18}},
        {"caption", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {3, 21, 3, 3}},
        {"tool window caption", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {3, 18, 3, 3}},
        {"overlapped with sizing frame", WS_OVERLAPPEDWINDOW, 0, {4, 22, 4, 4}},
    };
    for (const Case& c : cases) {
        HWND h = Top(10, 10, 100, 80, c.style, c.ex);
        RECT client, window;
        GetClientRect(h, &client);
        GetWindowRect(h, &window);
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        EXPECT_EQ(origin.x - window.left, c.inset.left) << c.what;
        EXPECT_EQ(origin.y - window.top, c.inset.top) << c.what;
        EXPECT_EQ(window.right - (origin.x + client.right), c.inset.right) << c.what;
        EXPECT_EQ(window.bottom - (origin.y + client.bottom), c.inset.bottom) << c.what;
        // AdjustWindowRectEx gives the same frame (it never counts scroll bars).
        if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
            RECT r{0, 0, client.right, client.bottom};
            AdjustWindowRectEx(&r, c.style, FALSE, c.ex);
            EXPECT_EQ(r.right - r.left, 100) << c.what;
            EXPECT_EQ(r.bottom - r.top, 80) << c.what;
        }
        DestroyWindow(h);
    }
}

TEST_F(Frame, HitTestCodesFollowTheFrame)
{
    HWND h = Top(0, 0, 200, 150, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, WS_EX_CLIENTEDGE);
    SetScrollRange(h, SB_VERT, 0, 50, FALSE);
    SetScrollRange(h, SB_HORZ, 0, 50, FALSE);
    struct Case {
        POINT p;
        LRESULT code;
    };
    // The window is 200 by 150 at the origin. x 5 falls in the 2-pixel client edge inside the
    // 4-pixel sizing frame, so it hits HTBORDER. The client area ends at x 194 and y 144, and each
    // bar takes the 16 pixels before that. Point (190, 140) is the corner where both bars meet and
    // belongs to neither.
    const Case cases[] = {
        {{100, 1}, HTTOP},      {{1, 1}, HTTOPLEFT},     {{198, 148}, HTBOTTOMRIGHT}, {{1, 80}, HTLEFT},
        {{60, 12}, HTCAPTION},  {{185, 12}, HTCLOSE},    {{5, 80}, HTBORDER},         {{100, 80}, HTCLIENT},
        {{190, 80}, HTVSCROLL}, {{100, 140}, HTHSCROLL}, {{190, 140}, HTNOWHERE},     {{300, 80}, HTNOWHERE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(WORD(c.p.x), WORD(c.p.y))), c.code)
            << c.p.x << "," << c.p.y;
}

TEST_F(Frame, ShowingAScrollBarShrinksTheClientAreaAndSendsSize)
{
    HWND h = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    watch = {WM_SIZE};
    log.clear();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 24;
    si.nPage = 10;
    si.nPos = 30; // clamped to the last page
    // The largest position is nMax - nPage + 1 = 24 - 10 + 1 = 15, so 30 becomes 15.
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), 15);
    EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
    RECT c;
    GetClientRect(h, &c);
    EXPECT_EQ(c.right, 84);
    ASSERT_EQ(Of(WM_SIZE).size(), 1u);
    EXPECT_EQ(LOWORD(uintptr_t(Of(WM_SIZE)[0].lParam)), 84);
    // Nothing left to scroll: the bar goes.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 5;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    // A range of 0 to 5 holds six values, which fit in a 10-unit page, so the bar is hidden and
    // its style bit is cleared.
    EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(h, &c);
    EXPECT_EQ(c.right, 100);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 5);
    EXPECT_EQ(si.nPage, 6u); // a page is never larger than the range
    EXPECT_EQ(si.nPos, 0);
}

class ScrollByMouse : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        // A 100 x 116 popup with a vertical bar: the arrows take 16 pixels each, the track 84.
        h = Top(0, 0, 100, 116, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = 99;
        si.nPage = 10;
        si.nPos = 0;
        SetScrollInfo(h, SB_VERT, &si, TRUE);
        // Records every code with its position and the time since t0, and then applies the step
        // itself. SB_THUMBTRACK falls into the default case, so the thumb moves only on
        // SB_THUMBPOSITION.
        handlers[WM_VSCROLL] = [this](HWND hwnd, UINT, WPARAM w, LPARAM) -> std::optional<LRESULT> {
            WORD code = LOWORD(w);
            SCROLLINFO info;
            info.fMask = SIF_ALL;
            GetScrollInfo(hwnd, SB_VERT, &info);
            // For SB_THUMBTRACK the position is read from nTrackPos. For the other codes it is
            // HIWORD(w), which is 0 for line and page codes.
            codes.push_back({code, code == SB_THUMBTRACK ? info.nTrackPos : HIWORD(w), platform_clock::NowMs() - t0});
            int pos = info.nPos;
            switch (code) {
            case SB_LINEUP:
                pos -= 1;
                break;
            case SB_LINEDOWN:
                pos += 1;
                break;
            case SB_PAGEUP:
                pos -= 10;
                break;
            case SB_PAGEDOWN:
                pos += 10;
                break;
            case SB_THUMBPOSITION:
                pos = HIWORD(w);
                break;
            default:
                break;
            }
            SetScrollPos(hwnd, SB_VERT, pos, TRUE);
            return 0;
        };
        hl::Pump();
        // Taken after the setup's messages are pumped, so times count from the test's first event.
        t0 = platform_clock::NowMs();
    }
    // One WM_VSCROLL as seen by the handler: the code, its position and the milliseconds since t0.
    struct Code {
        WORD code;
        int pos;
        uint64_t at;
        friend bool operator==(const Code&, const Code&) = default;
    };
    HWND h = nullptr;
    std::vector<Code> codes;
    uint64_t t0 = 0;
};

TEST_F(ScrollByMouse, ArrowsRepeatWhileHeldAndPagesStepFromTheTrack)
{
    // Held on the down arrow for 650 ms: at once, after the first delay, then every 100 ms.
    hl::MouseDown(MouseButton::Left, 92, 108);
    hl::MouseUpAfter(650, MouseButton::Left, 92, 108);
    hl::Advance(1000);
    // The down arrow spans y 100 to 115. The press scrolls at 0 ms, repeats at 400 ms and then
    // every 100 ms, and the release at 650 ms ends it. That makes four line steps, so the position
    // is 4.
    EXPECT_EQ(codes, (std::vector<Code>{{SB_LINEDOWN, 0, 0},
                                        {SB_LINEDOWN, 0, 400},
                                        {SB_LINEDOWN, 0, 500},
                                        {SB_LINEDOWN, 0, 600},
                                        {SB_ENDSCROLL, 0, 650}}));
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 4);
    EXPECT_EQ(GetCapture(), nullptr);

    // A click in the track below the thumb pages down.
    codes.clear();
    t0 = platform_clock::NowMs();
    // At position 4 the thumb lies near the top of the track, so y 90 is below it. One page of 10
    // takes the position to 14.
    hl::Click(MouseButton::Left, 92, 90);
    hl::Pump();
    EXPECT_EQ(codes, (std::vector<Code>{{SB_PAGEDOWN, 0, 0}, {SB_ENDSCROLL, 0, 0}}));
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 14);
}

TEST_F(ScrollByMouse, DraggingTheThumbTracksThenSetsThePosition)
{
    // Thumb: 84 * 10 / 100 = 8 pixels, at the top of the track (y 16 to 24); 76 free pixels for
    // positions 0 to 90.
    hl::MouseDown(MouseButton::Left, 92, 20);
    hl::MouseMove(92, 58);   // 38 pixels down: half-way, position 45
    hl::MouseMove(140, 300); // far below and beside the bar: the end
    hl::MouseUp(MouseButton::Left, 140, 300);
    hl::Pump();
    // Without Advance no time passes, so every entry is at 0. Moving far beside the bar keeps
    // tracking and clamps to the end, position 90.
    EXPECT_EQ(codes,
              (std::vector<Code>{
                  {SB_THUMBTRACK, 45, 0}, {SB_THUMBTRACK, 90, 0}, {SB_THUMBPOSITION, 90, 0}, {SB_ENDSCROLL, 0, 0}}));
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 90);
    SCROLLINFO si;
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(h, SB_VERT, &si);
    EXPECT_EQ(si.nTrackPos, 90);
}

TEST_F(Frame, TheHorizontalBarWorksAlongItsOwnAxis)
{
    // The bar spans y 84 to 99. The arrows cover x 0 to 15 and 100 to 115, and the track covers 16
    // to 99.
    HWND h = Top(0, 0, 116, 100, WS_POPUP | WS_VISIBLE | WS_HSCROLL);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = 9;
    // At position 0 the thumb covers x 16 to 57, so the click at x 90 lies to its right.
    si.nPage = 5; // thumb: half the 84-pixel track
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
    std::vector<std::pair<WORD, int>> codes;
    handlers[WM_HSCROLL] = [&](HWND, UINT, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        codes.push_back({LOWORD(w), HIWORD(w)});
        // 5 is the largest position: 9 - 5 + 1. Only page steps move the bar, so the arrow clicks
        // leave it at 5.
        if (LOWORD(w) == SB_PAGERIGHT)
            SetScrollPos(h, SB_HORZ, 5, TRUE);
        return 0;
    };
    handlers[WM_VSCROLL] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        ADD_FAILURE() << "a horizontal bar sent WM_VSCROLL";
        return 0;
    };
    user::headless::Pump();
    user::headless::Click(MouseButton::Left, 90, 92);  // right of the thumb
    user::headless::Click(MouseButton::Left, 110, 92); // the right arrow
    user::headless::Click(MouseButton::Left, 5, 92);   // the left arrow
    user::headless::Pump();
    EXPECT_EQ(codes, (std::vector<std::pair<WORD, int>>{{SB_PAGERIGHT, 0},
                                                        {SB_ENDSCROLL, 0},
                                                        {SB_LINERIGHT, 0},
                                                        {SB_ENDSCROLL, 0},
                                                        {SB_LINELEFT, 0},
                                                        {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 5);
}

class Paint : public WmTest {
protected:
    // Colour each window fills when PaintWith's handler paints it, keyed by window.
    std::map<HWND, COLORREF> colours;
};

TEST_F(Paint, ParentPaintingIsClippedToItsChildren)
{
    handlers[WM_PAINT] = PaintWith(&colours);
    HWND parent = Top(10, 10, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND child = Child(parent, 20, 20, 30, 30);
    colours[parent] = RGB(255, 0, 0);
    colours[child] = RGB(0, 0, 255);
    // The child sits at screen x 30 to 59, inside a parent that starts at 10.
    hl::Pump();
    HBITMAP s = hl::ComposeScreen();
    EXPECT_EQ(Pixel(s, 15, 15), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(s, 35, 35), RGB(0, 0, 255));
    DeleteObject(s);

    // The parent repaints alone and leaves the child's pixels alone.
    colours[parent] = RGB(0, 255, 0);
    watch = {WM_PAINT};
    log.clear();
    InvalidateRect(parent, nullptr, TRUE);
    hl::Pump();
    EXPECT_EQ(log, (std::vector<Entry>{{parent, WM_PAINT}}));
    s = hl::ComposeScreen();
    EXPECT_EQ(Pixel(s, 15, 15), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(s, 35, 35), RGB(0, 0, 255));
    DeleteObject(s);

    // Without WS_CLIPCHILDREN the parent paints over the child, so the child paints again after it.
    SetWindowLong(parent, GWL_STYLE, GetWindowLong(parent, GWL_STYLE) & ~WS_CLIPCHILDREN);
    colours[parent] = RGB(255, 255, 0);
    log.clear();
    InvalidateRect(parent, nullptr, TRUE);
    hl::Pump();
    // Without clipping, the parent's erase covers the child, so the child gets its own WM_PAINT
    // after the parent's.
    EXPECT_EQ(log, (std::vector<Entry>{{parent, WM_PAINT}, {child, WM_PAINT}}));
    s = hl::ComposeScreen();
    EXPECT_EQ(Pixel(s, 15, 15), RGB(255, 255, 0));
    EXPECT_EQ(Pixel(s, 35, 35), RGB(0, 0, 255));
    DeleteObject(s);
}

TEST_F(Paint, PaintingReachesOnlyTheInvalidPartAndOverlappingSiblingsClip)
{
    handlers[WM_PAINT] = PaintWith(&colours);
    HWND top = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND upper = Child(top, 0, 0, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    HWND lower = Child(top, 25, 25, 50, 50, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    colours[top] = RGB(10, 10, 10);
    colours[upper] = RGB(200, 0, 0);
    colours[lower] = RGB(0, 200, 0);
    hl::Pump();
    HBITMAP s = hl::ComposeScreen();
    EXPECT_EQ(Pixel(s, 30, 30), RGB(200, 0, 0)); // upper lies above lower (created first)
    EXPECT_EQ(Pixel(s, 60, 60), RGB(0, 200, 0));
    DeleteObject(s);

    colours[lower] = RGB(0, 0, 200);
    RECT part{0, 0, 10, 50}; // the left strip of lower: x 25 to 35 on the screen
    // FALSE leaves the background alone, so only the strip is repainted, in the new colour.
    InvalidateRect(lower, &part, FALSE);
    hl::Pump();
    s = hl::ComposeScreen();
    EXPECT_EQ(Pixel(s, 30, 60), RGB(0, 0, 200));
    EXPECT_EQ(Pixel(s, 40, 60), RGB(0, 200, 0)); // outside the invalid part
    EXPECT_EQ(Pixel(s, 30, 30), RGB(200, 0, 0)); // covered by the sibling above
    DeleteObject(s);

    // Moving a child uncovers the parent, which repaints there.
    MoveWindow(upper, 0, 60, 20, 20, TRUE);
    hl::Pump();
    s = hl::ComposeScreen();
    EXPECT_EQ(Pixel(s, 5, 5), RGB(10, 10, 10));
    EXPECT_EQ(Pixel(s, 5, 65), RGB(200, 0, 0));
    // Lower was covered at (30, 30). Once uncovered, that area is repainted in its current blue.
    EXPECT_EQ(Pixel(s, 30, 30), RGB(0, 0, 200));
    DeleteObject(s);
}

TEST_F(Paint, BackgroundIsErasedWithTheClassBrushUnlessTheWindowAnswers)
{
    HWND h = Top(0, 0, 40, 40, WS_POPUP | WS_VISIBLE);
    hl::Pump();
    EXPECT_EQ(hl::ScreenPixel(20, 20), GetSysColor(COLOR_WINDOW));
    int erased = 0;
    // Returning nonzero reports the background as erased. That is why BeginPaint then sets fErase
    // to false.
    handlers[WM_ERASEBKGND] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        ++erased;
        return 1;
    };
    BOOL fErase = TRUE;
    handlers[WM_PAINT] = [&](HWND hwnd, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        fErase = ps.fErase;
        EndPaint(hwnd, &ps);
        return 0;
    };
    InvalidateRect(h, nullptr, TRUE);
    hl::Pump();
    EXPECT_EQ(erased, 1);
    EXPECT_FALSE(fErase);
    // Invalidating without erase must not send WM_ERASEBKGND again.
    InvalidateRect(h, nullptr, FALSE);
    hl::Pump();
    EXPECT_EQ(erased, 1);
}

TEST_F(Paint, UpdateWindowPaintsAtOnceAndRedrawOffKeepsInvalidationOut)
{
    HWND h = Top(0, 0, 40, 40, WS_POPUP | WS_VISIBLE);
    user::headless::Pump();
    watch = {WM_PAINT};
    log.clear();
    RECT part{5, 5, 10, 10};
    InvalidateRect(h, &part, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(h, &update, FALSE));
    EXPECT_EQ(update, part);
    // UpdateWindow sends WM_PAINT at once for the pending 5-by-5 part and leaves nothing invalid.
    EXPECT_TRUE(UpdateWindow(h)); // synchronously, without the queue
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
    EXPECT_TRUE(UpdateWindow(h)); // nothing to do now
    EXPECT_EQ(log.size(), 1u);

    SendMessage(h, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(h, nullptr, TRUE);
    // While redraw is off, the invalidation is dropped and no update region is kept.
    EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
    SendMessage(h, WM_SETREDRAW, TRUE, 0);
    // RDW_UPDATENOW paints before the call returns, adding the second WM_PAINT.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(log.size(), 2u);
    ValidateRect(h, nullptr);
    InvalidateRect(h, nullptr, FALSE);
    ValidateRect(h, nullptr);
    // The last ValidateRect cancels the invalidation before it, so Pump has nothing to do.
    EXPECT_EQ(user::headless::Pump(), 0);
}

TEST_F(Paint, ASystemColourBrushDeletedByMistakeComesBack)
{
    // Deleting the shared brush must not stop GetSysColorBrush from handing out a working brush of
    // the same colour.
    DeleteObject(GetSysColorBrush(COLOR_WINDOW));
    LOGBRUSH lb;
    ASSERT_EQ(GetObject(GetSysColorBrush(COLOR_WINDOW), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_WINDOW));
    Top(0, 0, 40, 40, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(hl::ScreenPixel(20, 20), GetSysColor(COLOR_WINDOW));
}

TEST_F(Paint, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers)
{
    HWND h = Top(0, 0, 40, 40, WS_POPUP | WS_VISIBLE);
    hl::Pump();
    // Stripes: row y has colour (y, 0, 0).
    HDC dc = GetDC(h);
    for (int y = 0; y < 40; ++y) {
        RECT r{0, y, 40, y + 1};
        HBRUSH b = CreateSolidBrush(RGB(y, 0, 0));
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    ReleaseDC(h, dc);
    RECT clip{0, 0, 40, 30};
    ScrollWindow(h, 0, -10, nullptr, &clip); // up by 10 inside the top 30 rows
    RECT update;
    ASSERT_TRUE(GetUpdateRect(h, &update, FALSE));
    // Rows 10 to 29 moved up to 0 to 19. Rows 20 to 29 are left uncovered and become the update
    // region.
    EXPECT_EQ(update, (RECT{0, 20, 40, 30}));
    HBITMAP s = hl::ComposeScreen(); // paints the uncovered rows with the background
    // Row 0 now shows what was row 10, with red 10, and row 19 shows old row 29.
    EXPECT_EQ(Pixel(s, 5, 0), RGB(10, 0, 0));
    EXPECT_EQ(Pixel(s, 5, 19), RGB(29, 0, 0));
    EXPECT_EQ(Pixel(s, 5, 25), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Pixel(s, 5, 35), RGB(35, 0, 0)); // outside the clip: untouched
    DeleteObject(s);
}

TEST_F(Paint, TheComposedScreenStacksWindowsShapesThemAndDrawsTheirFrames)
{
    handlers[WM_PAINT] = PaintWith(&colours);
    HWND back = Top(20, 20, 120, 100, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
    HWND shaped = Top(100, 60, 80, 80, WS_POPUP | WS_VISIBLE);
    HWND tip = Top(150, 40, 40, 40, WS_POPUP | WS_VISIBLE | WS_BORDER, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    HWND list = Top(200, 120, 100, 100, WS_POPUP | WS_VISIBLE | WS_VSCROLL, WS_EX_CLIENTEDGE);
    SetScrollRange(list, SB_VERT, 0, 100, TRUE);
    colours[back] = RGB(255, 0, 0);
    colours[shaped] = RGB(0, 255, 0);
    colours[tip] = RGB(255, 255, 0);
    colours[list] = RGB(0, 0, 255);
    // A round-ish shape: a cross of two rectangles.
    HRGN cross = CreateRectRgn(30, 0, 50, 80);
    HRGN bar = CreateRectRgn(0, 30, 80, 50);
    CombineRgn(cross, cross, bar, RGN_OR);
    DeleteObject(bar);
    SetWindowRgn(shaped, cross, TRUE);
    // Activation is kept while the window drops to the bottom, so its caption still uses the
    // active colour.
    SetActiveWindow(back); // active, then sent to the bottom without losing that
    SetWindowPos(back, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    hl::Pump();

    HBITMAP s = hl::ComposeScreen();
    const COLORREF desk = GetSysColor(COLOR_BACKGROUND);
    EXPECT_EQ(Pixel(s, 5, 5), desk);
    EXPECT_EQ(Pixel(s, 20, 20), GetSysColor(COLOR_3DLIGHT));       // back's outer frame line
    EXPECT_EQ(Pixel(s, 60, 30), GetSysColor(COLOR_ACTIVECAPTION)); // caption of the active window
    EXPECT_EQ(Pixel(s, 60, 80), RGB(255, 0, 0));                   // back's client area
    // (110, 70) is (10, 10) inside `shaped`, outside both arms of the cross, so `back` shows
    // through. (140, 70) and (140, 100) are at x 40, inside the vertical arm.
    EXPECT_EQ(Pixel(s, 110, 70), RGB(255, 0, 0));                  // shaped's corner is cut away: back shows
    EXPECT_EQ(Pixel(s, 140, 70), RGB(0, 255, 0));                  // shaped's cross
    EXPECT_EQ(Pixel(s, 140, 100), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(s, 150, 40), RGB(0, 0, 0));                  // the tip's border
    EXPECT_EQ(Pixel(s, 160, 50), RGB(255, 255, 0));              // topmost above everything
    EXPECT_EQ(Pixel(s, 200, 120), GetSysColor(COLOR_BTNSHADOW)); // the list's sunken edge
    EXPECT_EQ(Pixel(s, 250, 170), RGB(0, 0, 255));
    // The bar covers x 282 to 297. y 170 is in its track below the thumb, which sits at the top
    // because the position is 0. y 125 is in the up arrow.
    EXPECT_EQ(Pixel(s, 290, 170), GetSysColor(COLOR_SCROLLBAR)); // the track below the thumb
    EXPECT_EQ(Pixel(s, 290, 125), GetSysColor(COLOR_BTNFACE));   // the up arrow's face
    EXPECT_EQ(Pixel(s, 310, 170), desk);
    // The file is written where tests may write, read back as a PNG and removed.
    std::string png = ::testing::TempDir() + "composed_" + std::to_string(getpid()) + ".png";
    // The process id in the name keeps parallel test processes from writing the same file.
    ASSERT_TRUE(hl::SaveScreenPng(png));
    FILE* f = std::fopen(png.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, f), 8u);
    std::fclose(f);
    std::remove(png.c_str());
    // Compares the first eight bytes with the PNG file signature.
    EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);
    DeleteObject(s);

    // Hiding a window shows what lies below it again.
    ShowWindow(tip, SW_HIDE);
    // With `tip` hidden, no other window covers (160, 50), so the desktop colour shows.
    EXPECT_EQ(hl::ScreenPixel(160, 50), desk);
}

} // namespace
