// What the recording host adds beyond the contract: commands, the print hook, window.external's
// origin rule and sharing, status text, and the browser window's place in the window tree.
#include "html_contract.h"

#include "platform/html_recording.h"
#include "platform/run_mode.h"
#include "platform/testing/headless_parent.h"
#include "platform/user_headless.h"

#include <unistd.h>

namespace htmltest {
namespace {

class RecordingHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts a headless screen with a 300×200 parent window for each test; `TearDown` stops it
        // again.
        frame_ = testing_support::StartScreenWithParent(640, 480, {"RecordingHostFrame", {0, 0, 300, 200}});
        external_ = com::ComPtr<TestExternal>(new TestExternal);
        events_.external = external_.Get();
    }
    void TearDown() override
    {
        // Clears the process-wide print hook so it does not leak into the next test.
        html::SetPrintDialogHook(nullptr, nullptr);
        user::headless::Stop();
    }
    html::HtmlHostPtr Make(html::HtmlHostEvents* events)
    {
        // The rectangle 10,20 to 110,220 gives a 100×200 client area, and `0xE900` is the child
        // window's control id.
        return html::CreateHtmlHost(html::HostKind::Recording, frame_, RECT{10, 20, 110, 220}, 0xE900, events);
    }

    HWND frame_ = nullptr;
    Recorder events_;
    com::ComPtr<TestExternal> external_;
};

TEST_F(RecordingHostTest, TheBrowserWindowIsAChildOfTheGivenParentAndGoesWithTheHost)
{
    html::HtmlHostPtr host = Make(&events_);
    HWND w = host->Window();
    ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(GetParent(w), frame_);
    EXPECT_EQ(GetDlgCtrlID(w), 0xE900);
    EXPECT_EQ(html::HostFromWindow(w), host.get());
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 200);
    // Releasing the host destroys its window, and `HostFromWindow` then finds no host on the
    // parent.
    host.reset();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(html::HostFromWindow(frame_), nullptr);
}

TEST_F(RecordingHostTest, CommandsAreRecordedAndPrintAsksTheHook)
{
    html::HtmlHostPtr host = Make(&events_);
    auto* r = html::RecordingHost::From(host.get());
    // No hook: the dialog counts as cancelled and nothing prints.
    EXPECT_EQ(host->Exec(html::BrowserCommand::Print), S_FALSE);
    struct Answer {
        bool ok;
        HWND owner = nullptr;
    } answer{true};
    // The hook gets the host's window as owner and fills in the target. `context` is passed back
    // to it unchanged.
    html::SetPrintDialogHook(
        [](HWND owner, html::PrintTarget* target, void* context) {
            auto* a = static_cast<Answer*>(context);
            a->owner = owner;
            target->pdfFile = "/tmp/out.pdf";
            return a->ok;
        },
        &answer);
    EXPECT_EQ(host->Exec(html::BrowserCommand::Print), S_OK);
    EXPECT_EQ(answer.owner, host->Window());
    answer.ok = false;
    EXPECT_EQ(host->Exec(html::BrowserCommand::Print), S_FALSE);
    EXPECT_EQ(host->Exec(html::BrowserCommand::Copy), S_OK);
    EXPECT_EQ(host->Exec(html::BrowserCommand::SelectAll), S_OK);
    EXPECT_EQ(r->Commands(), (std::vector<html::BrowserCommand>{html::BrowserCommand::Print, html::BrowserCommand::Copy,
                                                                html::BrowserCommand::SelectAll}));
    ASSERT_EQ(r->Prints().size(), 1u);
    EXPECT_EQ(r->Prints()[0].pdfFile, "/tmp/out.pdf");
}

