// The list control in a window on the headless screen: keyboard, mouse, drag with autoscroll on the
// fake clock, wheel, scroll bar codes, double click and what a page looks like.
#include "llist_fixture.h"

#include "platform/atl/container_site.h"
#include "platform/testing/headless_parent.h"
#include "platform/user_headless.h"

using com::ComPtr;
using com::Variant;
using namespace llisttest;

namespace {

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class LListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent_ = testing_support::StartScreenWithParent(320, 400, {"LListTestParent", {0, 0, 320, 400}, ParentProc});
        ASSERT_TRUE(parent_);
        path_ = WriteCatalogFile(machine_, "catalogs.kwd", SampleCatalogs());
        list_ = NewList();
        sink_ = EventSink::Make();
        Advise(list_.Get(), DIID__IOklamoLListEvents, sink_.Get());
        ASSERT_EQ(Put(list_.Get(), u"DataFile", Variant::Ansi(path_)), S_OK);
        ASSERT_EQ(list_->put_CurCatalog(2), S_OK); // 500 rivers
        RECT r = {10, 10, 210, 110};
        hwnd_ = Control()->CreateControlWindow(parent_, r);
        ASSERT_TRUE(hwnd_);
        // Ten full rows and a part of an eleventh.
        rh_ = Control()->RowHeight();
        RECT client, window;
        GetClientRect(hwnd_, &client);
        GetWindowRect(hwnd_, &window);
        int frame = (window.bottom - window.top) - client.bottom;
        SetWindowPos(hwnd_, nullptr, 0, 0, 200, 10 * rh_ + rh_ / 2 + frame, SWP_NOMOVE | SWP_NOZORDER);
        ASSERT_EQ(Control()->FullRows(), 10);
        user::headless::Pump();
        sink_->events.clear();
    }
    void TearDown() override
    {
        list_.Reset();
        DestroyWindow(parent_);
        user::headless::Stop();
    }
    oklamo::COklamoLList* Control() { return static_cast<oklamo::COklamoLList*>(list_.Get()); }
    LONG Selected() { return Long(Get(list_.Get(), u"SelectedItem")); }
    LONG Top() { return Long(Get(list_.Get(), u"TopItem")); }
    POINT Screen(int x, int y)
    {
        POINT p = {x, y};
        ClientToScreen(hwnd_, &p);
        return p;
    }
    int Events(DISPID id) { return int(std::count(sink_->events.begin(), sink_->events.end(), id)); }

    TestMachine machine_;
    std::string path_;
    HWND parent_ = nullptr;
    HWND hwnd_ = nullptr;
    int rh_ = 0;
    ComPtr<IOklamoLList> list_;
    ComPtr<EventSink> sink_;
};

TEST_F(LListWindowTest, KeysMoveTheSelectionAndFireOnlyWhenItMoves)
{
    struct Case {
        int key;
        LONG selected;
        LONG top;
        int events;
    };
    // Starting without a selection (caret 0).
    const Case cases[] = {
        {VK_DOWN, 0, 0, 1}, // no selection: the caret row
        {VK_UP, 0, 0, 0},   // already at the first: no event
        {VK_NEXT, 9, 0, 1}, // a page less one row
        {VK_NEXT, 18, 9, 1},     {VK_END, 499, 490, 1}, {VK_DOWN, 499, 490, 0},
        {VK_PRIOR, 490, 490, 1}, {VK_HOME, 0, 0, 1},    {'A', 0, 0, 0}, // other keys do nothing
    };
    for (const Case& c : cases) {
        sink_->events.clear();
        SendMessage(hwnd_, WM_KEYDOWN, WPARAM(c.key), 0);
        EXPECT_EQ(Selected(), c.selected) << c.key;
        EXPECT_EQ(Top(), c.top) << c.key;
        EXPECT_EQ(Events(DISPID_LLIST_SELCHANGE), c.events) << c.key;
    }
    EXPECT_EQ(SendMessage(hwnd_, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTARROWS | DLGC_WANTCHARS));
}

TEST_F(LListWindowTest, ClickSelectsAndDoubleClickOnTheSelectionFires)
{
    POINT p = Screen(20, 3 * rh_ + 1);
    user::headless::Click(user::MouseButton::Left, p.x, p.y);
    user::headless::Pump();
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(GetFocus(), hwnd_);
    EXPECT_EQ(Events(DISPID_LLIST_SELCHANGE), 1);
    EXPECT_EQ(GetCapture(), nullptr);
    SendMessage(hwnd_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 3 * rh_ + 1));
    SendMessage(hwnd_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 5 * rh_ + 1)); // not the selection
    EXPECT_EQ(Events(DISPID_LLIST_DBLCLICK), 1);
}

