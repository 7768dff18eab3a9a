// The main frame's routing, update handlers, named windows, panes, idle pass and closing.
#include "frame_fixture.h"

#include "atlas/float_frame.h"
#include "atlas/host_callback.h"
#include "atlas/resource_ids.h"
#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "panes/planet_labels.h"
#include "panes/user_locator.h"
#include "platform/html_recording.h"
#include "platform/mfc/htmlview.h"
#include "vornik/vornik.h"

namespace {

// Gives the globe a first user-label volume holding `count` labels; -1 leaves it without one.
void SetUserLabels(C3dView* globe, int count)
{
    // A negative count clears the first user-volume slot, and any other count, zero included, gets
    // a fresh volume. So 0 means an empty volume and -1 means none, a difference the update and
    // locator tests rely on.
    globe->userLabels.userVolumes[0].reset(count < 0 ? nullptr : zeqlibLabelVolumeCreate(nullptr));
    for (int i = 0; i < count; ++i) {
        // Each label's first coordinate steps by 10 (0, 10, 20, ...) while the other arguments
        // stay fixed. Because this helper returns void, a failing ASSERT_EQ leaves only the
        // helper, and the calling test goes on with fewer labels.
        ASSERT_EQ(zeqlibLabelVolumeAddLabel(globe->userLabels.userVolumes[0].get(), 10.0 * i, 20, 1, 0, 0, 0, 0,
                                            "label", 0, nullptr, 0, nullptr, 0, nullptr),
                  0);
    }
}

// The log is a function-local static shared by the handler classes and the tests, so it outlives
// each test, and SetUp clears it before each one.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A globe view that answers a command the frame also answers, and one the frame does not know.
class RoutingGlobeView : public C3dView {
    // DYNCREATE lets the frame build this view from its runtime class when a test swaps it into
    // pane 0.
    DECLARE_DYNCREATE(RoutingGlobeView)
public:
    // Each handler only appends to the shared log, so a test can read which target got a command
    // and in what order.
    afx_msg void OnCopy() { Log().push_back("globe copy"); }
    afx_msg void OnGlobeControl() { Log().push_back("globe palette"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RoutingGlobeView, C3dView)
BEGIN_MESSAGE_MAP(RoutingGlobeView, C3dView)
    ON_COMMAND(ID_EDIT_COPY, OnCopy)
    ON_COMMAND(ID_VIEW_GLOBE_CONTROL, OnGlobeControl)
END_MESSAGE_MAP()

const char kSplitLayout[] =
    "LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ PANE(TYPE=GLOBE, ID=0); PANE(TYPE=HTML, ID=1); } }"
    "WINDOW(NAME=Palette, TYPE=HTML){ position(); }"
    "WINDOW(NAME=Locator, TYPE=DIALOG){ position(); }"
    "WINDOW(NAME=UserLocator, TYPE=DIALOG){ position(); }"
    "WINDOW(NAME=MeasureTool, TYPE=HTML){ position(); }"
    "WINDOW(NAME=Info, TYPE=HTML, VISIBLE=TRUE){ position(); }"
    "WINDOW(NAME=MoreInfo, TYPE=HTML, VISIBLE=TRUE){ position(); }"
    "WINDOW(NAME=About, TYPE=HTML){ position(); }";

// Every test here starts on kSplitLayout: pane 0 a globe, pane 1 an HTML page, and seven named
// windows, of which only Info and MoreInfo start visible.
class FrameCommandsTest : public AtlasFrameTest {
protected:
    void SetUp() override
    {
        AtlasFrameTest::SetUp();
        // Cleared after the base SetUp and before Start, so entries left by an earlier test are
        // gone before start-up can add any.
        Log().clear();
        // The title page is written on the D: drive before Start, so it exists when the home page
        // or a test navigates to Title.htm.
        AtlasMachine::Write(machine_.dDrive(), "html/title.htm", "title");
        ASSERT_TRUE(Start(kSplitLayout));
    }
    C3dView* Globe() { return Frame()->GlobePane(); }
    BOOL Visible(const char* name) { return Frame()->IsNamedWindowVisible(name); }
};

// Pane 0's view hears a command before the frame does, and an HTML view in pane 0 passes on what
// it does not handle.
TEST_F(FrameCommandsTest, PaneZeroHearsCommandsFirstAndHtmlPanesLetThemPass)
{
    Frame()->ReplacePaneView(0, RUNTIME_CLASS(RoutingGlobeView));
    ASSERT_NE(DYNAMIC_DOWNCAST(RoutingGlobeView, Frame()->PaneMap.at(0)), nullptr);
    // The palette command goes first and copy second, and the log must keep that order.
    Command(ID_VIEW_GLOBE_CONTROL);
    Command(ID_EDIT_COPY);
    EXPECT_EQ(Log(), (std::vector<std::string>{"globe palette", "globe copy"}));
    EXPECT_FALSE(Visible("PALETTE")) << "the frame's own handler did not run";

    // Navigating pane 0 to a page swaps the routing globe for an HTML view, which the next line
    // checks.
    Frame()->NavigatePane(0, "Title.htm");
    ASSERT_NE(DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->PaneMap.at(0)), nullptr);
    Log().clear();
    // Asked directly, no target along the frame's route answers copy any more, the HTML view
    // included.
    EXPECT_FALSE(Frame()->OnCmdMsg(ID_EDIT_COPY, CN_COMMAND, nullptr, nullptr)) << "no one handles a globe command";
    // The frame's globe commands are disabled now, so the framework drops them.
    Command(ID_VIEW_GLOBE_CONTROL);
    EXPECT_FALSE(Visible("PALETTE"));
    // A command the frame keeps enabled reaches it past the HTML pane.
    Frame()->ShowNamedWindow("INFO", FALSE);
    Command(ID_SHOW_INFO);
    EXPECT_TRUE(Visible("INFO"));
    auto* info = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->FindNamedWindow("INFO")->GetActiveView());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Navigations(info).back(), "HTML\\MARS\\RUBRIVO.HTM");
    // An empty log proves that the routing view, gone with the navigation, received neither
    // command.
    EXPECT_TRUE(Log().empty());
}