TEST_F(RecordingHostTest, RemoteDocumentsDoNotReachWindowExternal)
{
    html::HtmlHostPtr host = Make(&events_);
    auto* r = html::RecordingHost::From(host.get());
    ASSERT_TRUE(host->Navigate("http://example.org/page"));
    EXPECT_EQ(host->DocumentOrigin(), html::Origin::Remote);
    com::Variant out;
    // A remote document is refused with `E_ACCESSDENIED` before the client is even asked for the
    // object.
    EXPECT_EQ(r->CallExternal("Add", {com::Variant::I4(1), com::Variant::I4(2)}, &out), E_ACCESSDENIED);
    EXPECT_EQ(events_.externalAsked, 0);
    // Navigating to a local path restores access in the same host.
    ASSERT_TRUE(host->Navigate("D:\\page.htm"));
    EXPECT_EQ(host->DocumentOrigin(), html::Origin::Local);
    EXPECT_EQ(r->CallExternal("Add", {com::Variant::I4(1), com::Variant::I4(2)}, &out), S_OK);
    EXPECT_EQ(out.lVal, 3);
}

TEST_F(RecordingHostTest, MembersAreReachedByTheNamesTheObjectListsAndOneObjectServesEveryView)
{
    html::HtmlHostPtr a = Make(&events_);
    html::HtmlHostPtr b = Make(&events_);
    ASSERT_TRUE(a->Navigate("D:\\a.htm"));
    ASSERT_TRUE(b->Navigate("D:\\b.htm"));
    auto* ra = html::RecordingHost::From(a.get());
    auto* rb = html::RecordingHost::From(b.get());
    // Both hosts share one `Recorder`, and so one external object: three pings, counted together.
    EXPECT_EQ(ra->CallExternal("Ping", {}, nullptr), S_OK);
    EXPECT_EQ(rb->CallExternal("Ping", {}, nullptr), S_OK);
    EXPECT_EQ(ra->CallExternal("Ping", {}, nullptr), S_OK);
    EXPECT_EQ(external_->pings, 3);
    // Asked once per document.
    EXPECT_EQ(events_.externalAsked, 2);
    std::string error;
    // Names match exactly as listed, so `"ping"` is unknown, and the error text names the member
    // that was asked for.
    EXPECT_EQ(ra->CallExternal("ping", {}, nullptr, &error), DISP_E_UNKNOWNNAME);
    EXPECT_NE(error.find("ping"), std::string::npos);
    EXPECT_EQ(ra->CallExternal("Add", {com::Variant::I4(1)}, nullptr, &error), DISP_E_BADPARAMCOUNT);
    // Without the listing interface the object shows no members.
    struct Bare : html::HtmlHostEvents {
        IDispatch* GetExternal() override { return nullptr; }
    } bare;
    html::HtmlHostPtr c = Make(&bare);
    ASSERT_TRUE(c->Navigate("D:\\c.htm"));
    // With no object from the client, a call gives `E_POINTER`.
    EXPECT_EQ(html::RecordingHost::From(c.get())->CallExternal("Ping", {}, nullptr), E_POINTER);
}

TEST_F(RecordingHostTest, StatusTextAndTitleReachTheClient)
{
    html::HtmlHostPtr host = Make(&events_);
    auto* r = html::RecordingHost::From(host.get());
    r->SetStatusText("Loading");
    r->SetTitle("Index");
    // Setting the status text fires the event once and is also readable from the host.
    EXPECT_EQ(events_.statusTexts, (std::vector<std::string>{"Loading"}));
    EXPECT_EQ(host->StatusText(), "Loading");
    EXPECT_EQ(host->Title(), "Index");
}

TEST_F(RecordingHostTest, RefusedUrlsNeverReachBeforeNavigate)
{
    html::HtmlHostPtr host = Make(&events_);
    auto* r = html::RecordingHost::From(host.get());
    // The empty URL and the over-long path are refused before before-navigate, so only the third
    // request is counted.
    EXPECT_FALSE(host->Navigate(""));
    EXPECT_FALSE(host->Navigate("D:\\" + std::string(3000, 'a')));
    ASSERT_TRUE(host->Navigate("D:\\HTML\\index.htm"));
    events_.before.clear();
    // Bad escapes are refused as the link is resolved, so before-navigate never sees them and
    // nothing new is recorded.
    EXPECT_FALSE(r->ClickHref("bad%zz.htm"));
    EXPECT_FALSE(r->ClickHref("bad%00.htm"));
    EXPECT_TRUE(events_.before.empty());
    EXPECT_EQ(r->Navigations().size(), 1u);
}

