// The HTML panes with real pages: the atlas on Qt's offscreen platform with the WebKit host. Links
// reach the navigation filter in program form, scripts reach window.external synchronously, the
// globe calls the measure page's function, and a remote page sees no external object.
#include "../../app/tests/atlas_fixture.h"
#include "atlas/atlas_app.h"
#include "atlas/float_frame.h"
#include "atlas/main_frame.h"
#include "globeview/c3d_view.h"
#include "panes/ctrl_palette_view.h"
#include "pgformat/pg_format.h"
#include "platform/html_webkit.h"
#include "platform/mfc.h"
#include "platform/run_mode.h"
#include "platform/testing/pump.h"
#include "platform/user_qt.h"
#include "sample/sample_atlas.h"
#include "vornik/vornik.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testing_support::PumpUntil;

const char kLayout[] = "LAYOUT(NAME=MAIN){ SPLITTER(ROWS=1, COLS=2){ PANE(TYPE=GLOBE, ID=0); "
                       "PANE(TYPE=HTML, ID=1){ params(URL=\"links.htm\"); } } }"
                       "WINDOW(NAME=MeasureTool, TYPE=HTML, VISIBLE=TRUE){ params(URL=\"measure.htm\"); position(); }"
                       "WINDOW(NAME=Moreinfo, TYPE=HTML, VISIBLE=TRUE){ params(URL=\"more.htm\"); position(); }"
                       "WINDOW(NAME=INFO, TYPE=HTML){ params(URL=\"infodummy.html\"); position(); }";

// The data's page that shows the page the program writes for a label.
const char kInfoDummy[] = "<html><head><title>dummy</title></head>"
                          "<body onload=\"window.location.replace('info.html')\"></body></html>";

const char kLinks[] = "<html><head><title>links</title></head><body>"
                      "<a id=sp href='_SP_(GLOBE=1)'>globe</a>"
                      "<button id=b onclick=\"document.title = 'got ' + window.external.GetGlobeNum()\">n</button>"
                      "</body></html>";

const char kMeasure[] = "<html><body><p id=d>none</p><script>"
                        "function SetMeasuredDistance(m) { document.getElementById('d').textContent = 'm ' + m; }"
                        "</script></body></html>";

const char kMore[] = "<html><head><title>more</title></head><body><h1>Nova</h1><p>A procedural planet.</p>"
                     "<p>Its <b>seas</b> are shallow.</p></body></html>";

class WebKitPanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "atlas_panes_tests";
        static char* argv[] = {name, nullptr};
        user::qt::Start(argc, argv, SIZE{1024, 768});
        html::webkit::Install();
        // The layout's globe pane has no globe list to read: its message box is answered at once.
        user::SetModalDialogHook([](HWND dialog) { ::EndDialog(dialog, IDOK); });
        std::string xdg = machine_.machine().root() + "/xdg";
        std::filesystem::create_directories(xdg);
        ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        AtlasMachine::Write(machine_.dDrive(), "html/links.htm", kLinks);
        AtlasMachine::Write(machine_.dDrive(), "html/measure.htm", kMeasure);
        AtlasMachine::Write(machine_.dDrive(), "html/more.htm", kMore);
        AtlasMachine::Write(machine_.dDrive(), "html/infodummy.html", kInfoDummy);
        AtlasMachine::Write(machine_.dDrive(), "html/info.html", "");
        AtlasMachine::Write(machine_.dDrive(), "LAYOUT.TXT", kLayout);
        ASSERT_TRUE(app_.InitInstance());
        ASSERT_TRUE(PumpUntil([this] { return Page(1) && Title(Page(1)) == "links"; }));
    }
    void TearDown() override
    {
        if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd))
            main->DestroyWindow();
        PumpUntil([] { return false; }, 20ms);
        mfc::ResetState();
        user::runmode::End();
        user::SetModalDialogHook({});
        html::RegisterWebKitFactory(nullptr);
        user::qt::Stop();
        ::unsetenv("XDG_DATA_HOME");
    }

    CMainFrame* Frame() const { return DYNAMIC_DOWNCAST(CMainFrame, app_.m_pMainWnd); }
    CCtrlPaletteView* Page(int pane)
    {
        CMainFrame* frame = Frame();
        auto it = frame ? frame->PaneMap.find(pane) : decltype(frame->PaneMap.end()){};
        return frame && it != frame->PaneMap.end() ? DYNAMIC_DOWNCAST(CCtrlPaletteView, it->second) : nullptr;
    }
    static QWebFrame* MainFrame(CCtrlPaletteView* view)
    {
        QWebPage* page = view ? html::webkit::PageOf(view->GetHost()) : nullptr;
        return page ? page->mainFrame() : nullptr;
    }
    static std::string Evaluate(CCtrlPaletteView* view, const std::string& script)
    {
        QWebFrame* frame = MainFrame(view);
        return frame ? frame->evaluateJavaScript(QString::fromStdString(script)).toString().toStdString() : "";
    }
    static std::string Title(CCtrlPaletteView* view) { return Evaluate(view, "document.title"); }
    CCtrlPaletteView* WindowPage(const char* name) const
    {
        CFloatFrame* window = Frame()->FindNamedWindow(name);
        return window ? DYNAMIC_DOWNCAST(CCtrlPaletteView, window->GetActiveView()) : nullptr;
    }
    static std::string Location(CCtrlPaletteView* view) { return Evaluate(view, "location.href"); }
    // The program waits for input once, as its message loop does when it has nothing to do.
    static void WaitOnce()
    {
        QTimer::singleShot(0, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    AtlasMachine machine_;
    CAtlasApp app_;
};

TEST_F(WebKitPanesTest, AGlobeLinkOfARealPageReachesTheFilterInProgramForm)
{
    CCtrlPaletteView* view = Page(1);
    app_.pendingCommand = PendingCommand{};
    Evaluate(view, "document.getElementById('sp').click()");
    PumpUntil([this] { return app_.pendingCommand.kind != PendingNone; }, 2000ms);
    // Only a backslash separates the tail: the link arrived as "D:\HTML\_SP_(GLOBE=1)".
    EXPECT_EQ(app_.pendingCommand.kind, PendingLoadGlobe);
    EXPECT_EQ(app_.pendingCommand.text, "(GLOBE=1)");
    EXPECT_EQ(view->GetLocationURL().str(), "D:\\HTML\\LINKS.HTM") << "the page stays";
}

TEST_F(WebKitPanesTest, AScriptGetsItsAnswerFromWindowExternalAtOnce)
{
    // No globe is loaded in pane 0: -1, within the click's own script run.
    EXPECT_EQ(Evaluate(Page(1), "document.getElementById('b').click(); document.title"), "got -1");
    // Members keep the table's names: other spellings are not there.
    EXPECT_EQ(Evaluate(Page(1), "typeof window.external.getGlobeNum"), "undefined");
}

TEST_F(WebKitPanesTest, APagesQuitClosesTheProgramOnceItsScriptHasReturned)
{
    HWND frame = Frame()->m_hWnd;
    // The page's script goes on after the call, so the page must outlive it.
    EXPECT_EQ(Evaluate(Page(1), "window.external.Quit(); document.title"), "links");
    PumpUntil([&] { return !::IsWindow(frame); }, 2000ms);
    EXPECT_FALSE(::IsWindow(frame));
}

TEST_F(WebKitPanesTest, TheGlobeCallsTheMeasurePagesFunction)
{
    CFloatFrame* window = Frame()->FindNamedWindow("MeasureTool");
    ASSERT_NE(window, nullptr);
    auto* page = DYNAMIC_DOWNCAST(CCtrlPaletteView, window->GetActiveView());
    WaitOnce(); // a tool window shown at start gets its page once the program is first idle
    ASSERT_TRUE(PumpUntil([&] { return Evaluate(page, "document.getElementById('d').textContent") == "none"; }));
    C3dView* globe = Frame()->GlobePane();
    ASSERT_NE(globe, nullptr);
    globe->SetMeasuredDistance(1234.5);
    EXPECT_EQ(Evaluate(page, "document.getElementById('d').textContent"), "m 1234.5");
}

TEST_F(WebKitPanesTest, ARemotePageSeesNoWindowExternal)
{
    CCtrlPaletteView* view = Page(1);
    EXPECT_EQ(Evaluate(view, "typeof window.external.GetGlobeNum"), "function");
    // A page moves no frame from a local document to the web: the frame is blanked first.
    MainFrame(view)->setUrl(QUrl("about:blank"));
    PumpUntil([] { return false; }, 30ms);
    MainFrame(view)->setHtml("<html><body>remote</body></html>", QUrl("http://example.invalid/"));
    PumpUntil([] { return false; }, 50ms);
    ASSERT_EQ(Evaluate(view, "document.body.textContent"), "remote");
    EXPECT_EQ(Evaluate(view, "String(window.external && window.external.GetGlobeNum)"), "undefined");
}

TEST_F(WebKitPanesTest, SelectAllFromTheMenuSelectsTheWholeMoreInfoPage)
{
    CFloatFrame* window = Frame()->FindNamedWindow("Moreinfo");
    ASSERT_NE(window, nullptr);
    auto* page = DYNAMIC_DOWNCAST(CCtrlPaletteView, window->GetActiveView());
    WaitOnce(); // a tool window shown at start gets its page once the program is first idle
    ASSERT_TRUE(PumpUntil([&] { return Title(page) == "more"; }));
    ASSERT_EQ(Evaluate(page, "window.getSelection().toString()"), "");
    // Ctrl+A's command, routed as the menu's: pane 0's globe view first.
    Frame()->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    std::string selected = Evaluate(page, "window.getSelection().toString()");
    EXPECT_NE(selected.find("Nova"), std::string::npos) << selected;
    EXPECT_NE(selected.find("shallow."), std::string::npos) << selected;
    EXPECT_EQ(selected, Evaluate(page, "document.body.innerText"));
    EXPECT_EQ(Evaluate(page, "String(window.getSelection().containsNode(document.body, true))"), "true");
}

// A window made hidden at start-up loads its page once the program first waits for input, after
// what the user sees; shown before that, it loads at once. The page then runs as it would have.
TEST_F(WebKitPanesTest, AHiddenWindowsPageWaitsUntilTheProgramIsFirstIdle)
{
    CCtrlPaletteView* info = WindowPage("INFO");
    ASSERT_NE(info, nullptr);
    PumpUntil([] { return false; }, 100ms);
    EXPECT_TRUE(info->GetHost()->Busy()) << "asked for, not started";
    EXPECT_EQ(Location(info).find("info.html"), std::string::npos) << Location(info);

    WaitOnce();
    // Its own script then replaces the dummy page with the written one.
    EXPECT_TRUE(PumpUntil([&] {
        return !info->GetHost()->Busy() && Location(info).find("info.html") != std::string::npos;
    })) << Location(info);
}

TEST_F(WebKitPanesTest, ShowingAHiddenWindowLoadsItsPageWithoutWaitingForIdle)
{
    CCtrlPaletteView* info = WindowPage("INFO");
    ASSERT_NE(info, nullptr);
    PumpUntil([] { return false; }, 100ms);
    ASSERT_TRUE(info->GetHost()->Busy());
    Frame()->ShowNamedWindow("INFO", TRUE);
    EXPECT_TRUE(PumpUntil([&] {
        return !info->GetHost()->Busy() && Location(info).find("info.html") != std::string::npos;
    })) << Location(info);
}

// A tool window the layout shows at start gets its page after the main window's page (and the globe
// that page asks for): once the program is first idle, even though its window was painted before.
TEST_F(WebKitPanesTest, AToolWindowShownAtStartLoadsItsPageOnceTheProgramIsFirstIdle)
{
    CCtrlPaletteView* more = WindowPage("Moreinfo");
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(Frame()->IsNamedWindowVisible("Moreinfo"));
    PumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(Title(Page(1)), "links") << "the main window's page is in";
    EXPECT_TRUE(more->GetHost()->Busy()) << "asked for, not started";
    EXPECT_EQ(more->GetHost()->Title(), "");

    WaitOnce();
    EXPECT_TRUE(PumpUntil([&] { return !more->GetHost()->Busy() && Title(more) == "more"; })) << Title(more);
}

// A view whose loads wait makes no page until they start: the tool windows' pages cost nothing
// before the first frame. Made then, each page still gets its document, its size and its input.
TEST_F(WebKitPanesTest, AViewWhoseLoadsWaitMakesItsPageOnlyWhenTheyStart)
{
    CCtrlPaletteView* info = WindowPage("INFO");
    CCtrlPaletteView* more = WindowPage("Moreinfo");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(more, nullptr);
    PumpUntil([] { return false; }, 100ms);
    EXPECT_TRUE(html::webkit::HasPage(Page(1)->GetHost())) << "the main window's page loaded";
    EXPECT_FALSE(html::webkit::HasPage(info->GetHost())) << "hidden";
    EXPECT_FALSE(html::webkit::HasPage(more->GetHost())) << "loads after start-up";

    WaitOnce();
    ASSERT_TRUE(PumpUntil([&] { return !more->GetHost()->Busy() && !info->GetHost()->Busy(); }));
    EXPECT_TRUE(html::webkit::HasPage(info->GetHost()));
    EXPECT_TRUE(html::webkit::HasPage(more->GetHost()));
    EXPECT_EQ(Title(more), "more");
    // The page took the window's size, given before the page was made.
    CRect client;
    ::GetClientRect(more->GetHost()->Window(), &client);
    ASSERT_GT(client.Width(), 0);
    EXPECT_EQ(Evaluate(more, "String(window.innerWidth)"), std::to_string(client.Width()));
    EXPECT_EQ(Evaluate(more, "String(window.innerHeight)"), std::to_string(client.Height()));
}

// The sample atlas's own palette page on the real program: it follows the globe shown.
class SamplePalettePageTest : public WebKitPanesTest {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "atlas_panes_tests";
        static char* argv[] = {name, nullptr};
        user::qt::Start(argc, argv, SIZE{1024, 768});
        html::webkit::Install();
        user::SetModalDialogHook([](HWND dialog) { ::EndDialog(dialog, IDOK); });
        std::string xdg = machine_.machine().root() + "/xdg";
        std::filesystem::create_directories(xdg);
        ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        std::string atlas = machine_.machine().root() + "/atlas";
        sample::Result made = sample::MakeTinyAtlas(atlas);
        ASSERT_TRUE(made.ok) << made.error;
        std::filesystem::current_path(atlas);
        app_.dataFolder = atlas;
        ASSERT_TRUE(app_.InitInstance());
        CFloatFrame* window = Frame()->FindNamedWindow("PALETTE");
        ASSERT_NE(window, nullptr);
        palette_ = DYNAMIC_DOWNCAST(CCtrlPaletteView, window->GetActiveView());
        WaitOnce(); // as a running program, which has been idle since it started
        ASSERT_TRUE(PumpUntil([this] { return Title(palette_) == "Globe control"; }));
    }
    void Load(const char* request)
    {
        std::vector<PGParam> params;
        ASSERT_EQ(ReadPGParamText(params, request), 0);
        Frame()->LoadGlobeInPane(0, params);
    }
    std::string Text(const char* id) { return Evaluate(palette_, std::string("document.getElementById('") + id + "').textContent"); }

    CCtrlPaletteView* palette_ = nullptr;
};

