// CHtmlView over the recording host: the object-model face a view class calls (the document's
// stream loading and script object, ExecWB, Navigate2 from before-navigate, the browser as the
// top-level document's dispatch) and window.external from the UI handler.
#include "platform/mfc/htmlview.h"
#include "platform/html_recording.h"
#include "platform/mfc.h"
#include "platform/testing/headless_parent.h"
#include "platform/user_headless.h"

#include <gtest/gtest.h>

namespace {

// A view as an application writes one: pending text written when the top-level document
// completes, a filter that re-navigates "OLD" pages, and script objects looked up by name.
class PaletteView : public CHtmlView {
public:
    std::string pendingHtml;
    std::vector<std::string> before;
    std::vector<std::string> completedUrls;
    std::vector<bool> completedTopLevel;

    // Navigating to about:blank gives a fresh top-level document; its completion in
    // DocumentComplete is what writes pendingHtml into it.
    void SetPendingHtml(const std::string& text)
    {
        pendingHtml = text;
        Navigate2("about:blank");
    }
    void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR frame, std::vector<BYTE>& post, LPCSTR headers,
                           BOOL* cancel) override
    {
        before.push_back(url);
        std::string u = url;
        // Only the first "OLD" is replaced: "D:\OLD\page.htm" is found at 3 and becomes "D:\" +
        // "NEW" + "\page.htm". The replacement passes through this handler again, finds no "OLD",
        // and so goes through.
        if (size_t at = u.find("OLD"); at != std::string::npos) {
            *cancel = TRUE;
            // Navigate2 takes post data before frame and headers, unlike this handler's own
            // parameter order, so each value is carried over to its matching parameter.
            Navigate2((u.substr(0, at) + "NEW" + u.substr(at + 3)).c_str(), flags, post, frame, headers);
        }
    }
    // Both checks compare COM identities, not raw pointers. The browser object answers as the
    // top-level document, so only that completion matches and a frame's document never does.
    void DocumentComplete(LPDISPATCH document, VARIANT* url) override
    {
        com::ComPtr<IUnknown> self = com::Identity(m_pBrowserApp);
        com::ComPtr<IUnknown> doc = com::Identity(document);
        // Recorded for every completion, before the write, so frames show up as false.
        completedTopLevel.push_back(self.Get() == doc.Get());
        if (!pendingHtml.empty() && self.Get() == doc.Get()) {
            com::ComPtr<IStream> stream;
            // The stream's length counts the terminating null as well as the text.
            if (SUCCEEDED(com::CreateStreamOnMemory(pendingHtml.c_str(), pendingHtml.size() + 1, stream.Receive()))) {
                com::ComPtr<IDispatch> d = com::ComPtr<IDispatch>::Adopt(GetHtmlDocument());
                com::ComPtr<IPersistStreamInit> persist = d.As<IPersistStreamInit>();
                // InitNew must come before Load. If the document lacks IPersistStreamInit or
                // InitNew fails, nothing is written, yet pendingHtml is still cleared below.
                if (persist && SUCCEEDED(persist->InitNew()))
                    persist->Load(stream.Get());
            }
            // Clearing here is why the written document's own completion, which is top-level too,
            // writes nothing more.
            pendingHtml.clear();
        }
        // Runs after any write, for frames as well as the top-level document.
        CHtmlView::DocumentComplete(document, url);
    }
    void OnDocumentComplete(LPCSTR url) override { completedUrls.push_back(url); }

    // Looks the name up on the document's script object, then reads it as a property that must
    // hold a dispatch. Any failure, such as an unknown name, yields nullptr. A non-null result
    // carries a reference the caller releases.
    IDispatch* GetScriptObject(const std::string& name)
    {
        com::ComPtr<IDispatch> d = com::ComPtr<IDispatch>::Adopt(GetHtmlDocument());
        com::ComPtr<IHTMLDocument2> document = d.As<IHTMLDocument2>();
        com::ComPtr<IDispatch> script;
        if (!document || FAILED(document->get_Script(script.Receive())) || !script)
            return nullptr;
        // Each char is widened to one UTF-16 unit, which is enough for the ASCII names used here.
        std::u16string wide(name.begin(), name.end());
        LPOLESTR n = wide.data();
        DISPID id = DISPID_UNKNOWN;
        if (FAILED(script->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id)) || id == DISPID_UNKNOWN)
            return nullptr;
        com::Variant v;
        if (FAILED(com::InvokeById(script.Get(), id, DISPATCH_PROPERTYGET, {}, &v)) || v.vt != VT_DISPATCH)
            return nullptr;
        IDispatch* out = v.pdispVal;
        // This added reference belongs to the caller; the tests adopt it into a ComPtr.
        out->AddRef();
        return out;
    }
};

