// The host contract, run on every backend: a typed test suite over a driver that plays the page's
// part (the recording driver through the recording host, the WebKit driver through real pages).
//
// A driver provides:
//   static void Start(); static void Stop();
//   static html::HtmlHostPtr Create(HWND parent, html::HtmlHostEvents* events);
//   static void Settle(html::HtmlHost*);               // the load in progress ends, events delivered
//   static void Click(html::HtmlHost*, const std::string& href, const std::string& frame);
//   static std::string CallExternal(html::HtmlHost*, const std::string& member, const std::string& jsArgs);
//       // the page calls window.external.member(jsArgs); the result as the script's String(), or
//       // "error:" and the exception's message
// The pages are files under drive Q: (a scratch folder), written by the fixture.
#pragma once

#include "platform/ansi.h"
#include "platform/com/object.h"
#include "platform/html_host.h"
#include "platform/path_mapper.h"
#include "platform/winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace htmltest {

// The pages every driver knows. Script functions: Twice(x), Hello(), Boom().
struct FixturePage {
    // Path relative to drive Q:, with backslashes. SetUp turns them into slashes and writes the
    // file under the scratch root. The recording driver matches `"Q:\\" + file` against the host's
    // location, so this must stay the exact program form that tests navigate to.
    const char* file;
    // Written to the file byte for byte. The script functions here are what
    // `CallsGoBothWaysWithResults` calls in the WebKit pages; the recording driver defines its own
    // versions of them.
    const char* html;
    // Frame name and the program URL that frame loads. The recording driver hands this list to
    // `SetFrames` when this page is the one loading. It is empty for pages without a frameset.
    std::vector<std::pair<std::string, std::string>> frames; // name and program URL
};

// Built on the first call and shared by every test and driver. `SetUp` writes each entry, and the
// recording driver's `Settle` looks up the loading page here.
inline const std::vector<FixturePage>& Pages()
{
    static const std::vector<FixturePage> pages = {
        {"HTML\\index.htm",
         "<html><head><title>Index</title><script>"
         "function Twice(x) { return x * 2; }"
         "function Hello() { return 'hi'; }"
         "function Boom() { throw new Error('boom'); }"
         "</script></head><body><p id=p>index</p></body></html>",
         {}},
        {"HTML\\other.htm", "<html><body>other</body></html>", {}},
        {"HTML\\sub\\page two.htm", "<html><body>two</body></html>", {}},
        {"HTML\\frames.htm",
         "<html><frameset cols='50%,50%'><frame name=left src='left.htm'><frame name=right src='right.htm'>"
         "</frameset></html>",
         {{"left", "Q:\\HTML\\left.htm"}, {"right", "Q:\\HTML\\right.htm"}}},
        {"HTML\\left.htm", "<html><body>left</body></html>", {}},
        {"HTML\\right.htm", "<html><body>right</body></html>", {}},
    };
    return pages;
}

// window.external for the tests: Add(long, long), Echo(text), Ping(); `onPing` runs inside Ping.
class TestExternal final : public com::Object<IDispatch, html::IExternalMemberNames> {
public:
    // Plain `LONG` arithmetic. The contract expects the page to get an error, not a call, for a
    // non-number, a missing argument or a value such as 30000000000 that does not fit a `LONG`.
    LONG Add(LONG a, LONG b) { return a + b; }
    // The angle brackets show the text made the round trip: `'abc'` comes back as `"<abc>"`.
    // Characters outside the code page have already become `'?'` by the time the text gets here.
    BSTR Echo(const char* text) { return com::BstrFromAnsi(std::string("<") + text + ">"); }
    // The count goes up before `onPing` runs, because `onPing` may destroy the host that made the
    // call.
    void Ping()
    {
        ++pings;
        if (onPing)
            onPing();
    }