// Each case pairs a toggle command with its menu text for a hidden and for a shown window. The
// update text follows the window's state, not the last command sent.
TEST_F(FrameCommandsTest, UpdateHandlersFollowPaneZeroAndTheWindows)
{
    struct Case {
        UINT id;
        const char* hidden;
        const char* shown;
        const char* window;
    } cases[] = {
        {ID_VIEW_GLOBE_CONTROL, "Show Globe Control", "Hide Globe Control", "PALETTE"},
        {ID_VIEW_LOCATOR, "Show Locator", "Hide Locator", "LOCATOR"},
        {ID_VIEW_MEASURE_TOOL, "Show Measure Tool", "Hide Measure Tool", "MEASURETOOL"},
    };
    for (const Case& c : cases) {
        RecordingCmdUI ui = Update(Frame(), c.id);
        EXPECT_TRUE(ui.enabled) << c.window;
        EXPECT_EQ(ui.text, c.hidden) << c.window;
        // The window is shown through itself rather than through the command, so the text can
        // depend only on its visibility.
        Frame()->FindNamedWindow(c.window)->ShowWindow(SW_SHOW);
        EXPECT_EQ(Update(Frame(), c.id).text, c.shown) << c.window;
    }
    EXPECT_TRUE(Update(Frame(), ID_HOME_PAGE).enabled);

    // The check mark mirrors addUserLabelMode: it reads 1 while the mode is on, and the command
    // turns the mode off, after which it reads 0.
    Globe()->userLabels.addUserLabelMode = TRUE;
    EXPECT_EQ(Update(Frame(), ID_ADD_USER_LABEL).check, 1);
    Command(ID_ADD_USER_LABEL);
    EXPECT_FALSE(Globe()->userLabels.addUserLabelMode);
    EXPECT_EQ(Update(Frame(), ID_ADD_USER_LABEL).check, 0);

    // User Labels > View: enabled at -1 (no volume yet) and above 0, disabled at 0.
    for (auto [count, enabled] : {std::pair{-1, TRUE}, std::pair{0, FALSE}, std::pair{3, TRUE}}) {
        // Each pass replaces the volume: -1 removes it, 0 leaves an empty one, and 3 fills one
        // with three labels.
        SetUserLabels(Globe(), count);
        EXPECT_EQ(Update(Frame(), ID_VIEW_USER_LABELS).enabled, enabled) << count;
    }

    // Once pane 0 is an HTML view, every command that needs the globe must be disabled explicitly.
    Frame()->NavigatePane(0, "Title.htm");
    for (UINT id : {ID_VIEW_GLOBE_CONTROL, ID_VIEW_LOCATOR, ID_VIEW_MEASURE_TOOL, ID_HOME_PAGE, ID_ADD_USER_LABEL,
                    ID_VIEW_USER_LABELS}) {
        RecordingCmdUI ui = Update(Frame(), id);
        // enableSet tells an explicit Enable(FALSE) apart from the recorder's default FALSE, which
        // would also appear if no handler ran.
        EXPECT_TRUE(ui.enableSet) << id;
        EXPECT_FALSE(ui.enabled) << id;
    }
}