// The application's scripting object, automated through its dispatch table.
class External : public CCmdTarget {
public:
    External() { EnableAutomation(); }
    LONG Twice(LONG x) { return 2 * x; }
    DispatchTarget GetDispatchMembers() override
    {
        // Built once in a function-local static and shared by every External object. Member 1,
        // "Twice", is what window.external exposes.
        static const com::DispatchTable<External> table = [] {
            com::DispatchTable<External> t;
            t.Call(1, "Twice", &External::Twice);
            return t;
        }();
        return AfxDispatchTarget(this, table);
    }
};

// The site's UI handler: only GetExternal matters here.
class Handler final : public com::Object<IDocHostUIHandler> {
public:
    // The handler keeps a plain pointer and does not own the External; the test releases it.
    explicit Handler(External* e) : external_(e) {}
    HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
    HRESULT GetHostInfo(DOCHOSTUIINFO* i) override
    {
        i->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
        return S_OK;
    }
    HRESULT ShowUI(DWORD, IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return S_OK; }
    HRESULT HideUI() override { return S_OK; }
    HRESULT UpdateUI() override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }
    HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT ResizeBorder(const RECT*, IUnknown*, BOOL) override { return E_NOTIMPL; }
    // S_FALSE tells the browser the key was not handled, so normal processing continues.
    HRESULT TranslateAccelerator(MSG*, const GUID*, DWORD) override { return S_FALSE; }
    HRESULT GetOptionKeyPath(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetDropTarget(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetExternal(IDispatch** out) override
    {
        *out = external_->GetIDispatch(TRUE);
        return S_OK;
    }
    HRESULT TranslateUrl(DWORD, LPOLESTR, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT FilterDataObject(IUnknown*, IUnknown**) override { return E_NOTIMPL; }

private:
    External* external_;
};

class HtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view is created to fill this 400 x 300 parent.
        parent_ = testing_support::StartScreenWithParent(800, 600, {"HtmlViewParent", {0, 0, 400, 300}});
        view_ = new PaletteView;
        ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, CWnd::FromHandle(parent_),
                                  AFX_IDW_PANE_FIRST));
        // Tests drive loads and read recorded navigations through this host. Setup fails if the
        // view is backed by any other kind of host.
        host_ = html::RecordingHost::From(view_->GetHost());
        ASSERT_NE(host_, nullptr);
    }
    void TearDown() override
    {
        // Clears the UI handler provider so one test's handler factory cannot reach the next
        // test's views.
        AfxSetHtmlUIHandlerProvider(nullptr, nullptr);
        DestroyWindow(parent_); // the view deletes itself with its window
        // Global MFC state is reset only after the windows are gone, and the headless screen is
        // stopped last.
        mfc::ResetState();
        user::headless::Stop();
    }

    HWND parent_ = nullptr;
    PaletteView* view_ = nullptr;
    html::RecordingHost* host_ = nullptr;
};

TEST_F(HtmlViewTest, TheBrowserIsAChildPaneThatFollowsTheViewsSize)
{
    HWND browser = view_->GetHost()->Window();
    EXPECT_EQ(GetParent(browser), view_->GetSafeHwnd());
    EXPECT_EQ(GetDlgCtrlID(browser), int(AFX_IDW_PANE_FIRST));
    // Resizing the view must resize the browser pane's client area to match, 200 x 100.
    view_->MoveWindow(0, 0, 200, 100);
    RECT r;
    GetClientRect(browser, &r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
}

TEST_F(HtmlViewTest, PendingTextIsWrittenOnlyWhenTheTopLevelDocumentCompletes)
{
    view_->SetPendingHtml("<html>hello</html>");
    // The location already reads about:blank before any load has finished.
    EXPECT_EQ(view_->GetLocationURL(), "about:blank");
    // A frame set loads first: its frames complete before the top-level document.
    host_->SetFrames({{"left", "D:\\left.htm"}});
    host_->FinishLoad();
    user::headless::Pump();
    // The written text is a document of its own, whose completion writes nothing more.
    EXPECT_EQ(view_->completedTopLevel, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(view_->completedUrls, (std::vector<std::string>{"D:\\left.htm", "about:blank", "about:blank"}));
    EXPECT_EQ(host_->LoadedText(), "<html>hello</html>");
    EXPECT_TRUE(view_->pendingHtml.empty());
}

TEST_F(HtmlViewTest, ScriptObjectsCallPageFunctionsWithOneNumber)
{
    view_->Navigate2("D:\\measure.htm");
    double got = -1;
    // Page functions receive at most one number, as an optional. A string argument fails with
    // DISP_E_TYPEMISMATCH, as the last check shows.
    host_->DefinePageFunction("SetMeasuredDistance", [&](std::optional<double> x, com::Variant*) {
        got = x.value_or(-2);
        return S_OK;
    });
    host_->DefinePageFunction("MultiSegmentMeasurements", [](std::optional<double> x, com::Variant* r) {
        *r = com::Variant::Bool(!x.has_value());
        return S_OK;
    });
    com::ComPtr<IDispatch> set = com::ComPtr<IDispatch>::Adopt(view_->GetScriptObject("SetMeasuredDistance"));
    ASSERT_TRUE(set);
    // DISPID_VALUE invokes the function object itself.
    EXPECT_EQ(com::InvokeById(set.Get(), DISPID_VALUE, DISPATCH_METHOD, {com::Variant::R8(1234.5)}), S_OK);
    EXPECT_EQ(got, 1234.5);
    com::ComPtr<IDispatch> multi = com::ComPtr<IDispatch>::Adopt(view_->GetScriptObject("MultiSegmentMeasurements"));
    ASSERT_TRUE(multi);
    com::Variant r;
    EXPECT_EQ(com::InvokeById(multi.Get(), DISPID_VALUE, DISPATCH_METHOD, {}, &r), S_OK);
    EXPECT_EQ(r.As(VT_BOOL).boolVal, VARIANT_TRUE);
    EXPECT_EQ(view_->GetScriptObject("Missing"), nullptr);
    EXPECT_EQ(com::InvokeById(set.Get(), DISPID_VALUE, DISPATCH_METHOD, {com::Variant::Ansi("x")}),
              DISP_E_TYPEMISMATCH);
}

TEST_F(HtmlViewTest, ExecWBRunsTheBrowserCommands)
{
    // The hook answers the print dialog with true, so the Print command goes ahead without showing
    // a dialog.
    html::SetPrintDialogHook([](HWND, html::PrintTarget*, void*) { return true; }, nullptr);
    EXPECT_EQ(view_->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr), S_OK);
    EXPECT_EQ(view_->ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr), S_OK);
    EXPECT_EQ(view_->ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr), S_OK);
    // The hook is removed so later tests see the default print dialog again.
    html::SetPrintDialogHook(nullptr, nullptr);
    EXPECT_EQ(host_->Commands(),
              (std::vector<html::BrowserCommand>{html::BrowserCommand::Print, html::BrowserCommand::Copy,
                                                 html::BrowserCommand::SelectAll}));
}