    // Appends the names in the table's order (`Add`, `Echo`, `Ping`) without clearing `names`
    // first. The recording host reaches members only by the names listed here, so a member missing
    // from the table cannot be called.
    HRESULT GetExternalMemberNames(std::vector<std::string>* names) override
    {
        for (const auto& m : Table().members)
            names->push_back(m.name);
        return S_OK;
    }
    // Every `IDispatch` method forwards to `DispatchMembers` over the one `Table()`, so the ids
    // that `GetIDsOfNames` hands out are the ones `Invoke` accepts.
    HRESULT GetTypeInfoCount(UINT* n) override { return com::DispatchMembers<TestExternal>::GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override
    {
        return com::DispatchMembers<TestExternal>::GetTypeInfo(i, l, t);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return com::DispatchMembers<TestExternal>::GetIDsOfNames(Table(), riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return com::DispatchMembers<TestExternal>::Invoke(Table(), this, id, riid, flags, p, r, e, a);
    }
    // Built once by the lambda on first use and shared by all instances. Registration order
    // decides the order of the listed names.
    static const com::DispatchTable<TestExternal>& Table()
    {
        static const com::DispatchTable<TestExternal> table = [] {
            com::DispatchTable<TestExternal> t;
            // The numbers are the DISPIDs of the members. Each must be distinct, and `Invoke`
            // dispatches on them.
            t.Call(1, "Add", &TestExternal::Add)
                .Call(2, "Echo", &TestExternal::Echo)
                .Call(3, "Ping", &TestExternal::Ping);
            return t;
        }();
        return table;
    }

    // One `TestExternal` can serve several hosts, so this counts calls from every view. Each
    // fixture makes a fresh object, which is why a test can expect an exact count.
    int pings = 0;
    // Runs inside `Ping`, after the count goes up. Tests use it to destroy the host in the middle
    // of a page call.
    std::function<void()> onPing;
};

// Records every event; `onBefore` decides and may act (re-navigate, destroy the host).
struct Recorder : html::HtmlHostEvents {
    std::vector<html::BeforeNavigateInfo> before;
    std::vector<html::DocumentInfo> complete;
    std::vector<std::string> statusTexts;
    // Returning true cancels the navigation. When it is unset, `*cancel` keeps whatever value the
    // host passed in.
    std::function<bool(const html::BeforeNavigateInfo&)> onBefore; // true: cancel
    std::function<void(const html::DocumentInfo&)> onComplete;
    // Borrowed, not owned. The fixture's `ComPtr` keeps the object alive for as long as the
    // `Recorder`.
    IDispatch* external = nullptr;
    // Counts `GetExternal` calls. The recording host tests expect one per local document and none
    // for a remote one.
    int externalAsked = 0;

    // The entry is pushed before `onBefore` runs. A navigation cancelled, or started again inside
    // the callback, is therefore recorded in the order the host asked, outer before inner.
    void OnBeforeNavigate(const html::BeforeNavigateInfo& info, bool* cancel) override
    {
        before.push_back(info);
        if (onBefore)
            *cancel = onBefore(info);
    }
    // Recorded before `onComplete` runs, so the completion is listed even when the callback
    // destroys the host.
    void OnDocumentComplete(const html::DocumentInfo& info) override
    {
        complete.push_back(info);
        if (onComplete)
            onComplete(info);
    }
    void OnStatusTextChange(const std::string& text) override { statusTexts.push_back(text); }
    // The caller gets its own reference through `AddRef`. With no object set it returns `nullptr`
    // and takes no reference.
    IDispatch* GetExternal() override
    {
        ++externalAsked;
        if (external)
            external->AddRef();
        return external;
    }
};

// `Driver::Start`/`Stop` run once per suite, i.e. once per driver type. Each test gets a fresh
// scratch folder mapped as `Q:`, a frame window, a `TestExternal` and a host created by the driver
// on that frame.
template <class Driver> class HostContract : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Driver::Start(); }
    static void TearDownTestSuite() { Driver::Stop(); }

    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        // `mkdtemp` needs a template ending in `XXXXXX` and replaces those characters in place.
        // That is why the name is copied into a writable, NUL-terminated buffer below.
        std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/html-contract-XXXXXX";
        std::vector<char> buffer(base.begin(), base.end());
        buffer.push_back(0);
        ASSERT_TRUE(mkdtemp(buffer.data()));
        root_ = buffer.data();
        for (const FixturePage& p : Pages()) {
            std::string relative = p.file;
            // The pages are written to a POSIX file system, so the program form's backslashes
            // become slashes. For example, `HTML\sub\page two.htm` is written as
            // `<root>/HTML/sub/page two.htm`.
            for (char& c : relative)
                if (c == '\\')
                    c = '/';
            std::filesystem::path path = std::filesystem::path(root_) / relative;
            std::filesystem::create_directories(path.parent_path());
            // The `ofstream` is a temporary and closes at the end of this statement, so each file
            // is complete on disk before any host loads it.
            std::ofstream(path) << p.html;
        }
        // Maps drive `Q:` to the scratch folder, so program-form URLs such as `Q:\HTML\index.htm`
        // reach the files just written.
        paths::SetDrive('Q', root_);
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "HtmlContractFrame";
        RegisterClass(&wc);
        // The parent that every host in this test is created on. 320×240 matches the rectangle the
        // recording driver gives its host.
        frame_ = CreateWindowEx(0, "HtmlContractFrame", "contract", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_TRUE(frame_);
        // `events_` takes a raw pointer to the object that `external_` owns. The host asks for it
        // through `GetExternal`, which adds its own reference.
        external_ = com::ComPtr<TestExternal>(new TestExternal);
        events_.external = external_.Get();
        host_ = Driver::Create(frame_, &events_);
        ASSERT_TRUE(host_);
    }
    void TearDown() override
    {
        // The host goes first because its window is a child of `frame_` and it calls back into
        // `events_` and `external_`. `IsWindow` guards against the frame already being gone.
        host_.reset();
        if (IsWindow(frame_))
            DestroyWindow(frame_);
        // `Q:` is set back to the empty path before its folder is removed.
        paths::SetDrive('Q', "");
        std::error_code ec;
        // The `error_code` overload keeps a failed removal from throwing out of `TearDown`.
        std::filesystem::remove_all(root_, ec);
    }