TEST_F(LListWindowTest, DragBelowTheRowsAutoscrollsFasterFurtherAway)
{
    struct Case {
        int rowsBelow; // pointer rows beyond the last full row
        uint64_t interval;
    };
    // Three rows away asks for 5 ms; the window manager's timers tick every 10 ms at the fastest.
    const Case cases[] = {{1, 300}, {2, 100}, {3, 10}};
    for (const Case& c : cases) {
        ASSERT_EQ(list_->put_SelectedItem(0), S_OK);
        ASSERT_EQ(list_->put_TopItem(0), S_OK);
        sink_->events.clear();
        SendMessage(hwnd_, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 1));
        ASSERT_EQ(GetCapture(), hwnd_);
        int y = (10 + c.rowsBelow - 1) * rh_ + 1;
        SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(20, y));
        EXPECT_EQ(Selected(), 10) << c.rowsBelow; // one row at once
        EXPECT_EQ(Top(), 1) << c.rowsBelow;
        user::headless::Advance(c.interval - 1);
        EXPECT_EQ(Selected(), 10) << c.rowsBelow;
        user::headless::Advance(1);
        EXPECT_EQ(Selected(), 11) << c.rowsBelow; // then one row per tick
        user::headless::Advance(c.interval);
        EXPECT_EQ(Selected(), 12) << c.rowsBelow;
        SendMessage(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(20, y));
        EXPECT_EQ(GetCapture(), nullptr);
        user::headless::Advance(1000);
        EXPECT_EQ(Selected(), 12) << c.rowsBelow; // the release stops the ticks
        // Press, move, two ticks.
        EXPECT_EQ(Events(DISPID_LLIST_SELCHANGE), 4) << c.rowsBelow;
    }
    // Dragging above the window scrolls up.
    ASSERT_EQ(list_->put_SelectedItem(100), S_OK);
    SendMessage(hwnd_, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 1));
    SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(20, WORD(SHORT(-1))));
    EXPECT_EQ(Selected(), Top());
    LONG before = Selected();
    user::headless::Advance(300);
    EXPECT_EQ(Selected(), before - 1);
    SendMessage(hwnd_, WM_LBUTTONUP, 0, 0);
}

TEST_F(LListWindowTest, WheelAndScrollCodesMoveTheTopRowOnly)
{
    ASSERT_EQ(list_->put_SelectedItem(5), S_OK);
    struct Case {
        UINT message;
        WPARAM wParam;
        LONG top;
    };
    const Case cases[] = {
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-240))), 2},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(119))), 2}, // less than a notch
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(600))), 0},
        {WM_VSCROLL, SB_LINEUP, 0},
        {WM_VSCROLL, SB_LINEDOWN, 1},
        {WM_VSCROLL, SB_PAGEDOWN, 10},
        {WM_VSCROLL, SB_PAGEUP, 1},
        {WM_VSCROLL, SB_PAGEUP, 0},
        {WM_VSCROLL, SB_BOTTOM, 0}, // not handled
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-24000))), 200},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-24000))), 400},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-24000))), 490},
        {WM_VSCROLL, SB_PAGEDOWN, 490},
        {WM_VSCROLL, SB_LINEDOWN, 490},
    };
    for (const Case& c : cases) {
        SendMessage(hwnd_, c.message, c.wParam, 0);
        EXPECT_EQ(Top(), c.top) << c.message << " " << c.wParam;
    }
    EXPECT_EQ(Selected(), 5);
    EXPECT_TRUE(sink_->events.empty());
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(hwnd_, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 499);
    EXPECT_EQ(si.nPage, 10u);
    EXPECT_EQ(si.nPos, 490);
}

