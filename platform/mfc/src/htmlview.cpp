// CHtmlView and the browser's object-model face over the HTML host.
#include "platform/mfc/htmlview.h"

#include "platform/ansi.h"
#include "platform/com/object.h"
#include "platform/mfc/frame.h"
#include "state.h"

#include <algorithm>
#include <map>

namespace mfc {
namespace {

// IDispatch members for objects that have no named members of their own.
template <class Base> class NoMembers : public Base {
public:
    // A derived object declares no type information and finds no names. Its derived classes
    // override only the members they need.
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override
    {
        if (ids)
            *ids = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

// A page function: its default member calls it with one number or none.
class PageFunctionObject final : public com::Object<NoMembers<IDispatch>> {
public:
    PageFunctionObject(CHtmlView* view, std::string name) : view_(view), name_(std::move(name)) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* argErr) override
    {
        // Only the default member is callable, and only as a method.
        if (id != DISPID_VALUE || !(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        // The view's window is checked on every call, because this object can outlive the window.
        html::HtmlHost* host = view_ && IsWindow(view_->GetSafeHwnd()) ? view_->GetHost() : nullptr;
        if (!host)
            return E_UNEXPECTED;
        std::optional<double> argument;
        if (params && params->cArgs > 0) {
            // Arguments arrive in reverse order, so the first one is last in the array. Only the
            // first is used, and any others are ignored.
            VARIANT& last = params->rgvarg[params->cArgs - 1]; // the first argument
            com::Variant number;
            // The argument must convert to a double. Otherwise its position is reported and the
            // call fails with a type mismatch.
            if (FAILED(VariantChangeType(&number, &last, 0, VT_R8))) {
                if (argErr)
                    *argErr = params->cArgs - 1;
                return DISP_E_TYPEMISMATCH;
            }
            argument = number.dblVal;
        }
        com::Variant value;
        HRESULT hr = host->CallPageFunction(name_, argument, &value);
        if (SUCCEEDED(hr) && result)
            *result = value.Detach();
        return hr;
    }

private:
    CHtmlView* view_;
    std::string name_;
};

// The script's globals: the page's functions by name.
class ScriptObject final : public com::Object<NoMembers<IDispatch>> {
public:
    explicit ScriptObject(CHtmlView* view) : view_(view) {}
    // Only the first name, the member's name, is looked up. Additional names all get
    // DISPID_UNKNOWN and make the call return DISP_E_UNKNOWNNAME.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        html::HtmlHost* host = view_->GetHost();
        std::string name = ansi::FromUtf16(std::u16string_view(names[0])); // a plain string, not a BSTR
        if (!host || !host->HasPageFunction(name))
            return DISP_E_UNKNOWNNAME;
        auto it = std::find(names_.begin(), names_.end(), name);
        if (it == names_.end())
            it = names_.insert(names_.end(), name);
        // Ids are 1-based positions in names_, since 0 is DISPID_VALUE. The first name gets 1, a
        // name asked for again keeps its id, and the list only grows.
        ids[0] = DISPID(it - names_.begin()) + 1;
        return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        // Reading a known name as a property yields a new function object for it. Any other kind
        // of access fails.
        if (id < 1 || size_t(id) > names_.size() || !(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        if (!result)
            return E_POINTER;
        auto* f = new PageFunctionObject(view_, names_[size_t(id) - 1]);
        VariantInit(result);
        result->vt = VT_DISPATCH;
        result->pdispVal = f;
        f->AddRef();
        return S_OK;
    }

private:
    CHtmlView* view_;
    std::vector<std::string> names_;
};

// The current top-level document: loading from a stream replaces it by the stream's text.
class DocumentObject final : public com::Object<NoMembers<IHTMLDocument2>, IPersistStreamInit> {
public:
    explicit DocumentObject(CHtmlView* view) : view_(view) {}
    // After Forget, every call that needs the view fails with E_UNEXPECTED.
    void Forget() { view_ = nullptr; }

    HRESULT get_Script(IDispatch** script) override
    {
        if (!script)
            return E_POINTER;
        *script = nullptr;
        if (!view_)
            return E_UNEXPECTED;
        *script = new ScriptObject(view_);
        (*script)->AddRef();
        return S_OK;
    }
    HRESULT GetClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = CLSID_NULL;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT InitNew() override { return view_ ? S_OK : E_UNEXPECTED; }
    HRESULT Load(IStream* stream) override
    {
        if (!stream)
            return E_POINTER;
        if (!view_ || !view_->GetHost())
            return E_UNEXPECTED;
        std::vector<uint8_t> bytes = com::StreamContent(stream);
        std::string text(bytes.begin(), bytes.end());
        // The whole stream is read and then cut at its first NUL, so "ab\0cd" loads "ab". With no
        // NUL, find returns npos and the text is kept whole.
        text.resize(std::min(text.size(), text.find('\0'))); // a text block ends at its NUL
        view_->GetHost()->LoadText(text);
        return S_OK;
    }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

private:
    CHtmlView* view_;
};

// A frame's document, as DocumentComplete names it.
class FrameObject final : public com::Object<NoMembers<IDispatch>> {};

} // namespace

// The browser: navigation, the document, commands.
class HtmlBrowserObject final : public com::Object<NoMembers<IWebBrowser2>> {
public:
    explicit HtmlBrowserObject(CHtmlView* view) : view_(view) {}
    void Forget()
    {
        view_ = nullptr;
        if (document_)
            document_->Forget();
        // Dropping the view also cuts off the cached document, so that whoever still holds it gets
        // failures.
        document_.Reset();
    }
    // A new top-level document replaces the old object (whoever keeps the old one gets failures).
    void NewDocument()
    {
        if (document_)
            document_->Forget();
        document_.Reset();
    }

    HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData, VARIANT* headers) override
    {
        if (!view_ || !view_->GetHost())
            return E_UNEXPECTED;
        // A missing argument (empty or error) gives an empty string. Any other type is converted
        // to a BSTR and then to ANSI.
        auto text = [](VARIANT* v) {
            com::Variant s;
            if (v && v->vt != VT_EMPTY && v->vt != VT_ERROR && SUCCEEDED(VariantChangeType(&s, v, 0, VT_BSTR)))
                return com::AnsiFromBstr(s.bstrVal);
            return std::string();
        };
        html::NavigateRequest r;
        r.url = text(url);
        com::Variant f;
        // Flags that do not convert to a 4-byte integer leave the request's default flags in
        // place.
        if (flags && flags->vt != VT_EMPTY && SUCCEEDED(VariantChangeType(&f, flags, 0, VT_I4)))
            r.flags = DWORD(f.lVal);
        r.targetFrame = text(targetFrame);
        r.headers = text(headers);
        // Post data is taken only from a BSTR, as raw bytes of its byte length. Any other type
        // sends no data.
        if (postData && postData->vt == VT_BSTR) {
            UINT n = SysStringByteLen(postData->bstrVal);
            auto* p = reinterpret_cast<const uint8_t*>(postData->bstrVal);
            r.postData.assign(p, p + n);
        }
        view_->GetHost()->Navigate(r);
        return S_OK;
    }
    HRESULT get_Document(IDispatch** document) override
    {
        if (!document)
            return E_POINTER;
        *document = nullptr;
        // Until a URL has been loaded there is no document, and the result is S_FALSE with a null
        // pointer.
        if (!view_ || !view_->GetHost() || view_->GetHost()->LocationUrl().empty())
            return S_FALSE;
        // One document object is cached and handed out until NewDocument drops it.
        if (!document_)
            document_ = com::ComPtr<DocumentObject>(new DocumentObject(view_));
        *document = document_.Get();
        (*document)->AddRef();
        return S_OK;
    }
    HRESULT get_LocationURL(BSTR* url) override
    {
        if (!url)
            return E_POINTER;
        *url = com::BstrFromAnsi(view_ && view_->GetHost() ? view_->GetHost()->LocationUrl() : std::string());
        return S_OK;
    }
    HRESULT get_Busy(VARIANT_BOOL* busy) override
    {
        if (!busy)
            return E_POINTER;
        *busy = view_ && view_->GetHost() && view_->GetHost()->Busy() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT, VARIANT*, VARIANT*) override
    {
        if (!view_ || !view_->GetHost())
            return E_UNEXPECTED;
        // Three commands are passed on to the host; their options and arguments are ignored. Any
        // other command fails.
        switch (command) {
        case OLECMDID_PRINT:
            return view_->GetHost()->Exec(html::BrowserCommand::Print);
        case OLECMDID_COPY:
            return view_->GetHost()->Exec(html::BrowserCommand::Copy);
        case OLECMDID_SELECTALL:
            return view_->GetHost()->Exec(html::BrowserCommand::SelectAll);
        }
        return E_INVALIDARG; // OLECMDERR_E_NOTSUPPORTED in spirit
    }

private:
    CHtmlView* view_;
    com::ComPtr<DocumentObject> document_;
};

} // namespace mfc

// The provider and its context are stored globally and read by each view's GetExternal.
void AfxSetHtmlUIHandlerProvider(HtmlUIHandlerProvider provider, void* context)
{
    AfxState().htmlUIHandlerProvider = provider;
    AfxState().htmlUIHandlerContext = context;
}

IMPLEMENT_DYNCREATE(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CHtmlView::CHtmlView() = default;

CHtmlView::~CHtmlView()
{
    host_.reset();
    if (browser_) {
        // The browser object is cut off from the view before the view's reference is released, so
        // other holders get failures instead of a dangling view.
        browser_->Forget();
        browser_->Release();
    }
}

BOOL CHtmlView::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                       CCreateContext* context)
{
    if (!CView::Create(className, windowName, style, rect, parent, id, context))
        return FALSE;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The host is made only after the view window exists and fills its client area. If no host can
    // be made, the view window is destroyed and creation fails.
    host_ = html::CreateHtmlHost(html::HostKind::Default, m_hWnd, client, AFX_IDW_PANE_FIRST, this);
    if (!host_) {
        DestroyWindow();
        return FALSE;
    }
    browser_ = new mfc::HtmlBrowserObject(this);
    browser_->AddRef();
    // The view keeps one reference to the browser object, and m_pBrowserApp is the same pointer.
    m_pBrowserApp = browser_;
    return TRUE;
}

void CHtmlView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // The host's window always covers the view's whole client area.
    if (host_)
        ::MoveWindow(host_->Window(), 0, 0, cx, cy, TRUE);
}

void CHtmlView::OnDestroy()
{
    // Safe inside the host's own callbacks: it goes once they return.
    host_.reset();
    CView::OnDestroy();
}

void CHtmlView::Navigate2(LPCSTR url, DWORD flags, LPCSTR targetFrameName, LPCSTR headers, const void* postData,
                          DWORD postLength)
{
    auto* p = static_cast<const BYTE*>(postData);
    // A pointer and a length become a vector. A null pointer gives no data, whatever the length.
    Navigate2(url, flags, p ? std::vector<BYTE>(p, p + postLength) : std::vector<BYTE>(), targetFrameName, headers);
}

void CHtmlView::Navigate2(LPCSTR url, DWORD flags, const std::vector<BYTE>& postData, LPCSTR targetFrameName,
                          LPCSTR headers)
{
    // Without a host or a URL, nothing happens.
    if (!host_ || !url)
        return;
    html::NavigateRequest r;
    r.url = url;
    r.flags = flags;
    r.targetFrame = targetFrameName ? targetFrameName : "";
    r.headers = headers ? headers : "";
    r.postData = postData;
    host_->Navigate(r);
}

LPDISPATCH CHtmlView::GetHtmlDocument() const
{
    IDispatch* document = nullptr;
    // The caller receives a counted reference, or null when there is no document.
    if (m_pBrowserApp)
        m_pBrowserApp->get_Document(&document);
    return document;
}

CString CHtmlView::GetLocationURL() const { return CString(host_ ? host_->LocationUrl().c_str() : ""); }

BOOL CHtmlView::GetBusy() const { return host_ && host_->Busy(); }

HRESULT CHtmlView::ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out)
{
    return m_pBrowserApp ? m_pBrowserApp->ExecWB(command, option, in, out) : E_UNEXPECTED;
}

void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, std::vector<BYTE>&, LPCSTR, BOOL*) {}