    // Navigates and lets the load end.
    void Load(const std::string& url)
    {
        ASSERT_TRUE(host_->Navigate(url)) << url;
        // When `Settle` returns, the load has ended and its before-navigate and document-complete
        // events are already in `events_`.
        Driver::Settle(host_.get());
    }

    // Members are destroyed in reverse order, so `host_`, declared last, is destroyed before the
    // `events_` and `external_` it uses, even if `TearDown` did not run.
    std::string root_;
    HWND frame_ = nullptr;
    Recorder events_;
    com::ComPtr<TestExternal> external_;
    html::HtmlHostPtr host_;
};

// A type-parameterized suite: each driver instantiates it with `INSTANTIATE_TYPED_TEST_SUITE_P`,
// and every test below must also be named in `REGISTER_TYPED_TEST_SUITE_P`.
TYPED_TEST_SUITE_P(HostContract);

TYPED_TEST_P(HostContract, CancelledNavigationsLeaveTheDocumentAsItWas)
{
    this->Load("Q:\\HTML\\index.htm");
    // Cleared so that only completions after the cancelled request are counted.
    this->events_.complete.clear();
    this->events_.onBefore = [](const html::BeforeNavigateInfo& i) {
        return i.request.url.find("other") != std::string::npos;
    };
    // `Navigate` returns false because before-navigate cancelled it. The request still reached
    // `OnBeforeNavigate`, as the last check shows.
    EXPECT_FALSE(this->host_->Navigate("Q:\\HTML\\other.htm"));
    TypeParam::Settle(this->host_.get());
    EXPECT_EQ(this->host_->LocationUrl(), "Q:\\HTML\\index.htm");
    EXPECT_TRUE(this->events_.complete.empty());
    ASSERT_FALSE(this->events_.before.empty());
    EXPECT_EQ(this->events_.before.back().request.url, "Q:\\HTML\\other.htm");
}