TEST_F(LListWindowTest, APageShowsTheSelectedRowInHighlightColours)
{
    ASSERT_EQ(list_->put_SelectedItem(2), S_OK);
    ASSERT_EQ(list_->put_BackColor(0x00FFFF00), S_OK); // cyan
    user::headless::Pump();
    POINT unselected = Screen(150, 0 * rh_ + rh_ / 2);
    POINT selected = Screen(150, 2 * rh_ + rh_ / 2);
    POINT below = Screen(150, 10 * rh_ + rh_ / 4);
    EXPECT_EQ(user::headless::ScreenPixel(unselected.x, unselected.y), RGB(0, 255, 255));
    EXPECT_EQ(user::headless::ScreenPixel(selected.x, selected.y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(user::headless::ScreenPixel(below.x, below.y), RGB(0, 255, 255)); // the part row
    // An empty list fills the whole window.
    ASSERT_EQ(Put(list_.Get(), u"DataFile", Variant::Ansi("")), S_OK);
    user::headless::Pump();
    EXPECT_EQ(user::headless::ScreenPixel(selected.x, selected.y), RGB(0, 255, 255));
}

TEST_F(LListWindowTest, FocusChangesDrawTheFocusRectangleInTurn)
{
    ASSERT_EQ(list_->put_SelectedItem(1), S_OK);
    user::headless::Pump();
    // Pixels along the caret row's top edge: the dotted XOR outline changes every other one.
    auto edge = [&] {
        std::vector<COLORREF> line;
        for (int x = 0; x < 20; ++x) {
            POINT p = Screen(x, 1 * rh_);
            line.push_back(user::headless::ScreenPixel(p.x, p.y));
        }
        return line;
    };
    std::vector<COLORREF> plain = edge();
    SetFocus(hwnd_);
    std::vector<COLORREF> focused = edge();
    int changed = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        changed += plain[i] != focused[i];
    EXPECT_EQ(changed, 10);
    SetFocus(parent_);
    EXPECT_EQ(edge(), plain);
}

TEST_F(LListWindowTest, TitleTipShowsOnlyTextThatDoesNotFit)
{
    std::vector<kwdwriter::Catalog> catalogs(1);
    catalogs[0].name = "Wide";
    catalogs[0].entries = {{"A " + std::string(200, 'W'), {1}}, {"B", {2}}};
    ASSERT_EQ(Put(list_.Get(), u"DataFile", Variant::Ansi(WriteCatalogFile(machine_, "wide.kwd", catalogs))), S_OK);
    user::headless::Pump();
    HWND tip = Control()->TipWindow();
    ASSERT_TRUE(tip);
    EXPECT_EQ(SendMessage(tip, WM_NCHITTEST, 0, 0), LRESULT(HTTRANSPARENT));
    SetFocus(hwnd_);
    SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(20, rh_ / 2));
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT tipRect;
    GetWindowRect(tip, &tipRect);
    POINT rowOrigin = Screen(0, 0);
    EXPECT_EQ(tipRect.left, rowOrigin.x); // inflated by one, then moved one right and down
    EXPECT_EQ(tipRect.top, rowOrigin.y);
    EXPECT_GT(tipRect.right - tipRect.left, 200);
    SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(20, rh_ + rh_ / 2)); // "B" fits
    EXPECT_FALSE(IsWindowVisible(tip));
    SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(20, rh_ / 2));
    ASSERT_TRUE(IsWindowVisible(tip));
    user::headless::Advance(500); // the pointer is not over the tip: the watch hides it
    EXPECT_FALSE(IsWindowVisible(tip));
    // Without the focus in the application nothing is offered.
    SetFocus(nullptr);
    SendMessage(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(20, rh_ / 2));
    EXPECT_FALSE(IsWindowVisible(tip));
}

} // namespace

namespace {

TEST(LListActivation, VerbsCreateShowHideAndCloseTheWindow)
{
    HWND parent = testing_support::StartScreenWithParent(320, 240, {"LListVerbParent", {0, 0, 320, 240}, ParentProc});
    {
        ComPtr<IOklamoLList> list = NewList();
        ComPtr<IOleObject> ole = list.As<IOleObject>();
        auto* control = static_cast<oklamo::COklamoLList*>(list.Get());
        RECT pos = {5, 6, 105, 86};
        EXPECT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, &pos), E_INVALIDARG);
        EXPECT_EQ(control->Window(), nullptr);
        ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &pos), S_OK);
        HWND hwnd = control->Window();
        ASSERT_TRUE(hwnd);
        EXPECT_EQ(GetParent(hwnd), parent);
        EXPECT_GT(control->FullRows(), 0); // measured on creation
        EXPECT_TRUE(GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        ASSERT_EQ(ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, parent, &pos), S_OK);
        EXPECT_EQ(control->Window(), hwnd); // one window
        EXPECT_EQ(ole->DoVerb(OLEIVERB_HIDE, nullptr, nullptr, 0, parent, &pos), S_OK);
        EXPECT_FALSE(IsWindowVisible(hwnd));
        EXPECT_EQ(ole->DoVerb(7, nullptr, nullptr, 0, parent, &pos), OLEOBJ_S_INVALIDVERB);
        // Border styles follow Appearance and BorderVisible.
        ASSERT_EQ(list->put_Appearance(0), S_OK);
        EXPECT_FALSE(GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_TRUE(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_BORDER);
        ASSERT_EQ(list->put_BorderVisible(VARIANT_FALSE), S_OK);
        EXPECT_FALSE(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_BORDER);
        EXPECT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(control->Window(), nullptr);
        DestroyWindow(parent);
    }
    user::headless::Stop();
}

