// The HTML view of panes and floating windows: navigation filter, pending HTML, status text and the
// page's script functions.
#include "panes/ctrl_palette_view.h"

#include "panes/custom_control_site.h"
#include "panes/pane_host.h"
#include "panes/url_command.h"
#include "platform/ansi.h"
#include "platform/com/object.h"
#include "platform/com/stream.h"
#include "platform/mfc/app.h"

#include <memory>

namespace {

// URLs are ANSI text: accented letters fold as the resolved paths they are compared with do.
std::string Upper(std::string_view s) { return ansi::ToUpper(s); }

bool IsWebAddress(const std::string& url)
{
    std::string u = Upper(std::string_view(url).substr(0, 8));
    return u.rfind("HTTP://", 0) == 0 || u.rfind("HTTPS://", 0) == 0;
}

// Every HTML view asks its site, made by the installed manager, for the browser's UI answers.
IDocHostUIHandler* SiteHandlerFor(CHtmlView* view, void*)
{
    // Asks the installed manager for a site around a temporary container of the view and returns
    // that site's UI handler with one reference for the caller; null without a manager or view, or
    // when the site gives no handler.
    COccManager* manager = AfxGetOccManager();
    if (!manager || !view)
        return nullptr;
    COleControlContainer container(view);
    // The site is deleted on return; the handler outlives it through the reference
    // QuerySiteInterface added for the caller.
    std::unique_ptr<COleControlSite> site(manager->CreateSite(&container));
    IDocHostUIHandler* handler = nullptr;
    if (!site || FAILED(site->QuerySiteInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler))))
        return nullptr;
    return handler;
}

} // namespace

void InstallHtmlSiteProvider() { AfxSetHtmlUIHandlerProvider(&SiteHandlerFor, nullptr); }

IMPLEMENT_DYNCREATE(CCtrlPaletteView, CHtmlView)

CCtrlPaletteView::CCtrlPaletteView() = default;
CCtrlPaletteView::~CCtrlPaletteView() = default;

BOOL CCtrlPaletteView::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                              CCreateContext* context)
{
    // Both are set before the base Create so that the browser control it makes finds the custom
    // manager and the site provider.
    EnableCustomOccManager();
    InstallHtmlSiteProvider();
    return CHtmlView::Create(className, windowName, style, rect, parent, id, context);
}

void CCtrlPaletteView::OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrameName, std::vector<BYTE>& postedData,
                                         LPCSTR headers, BOOL* cancel)
{
    std::string address = url ? url : "";
    UrlCommand command = ClassifyUrlCommand(address);
    if (command.kind != UrlCommandKind::None) {
        *cancel = TRUE;
        // Only the atlas's own pages may drive it; a web page's URL commands end here.
        bool remote = IsWebAddress(address) || (GetHost() && GetHost()->DocumentOrigin() == html::Origin::Remote);
        // Every URL command is cancelled, but it is carried out only when the address is not a web
        // address and the navigating document did not come from a remote origin.
        if (remote)
            return;
        PaneHost* host = AppPaneHost();
        if (!host)
            return;
        // Globe requests always go to pane 0, whichever pane this view shows, and wait for the
        // program's idle pass; commands go straight to the main window.
        if (command.kind == UrlCommandKind::LoadGlobe)
            host->DeferLoadGlobe(0, command.text);
        else if (command.kind == UrlCommandKind::Command)
            host->SendCommand(UINT(command.commandId));
        return;
    }

    std::string upper = Upper(address);
    std::string mapped = upper;
    // An address holding "_SP_" anywhere, in any case (such as "earth_sp_1.htm"), is not
    // path-mapped.
    if (upper.find("_SP_") == std::string::npos) {
        if (PaneHost* host = AppPaneHost())
            mapped = Upper(host->ResolveDataPath(address));
    }
    // Both sides are upper-cased, so a resolution that changes only letter case counts as none.
    // Otherwise, for example "help.htm" resolving to "C:\DATA\HELP.HTM", this navigation is
    // cancelled and a new one starts at the mapped address.
    if (mapped != upper) {
        *cancel = TRUE;
        // An address that is no command must not become one by being mapped (upper-cased): such an
        // address goes nowhere.
        if (ClassifyUrlCommand(mapped).kind == UrlCommandKind::None)
            Navigate2(mapped.c_str(), flags, postedData, targetFrameName, headers);
        return;
    }
    CHtmlView::OnBeforeNavigate2(url, flags, targetFrameName, postedData, headers, cancel);
}