TYPED_TEST_P(HostContract, ANavigationStartedInBeforeNavigatePassesItAgain)
{
    // Cancels the request for `OLD.HTM` and starts one for `index.htm` from inside the callback.
    // The inner request passes through this same callback, gets false and goes ahead.
    this->events_.onBefore = [this](const html::BeforeNavigateInfo& i) {
        if (i.request.url != "Q:\\HTML\\OLD.HTM")
            return false;
        this->host_->Navigate("Q:\\HTML\\index.htm");
        return true;
    };
    EXPECT_FALSE(this->host_->Navigate("Q:\\HTML\\OLD.HTM"));
    TypeParam::Settle(this->host_.get());
    // Only top-level entries are compared, so any frame loads would not count.
    std::vector<std::string> seen;
    for (const auto& b : this->events_.before)
        if (b.topLevel)
            seen.push_back(b.request.url);
    // The outer URL comes first because `Recorder` stores each entry before running `onBefore`.
    // Exactly one completion follows, for the inner navigation; the cancelled one leaves none.
    EXPECT_EQ(seen, (std::vector<std::string>{"Q:\\HTML\\OLD.HTM", "Q:\\HTML\\index.htm"}));
    EXPECT_EQ(this->host_->LocationUrl(), "Q:\\HTML\\index.htm");
    ASSERT_EQ(this->events_.complete.size(), 1u);
    EXPECT_EQ(this->events_.complete[0].url, "Q:\\HTML\\index.htm");
}

TYPED_TEST_P(HostContract, ReNavigationNestsAtMostEightDeep)
{
    int depth = 0;
    // Each call cancels and navigates again with one more `x`. Say N is `kMaxNavigateNesting`: the
    // outer call for `Q:\HTML\a` and N nested calls, up to `a` plus N x's, reach before-navigate,
    // so depth is N + 1. The call that would be one deeper is refused before it gets there.
    this->events_.onBefore = [&](const html::BeforeNavigateInfo& i) {
        ++depth;
        this->host_->Navigate(i.request.url + "x");
        return true;
    };
    // No `Settle` is needed: every request was cancelled, so nothing loads.
    EXPECT_FALSE(this->host_->Navigate("Q:\\HTML\\a"));
    EXPECT_EQ(depth, 1 + html::kMaxNavigateNesting);
    EXPECT_EQ(this->events_.before.back().request.url, "Q:\\HTML\\a" + std::string(html::kMaxNavigateNesting, 'x'));
}

TYPED_TEST_P(HostContract, LinksReachBeforeNavigateInProgramForm)
{
    this->Load("Q:\\HTML\\index.htm");
    // Every link is cancelled, so the clicks leave `index.htm` in place and each case starts from
    // the same document.
    this->events_.onBefore = [](const html::BeforeNavigateInfo&) { return true; };
    struct Case {
        const char* href;
        const char* program;
    } cases[] = {
        {"_SP_(GLOBE=2,LAT=10,LON=20)", "Q:\\HTML\\_SP_(GLOBE=2,LAT=10,LON=20)"},
        {"sub/page%20two.htm", "Q:\\HTML\\sub/page two.htm"},
        {"_CM_(ID=ROTATE_LEFT)", "Q:\\HTML\\_CM_(ID=ROTATE_LEFT)"},
        {"../up.htm", "Q:\\up.htm"},
    };
    for (const Case& c : cases) {
        this->events_.before.clear();
        // An empty frame name means a click in the top-level document, hence the `topLevel` check.
        TypeParam::Click(this->host_.get(), c.href, "");
        ASSERT_EQ(this->events_.before.size(), 1u) << c.href;
        EXPECT_EQ(this->events_.before[0].request.url, c.program);
        EXPECT_TRUE(this->events_.before[0].topLevel);
    }
    EXPECT_EQ(this->host_->LocationUrl(), "Q:\\HTML\\index.htm");

    // A text document has no base: its relative links arrive as written.
    this->host_->LoadText("<html><body><p>text</p></body></html>");
    TypeParam::Settle(this->host_.get());
    // A document loaded from text counts as local, even though it has no file behind it.
    EXPECT_EQ(this->host_->DocumentOrigin(), html::Origin::Local);
    this->events_.before.clear();
    // With no folder to prepend, only the escape is decoded: `rel%20x.htm` becomes `rel x.htm`.
    TypeParam::Click(this->host_.get(), "rel%20x.htm", "");
    ASSERT_EQ(this->events_.before.size(), 1u);
    EXPECT_EQ(this->events_.before[0].request.url, "rel x.htm");
}