TEST_F(FrameCommandsTest, TheCoordinatesPaneFollowsTheCursorOverTheGlobe)
{
    CRect globe;
    Globe()->GetWindowRect(&globe);
    CPoint centre = globe.CenterPoint();
    // The mouse is moved over the globe's centre and the queue pumped, so the globe reports the
    // cursor before the indicator is updated.
    user::headless::MouseMove(centre.x, centre.y);
    user::headless::Pump();
    // The stand-in globe puts no pixel on the globe: its text is the two blanks between the halves.
    EXPECT_EQ(Update(Frame(), ID_INDICATOR_COORDS).text, "  ");

    CRect other;
    Frame()->PaneMap.at(1)->GetWindowRect(&other);
    // Over pane 1 the indicator is empty, unlike the two blanks it shows over the globe.
    user::headless::MouseMove(other.CenterPoint().x, other.CenterPoint().y);
    user::headless::Pump();
    EXPECT_EQ(Update(Frame(), ID_INDICATOR_COORDS).text, "");

    // The cursor goes back over the globe, but pane 0 is then made an HTML view, so the indicator
    // empties again.
    user::headless::MouseMove(centre.x, centre.y);
    user::headless::Pump();
    Frame()->NavigatePane(0, "Title.htm");
    EXPECT_EQ(Update(Frame(), ID_INDICATOR_COORDS).text, "") << "pane 0 is no globe";
}

TEST_F(FrameCommandsTest, TheMessagePaneShowsTheHighlightedCommandsPromptThenReady)
{
    // The menu handle travels in lParam, as a real menu would send it.
    HMENU menu = Frame()->GetMenu()->m_hMenu;
    const struct {
        UINT id;
        const char* prompt;
    } cases[] = {
        {ID_GLOBE_MOVE_LEFT, "Move left"},
        {ID_GLOBE_ROTATE_DOWN, "Rotate down"},
        {ID_GLOBE_ORBITAL, "Starts orbital moving of planet"},
        {ID_GLOBE_FULL_SCREEN, "Switches to/from planet window full screen"},
        {ID_GLOBE_CENTER, "Center planet in the window"},
        {ID_GLOBE_ZOOM_IN, "Zoom In"},
        {ID_GLOBE_ZOOM_OUT, "Zoom Out"},
        {ID_GLOBE_MOVE_UP, ""}, // no string of its own
        {ID_FILE_PRINT, "Prints the active document"},
        {ID_VIEW_GLOBE_CONTROL, ""},
    };
    for (const auto& c : cases) {
        // MF_HILITE with the command id in the low word is what a highlighted item sends, and the
        // prompt lands in pane 0 of the status bar.
        Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(WORD(c.id), MF_HILITE), reinterpret_cast<LPARAM>(menu));
        EXPECT_EQ(Frame()->statusBar.GetPaneText(0).str(), c.prompt) << c.id;
    }
    // A submenu's title shows nothing; closing the menu shows the idle message.
    Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP | MF_HILITE), reinterpret_cast<LPARAM>(menu));
    EXPECT_EQ(Frame()->statusBar.GetPaneText(0).str(), "");
    // Flags of 0xFFFF with no menu is the Windows notice that the menu closed. WM_EXITMENULOOP
    // follows it, after which the pane reads Ready.
    Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    Frame()->SendMessage(WM_EXITMENULOOP, TRUE, 0);
    EXPECT_EQ(Frame()->statusBar.GetPaneText(0).str(), "Ready");
}

