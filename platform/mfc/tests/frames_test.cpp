// Mini frames (owned tool popups with synchronised captions), form views, the control-container
// hook and automation of command targets.
#include "mfc_fixture.h"

namespace mfctest {
namespace {

// A floating frame with one view, as the atlas's tool windows have.
class FloatFrame : public CMiniFrameWnd {
public:
    // The view class OnCreate instantiates; it must be set before Create, as the form test does.
    CRuntimeClass* viewClass = RUNTIME_CLASS(TestView);

protected:
    // Builds the single view by hand after the base creation: a new TestDoc is the context's
    // document, the view takes the first pane id, and OnInitialUpdate is called directly.
    // RecalcLayout then sizes the view to the client area, which the form test checks. Returning
    // -1 fails the creation.
    int OnCreate(LPCREATESTRUCT cs)
    {
        if (CMiniFrameWnd::OnCreate(cs) == -1)
            return -1;
        CCreateContext context;
        context.m_pNewViewClass = viewClass;
        context.m_pCurrentDoc = new TestDoc;
        CView* view = static_cast<CView*>(CreateView(&context, AFX_IDW_PANE_FIRST));
        if (!view)
            return -1;
        view->OnInitialUpdate();
        SetActiveView(view);
        RecalcLayout();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FloatFrame, CMiniFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

constexpr DWORD kFloatStyle = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | MFS_SYNCACTIVE;

using FramesTest = MfcTest;

// Each floating frame adds one view and one document to those the main frame already holds, so
// closing one lowers both counts by one.
TEST_F(FramesTest, AMiniFrameIsAnOwnedToolPopupAndMayBeResizable)
{
    TestFrame* main = MakeFrame();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(kFloatStyle, 0x82C80100u);
    // Allocated with new because the frame object deletes itself when its window goes.
    auto* fixed = new FloatFrame;
    ASSERT_TRUE(fixed->Create(nullptr, "Locator", kFloatStyle, CRect(10, 50, 210, 250), main));
    auto* sizable = new FloatFrame;
    ASSERT_TRUE(sizable->Create(nullptr, "Info", kFloatStyle | MFS_THICKFRAME, CRect(50, 50, 250, 250), main));
    EXPECT_EQ(::GetWindow(fixed->m_hWnd, GW_OWNER), main->m_hWnd);
    // Created without WS_VISIBLE; the other tests call ShowWindow before working with it.
    EXPECT_FALSE(fixed->IsWindowVisible()) << "made hidden";
    EXPECT_NE(fixed->GetExStyle() & WS_EX_TOOLWINDOW, 0u);
    EXPECT_EQ(fixed->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_NE(sizable->GetStyle() & WS_THICKFRAME, 0u);
    CRect r;
    fixed->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(10, 50, 210, 250));
    CString title;
    fixed->GetWindowText(title);
    EXPECT_STREQ(title, "Locator");
    // Its view joined a document; both go with the window, and the frame object deletes itself.
    EXPECT_EQ(g_liveViews, 4);
    EXPECT_EQ(g_liveDocs, 4);
    fixed->SendMessage(WM_CLOSE);
    EXPECT_EQ(g_liveViews, 3);
    EXPECT_EQ(g_liveDocs, 3);
}

// With MFS_SYNCACTIVE the tool's caption and its owner's are drawn active together, whichever of
// the two is the active window.
TEST_F(FramesTest, SynchronisedCaptionsFollowTheOwner)
{
    TestFrame* main = MakeFrame();
    ASSERT_NE(main, nullptr);
    auto* tool = new FloatFrame;
    ASSERT_TRUE(tool->Create(nullptr, "Palette", kFloatStyle, CRect(10, 50, 210, 250), main));
    tool->ShowWindow(SW_SHOW);
    ::SetActiveWindow(tool->m_hWnd);
    EXPECT_TRUE(tool->IsCaptionActive());
    EXPECT_TRUE(main->IsCaptionActive()) << "the owner stays active while its tool window is";
    ::SetActiveWindow(main->m_hWnd);
    EXPECT_TRUE(main->IsCaptionActive());
    EXPECT_TRUE(tool->IsCaptionActive()) << "the tool window follows its owner";
    // Another program's window (an unrelated top-level window) takes both away.
    HWND other = ::CreateWindowEx(0, AFX_FRAME_CLASS, "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 100, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    ::SetActiveWindow(other);
    EXPECT_FALSE(main->IsCaptionActive());
    EXPECT_FALSE(tool->IsCaptionActive());
    ::DestroyWindow(other);
}

// Ctrl+F pressed with the focus in the tool window's view reaches the main frame's accelerator,
// logged as "frame".
TEST_F(FramesTest, KeysInAFloatingWindowReachTheMainFramesAccelerators)
{
    TestFrame* main = MakeFrame();
    ASSERT_NE(main, nullptr);
    auto* tool = new FloatFrame;
    ASSERT_TRUE(tool->Create(nullptr, "Palette", kFloatStyle, CRect(10, 50, 210, 250), main));
    tool->ShowWindow(SW_SHOW);
    tool->GetActiveView()->SetFocus();
    Log().clear();
    PressKey('F', true);
    EXPECT_EQ(Log(), std::vector<std::string>{"frame"});
}

// PumpApp settles the activation messages before the log is cleared, so only the keys' effects are
// counted.
TEST_F(FramesTest, MenuKeysInAFloatingWindowOpenTheOwnersMenu)
{
    TestFrame* main = MakeFrame();
    ASSERT_NE(main, nullptr);
    auto* tool = new FloatFrame;
    ASSERT_TRUE(tool->Create(nullptr, "Palette", kFloatStyle, CRect(10, 50, 210, 250), main));
    tool->ShowWindow(SW_SHOW);
    ::SetActiveWindow(tool->m_hWnd);
    tool->GetActiveView()->SetFocus();
    ASSERT_EQ(::GetActiveWindow(), tool->m_hWnd);
    PumpApp();
    Log().clear();
    auto keys = [](std::initializer_list<int> vks) {
        for (int vk : vks) {
            user::headless::KeyDown(vk);
            user::headless::KeyUp(vk);
        }
    };
    // F10, three steps down, Enter: the main frame's menu chose the application's command.
    keys({VK_F1 + 9, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    PumpApp();
    EXPECT_EQ(Log(), std::vector<std::string>{"app"});
    // Alt and the menu's letter, Enter on its first item.
    Log().clear();
    user::headless::KeyDown(VK_MENU);
    keys({'T'});
    user::headless::KeyUp(VK_MENU);
    keys({VK_RETURN});
    PumpApp();
    EXPECT_EQ(Log(), std::vector<std::string>{"view top"});
    // Alt+F4 still closes the tool window alone.
    HWND mainWindow = main->m_hWnd;
    HWND toolWindow = tool->m_hWnd;
    user::headless::KeyDown(VK_MENU);
    keys({VK_F1 + 3});
    user::headless::KeyUp(VK_MENU);
    PumpApp();
    EXPECT_FALSE(::IsWindow(toolWindow));
    EXPECT_TRUE(::IsWindow(mainWindow));
}

// A form on a template: an edit bound to a member, a button with a handler.
constexpr UINT kFormTemplate = 134;
// Counts itself in g_liveViews like TestView, so frames that use it keep the same live counts;
// created counts WM_CREATE calls.
class TestForm : public CFormView {
    DECLARE_DYNCREATE(TestForm)
public:
    TestForm() : CFormView(kFormTemplate) { ++g_liveViews; }
    ~TestForm() override { --g_liveViews; }
    CString search = "Mars";
    int created = 0;
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 1002, search); }
    // Passes WM_CREATE on to CFormView after counting, so the form is still created from its
    // template.
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        ++created;
        return CFormView::OnCreate(cs);
    }
    afx_msg void OnOk() { Log().push_back("form ok"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestForm, CFormView)
BEGIN_MESSAGE_MAP(TestForm, CFormView)
    ON_WM_CREATE()
    ON_BN_CLICKED(1006, OnOk)
END_MESSAGE_MAP()

TEST_F(FramesTest, AFormViewIsAChildDialogThatBehavesAsAView)
{
    // The template is registered before the floating frame creates the form, which reads it by
    // kFormTemplate; its popup and caption styles are removed for the child view.
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 140;
    t.cy = 60;
    t.fontName = "Arial";
    t.items = {
        {WC_EDIT, "", 1002, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 9, 24, 85, 12},
        {WC_BUTTON, "OK", 1006, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 100, 24, 23, 13},
    };
    mfc::RegisterDialog(kFormTemplate, t);
    TestFrame* main = MakeFrame();
    ASSERT_NE(main, nullptr);
    auto* tool = new FloatFrame;
    // Switched before Create because OnCreate reads it.
    tool->viewClass = RUNTIME_CLASS(TestForm);
    ASSERT_TRUE(tool->Create(nullptr, "Locator", kFloatStyle, CRect(10, 50, 210, 250), main));
    tool->ShowWindow(SW_SHOW);
    auto* form = DYNAMIC_DOWNCAST(TestForm, tool->GetActiveView());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->created, 1);
    EXPECT_EQ(form->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(form->GetStyle() & (WS_CAPTION | WS_POPUP), 0u);
    EXPECT_NE(form->GetExStyle() & WS_EX_CLIENTEDGE, 0u);
    EXPECT_NE(form->GetDocument(), nullptr);
    // The initial update wrote the member into the edit; the form fills its frame.
    CString text;
    form->GetDlgItemText(1002, text);
    EXPECT_STREQ(text, "Mars");
    CRect formRect, client;
    form->GetWindowRect(&formRect);
    tool->GetClientRect(&client);
    EXPECT_EQ(formRect.Size(), client.Size());
    // Tab moves from the edit to the button, whose click reaches the form's map; the frames'
    // accelerators come before the dialog keys.
    form->GetDlgItem(1002)->SetFocus();
    // Tab moves from the edit to the button; Space clicks it, giving "form ok" through the form's
    // map, then Ctrl+F gives "frame".
    PressKey(VK_TAB);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(form->m_hWnd, 1006));
    PressKey(VK_SPACE);
    PressKey('F', true);
    EXPECT_EQ(Log(), (std::vector<std::string>{"form ok", "frame"}));
    // Ctrl+A is also a frame accelerator, but in an edit it selects the edit's text.
    Log().clear();
    CWnd* edit = form->GetDlgItem(1002);
    edit->SetFocus();
    // Caret at 2 with nothing selected; Ctrl+A must select 0..4, all of "Mars", leave the text and
    // log no frame command.
    edit->SendMessage(EM_SETSEL, 2, 2);
    PressKey('A', true);
    DWORD from = 0, to = 0;
    edit->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 4u);
    edit->GetWindowText(text);
    EXPECT_STREQ(text, "Mars");
    EXPECT_TRUE(Log().empty()) << Log()[0];
    tool->DestroyWindow();
}

// The manager installed last decides which site class CreateSite returns.
TEST_F(FramesTest, TheInstalledControlContainerManagerMakesTheSites)
{
    class UiSite : public COleControlSite {
    public:
        using COleControlSite::COleControlSite;
        HRESULT QuerySiteInterface(REFIID iid, void** out) override
        {
            if (iid != IID_IDispatch)
                return COleControlSite::QuerySiteInterface(iid, out);
            *out = reinterpret_cast<void*>(uintptr_t(0x1234)); // marks that this site answered
            return S_OK;
        }
    };
    class UiManager : public COccManager {
    public:
        COleControlSite* CreateSite(COleControlContainer* c) override { return new UiSite(c); }
    };
    // No manager is installed until AfxEnableControlContainer runs.
    EXPECT_EQ(AfxGetOccManager(), nullptr);
    AfxEnableControlContainer(new UiManager);
    AfxEnableControlContainer(new UiManager); // a later manager replaces the earlier one
    COleControlContainer container(nullptr);
    std::unique_ptr<COleControlSite> site(AfxGetOccManager()->CreateSite(&container));
    void* out = nullptr;
    EXPECT_EQ(site->QuerySiteInterface(IID_IDispatch, &out), S_OK);
    EXPECT_EQ(out, reinterpret_cast<void*>(uintptr_t(0x1234)));
    // Other interfaces go to the base site, which answers E_NOINTERFACE and sets out to null.
    EXPECT_EQ(site->QuerySiteInterface(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // Without an argument a default manager is installed, whose sites do not answer IDispatch.
    AfxEnableControlContainer();
    std::unique_ptr<COleControlSite> plain(AfxGetOccManager()->CreateSite(&container));
    EXPECT_EQ(plain->QuerySiteInterface(IID_IDispatch, &out), E_NOINTERFACE);
}

// Counts WM_TIMER messages, to show the map works on a window created with its own class
// procedure.
class Tip : public CWnd {
public:
    int ticks = 0;
    afx_msg void OnTimer(UINT_PTR) { ++ticks; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Tip, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(FramesTest, AWindowOfAClassWithItsOwnProcedureIsTakenOverAfterCreation)
{
    WNDCLASS wc;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "ZTitleTip";
    ASSERT_TRUE(AfxRegisterClass(&wc));
    // A second registration of the same class still succeeds.
    ASSERT_TRUE(AfxRegisterClass(&wc)) << "a class that exists counts as registered";
    Tip tip;
    // The class procedure is DefWindowProc, yet after CreateEx the handle maps to tip and WM_TIMER
    // reaches its map.
    ASSERT_TRUE(tip.CreateEx(0, "ZTitleTip", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(CWnd::FromHandlePermanent(tip.m_hWnd), &tip);
    tip.SendMessage(WM_TIMER, 5);
    EXPECT_EQ(tip.ticks, 1);
    HWND h = tip.m_hWnd;
    tip.DestroyWindow();
    EXPECT_EQ(tip.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(h));
}

// EnableAutomation in the constructor lets GetIDispatch hand out a dispatch interface for the
// object.
class Scripted : public CCmdTarget {
public:
    Scripted() { EnableAutomation(); }
    int Add(int a, int b) { return a + b + bias; }
    void Quit() { Log().push_back("quit"); }
    int bias = 0;
    // Lists ids 1 and 2 with names and parameter names; the static table is built once and shared
    // by all objects.
    DispatchTarget GetDispatchMembers() override
    {
        static const com::DispatchTable<Scripted> table = [] {
            com::DispatchTable<Scripted> t;
            t.Call(1, "Add", &Scripted::Add, {"a", "b"});
            t.Call(2, "Quit", &Scripted::Quit);
            return t;
        }();
        return AfxDispatchTarget(this, table);
    }
};

TEST_F(FramesTest, AutomationCallsTheTargetsMembersAndFailsSafelyOnceItIsGone)
{
    auto* target = new Scripted;
    target->bias = 1;
    IDispatch* d = target->GetIDispatch(TRUE);
    ASSERT_NE(d, nullptr);
    com::Variant r;
    // Names are matched without regard to case; Add returns 2 + 3 + bias 1 = 6 as VT_I4.
    EXPECT_EQ(com::InvokeByName(d, u"add", DISPATCH_METHOD, {com::Variant::I4(2), com::Variant::I4(3)}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 6);
    EXPECT_EQ(com::InvokeByName(d, u"Quit", DISPATCH_METHOD, {}), S_OK);
    // Add takes two parameters, so one argument fails with DISP_E_BADPARAMCOUNT and nothing is
    // called.
    EXPECT_EQ(com::InvokeByName(d, u"Add", DISPATCH_METHOD, {com::Variant::I4(2)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Log(), std::vector<std::string>{"quit"});
    // The page keeps its reference after the owner deleted the object.
    delete target;
    EXPECT_EQ(com::InvokeById(d, 2, DISPATCH_METHOD, {}), E_UNEXPECTED);
    d->Release();
}

} // namespace
} // namespace mfctest