// The text replaces any text still waiting; DocumentComplete fills the blank page's completed
// document with it.
void CCtrlPaletteView::SetPendingHtml(const CString& text)
{
    PendingHtml_ = text.str();
    Navigate2("about:blank", 0, nullptr, nullptr);
}

// InitNew must come before Load. Returns E_UNEXPECTED without a browser, and E_NOINTERFACE without
// a document or when the document cannot load from a stream.
HRESULT CCtrlPaletteView::LoadDocumentFromStream(IStream* stream)
{
    com::ComPtr<IDispatch> document;
    if (!m_pBrowserApp)
        return E_UNEXPECTED;
    HRESULT hr = m_pBrowserApp->get_Document(document.Receive());
    if (FAILED(hr))
        return hr;
    if (!document)
        return E_NOINTERFACE;
    com::ComPtr<IPersistStreamInit> persist = document.As<IPersistStreamInit>();
    if (!persist)
        return E_NOINTERFACE;
    hr = persist->InitNew();
    if (FAILED(hr))
        return hr;
    return persist->Load(stream);
}

void CCtrlPaletteView::DocumentComplete(LPDISPATCH document, VARIANT* url)
{
    if (!PendingHtml_.empty()) {
        // Comparing IUnknown identities tells the browser's top-level document from the documents
        // of its frames.
        com::ComPtr<IUnknown> browser = com::Identity(m_pBrowserApp);
        com::ComPtr<IUnknown> completed = com::Identity(document);
        // Only the top-level document takes the text; a frame of a frame set keeps it waiting.
        if (browser && browser.Get() == completed.Get()) {
            com::ComPtr<IStream> stream;
            // The size counts the terminating null. The text is cleared even when no stream could
            // be made, so only one top-level document is offered it.
            if (SUCCEEDED(com::CreateStreamOnMemory(PendingHtml_.c_str(), PendingHtml_.size() + 1, stream.Receive())))
                LoadDocumentFromStream(stream.Get());
            PendingHtml_.clear();
        }
    }
    CHtmlView::DocumentComplete(document, url);
}

void CCtrlPaletteView::OnStatusTextChange(LPCSTR)
{
    // The browser's own status text is dropped in favour of the pane-0 globe's status text, or
    // nothing without a globe.
    PaneGlobe* globe = MainPaneGlobe();
    std::string text = globe ? globe->StatusText() : std::string();
    CHtmlView::OnStatusTextChange(text.c_str());
}

// Reads the page script's global `name` and returns it only when it is an object, with a reference
// the caller must release. Returns null for no document, no script, an unknown name or a value
// that is not an object.
IDispatch* CCtrlPaletteView::GetScriptObject(const std::string& name)
{
    com::ComPtr<IDispatch> document = com::ComPtr<IDispatch>::Adopt(GetHtmlDocument());
    if (!document)
        return nullptr;
    com::ComPtr<IHTMLDocument2> html = document.As<IHTMLDocument2>();
    document = nullptr;
    com::ComPtr<IDispatch> script;
    if (!html || FAILED(html->get_Script(script.Receive())) || !script)
        return nullptr;
    std::u16string wide = ansi::ToUtf16(name);
    LPOLESTR names = wide.data();
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(script->GetIDsOfNames(IID_NULL, &names, 1, 0x400, &id)) || id == DISPID_UNKNOWN)
        return nullptr;
    com::Variant value;
    DISPPARAMS none;
    HRESULT hr = script->Invoke(id, IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    if (FAILED(hr) || value.vt != VT_DISPATCH || !value.pdispVal)
        return nullptr;
    IDispatch* object = value.pdispVal;
    object->AddRef();
    return object;
}

void CCtrlPaletteView::PrintPage() { ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr); }

void CCtrlPaletteView::CopySelection() { ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr); }

void CCtrlPaletteView::SelectAll() { ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr); }
