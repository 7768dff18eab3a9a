// The HTML view of panes: navigation filter, re-navigation, pending HTML, script objects, status
// text, the control site's answers and the browser commands, on the recording host.
#include "panes_fixture.h"

#include "panes/custom_control_site.h"
#include "panes/dhtml_external.h"
#include "platform/com/object.h"

namespace {

// A page in pane 1 loaded from the CD, so that its links arrive in program form.
class PaneFilterTest : public PanesTest {
protected:
    // Loads the CD title page into pane 1, completes its load and pumps posted work. It then
    // empties the pending-command slot, so each test starts with nothing queued.
    void SetUp() override
    {
        PanesTest::SetUp();
        // A failed ASSERT here ends the test before its body runs.
        globe_ = UseFakeGlobe();
        ASSERT_NE(globe_, nullptr);
        view_ = Pane(1);
        ASSERT_NE(view_, nullptr);
        host_ = Host(view_);
        ASSERT_NE(host_, nullptr);
        view_->Navigate2("D:\\HTML\\TITLE.HTM");
        host_->FinishLoad();
        user::headless::Pump();
        app_.pendingCommand = PendingCommand{};
    }
    FakeGlobe* globe_ = nullptr;
    CCtrlPaletteView* view_ = nullptr;
    html::RecordingHost* host_ = nullptr;
};

// One clicked link: whether ClickHref reports a navigation, the pending request it should leave,
// and the command ids that pane 0 should hear.
struct LinkCase {
    const char* href;
    bool navigates;
    int pendingKind;
    const char* pendingText;
    std::vector<UINT> commands;
};

TEST_F(PaneFilterTest, LinksOfALocalPageAreCommandsOrNavigations)
{
    // Leading spaces and everything up to the last backslash are dropped before the prefix is
    // checked. The prefix, the parameter name and the keyword must all match case exactly. An ID
    // must be an integer from 1 to 0xFFFF, and only the first ID counts. A request whose
    // parameters do not read neither loads nor navigates.
    const LinkCase cases[] = {
        {"_SP_(GLOBE=2,LAT=10,LON=20)", false, PendingLoadGlobe, "(GLOBE=2,LAT=10,LON=20)", {}},
        {"_SP_GLOBE=2", false, PendingLoadGlobe, "GLOBE=2", {}},
        {" _SP_(GLOBE=4)", false, PendingLoadGlobe, "(GLOBE=4)", {}},
        // Forward slashes do not separate: no command, and "_SP_" in it keeps it from being mapped.
        {"a/b/_SP_(GLOBE=1)", true, PendingNone, "", {}},
        {"_SP_(GLOBE=)", false, PendingNone, "", {}},
        {"_CM_(ID=ROTATE_LEFT)", false, PendingNone, "", {63103}},
        {"X\\_CM_ (ID=ROTATE_LEFT) ", false, PendingNone, "", {63103}},
        {"_CM_(ID=rotate_left)", false, PendingNone, "", {}},
        {"_CM_(id=ROTATE_LEFT)", false, PendingNone, "", {}},
        {"_CM_(ID=0)", false, PendingNone, "", {}},
        {"_CM_(ID=1.5)", false, PendingNone, "", {}},
        {"_CM_(ID=70000)", false, PendingNone, "", {}},
        {"_CM_(X=1,ID=63701)", false, PendingNone, "", {63701}},
        {"_CM_(ID=63105,ID=63106)", false, PendingNone, "", {63105}},
        {"_sp_(GLOBE=1)", true, PendingNone, "", {}},
        // Not a command as written; mapping upper-cases it into one, so it goes nowhere.
        {"X\\_cm_(ID=63701)", false, PendingNone, "", {}},
    };
    for (const LinkCase& c : cases) {
        // Each case starts on a freshly navigated local page with an empty slot and an empty
        // command log, so no case sees another's effects.
        view_->Navigate2("D:\\HTML\\TITLE.HTM");
        app_.pendingCommand = PendingCommand{};
        FakeGlobe::Commands().clear();
        size_t before = host_->Navigations().size();
        // ClickHref's answer and the count of recorded navigations are both checked, so a
        // navigation that was cancelled but still recorded would fail.
        bool went = host_->ClickHref(c.href);
        EXPECT_EQ(went, c.navigates) << c.href;
        EXPECT_EQ(host_->Navigations().size(), before + (c.navigates ? 1 : 0)) << c.href;
        EXPECT_EQ(app_.pendingCommand.kind, c.pendingKind) << c.href;
        // Link requests always leave pane 0 in the slot.
        EXPECT_EQ(app_.pendingCommand.pane, 0) << c.href;
        EXPECT_EQ(app_.pendingCommand.text, c.pendingText) << c.href;
        EXPECT_EQ(FakeGlobe::Commands(), c.commands) << c.href;
    }
}

TEST_F(PaneFilterTest, AGlobeRequestLoadsAtTheNextIdlePassAndALaterOneReplacesIt)
{
    app_.pendingCommand.windowName = "KEPT";
    // Two globe requests before any idle pass: the second overwrites the first's text but leaves
    // windowName and the displayed page as they were.
    EXPECT_FALSE(host_->ClickHref("_SP_(GLOBE=1)"));
    EXPECT_FALSE(host_->ClickHref("_SP_(GLOBE=2,LAT=10,LON=20)"));
    EXPECT_EQ(app_.pendingCommand.kind, PendingLoadGlobe);
    EXPECT_EQ(app_.pendingCommand.text, "(GLOBE=2,LAT=10,LON=20)");
    EXPECT_EQ(app_.pendingCommand.windowName, "KEPT") << "the window name is left as it was";
    EXPECT_EQ(view_->GetLocationURL().str(), "D:\\HTML\\TITLE.HTM") << "the page stays displayed";
}

TEST_F(PaneFilterTest, ATextDocumentsLinksArriveAsWritten)
{
    // Pending text is written when its load completes, so the test finishes the load and pumps
    // before clicking.
    view_->SetPendingHtml("<a href='a/b/_SP_(GLOBE=1)'>x</a>");
    host_->FinishLoad();
    user::headless::Pump();
    ASSERT_EQ(host_->LoadedText(), "<a href='a/b/_SP_(GLOBE=1)'>x</a>");
    size_t before = host_->Navigations().size();
    // Forward slashes only: no command; its upper case holds "_SP_", so it navigates unchanged.
    EXPECT_TRUE(host_->ClickHref("a/b/_SP_(GLOBE=1)"));
    ASSERT_EQ(host_->Navigations().size(), before + 1);
    EXPECT_EQ(host_->Navigations().back().url, "a/b/_SP_(GLOBE=1)");
    EXPECT_EQ(app_.pendingCommand.kind, PendingNone);
    EXPECT_FALSE(host_->ClickHref("_CM_(ID=ZOOM_IN)")) << "a command link without any path is still one";
    // ZOOM_IN reaches pane 0 as 63113, the same id the ZoomIn script member sends.
    EXPECT_EQ(FakeGlobe::Commands(), std::vector<UINT>{63113});
}

TEST_F(PaneFilterTest, ARemotePagesUrlCommandsAreCancelledWithoutEffect)
{
    view_->Navigate2("http://example.org/page.html");
    ASSERT_EQ(host_->DocumentOrigin(), html::Origin::Remote);
    // On a remote page, every command tail is cancelled without a command or pending request,
    // including one after a backslash in a web address.
    for (const char* href : {"_CM_(ID=ROTATE_LEFT)", "_SP_(GLOBE=1)", "http://example.org/x\\_CM_(ID=63103)"}) {
        FakeGlobe::Commands().clear();
        app_.pendingCommand = PendingCommand{};
        host_->ClickHref(href);
        EXPECT_TRUE(FakeGlobe::Commands().empty()) << href;
        EXPECT_EQ(app_.pendingCommand.kind, PendingNone) << href;
    }
    // The program's own navigation to a web address with a command tail is no command either.
    view_->Navigate2("D:\\HTML\\TITLE.HTM");
    // Navigating from a local page to a web address with a command tail runs no command either.
    view_->Navigate2("https://example.org/\\_CM_(ID=63103)");
    EXPECT_TRUE(FakeGlobe::Commands().empty());
}

TEST_F(PaneFilterTest, OrdinaryUrlsAreMappedOntoTheDataPathAndReissuedOnce)
{
    std::string hd = machine_.cDrive() + "/Program Files/Oklamo Software";
    // With copies on both the hard disk and the CD, the hard-disk path wins and is issued in upper
    // case. Only that navigation is recorded.
    AtlasMachine::Write(hd, "HTML/BOTH.HTM", "hard disk copy");
    AtlasMachine::Write(machine_.dDrive(), "html/both.htm", "cd copy");
    size_t before = host_->Navigations().size();
    view_->Navigate2("D:\\HTML\\BOTH.HTM");
    ASSERT_EQ(host_->Navigations().size(), before + 1) << "only the mapped navigation went ahead";
    EXPECT_EQ(host_->Navigations().back().url, "C:\\PROGRAM FILES\\OKLAMO SOFTWARE\\HTML\\BOTH.HTM");

    // A URL that maps to itself (compared in upper case) goes ahead as written.
    view_->Navigate2("D:\\HTML\\title.htm");
    // A URL that maps to itself goes ahead once, with its letters as written.
    EXPECT_EQ(host_->Navigations().back().url, "D:\\HTML\\title.htm");
    // Accented letters fold as Windows-1252 text, so they compare equal to the resolved name too.
    AtlasMachine::Write(machine_.dDrive(), "html/caf\xC3\xA9.htm", "accented");
    before = host_->Navigations().size();
    view_->Navigate2("D:\\HTML\\caf\xE9.htm");
    ASSERT_EQ(host_->Navigations().size(), before + 1);
    EXPECT_EQ(host_->Navigations().back().url, "D:\\HTML\\caf\xE9.htm");

    // "\X" maps to "X", which maps to itself: one re-navigation, then it settles.
    before = host_->Navigations().size();
    // A leading backslash is dropped, giving one re-navigation to "X", which then maps to itself.
    view_->Navigate2("\\X");
    ASSERT_EQ(host_->Navigations().size(), before + 1);
    EXPECT_EQ(host_->Navigations().back().url, "X");

    // Flags, headers, target and posted data travel with the re-issued navigation.
    std::vector<BYTE> post{'a', '=', '1'};
    // Flags 4, a header and three bytes of post data must reach the re-issued navigation
    // unchanged.
    view_->Navigate2("D:\\HTML\\BOTH.HTM", 4, post, nullptr, "X-Test: 1");
    const html::NavigateRequest& last = host_->Navigations().back();
    EXPECT_EQ(last.url, "C:\\PROGRAM FILES\\OKLAMO SOFTWARE\\HTML\\BOTH.HTM");
    EXPECT_EQ(last.flags, 4u);
    EXPECT_EQ(last.headers, "X-Test: 1");
    EXPECT_EQ(last.postData, post);
}

TEST_F(PaneFilterTest, PendingHtmlWaitsForTheTopLevelDocument)
{
    // Setting pending text navigates to about:blank; the text is written when that document
    // completes.
    view_->SetPendingHtml("<p>first</p>");
    view_->SetPendingHtml("<p>second</p>");
    EXPECT_EQ(view_->PendingHtml(), "<p>second</p>") << "a second text replaces the first";
    EXPECT_EQ(host_->Navigations().back().url, "about:blank");

    // A single frame named "left" completes before the top-level document.
    host_->SetFrames({{"left", "D:\\HTML\\TITLE.HTM"}});
    host_->FinishLoad();
    // The frame's completion comes first and leaves the text; the top level writes and clears it.
    user::headless::Pump();
    EXPECT_EQ(host_->LoadedText(), "<p>second</p>");
    EXPECT_TRUE(view_->PendingHtml().empty());
}

TEST_F(PaneFilterTest, OnlyTheBrowsersOwnDocumentTakesThePendingText)
{
    view_->SetPendingHtml("<p>kept</p>");
    std::string before = host_->LoadedText();
    // A completion whose document is another object (a frame's) leaves the text waiting.
    com::Variant url = com::Variant::Ansi("D:\\HTML\\TITLE.HTM");
    // The external object's dispatch is not the browser, so this completion counts as another
    // document's and the text keeps waiting.
    view_->DocumentComplete(app_.external->GetIDispatch(FALSE), &url);
    EXPECT_EQ(view_->PendingHtml(), "<p>kept</p>");
    EXPECT_EQ(host_->LoadedText(), before);
    // The browser's own dispatch takes the text and empties the pending slot.
    view_->DocumentComplete(view_->m_pBrowserApp, &url);
    EXPECT_TRUE(view_->PendingHtml().empty());
    EXPECT_EQ(host_->LoadedText(), "<p>kept</p>");
}

TEST_F(PaneFilterTest, ScriptObjectsAreFunctionsOnly)
{
    // The page defines one function; lookups return a referenced dispatch, hence the Release
    // below.
    host_->DefinePageFunction("SetMeasuredDistance", [](std::optional<double>, com::Variant* r) {
        *r = com::Variant();
        return S_OK;
    });
    IDispatch* function = view_->GetScriptObject("SetMeasuredDistance");
    ASSERT_NE(function, nullptr);
    function->Release();
    // Unknown and empty names both give null.
    EXPECT_EQ(view_->GetScriptObject("NoSuchFunction"), nullptr);
    EXPECT_EQ(view_->GetScriptObject(""), nullptr);
}

TEST_F(PaneFilterTest, StatusTextComesFromTheGlobeInPaneZero)
{
    globe_->status = "12 N  3 E";
    // The globe's status text wins over the browser's own.
    host_->SetStatusText("browser text");
    EXPECT_EQ(Frame()->statusBar.GetPaneText(0).str(), "12 N  3 E");

    // With an HTML view in pane 0, a status change from the browser clears pane 0 of the status
    // bar.
    Frame()->ReplacePaneView(0, RUNTIME_CLASS(CCtrlPaletteView));
    view_ = Pane(1);
    Host(view_)->SetStatusText("browser text");
    EXPECT_EQ(Frame()->statusBar.GetPaneText(0).str(), "") << "an HTML pane 0 clears the message";
}

TEST_F(PaneFilterTest, PrintCopyAndSelectAllReachTheBrowser)
{
    // The hook picks a PDF target and confirms, so printing goes ahead without a dialog. It is
    // cleared afterwards so other tests see no hook.
    html::SetPrintDialogHook(
        [](HWND, html::PrintTarget* target, void*) {
            target->pdfFile = "page.pdf";
            return true;
        },
        nullptr);
    view_->CopySelection();
    view_->SelectAll();
    view_->PrintPage();
    html::SetPrintDialogHook(nullptr, nullptr);
    const std::vector<html::BrowserCommand> expected{html::BrowserCommand::Copy, html::BrowserCommand::SelectAll,
                                                     html::BrowserCommand::Print};
    // The browser commands arrive in the order the calls were made, and exactly one print is
    // recorded.
    EXPECT_EQ(host_->Commands(), expected);
    ASSERT_EQ(host_->Prints().size(), 1u);
    EXPECT_EQ(host_->Prints()[0].pdfFile, "page.pdf");
}

TEST_F(PanesTest, OneManagerServesEveryViewAndEveryExternalIsTheOneObject)
{
    // One custom control-container manager serves every view, including views made after the pane
    // is replaced.
    COccManager* manager = AfxGetOccManager();
    ASSERT_NE(dynamic_cast<CCustomOccManager*>(manager), nullptr);
    auto* info = DYNAMIC_DOWNCAST(CCtrlPaletteView, Frame()->FindNamedWindow("INFO")->GetActiveView());
    ASSERT_NE(info, nullptr);
    Frame()->ReplacePaneView(0, RUNTIME_CLASS(CCtrlPaletteView));
    EXPECT_EQ(AfxGetOccManager(), manager) << "views made later keep the one manager";

    ASSERT_TRUE(app_.external);
    IDispatch* self = app_.external->GetIDispatch(FALSE);
    COleControlContainer container(info);
    std::unique_ptr<COleControlSite> site(manager->CreateSite(&container));
    com::ComPtr<IDocHostUIHandler> handler;
    ASSERT_EQ(site->QuerySiteInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(handler.Receive())), S_OK);
    // AddRef returns the new count, so subtracting 1 reads the current count; the Release puts it
    // back.
    ULONG before = self->AddRef() - 1;
    self->Release();
    IDispatch* a = nullptr;
    IDispatch* b = nullptr;
    ASSERT_EQ(handler->GetExternal(&a), S_OK);
    ASSERT_EQ(handler->GetExternal(&b), S_OK);
    EXPECT_EQ(a, self);
    EXPECT_EQ(b, self);
    // Each GetExternal answer adds one reference to the same object; both are released after the
    // check.
    EXPECT_EQ(self->AddRef() - 1, before + 2) << "each answer adds one reference";
    self->Release();
    a->Release();
    b->Release();

