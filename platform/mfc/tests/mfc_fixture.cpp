// The test application, frame, views and documents shared by the framework's tests.
#include "mfc_fixture.h"

namespace mfctest {

// Log is a function-local static, so it exists before any test object writes to it, whatever order
// other files' statics are initialized in. Entries pile up until SetUp or a test clears them.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Each test class's constructor increments its counter and its destructor decrements it. TearDown
// expects all three to be back at zero once the display has stopped, then zeroes them so that one
// test's leak does not also fail the next test.
int g_liveViews = 0;
int g_liveDocs = 0;
int g_liveFrames = 0;
// OnTestMessage calls this with the message's wParam after logging. SetUp and TearDown both empty
// it, so a test's callback never runs during another test.
std::function<void(WPARAM)> g_onTestMessage;

IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
    ON_COMMAND(ID_DOC_CMD, OnDocCmd)
END_MESSAGE_MAP()

TestDoc::TestDoc() { ++g_liveDocs; }

TestDoc::~TestDoc() { --g_liveDocs; }

void TestDoc::OnDocCmd() { Log().push_back("doc"); }

IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
    ON_COMMAND(ID_VIEW_CMD, OnViewCmd)
END_MESSAGE_MAP()

TestView::TestView() { ++g_liveViews; }

TestView::~TestView() { --g_liveViews; }

void TestView::OnViewCmd()
{
    // GetParentFrame reaches the frame that hosts the splitter.
    CFrameWnd* frame = GetParentFrame();
    auto* test = DYNAMIC_DOWNCAST(TestFrame, frame);
    // The entry is "view top" only when that frame is a TestFrame and this view is its pane 0; any
    // other case, including the second pane, logs "view bottom".
    Log().push_back(test && test->Pane(0) == this ? "view top" : "view bottom");
}

IMPLEMENT_DYNAMIC(ThinSplitter, CSplitterWnd)

ThinSplitter::ThinSplitter()
{
    // The bar and gap sizes are set in the constructor, so they are in place before OnCreateClient
    // creates the splitter window.
    m_cxSplitter = m_cySplitter = 2;
    m_cxSplitterGap = m_cySplitterGap = 2;
}

IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_FRAME_CMD, OnFrameCmd)
    ON_COMMAND(ID_LOCKED_CMD, OnLockedCmd)
    ON_UPDATE_COMMAND_UI(ID_LOCKED_CMD, OnUpdateLockedCmd)
    ON_COMMAND(ID_TOGGLE_CMD, OnToggleCmd)
    ON_UPDATE_COMMAND_UI(ID_TOGGLE_CMD, OnUpdateToggleCmd)
    ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_TEST, OnUpdateIndicator)
    ON_MESSAGE(WM_TEST, OnTestMessage)
    ON_WM_MENUSELECT()
END_MESSAGE_MAP()

TestFrame::TestFrame() { ++g_liveFrames; }

TestFrame::~TestFrame() { --g_liveFrames; }

// The framework's context is ignored. Each row gets a context of its own with a new TestDoc, so
// the two views never share a document.
BOOL TestFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    // A static splitter of 2 rows and 1 column; returning FALSE here fails the frame's creation.
    if (!splitter.CreateStatic(this, 2, 1))
        return FALSE;
    for (int row = 0; row < 2; ++row) {
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(TestView);
        context.m_pCurrentDoc = new TestDoc;
        context.m_pCurrentFrame = this;
        if (!splitter.CreateView(row, 0, RUNTIME_CLASS(TestView), CSize(50, 50), &context))
            return FALSE;
    }
    // Row 0 gets an ideal height of 100 pixels and a minimum of 0.
    splitter.SetRowInfo(0, 100, 0);
    // Pane 0 starts as the active view, so view and document commands reach the top view until a
    // test activates the other pane.
    SetActiveView(Pane(0));
    return TRUE;
}

int TestFrame::OnCreate(LPCREATESTRUCT cs)
{
    // The base class runs first; -1 from it or from the status bar aborts the window's creation.
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // The panes are the message pane, a pane with an update handler, and one without. The count of
    // 3 passed below must match this array.
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_TEST, ID_INDICATOR_DEAD};
    if (!status.Create(this) || !status.SetIndicators(indicators, 3))
        return -1;
    // RecalcLayout places the status bar and gives the splitter the rest of the client area.
    RecalcLayout();
    return 0;
}

void TestFrame::OnFrameCmd() { Log().push_back("frame"); }

void TestFrame::OnLockedCmd() { Log().push_back("locked ran"); }

// The update handler always disables the command, even though OnLockedCmd is mapped for it.
void TestFrame::OnUpdateLockedCmd(CCmdUI* ui) { ui->Enable(FALSE); }

void TestFrame::OnToggleCmd()
{
    toggled = !toggled;
    Log().push_back("toggle");
}

void TestFrame::OnUpdateToggleCmd(CCmdUI* ui)
{
    // SetCheck takes toggled as 0 or 1, and the item's text follows the same state.
    ui->SetCheck(toggled);
    ui->SetText(toggled ? "Hide Thing" : "Show Thing");
}

// The log holds the offset from the range's start: ID_RANGE_FIRST + 7 logs "range 7", and
// ID_RANGE_LAST logs "range 9".
void TestFrame::OnRange(UINT id) { Log().push_back("range " + std::to_string(id - ID_RANGE_FIRST)); }

// paneCounter is incremented before formatting, so the first update pass shows "pane 1" and the
// second "pane 2".
void TestFrame::OnUpdateIndicator(CCmdUI* ui) { ui->SetText(("pane " + std::to_string(++paneCounter)).c_str()); }