TEST_F(FrameCommandsTest, NamedWindowsByNameInAnyCase)
{
    // Lookups ignore case, so both spellings find the same window object, while an unknown name
    // gives null.
    EXPECT_EQ(Frame()->FindNamedWindow("palette"), Frame()->FindNamedWindow("PALETTE"));
    EXPECT_EQ(Frame()->FindNamedWindow("nothing"), nullptr);
    // Showing an unknown name is ignored, and its visibility reads FALSE.
    Frame()->ShowNamedWindow("nothing", TRUE);
    EXPECT_FALSE(Frame()->IsNamedWindowVisible("nothing"));

    Frame()->ShowNamedWindow("Palette", TRUE);
    EXPECT_TRUE(Visible("PALETTE"));
    // Mixed case works for hiding as well.
    Frame()->ShowNamedWindow("pAlEtTe", FALSE);
    EXPECT_FALSE(Visible("PALETTE"));

    // The measure tool follows its window.
    Frame()->ShowNamedWindow("MeasureTool", TRUE);
    EXPECT_TRUE(Globe()->measure.measuring);
    Frame()->ShowNamedWindow("MeasureTool", FALSE);
    EXPECT_FALSE(Globe()->measure.measuring);
}

TEST_F(FrameCommandsTest, MeasureToolWindowStaysPutWhilePaneZeroIsNoGlobe)
{
    // With pane 0 an HTML view there is no globe to measure on, so showing the tool by name does
    // nothing.
    Frame()->NavigatePane(0, "Title.htm");
    Frame()->ShowNamedWindow("MeasureTool", TRUE);
    EXPECT_FALSE(Visible("MEASURETOOL"));
    // Shown directly, the window stays up when hidden by name: while pane 0 is no globe,
    // ShowNamedWindow for MeasureTool leaves the window alone in both directions.
    Frame()->FindNamedWindow("MEASURETOOL")->ShowWindow(SW_SHOW);
    Frame()->ShowNamedWindow("MeasureTool", FALSE);
    EXPECT_TRUE(Visible("MEASURETOOL"));
}

TEST_F(FrameCommandsTest, NavigatingWindowsAndPanesMakesHtmlViews)
{
    // Locator starts as a dialog window with a CPlanetLabels view; navigating it replaces that
    // view with an HTML one and shows the window.
    Frame()->NavigateNamedWindow("locator", "x.htm");
    CFloatFrame* locator = Frame()->FindNamedWindow("LOCATOR");
    CCtrlPaletteView* html = DYNAMIC_DOWNCAST(CCtrlPaletteView, locator->GetActiveView());
    ASSERT_NE(html, nullptr) << "the locator view was replaced";
    // A relative name is filtered to an upper-case path under HTML\\, so x.htm becomes
    // HTML\\X.HTM.
    EXPECT_EQ(Navigations(html), std::vector<std::string>{"HTML\\X.HTM"});
    EXPECT_TRUE(locator->IsWindowVisible());

    // The same class again keeps the view and its page.
    locator->SetViewClass(RUNTIME_CLASS(CCtrlPaletteView));
    EXPECT_EQ(locator->GetActiveView(), html);

    // About has no view at start; writing HTML to it gives it an HTML view holding the text as
    // pending.
    Frame()->WriteNamedWindowHtml("ABOUT", "<p>about</p>");
    auto* about = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->FindNamedWindow("ABOUT")->GetActiveView());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->PendingHtml(), "<p>about</p>");

    // Pane 7 is not in this layout, and the test goes on after the call.
    Frame()->NavigatePane(7, "x.htm");
    Frame()->NavigatePane(1, "http://example.org/");
    auto* pane1 = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->PaneMap.at(1));
    ASSERT_NE(pane1, nullptr);
    EXPECT_EQ(Navigations(pane1).back(), "http://example.org/");
}