TEST_F(SamplePalettePageTest, ThePaletteFollowsTheGlobeShownWithoutBeingReloaded)
{
    Load("GLOBE=1,LAT=20,LON=10,DIST=20000");
    EXPECT_TRUE(PumpUntil([this] { return Text("globe") == "Globe 1"; }, 3000ms)) << Text("globe");
    Load("GLOBE=3,LAT=-10,LON=140,DIST=3000");
    EXPECT_TRUE(PumpUntil([this] { return Text("globe") == "Globe 3"; }, 3000ms)) << Text("globe");
    C3dView* globe = Frame()->GlobePane();
    ASSERT_NE(globe, nullptr);
    // The layer-set boxes show the sets the globe draws.
    for (int i = 0; i < 6; ++i) {
        std::string box = Evaluate(palette_, "String(document.getElementById('set" + std::to_string(i) + "').checked)");
        EXPECT_EQ(box, globe->IsLayerSetOn(i) ? "true" : "false") << i;
    }
    EXPECT_TRUE(globe->IsLayerSetOn(0)) << "the sample draws its first layer set";
    // A western longitude reads as negative.
    Load("GLOBE=1,LAT=34.05,LON=-118.24,DIST=3000");
    EXPECT_TRUE(PumpUntil([this] { return Text("pos").find("-118.24") != std::string::npos; }, 3000ms)) << Text("pos");
    EXPECT_EQ(Text("pos").rfind("34.05", 0), 0u) << Text("pos");
}