    // Pages of every view see the same object.
    info->Navigate2("D:\\HTML\\TITLE.HTM");
    Pane(1)->Navigate2("D:\\HTML\\TITLE.HTM");
    com::Variant r1;
    com::Variant r2;
    EXPECT_EQ(Host(info)->CallExternal("GetGlobeNum", {}, &r1), S_OK);
    EXPECT_EQ(Host(Pane(1))->CallExternal("GetGlobeNum", {}, &r2), S_OK);
    EXPECT_EQ(r1.vt, VT_I2);
    // With no globe in pane 0, GetGlobeNum answers -1 as a short.
    EXPECT_EQ(r1.iVal, -1);
}

TEST_F(PanesTest, TheSiteAnswersTheBrowsersUiQuestions)
{
    COleControlContainer container(Pane(1));
    CCustomControlSite site(&container);
    com::ComPtr<IDocHostUIHandler> h;
    ASSERT_EQ(site.QuerySiteInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(h.Receive())), S_OK);
    // The out pointer starts non-null to show that a refused interface sets it to null.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(site.QuerySiteInterface(IID_IWebBrowser2, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);

    DOCHOSTUIINFO info;
    // Non-zero starting values show that the site overwrites the flags with NO3DBORDER alone,
    // rather than adding to them, and resets the double-click setting.
    info.dwFlags = 0xFF00;
    info.dwDoubleClick = 3;
    EXPECT_EQ(h->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, DOCHOSTUIFLAG_NO3DBORDER);
    EXPECT_EQ(info.dwDoubleClick, DOCHOSTUIDBLCLK_DEFAULT);
    // S_OK tells the browser the host dealt with the context menu, so the browser shows none.
    // S_FALSE from TranslateAccelerator leaves keys to the browser.
    EXPECT_EQ(h->ShowContextMenu(0, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(h->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(h->HideUI(), S_OK);
    EXPECT_EQ(h->UpdateUI(), S_OK);
    EXPECT_EQ(h->TranslateAccelerator(nullptr, nullptr, 0), S_FALSE);
    EXPECT_EQ(h->EnableModeless(TRUE), E_NOTIMPL);
    EXPECT_EQ(h->OnDocWindowActivate(TRUE), E_NOTIMPL);
    EXPECT_EQ(h->OnFrameWindowActivate(TRUE), E_NOTIMPL);
    EXPECT_EQ(h->ResizeBorder(nullptr, nullptr, TRUE), E_NOTIMPL);
    EXPECT_EQ(h->GetOptionKeyPath(nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(h->GetDropTarget(nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(h->TranslateUrl(0, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(h->FilterDataObject(nullptr, nullptr), E_NOTIMPL);
}

TEST_F(PanesTest, ARemoteDocumentGetsNoExternalObject)
{
    html::RecordingHost* host = Host(Pane(1));
    // A remote document's Quit fails, and the frame stays open.
    Pane(1)->Navigate2("https://example.org/");
    com::Variant r;
    EXPECT_NE(host->CallExternal("Quit", {}, &r), S_OK);
    EXPECT_NE(Frame(), nullptr) << "the frame is still there";

    COleControlContainer container(Pane(1));
    CCustomControlSite site(&container);
    com::ComPtr<IDocHostUIHandler> h;
    ASSERT_EQ(site.QuerySiteInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(h.Receive())), S_OK);
    // The out pointer starts non-null so that the null answer is seen to be written.
    IDispatch* external = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(h->GetExternal(&external), S_OK);
    EXPECT_EQ(external, nullptr);
}

} // namespace