TEST_F(FrameCommandsTest, ReplacingAPaneKeepsItsCellAndSize)
{
    // The old view's screen rectangle is taken before the swap, so it can be compared with the new
    // view's.
    CWnd* before = Frame()->PaneMap.at(0);
    CRect beforeRect;
    before->GetWindowRect(&beforeRect);
    Frame()->ReplacePaneView(0, RUNTIME_CLASS(CCtrlPaletteView));
    CWnd* after = Frame()->PaneMap.at(0);
    ASSERT_NE(DYNAMIC_DOWNCAST(CCtrlPaletteView, after), nullptr);
    CRect afterRect;
    after->GetWindowRect(&afterRect);
    EXPECT_EQ(afterRect, beforeRect);
    // The new view also takes over the pane's control id.
    EXPECT_EQ(after->GetDlgCtrlID(), int(AFX_IDW_PANE_FIRST));
}

TEST_F(FrameCommandsTest, LocatorsFollowTheGlobeInPaneZero)
{
    // USERLOCATOR holds a CULocator form and LOCATOR a CPlanetLabels form, both from the layout's
    // DIALOG windows.
    CFloatFrame* userWindow = Frame()->FindNamedWindow("USERLOCATOR");
    auto* user = DYNAMIC_DOWNCAST(CULocator, userWindow->GetActiveView());
    auto* labels = DYNAMIC_DOWNCAST(CPlanetLabels, Frame()->FindNamedWindow("LOCATOR")->GetActiveView());
    ASSERT_NE(user, nullptr);
    ASSERT_NE(labels, nullptr);

    // User Labels > View: the locator gets the globe, reloads and shows, even with no volume yet.
    Command(ID_VIEW_USER_LABELS);
    // The command hands the locator the globe from pane 0.
    EXPECT_EQ(user->globe, Globe());
    EXPECT_NE(user->labelList.m_hWnd, nullptr) << "the form's controls are attached";
    // With no volume, the list has no entries.
    EXPECT_EQ(user->GetCount(), 0);
    EXPECT_TRUE(userWindow->IsWindowVisible());

    // After a globe change: both reload, and an empty user locator hides.
    Frame()->RefreshLocators();
    EXPECT_NE(labels->TypeList().m_hWnd, nullptr) << "the form's controls are attached";
    // With zero labels the user locator is hidden by the refresh, even though the command had just
    // shown it.
    EXPECT_FALSE(userWindow->IsWindowVisible());

    // With two labels, a shown user locator stays shown through the refresh and lists both.
    SetUserLabels(Globe(), 2);
    userWindow->ShowWindow(SW_SHOW);
    Frame()->RefreshLocators();
    EXPECT_TRUE(userWindow->IsWindowVisible());
    EXPECT_EQ(user->GetCount(), 2);

    // View > Locator toggles its window after a reload.
    Command(ID_VIEW_LOCATOR);
    EXPECT_TRUE(Visible("LOCATOR"));
    // A second command hides the window again.
    Command(ID_VIEW_LOCATOR);
    EXPECT_FALSE(Visible("LOCATOR"));
}

TEST_F(FrameCommandsTest, AnAddedLabelRefillsTheUserLocatorKeepingItsSelection)
{
    SetUserLabels(Globe(), 2);
    Command(ID_VIEW_USER_LABELS);
    auto* user = DYNAMIC_DOWNCAST(CULocator, Frame()->FindNamedWindow("USERLOCATOR")->GetActiveView());
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->GetCount(), 2);
    // Index 0 holds one of the two labels named label.
    user->labelList.SetCurSel(0);
    // The label is added straight into the volume, past the locator, so only the refresh below can
    // make it appear.
    ASSERT_EQ(zeqlibLabelVolumeAddLabel(Globe()->userLabels.userVolumes[0].get(), 0, 0, 1, 0, 0, 0, 0, "Aardvark", 0,
                                        nullptr, 0, nullptr, 0, nullptr),
              0);
    // What the globe view asks of the program after its dialog added a label.
    GetGlobeViewHost().RefreshUserLocator();
    // The list is refilled from the volume to three entries, and Aardvark takes the first row.
    EXPECT_EQ(user->GetCount(), 3);
    EXPECT_EQ(user->labelList.GetCurSel(), 1) << "the selected name moved down under the new one";
}