TEST_F(HtmlViewTest, AFilterThatCancelsAndReNavigatesKeepsFlagsTargetHeadersAndPostedData)
{
    std::vector<BYTE> post = {'a', '=', '1'};
    // Flags 4, posted data, target frame "main" and a header are all given, so each must survive
    // the re-navigation.
    view_->Navigate2("D:\\OLD\\page.htm", 4, post, "main", "X-Test: 1\r\n");
    EXPECT_EQ(view_->before, (std::vector<std::string>{"D:\\OLD\\page.htm", "D:\\NEW\\page.htm"}));
    // The cancelled "OLD" navigation never reaches the host; only the rewritten one is recorded.
    ASSERT_EQ(host_->Navigations().size(), 1u);
    const html::NavigateRequest& r = host_->Navigations()[0];
    EXPECT_EQ(r.url, "D:\\NEW\\page.htm");
    EXPECT_EQ(r.flags, 4u);
    EXPECT_EQ(r.targetFrame, "main");
    EXPECT_EQ(r.headers, "X-Test: 1\r\n");
    EXPECT_EQ(r.postData, post);
    EXPECT_EQ(view_->GetLocationURL(), "D:\\NEW\\page.htm");
}

TEST_F(HtmlViewTest, WindowExternalIsTheUIHandlersObjectForEveryView)
{
    // MFC's CCmdTarget starts with one reference, which ExternalRelease drops at the end.
    External* external = new External;
    struct Context {
        External* external;
        int asked = 0;
    } context{external};
    // view_ was created before this provider was set, yet asked ends at 2. Each of the two views
    // therefore asks exactly once.
    AfxSetHtmlUIHandlerProvider(
        [](CHtmlView*, void* c) -> IDocHostUIHandler* {
            auto* ctx = static_cast<Context*>(c);
            ++ctx->asked;
            auto* h = new Handler(ctx->external);
            // The handler is returned with a reference added for the caller.
            h->AddRef();
            return h;
        },
        &context);
    auto* second = new PaletteView;
    // Control ID 2 keeps the second view apart from the first view's AFX_IDW_PANE_FIRST. The
    // parent's destruction takes this view with it in TearDown.
    ASSERT_TRUE(second->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, CWnd::FromHandle(parent_), 2));
    for (PaletteView* v : {view_, second}) {
        v->Navigate2("D:\\page.htm");
        com::Variant r;
        auto* recording = html::RecordingHost::From(v->GetHost());
        // Calls window.external's "Twice" by name, which reaches External through
        // Handler::GetExternal: 21 gives 42.
        ASSERT_EQ(recording->CallExternal("Twice", {com::Variant::I4(21)}, &r), S_OK);
        EXPECT_EQ(r.lVal, 42);
    }
    EXPECT_EQ(context.asked, 2);
    external->ExternalRelease();
}

} // namespace