// A container without a window of its own for the list: quick activation with both sinks, in-place
// activation through the container site, IViewObject::Draw of a page into a memory DC, and in-place
// deactivation.
TEST_F(LListWindowTest, ContainerDrawsThePageThroughTheViewObjectAtTheBoundsOrigin)
{
    ASSERT_EQ(list_->put_SelectedItem(2), S_OK);
    ComPtr<IViewObject> view = list_.As<IViewObject>();
    ASSERT_TRUE(view);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 260, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 260, 200};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);
    DeleteObject(green);
    RECTL bounds = {30, 20, 230, 20 + 10 * rh_};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    // Row 2 is selected: the third row band of the bounds has the highlight colour at its left end,
    // the first the window colour; left of the bounds the picture stays.
    EXPECT_EQ(GetPixel(dc, 31, 20 + 2 * rh_ + 1), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetPixel(dc, 31, 21), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GetPixel(dc, 29, 21), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 100, 20 + 10 * rh_ + 2), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    ComPtr<IOleInPlaceObject> inPlace = list_.As<IOleInPlaceObject>();
    HWND got = nullptr;
    EXPECT_EQ(inPlace->GetWindow(&got), S_OK);
    EXPECT_EQ(got, hwnd_);
    RECT moved = {40, 30, 140, 130};
    EXPECT_EQ(inPlace->SetObjectRects(&moved, &moved), S_OK);
    RECT w;
    GetWindowRect(hwnd_, &w);
    EXPECT_EQ(w.right - w.left, 100);
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(IsWindow(hwnd_));
    EXPECT_EQ(inPlace->GetWindow(&got), E_FAIL);
    // The data stays: activated again through a container site, the list shows the same catalog.
    auto site = atl::ContainerSite::Make();
    RECT r = {0, 0, 200, 100};
    ASSERT_EQ(atl::Embed(list_.Get(), site.Get(), nullptr, nullptr, parent_, r), S_OK);
    EXPECT_TRUE(IsWindow(Control()->Window()));
    EXPECT_EQ(Long(Get(list_.Get(), u"ItemCount")), 500);
}

TEST(LListQuickActivate, AdvisesTheEventAndTheNotificationSinks)
{
    ComPtr<IOklamoLList> list = NewList();
    auto site = atl::ContainerSite::Make();
    site->SetAmbient(DISPID_AMBIENT_BACKCOLOR, Variant::I4(0x00123456));
    auto events = EventSink::Make();
    auto notify = NotifySink::Make();
    notify->answer = S_FALSE;
    QACONTAINER container;
    container.pClientSite = site.Get();
    container.pUnkEventSink = static_cast<IDispatch*>(events.Get());
    container.pPropertyNotifySink = static_cast<IPropertyNotifySink*>(notify.Get());
    QACONTROL control;
    ASSERT_EQ(list.As<IQuickActivate>()->QuickActivate(&container, &control), S_OK);
    EXPECT_NE(control.dwEventCookie, 0u);
    EXPECT_NE(control.dwPropNotifyCookie, 0u);
    EXPECT_EQ(control.dwMiscStatus, 131473u);
    // The site came first: its ambient colour is the start value; the refusing sink keeps it.
    OLE_COLOR back = 0;
    list->get_BackColor(&back);
    EXPECT_EQ(back, 0x00123456u);
    EXPECT_EQ(list->put_BackColor(0x00FFFFFF), S_FALSE);
    EXPECT_EQ(notify->requested, std::vector<DISPID>{DISPID_BACKCOLOR});
    list->put_SelectedItem(0);
    EXPECT_TRUE(events->events.empty());
}

} // namespace