TYPED_TEST_P(HostContract, FramesCompleteFirstAndTheTopLevelDocumentLast)
{
    this->Load("Q:\\HTML\\frames.htm");
    // Three completions: the two frames, then the frameset last. This load clears nothing, so the
    // counts start from the fresh fixture.
    ASSERT_EQ(this->events_.complete.size(), 3u);
    EXPECT_FALSE(this->events_.complete[0].topLevel);
    EXPECT_FALSE(this->events_.complete[1].topLevel);
    // The contract fixes that both frames come before the top level, but not which frame finishes
    // first, hence the sort.
    std::vector<std::string> frames = {this->events_.complete[0].url, this->events_.complete[1].url};
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<std::string>{"Q:\\HTML\\left.htm", "Q:\\HTML\\right.htm"}));
    EXPECT_TRUE(this->events_.complete[2].topLevel);
    EXPECT_EQ(this->events_.complete[2].url, "Q:\\HTML\\frames.htm");
    // The frames' loads passed before-navigate as well, named.
    std::vector<std::string> named;
    // The frames' own loads pass before-navigate as non-top-level, each carrying the name from its
    // `<frame name=...>`.
    for (const auto& b : this->events_.before)
        if (!b.topLevel)
            named.push_back(b.frameName);
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{"left", "right"}));
}

TYPED_TEST_P(HostContract, ANavigationForANamedFrameLoadsOnlyThatFrame)
{
    this->Load("Q:\\HTML\\frames.htm");
    this->events_.complete.clear();
    this->events_.before.clear();
    html::NavigateRequest r;
    r.url = "Q:\\HTML\\other.htm";
    r.targetFrame = "left";
    // A request aimed at the frame named `left`. The top-level document stays, so `LocationUrl`
    // still reports `frames.htm` afterwards.
    ASSERT_TRUE(this->host_->Navigate(r));
    TypeParam::Settle(this->host_.get());
    // Before-navigate fires once for this request; the frame's load does not ask again.
    ASSERT_EQ(this->events_.before.size(), 1u); // once, when the program asked
    EXPECT_EQ(this->events_.before[0].request.targetFrame, "left");
    ASSERT_EQ(this->events_.complete.size(), 1u);
    EXPECT_FALSE(this->events_.complete[0].topLevel);
    EXPECT_EQ(this->events_.complete[0].frameName, "left");
    EXPECT_EQ(this->events_.complete[0].url, "Q:\\HTML\\other.htm");
    EXPECT_EQ(this->host_->LocationUrl(), "Q:\\HTML\\frames.htm");
}

