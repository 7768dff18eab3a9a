// Exact rectangles of frames, status bars and nested static splitters; empty cells; the drawing and
// hit-test hooks; views and documents going with their windows.
#include "mfc_fixture.h"

namespace mfctest {
namespace {

// Records what the splitter was asked to draw, and can refuse every bar hit.
class HookedSplitter : public ThinSplitter {
public:
    std::vector<ESplitType> drawn;
    bool noHits = false;
    void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) override
    {
        drawn.push_back(type);
        ThinSplitter::OnDrawSplitter(dc, type, rect);
    }
    int HitTest(CPoint point) const override { return noHits ? noHit : ThinSplitter::HitTest(point); }
};

// A frame whose client area is a 2 x 1 splitter; the lower cell holds a bordered 1 x 2 splitter
// whose right cell stays empty when asked.
class NestedFrame : public CFrameWnd {
public:
    HookedSplitter outer;
    HookedSplitter inner;
    CStatusBar status;
    bool leaveEmpty = false;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override
    {
        if (!outer.CreateStatic(this, 2, 1))
            return FALSE;
        CCreateContext top;
        top.m_pNewViewClass = RUNTIME_CLASS(TestView);
        top.m_pCurrentDoc = new TestDoc;
        if (!outer.CreateView(0, 0, RUNTIME_CLASS(TestView), CSize(50, 50), &top))
            return FALSE;
        if (!inner.CreateStatic(&outer, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER, UINT(outer.IdFromRowCol(1, 0))))
            return FALSE;
        // Two views of one document.
        CCreateContext shared;
        shared.m_pNewViewClass = RUNTIME_CLASS(TestView);
        shared.m_pCurrentDoc = new TestDoc;
        if (!inner.CreateView(0, 0, RUNTIME_CLASS(TestView), CSize(50, 50), &shared))
            return FALSE;
        if (!leaveEmpty && !inner.CreateView(0, 1, RUNTIME_CLASS(TestView), CSize(50, 50), &shared))
            return FALSE;
        outer.SetRowInfo(0, 100, 0);
        inner.SetColumnInfo(0, 80, 0);
        return TRUE;
    }
    int OnCreate(LPCREATESTRUCT cs)
    {
        if (CFrameWnd::OnCreate(cs) == -1)
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR};
        return status.Create(this) && status.SetIndicators(indicators, 1) ? 0 : -1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NestedFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class LayoutTest : public MfcTest {
protected:
    NestedFrame* Make(bool leaveEmpty = false)
    {
        auto* frame = new NestedFrame;
        frame->leaveEmpty = leaveEmpty;
        if (!frame->Create(nullptr, "Nested", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)))
            return nullptr;
        frame->RecalcLayout();
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        return frame;
    }
    // A window's rectangle in its parent's client coordinates.
    static CRect InParent(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        ::MapWindowPoints(nullptr, ::GetParent(w->m_hWnd), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
};

TEST_F(LayoutTest, NestedSplittersAndTheStatusBarGetExactRectangles)
{
    NestedFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    CRect client;
    frame->GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    ASSERT_GT(w, 200);
    ASSERT_GT(h, 200);
    struct Case {
        const char* what;
        CWnd* wnd;
        CRect expected;
    };
    CWnd* top = frame->outer.GetPane(0, 0);
    CWnd* left = frame->inner.GetPane(0, 0);
    CWnd* right = frame->inner.GetPane(0, 1);
    const int innerH = (h - 20) - 2 - 104; // below the 2-pixel bar, inside the outer border
    const int innerClientW = (w - 4) - 2;  // the inner splitter's own 1-pixel border on each side
    const Case cases[] = {
        {"status bar", &frame->status, CRect(0, h - 20, w, h)},
        {"outer splitter", &frame->outer, CRect(0, 0, w, h - 20)},
        {"top view: inside the 2-pixel border, its ideal 100 rows", top, CRect(2, 2, w - 2, 102)},
        {"inner splitter: after the 2-pixel bar", &frame->inner, CRect(2, 104, w - 2, 104 + innerH)},
        {"left view: ideal 80 columns", left, CRect(2, 2, 82, innerH - 2 - 2)},
        {"right view: the rest after the bar", right, CRect(84, 2, innerClientW - 2, innerH - 2 - 2)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.wnd, nullptr) << c.what;
        EXPECT_EQ(InParent(c.wnd), c.expected) << c.what;
    }
    int current, minimum;
    frame->inner.GetColumnInfo(1, current, minimum);
    EXPECT_EQ(current, innerClientW - 2 - 84);
    frame->outer.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 100);

    // A smaller frame: the ideal row no longer fits, so it takes what there is and the last row
    // shrinks to nothing.
    frame->MoveWindow(0, 0, 300, 120);
    frame->outer.GetRowInfo(1, current, minimum);
    EXPECT_EQ(current, 0);
}

TEST_F(LayoutTest, AnEmptyCellLaysOutAsBackground)
{
    NestedFrame* frame = Make(true);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->inner.GetPane(0, 1), nullptr);
    CRect cell = frame->inner.GetCellRect(0, 1);
    EXPECT_GT(cell.Width(), 0);
    frame->inner.ClientToScreen(&cell);
    ::DeleteObject(user::headless::ComposeScreen()); // paints what is pending
    COLORREF c = user::headless::ScreenPixel(cell.CenterPoint().x, cell.CenterPoint().y);
    EXPECT_EQ(c, ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(LayoutTest, TheDrawingHookSeesEveryBarAndBorder)
{
    NestedFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    frame->outer.drawn.clear();
    frame->outer.Invalidate();
    frame->outer.UpdateWindow();
    int bars = 0, borders = 0;
    for (auto t : frame->outer.drawn) {
        bars += t == CSplitterWnd::splitBar;
        borders += t == CSplitterWnd::splitBorder;
    }
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(borders, 2);
}

TEST_F(LayoutTest, BarsDragUnlessTheHitTestRefuses)
{
    NestedFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    CPoint bar(50, 103); // on the outer splitter's bar, in its client coordinates
    frame->outer.ClientToScreen(&bar);
    int current, minimum;

    frame->outer.noHits = true;
    user::headless::MouseDown(user::MouseButton::Left, bar.x, bar.y);
    user::headless::MouseMove(bar.x, bar.y + 30);
    user::headless::MouseUp(user::MouseButton::Left, bar.x, bar.y + 30);
    user::headless::Pump();
    frame->outer.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 100) << "a refused hit does not drag";

    frame->outer.noHits = false;
    user::headless::Advance(1000); // not a double click
    user::headless::MouseDown(user::MouseButton::Left, bar.x, bar.y);
    user::headless::MouseMove(bar.x, bar.y + 30);
    user::headless::MouseUp(user::MouseButton::Left, bar.x, bar.y + 30);
    user::headless::Pump();
    frame->outer.GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 131);
}

TEST_F(LayoutTest, ViewsAndDocumentsGoWithTheirWindows)
{
    NestedFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(g_liveViews, 3);
    EXPECT_EQ(g_liveDocs, 2);
    // One of the two views of the shared document: the document stays.
    frame->inner.DeleteView(0, 1);
    EXPECT_EQ(g_liveViews, 2);
    EXPECT_EQ(g_liveDocs, 2);
    EXPECT_EQ(frame->inner.GetPane(0, 1), nullptr);
    // Its last view: the document goes too.
    frame->inner.DeleteView(0, 0);
    EXPECT_EQ(g_liveViews, 1);
    EXPECT_EQ(g_liveDocs, 1);
    // A new view in an emptied cell.
    EXPECT_TRUE(frame->inner.CreateView(0, 1, RUNTIME_CLASS(TestView), CSize(10, 10), nullptr));
    EXPECT_EQ(g_liveViews, 2);
    frame->DestroyWindow();
    EXPECT_EQ(g_liveViews, 0);
    EXPECT_EQ(g_liveDocs, 0);
}

TEST_F(LayoutTest, StaticSplittersHoldOneToSixteenRowsAndColumns)
{
    NestedFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    struct Case {
        int rows, columns;
        bool ok;
    };
    const Case cases[] = {{1, 1, true}, {16, 16, true}, {17, 1, false}, {1, 17, false}, {0, 2, false}, {2, -1, false}};
    for (const Case& c : cases) {
        CSplitterWnd s;
        EXPECT_EQ(bool(s.CreateStatic(frame, c.rows, c.columns, WS_CHILD, 0xE8F0)), c.ok) << c.rows << "x" << c.columns;
        if (c.ok) {
            EXPECT_EQ(s.IdFromRowCol(c.rows - 1, c.columns - 1),
                      int(AFX_IDW_PANE_FIRST) + (c.rows - 1) * 16 + c.columns - 1);
        }
    }
}

} // namespace
} // namespace mfctest