void TestFrame::OnMenuSelect(UINT itemId, UINT flags, HMENU menu)
{
    // The base handler runs first, so pane 0 already holds the framework's prompt when it is read.
    CFrameWnd::OnMenuSelect(itemId, flags, menu);
    // flags 0xFFFF with no menu is the notification that the menu closed; it is skipped, so
    // prompts holds one entry per highlighted item.
    if (!(flags == 0xFFFF && !menu))
        prompts.push_back(status.GetPaneText(0).str());
}

LRESULT TestFrame::OnTestMessage(WPARAM wParam, LPARAM)
{
    Log().push_back("msg " + std::to_string(wParam));
    if (g_onTestMessage)
        g_onTestMessage(wParam);
    return 0;
}

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(ID_APP_CMD, OnAppCmd)
END_MESSAGE_MAP()

BOOL TestApp::OnIdle(LONG count)
{
    // The count is logged before the optional hook runs. The base class's return value still
    // decides whether idle processing continues.
    Log().push_back("idle " + std::to_string(count));
    if (onIdle)
        onIdle(count);
    return CWinApp::OnIdle(count);
}

void TestApp::OnAppCmd() { Log().push_back("app"); }

void MfcTest::SetUp()
{
    user::headless::Start(800, 600);
    Log().clear();
    g_onTestMessage = nullptr;
}

void MfcTest::TearDown()
{
    // The dialog hook, framework state and callback are cleared before the display stops. The live
    // counts are checked only after that, once the windows are gone.
    user::SetModalDialogHook({});
    mfc::ResetState();
    g_onTestMessage = nullptr;
    user::headless::Stop();
    EXPECT_EQ(g_liveViews, 0) << "views left after the windows went";
    EXPECT_EQ(g_liveDocs, 0) << "documents left after their views went";
    EXPECT_EQ(g_liveFrames, 0);
    g_liveViews = g_liveDocs = g_liveFrames = 0;
}

TestFrame* MfcTest::MakeFrame()
{
    // LoadFrame reads the title string, menu and accelerators registered under kFrameResource, so
    // they must be registered first.
    RegisterFrameResources();
    auto* frame = new TestFrame;
    // The main window is set before LoadFrame and cleared again if loading fails. The frame object
    // is not deleted here.
    app.m_pMainWnd = frame;
    if (!frame->LoadFrame(kFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        app.m_pMainWnd = nullptr;
        return nullptr;
    }
    frame->MoveWindow(0, 0, 400, 300);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return frame;
}

void MfcTest::RegisterFrameResources()
{
    using mfc::MenuItem;
    mfc::RegisterString(AFX_IDS_APP_TITLE, "Orbit Test");
    mfc::RegisterString(kFrameResource, "Test Frame\nignored");
    // The indicator strings set the panes' widths and their initial text.
    mfc::RegisterString(ID_INDICATOR_TEST, "99c99c N  999c99c W");
    mfc::RegisterString(ID_INDICATOR_DEAD, "DEAD");
    mfc::RegisterMenu(kFrameResource, {MenuItem::Popup("&Test", {{"View", ID_VIEW_CMD},
                                                                 {"Doc", ID_DOC_CMD},
                                                                 {"Frame", ID_FRAME_CMD},
                                                                 {"App", ID_APP_CMD},
                                                                 {"Orphan", ID_ORPHAN_CMD},
                                                                 {"Locked", ID_LOCKED_CMD},
                                                                 MenuItem::Separator(),
                                                                 {"Toggle", ID_TOGGLE_CMD},
                                                                 {"Range 3", ID_RANGE_FIRST + 3},
                                                                 {"&Status Bar", ID_VIEW_STATUS_BAR},
                                                                 {"E&xit", ID_APP_EXIT}})});
    // Ctrl+F and Ctrl+A both map to ID_FRAME_CMD. VK_F1 + 5 with no modifier moves to the next
    // pane, and with Shift to the previous one.
    mfc::RegisterAccelerators(kFrameResource, {{FVIRTKEY | FCONTROL, 'L', WORD(ID_LOCKED_CMD)},
                                               {FVIRTKEY | FCONTROL, 'F', WORD(ID_FRAME_CMD)},
                                               {FVIRTKEY | FCONTROL, 'A', WORD(ID_FRAME_CMD)},
                                               {FVIRTKEY, VK_F1 + 5, WORD(ID_NEXT_PANE)},
                                               {FVIRTKEY | FSHIFT, VK_F1 + 5, WORD(ID_PREV_PANE)}});
}

void MfcTest::PumpApp()
{
    MSG peek;
    int guard = 0;
    // Peeking without removing lets the pump stop on an empty queue and leave WM_QUIT queued. The
    // guard caps the loop at 10000 messages in case handlers keep posting.
    while (::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE) && peek.message != WM_QUIT && guard++ < 10000)
        app.PumpMessage();
}

void MfcTest::PressKey(int vk, bool ctrl, bool shift)
{
    // The modifiers go down before the key and come up after it in reverse order, so the key's
    // events see them held. The queue is pumped once at the end.
    if (ctrl)
        user::headless::KeyDown(VK_CONTROL);
    if (shift)
        user::headless::KeyDown(VK_SHIFT);
    user::headless::KeyDown(vk);
    user::headless::KeyUp(vk);
    if (shift)
        user::headless::KeyUp(VK_SHIFT);
    if (ctrl)
        user::headless::KeyUp(VK_CONTROL);
    PumpApp();
}

} // namespace mfctest