// The two labels of a crafted save folder: a template name that counts as absolute and fails to
// read (its page names it), and a script in a user string that a template of the data shows. A
// click on either shows its page in the INFO window, where window.external would be at hand.
TEST_F(WebKitPanesTest, LabelTextsThatHoldScriptsShowAsTextAndRunNothing)
{
    AtlasMachine::Write(machine_.dDrive(), "html/info_tmpl.htm",
                        "<html><head><title>%%NAME%%</title></head><body><p id=u>%%USER3%%</p></body></html>");
    user::runmode::Settings settings;
    settings.program = "atlas_panes_tests";
    settings.dialogLog = machine_.machine().root() + "/dialogs.log";
    std::string error;
    ASSERT_EQ(user::runmode::Begin(settings, &error), 0) << error;
    user::SetModalDialogHook({}); // dialogs go to the log

    const char* script = "<script>alert('ran'); window.external.ShowWindow('MeasureTool')</script>";
    std::string absolute = std::string("C:/x") + script;
    const char* byName[] = {absolute.c_str()};
    const char* byString[] = {"info_tmpl.htm", "", "", script};
    LabelVolume* volume = zeqlibLabelVolumeCreate(nullptr);
    ASSERT_EQ(zeqlibLabelVolumeAddLabel(volume, 0.1, 0.2, 1, 0, 0, 0, 0, "by name", 1, byName, 0, nullptr, 0, nullptr), 0);
    ASSERT_EQ(zeqlibLabelVolumeAddLabel(volume, 0.3, 0.4, 1, 0, 0, 0, 0, "by string", 4, byString, 0, nullptr, 0,
                                        nullptr),
              0);
    C3dView* globe = Frame()->GlobePane();
    ASSERT_NE(globe, nullptr);
    ASSERT_EQ(globe->userLabels.userVolumes[0].get(), nullptr) << "no globe is loaded";
    globe->userLabels.userVolumes[0].reset(volume); // as the save folder's volume of a loaded globe
    Frame()->ShowNamedWindow("MeasureTool", FALSE);
    auto* info = WindowPage("INFO");
    // As in a running program, which has been idle since it started: the hidden window's page is in.
    WaitOnce();
    ASSERT_TRUE(PumpUntil([&] {
        return !info->GetHost()->Busy() && Location(info).find("info.html") != std::string::npos;
    }));
    for (int n = 1; n <= 2; ++n) {
        Evaluate(info, "window.stale = true");
        globe->ShowPickedLabelInfo(PickedLabel{PickedLabel::Source::User1, volume, n});
        ASSERT_TRUE(PumpUntil([&] {
            return Evaluate(info, "String(!window.stale && /info\\.html$/i.test(location.href) &&"
                                  " document.readyState == 'complete')") == "true";
        })) << n;
        PumpUntil([] { return false; }, 100ms);
        std::string text = Evaluate(info, "document.body.textContent");
        // The save folder's template name keeps only its last element: "script>", not found.
        EXPECT_NE(text.find(n == 1 ? "Failed to read template file : HTML\\SCRIPT>" : script), std::string::npos)
            << text;
        EXPECT_EQ(Evaluate(info, "String(document.getElementsByTagName('script').length)"), "0");
    }
    zeqlibLabelVolumeDestroy(globe->userLabels.userVolumes[0].release());
    user::runmode::End();
    EXPECT_EQ(AtlasMachine::Read(settings.dialogLog), "") << "no alert was logged";
    EXPECT_FALSE(Frame()->IsNamedWindowVisible("MeasureTool"));
}

} // namespace