TEST_F(RecordingHostTest, ACompletionPostedBeforeTheHostWentIsNotDelivered)
{
    html::HtmlHostPtr host = Make(&events_);
    ASSERT_TRUE(host->Navigate("D:\\a.htm"));
    // The completion is posted, then the host is released before the queue is pumped, so the stale
    // completion is dropped.
    html::RecordingHost::From(host.get())->FinishLoad();
    host.reset();
    user::headless::Pump();
    EXPECT_TRUE(events_.complete.empty());
}

TEST_F(RecordingHostTest, WithoutTheRunModeALoadWaitsForTheTestToEndIt)
{
    html::HtmlHostPtr host = Make(&events_);
    auto* r = html::RecordingHost::From(host.get());
    // With no run mode, loads never end by themselves, and the load stays busy through a pump
    // until the test calls `FinishLoad`.
    EXPECT_FALSE(r->CompletesLoads());
    ASSERT_TRUE(host->Navigate("D:\\HTML\\index.htm"));
    user::headless::Pump();
    EXPECT_TRUE(host->Busy());
    EXPECT_TRUE(events_.complete.empty());
    r->FinishLoad();
    user::headless::Pump();
    ASSERT_EQ(events_.complete.size(), 1u);
    EXPECT_FALSE(host->Busy());
}

// In a running program nobody plays the page: each load ends as soon as it went through, one
// completion each, so the start-up screenshot is taken once the program is idle.
TEST_F(RecordingHostTest, InARunningProgramEveryLoadEndsByItselfAndTheScreenshotNeedNotWait)
{
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps the file name distinct, and the stale file is removed so that `exists`
    // reflects this run only.
    std::string shot = std::string(tmp && *tmp ? tmp : "/tmp") + "/recording-shot-" + std::to_string(getpid()) + ".png";
    std::remove(shot.c_str());
    user::runmode::Settings settings;
    settings.display = user::runmode::Display::Headless;
    settings.screenshot = shot;
    std::string error;
    // `Begin` returns 0 on success. The close action replaces closing the program, so the test can
    // count it.
    ASSERT_EQ(user::runmode::Begin(settings, &error), 0) << error;
    int closes = 0;
    user::runmode::SetCloseAction([&] { ++closes; });
    // The destructor ends run mode even if an assertion returns early.
    struct EndRunMode {
        ~EndRunMode() { user::runmode::End(); }
    } endRunMode;

    html::HtmlHostPtr host = Make(&events_);
    auto* r = html::RecordingHost::From(host.get());
    EXPECT_TRUE(r->CompletesLoads());
    ASSERT_TRUE(host->Navigate("D:\\HTML\\index.htm"));
    // The completion is posted, as a real browser's is: the screenshot waits for it.
    EXPECT_TRUE(events_.complete.empty());
    // Idle and a tick while the load is still busy: neither the screenshot nor the close may
    // happen yet.
    user::runmode::NotifyIdle();
    user::runmode::Tick();
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(std::filesystem::exists(shot));

    // The pump delivers the posted completion; the next tick then takes the screenshot and runs
    // the close action.
    user::headless::Pump();
    ASSERT_EQ(events_.complete.size(), 1u);
    EXPECT_EQ(events_.complete[0].url, "D:\\HTML\\index.htm");
    EXPECT_TRUE(events_.complete[0].topLevel);
    EXPECT_FALSE(host->Busy());
    user::runmode::Tick();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::remove(shot.c_str());

    // A link the page follows and a text document end the same way, once each.
    ASSERT_TRUE(r->ClickHref("other.htm"));
    // A document loaded from text completes as `about:blank`, and the link adds one completion,
    // for three in all.
    r->LoadText("<p>text</p>");
    user::headless::Pump();
    ASSERT_EQ(events_.complete.size(), 3u);
    EXPECT_EQ(events_.complete[1].url, "D:\\HTML\\other.htm");
    EXPECT_EQ(events_.complete[2].url, "about:blank");
}

} // namespace
} // namespace htmltest