TEST_F(FrameCommandsTest, HomePageHidesTheToolWindowsAndShowsTheTitlePage)
{
    // INFO and MOREINFO are visible from the layout; the four tool windows are shown here so the
    // command has something to hide.
    for (const char* name : {"PALETTE", "LOCATOR", "USERLOCATOR", "MEASURETOOL"})
        Frame()->FindNamedWindow(name)->ShowWindow(SW_SHOW);
    // Measuring is started as well, as in normal use of the tool.
    Globe()->StartMeasureTool();
    Command(ID_HOME_PAGE);
    for (const char* name : {"PALETTE", "INFO", "MOREINFO", "LOCATOR", "USERLOCATOR", "MEASURETOOL"})
        EXPECT_FALSE(Visible(name)) << name;
    auto* html = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->PaneMap.at(0));
    ASSERT_NE(html, nullptr);
    // The home page goes to the full D: path of the title page, unlike the relative pages filtered
    // under HTML\\.
    EXPECT_EQ(Navigations(html), std::vector<std::string>{"D:\\HTML\\TITLE.HTM"});
}

TEST_F(FrameCommandsTest, CloseBoxAndAltF4HideAndStopTheMeasureTool)
{
    // Both passes expect the same outcome: false sends the close box's SC_CLOSE, and true types
    // Alt+F4 to the tool window.
    for (bool altF4 : {false, true}) {
        Frame()->ShowNamedWindow("MeasureTool", TRUE);
        ASSERT_TRUE(Globe()->measure.measuring);
        CFloatFrame* window = Frame()->FindNamedWindow("MEASURETOOL");
        if (altF4) {
            // Keys go to the active window, so the tool window is activated before they are typed
            // and pumped.
            window->SetActiveWindow();
            user::headless::KeyDown(VK_MENU);
            user::headless::KeyDown(VK_F4);
            user::headless::KeyUp(VK_F4);
            user::headless::KeyUp(VK_MENU);
            user::headless::Pump();
        } else {
            window->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        }
        // The window is only hidden, not destroyed, so it can be shown again by name below.
        EXPECT_TRUE(::IsWindow(window->m_hWnd)) << altF4;
        EXPECT_FALSE(Visible("MEASURETOOL")) << altF4;
        EXPECT_FALSE(Globe()->measure.measuring) << altF4;
        // It can be shown again by name.
        Frame()->ShowNamedWindow("MeasureTool", TRUE);
        EXPECT_TRUE(Visible("MEASURETOOL")) << altF4;
        // The window is hidden again so the second pass starts from the same state.
        Frame()->ShowNamedWindow("MeasureTool", FALSE);
    }
}

TEST_F(FrameCommandsTest, IdleRunsTheLastRequestCopiesTheStatusAndDropsTheCross)
{
    // The slot holds a single request: the second write replaces the first, so only second.htm is
    // navigated.
    app_.pendingCommand = {PendingPaneNavigate, "", 1, "first.htm"};
    app_.pendingCommand = {PendingPaneNavigate, "", 1, "second.htm"};
    Globe()->statusText = "Mars 1:1000000";
    // The cross is turned on before the idle pass, and the pass turns it off while MeasureTool is
    // hidden.
    Globe()->ShowCross(TRUE, FALSE);
    // Idle pumps the queue, then repeats OnIdle with a growing count until it returns FALSE.
    Idle();
    auto* pane1 = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->PaneMap.at(1));
    EXPECT_EQ(Navigations(pane1), std::vector<std::string>{"HTML\\SECOND.HTM"});
    // The pass empties the slot once the request has run.
    EXPECT_EQ(app_.pendingCommand.kind, PendingNone);
    // The globe's status text reaches status pane 0 during the pass.
    EXPECT_EQ(Frame()->statusBar.GetPaneText(0).str(), "Mars 1:1000000");
    EXPECT_FALSE(Globe()->crossOn) << "MeasureTool is hidden";

    Frame()->ShowNamedWindow("MeasureTool", TRUE);
    Globe()->ShowCross(TRUE, FALSE);
    Idle();
    EXPECT_TRUE(Globe()->crossOn) << "MeasureTool is visible";
}