void CHtmlView::DocumentComplete(LPDISPATCH, VARIANT* url)
{
    std::string text;
    // The URL is used only when it is a BSTR; otherwise the handler gets an empty string.
    if (url && url->vt == VT_BSTR)
        text = com::AnsiFromBstr(url->bstrVal);
    OnDocumentComplete(text.c_str());
}

void CHtmlView::OnDocumentComplete(LPCSTR) {}

void CHtmlView::OnStatusTextChange(LPCSTR text)
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetMessageText(text);
}

void CHtmlView::OnTitleChange(LPCSTR) {}

void CHtmlView::OnDraw(CDC*) {}

void CHtmlView::OnBeforeNavigate(const html::BeforeNavigateInfo& info, bool* cancel)
{
    BOOL c = FALSE;
    // The override works on a copy of the post data, so changes it makes do not reach the request.
    std::vector<BYTE> post = info.request.postData;
    // The target: the frame the program named, else the frame whose document navigates.
    const std::string& target = info.request.targetFrame.empty() ? info.frameName : info.request.targetFrame;
    OnBeforeNavigate2(info.request.url.c_str(), info.request.flags, target.c_str(), post, info.request.headers.c_str(),
                      &c);
    *cancel = c != FALSE;
}

void CHtmlView::OnDocumentComplete(const html::DocumentInfo& info)
{
    if (!browser_)
        return;
    com::ComPtr<IDispatch> document;
    if (info.topLevel) {
        // A new top-level document drops the old document object and passes the browser object
        // itself. Each subframe gets a fresh empty frame object instead.
        browser_->NewDocument();
        document = com::ComPtr<IDispatch>(m_pBrowserApp);
    } else {
        document = com::ComPtr<IDispatch>(new mfc::FrameObject);
    }
    com::Variant url = com::Variant::Ansi(info.url);
    DocumentComplete(document.Get(), &url);
}

void CHtmlView::OnStatusTextChange(const std::string& text) { OnStatusTextChange(text.c_str()); }

void CHtmlView::OnTitleChange(const std::string& title) { OnTitleChange(title.c_str()); }

IDispatch* CHtmlView::GetExternal()
{
    const MfcState& s = AfxState();
    if (!s.htmlUIHandlerProvider)
        return nullptr;
    // The provider's handler reference is adopted and released when this call returns. The
    // external object is handed to the caller; null comes back when there is no provider or
    // handler, or when the handler fails.
    com::ComPtr<IDocHostUIHandler> handler =
        com::ComPtr<IDocHostUIHandler>::Adopt(s.htmlUIHandlerProvider(this, s.htmlUIHandlerContext));
    IDispatch* external = nullptr;
    if (!handler || FAILED(handler->GetExternal(&external)))
        return nullptr;
    return external;
}