TYPED_TEST_P(HostContract, CallsGoBothWaysWithResults)
{
    this->Load("Q:\\HTML\\index.htm");
    com::Variant r;
    // 21.5 is passed as the optional number. The result comes back as a double, `VT_R8` 43.0, not
    // as an integer.
    ASSERT_EQ(this->host_->CallPageFunction("Twice", 21.5, &r), S_OK);
    ASSERT_EQ(r.vt, VT_R8);
    EXPECT_EQ(r.dblVal, 43.0);
    ASSERT_EQ(this->host_->CallPageFunction("Hello", std::nullopt, &r), S_OK);
    // The type is checked first, so a non-string result fails the comparison instead of reading
    // `bstrVal` from another member.
    EXPECT_EQ(com::AnsiFromBstr(r.vt == VT_BSTR ? r.bstrVal : nullptr), "hi");
    EXPECT_TRUE(this->host_->HasPageFunction("Twice"));
    EXPECT_FALSE(this->host_->HasPageFunction("Missing"));
    // A name the page does not define gives `DISP_E_UNKNOWNNAME`. A function that throws gives
    // `DISP_E_EXCEPTION` rather than a result.
    EXPECT_EQ(this->host_->CallPageFunction("Missing", std::nullopt, &r), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(this->host_->CallPageFunction("Boom", std::nullopt, &r), DISP_E_EXCEPTION);

    // The driver makes the page call `window.external.Add(2, 3)` and returns the result as the
    // script's `String()`, so 5 comes back as `"5"`.
    EXPECT_EQ(TypeParam::CallExternal(this->host_.get(), "Add", "2, 3"), "5");
    EXPECT_EQ(TypeParam::CallExternal(this->host_.get(), "Echo", "'abc'"), "<abc>");
    // Text outside the code page arrives as '?'.
    EXPECT_EQ(TypeParam::CallExternal(this->host_.get(), "Echo", "'\\u4e2d\\u00e9'"), ansi::ToUtf8("<?\xE9>"));
    // Wrong types and counts become exceptions in the page.
    EXPECT_EQ(TypeParam::CallExternal(this->host_.get(), "Add", "'x', 1").rfind("error:", 0), 0u);
    // Too few arguments for `Add` is an error in the page, like a wrong type or an out-of-range
    // number; only the `"error:"` prefix is checked, not the message.
    EXPECT_EQ(TypeParam::CallExternal(this->host_.get(), "Add", "1").rfind("error:", 0), 0u);
    EXPECT_EQ(TypeParam::CallExternal(this->host_.get(), "Add", "30000000000, 1").rfind("error:", 0), 0u);
    // `Ping` returns nothing, which the page sees as `undefined`. The count is 1 because this
    // test's `TestExternal` is new.
    EXPECT_EQ(TypeParam::CallExternal(this->host_.get(), "Ping", ""), "undefined");
    EXPECT_EQ(this->external_->pings, 1);
}

TYPED_TEST_P(HostContract, AHostDestroyedInsideItsCallbacksGoesWhenTheyReturn)
{
    // In before-navigate.
    this->events_.onBefore = [this](const html::BeforeNavigateInfo&) {
        // The host is released while its own `Navigate` is still on the stack. The contract
        // requires it to stay usable until the callback returns and then go.
        this->host_.reset();
        return false;
    };
    EXPECT_FALSE(this->host_->Navigate("Q:\\HTML\\index.htm"));
    // The cancel value was false, yet `Navigate` reports false: the host was gone before the
    // navigation could happen.
    EXPECT_FALSE(this->host_);

    // In document-complete.
    this->events_.onBefore = nullptr;
    // A new host on the same frame and recorder for the next case. The old host's window went with
    // it.
    this->host_ = TypeParam::Create(this->frame_, &this->events_);
    this->events_.onComplete = [this](const html::DocumentInfo&) { this->host_.reset(); };
    ASSERT_TRUE(this->host_->Navigate("Q:\\HTML\\index.htm"));
    TypeParam::Settle(this->host_.get());
    EXPECT_FALSE(this->host_);
    this->events_.onComplete = nullptr;

    // In a window.external call the page made.
    this->host_ = TypeParam::Create(this->frame_, &this->events_);
    this->Load("Q:\\HTML\\index.htm");
    this->external_->onPing = [this] { this->host_.reset(); };
    // Kept as a raw pointer because `host_` is emptied during the call; the driver still needs the
    // host it was asked about.
    html::HtmlHost* raw = this->host_.get();
    TypeParam::CallExternal(raw, "Ping", "");
    EXPECT_FALSE(this->host_);
    EXPECT_EQ(this->external_->pings, 1);
    // With no host, `Settle` only delivers what is still queued. Anything the destroyed host
    // posted is run now, after it went.
    TypeParam::Settle(nullptr);
}

// Every `TYPED_TEST_P` of this suite must be listed here.
REGISTER_TYPED_TEST_SUITE_P(HostContract, CancelledNavigationsLeaveTheDocumentAsItWas,
                            ANavigationStartedInBeforeNavigatePassesItAgain, ReNavigationNestsAtMostEightDeep,
                            LinksReachBeforeNavigateInProgramForm, FramesCompleteFirstAndTheTopLevelDocumentLast,
                            ANavigationForANamedFrameLoadsOnlyThatFrame, CallsGoBothWaysWithResults,
                            AHostDestroyedInsideItsCallbacksGoesWhenTheyReturn);

} // namespace htmltest