TEST_F(FrameCommandsTest, ARequestWrittenDuringThePassRunsAtTheNextOne)
{
    // The window's navigation meets a "_SP_" link, which asks for more.
    app_.pendingCommand = {PendingNavigateWindow, "INFO", 0, "_SP_(GLOBE=1)"};
    // OnIdle is called once by hand instead of through Idle(), which would keep running passes and
    // use up the new request before it could be inspected.
    user::headless::Pump();
    EXPECT_TRUE(app_.OnIdle(0)) << "the pass asks to be run again";
    EXPECT_EQ(app_.pendingCommand.kind, PendingLoadGlobe) << "the new request waits in the slot";
    // The _SP_ prefix is cut off, and the rest becomes the text of a load-globe request.
    EXPECT_EQ(app_.pendingCommand.text, "(GLOBE=1)");
    auto* info = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->FindNamedWindow("INFO")->GetActiveView());
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(Navigations(info).empty()) << "the link did not navigate";
}

// An HTML view whose page asks to leave the program while the browser is still in its callback.
class ExitingHtmlView : public CHtmlView {
    DECLARE_DYNCREATE(ExitingHtmlView)
public:
    // This runs as the browser's before-navigate callback. When the view is not armed it leaves
    // the navigation alone, so the start page can load normally.
    void OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, std::vector<BYTE>&, LPCSTR, BOOL* cancel) override
    {
        if (!armed)
            return;
        // The scope marks that the program is inside a host callback while the exit below is sent.
        HostCallbackScope callback;
        // The exit is sent from inside the callback, and the log line records whether this view's
        // window outlived it.
        AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_APP_EXIT);
        Log().push_back(::IsWindow(m_hWnd) ? "view alive after exit" : "view gone");
        *cancel = TRUE;
    }
    // The flag is off by default, so only the later click reaches the exit path.
    bool armed = false;
};
IMPLEMENT_DYNCREATE(ExitingHtmlView, CHtmlView)

TEST_F(FrameCommandsTest, ExitInsideAPageCallbackClosesAfterIt)
{
    // Pane 1's page is replaced by the exiting view, whose recording host drives the browser.
    Frame()->ReplacePaneView(1, RUNTIME_CLASS(ExitingHtmlView));
    auto* view = DYNAMIC_DOWNCAST(ExitingHtmlView, Frame()->PaneMap.at(1));
    ASSERT_NE(view, nullptr);
    html::RecordingHost* host = html::RecordingHost::From(view->GetHost());
    ASSERT_NE(host, nullptr);
    // The start page loads before arming and is the only navigation recorded.
    view->Navigate2("D:\\HTML\\START.HTM");
    host->FinishLoad();
    user::headless::Pump();
    ASSERT_EQ(host->Navigations().size(), 1u);

    view->armed = true;
    // The click returns FALSE because the callback cancels it.
    EXPECT_FALSE(host->ClickHref("next.htm"));
    EXPECT_EQ(Log(), std::vector<std::string>{"view alive after exit"});
    // Right after the callback, the main window still exists and no quit has been posted.
    ASSERT_NE(app_.m_pMainWnd, nullptr) << "nothing is freed under the callback";
    EXPECT_FALSE(user::headless::QuitPosted());

    // Once the callback has returned, the close waiting in the queue ends the program.
    user::headless::Pump();
    EXPECT_TRUE(user::headless::QuitPosted());
    EXPECT_EQ(app_.m_pMainWnd, nullptr);
}

} // namespace
