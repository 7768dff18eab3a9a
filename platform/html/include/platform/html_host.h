// The HTML host: a browser that lives in a child window of our window manager.
//
// A host creates one child window (class "AtlasHtmlBrowser") inside a parent window, shows HTML
// documents in it and reports to an `HtmlHostEvents` object. It works on a plain window of
// platform/user; the framework's HTML view is one client among others.
//
// URLs. Everything the host hands to its client or takes from it is in *program form*: a Windows-form
// path ("D:\DATA\HTML\index.htm", resolved through the path mapper when loaded), an "http://" or
// "https://" address as it is, or "about:blank". A link in a document loaded from a file arrives as
// the document's folder in Windows form, a backslash, and the link as the page wrote it with its
// percent escapes decoded ("D:\DATA\HTML\" + "_SP_(GLOBE=2)"). A document loaded from text has no
// base: its relative links arrive as written. The conversion is in html_url.h.
//
// Events. Before-navigate is synchronous and may cancel and start another navigation, which passes
// before-navigate again; navigations started from inside before-navigate nest at most
// kMaxNavigateNesting deep, deeper ones are cancelled without asking. Document-complete is posted to
// our message queue, once per frame of a load, the frames first and the top-level document last.
// A host may be destroyed inside any of its own callbacks: it goes once the callback returns.
//
// Two backends: a recording one (unit tests: it loads nothing and lets the test click links,
// complete frames, define page functions and call window.external) and a real one on Qt WebKit,
// available to programs that link platform_html_webkit and run on the Qt display backend.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/depth_guard.h"
#include "platform/winuser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace html {

inline constexpr int kMaxNavigateNesting = 8;
// The window class of the browser window a host creates.
inline constexpr const char* kBrowserWindowClass = "AtlasHtmlBrowser";

// Where a document came from. Local: a file, a text document or about:blank; remote: http or https.
// Only local documents may reach the program through window.external.
enum class Origin { None, Local, Remote };

// One navigation, in program form. `flags` and `headers` are passed through to before-navigate;
// `postData` makes a remote request a POST.
struct NavigateRequest {
    std::string url;
    DWORD flags = 0;
    std::string targetFrame; // empty: the frame that asked (the top-level document for the program)
    std::string headers;
    std::vector<uint8_t> postData;
};

// What before-navigate sees. `frameName` is empty for the top-level document.
struct BeforeNavigateInfo {
    NavigateRequest request;
    std::string frameName;
    bool topLevel = true;
};

// One completed document. `frameId` is stable for a frame while its parent document lives (0 is
// the top-level document); `url` is in program form.
struct DocumentInfo {
    std::string url;
    std::string frameName;
    uint32_t frameId = 0;
    bool topLevel = true;
};

// Browser commands (the numbers are the command ids the framework's ExecWB takes).
enum class BrowserCommand { Print = 6, Copy = 12, SelectAll = 17 };

// A printer set up by the program's print dialog (output, paper, resolution). Opaque here: only
// the print layer that sets it up and the backend that prints on it see inside
// (platform/html_printer.h), so that this header and its users stay free of the toolkit.
struct Printer;

// Where a print goes. The print-dialog hook fills one in (or says no); without a hook the host
// uses the desktop's print dialog on the Qt backend and cancels elsewhere.
struct PrintTarget {
    std::string pdfFile;     // native path of a PDF file to write, or empty for a printer
    std::string printerName; // empty: the default printer
    // When set, the page prints on it and the two names above only describe it.
    std::shared_ptr<Printer> printer;
};
using PrintDialogHook = bool (*)(HWND owner, PrintTarget* target, void* context);
void SetPrintDialogHook(PrintDialogHook hook, void* context);

// The object behind window.external may list its members through this interface; a host shows
// scripts exactly these names (each a function that calls the member through IDispatch). Objects
// without it get an empty window.external.
struct IExternalMemberNames : IUnknown {
    static constexpr IID kIID = com::Guid("{6E0F2D6B-3C1A-4C55-9B8E-2F7A41D0C3A1}");
    // Member names as the object's dispatch table spells them, in the Windows-1252 code page.
    virtual HRESULT GetExternalMemberNames(std::vector<std::string>* names) = 0;

protected:
    ~IExternalMemberNames() = default;
};

// What a host tells its client. Every call runs on the UI thread; a client may destroy the host
// (and its own window) inside any of them.
class HtmlHostEvents {
public:
    virtual ~HtmlHostEvents() = default;
    // Before every navigation of every frame, including those the program starts. Setting *cancel
    // stops it; the client may call Navigate from here (nesting rules above).
    virtual void OnBeforeNavigate(const BeforeNavigateInfo& info, bool* cancel) { (void)info, (void)cancel; }
    // Posted: runs from the message loop after the load finished.
    virtual void OnDocumentComplete(const DocumentInfo& info) { (void)info; }
    virtual void OnStatusTextChange(const std::string& text) { (void)text; }
    virtual void OnTitleChange(const std::string& title) { (void)title; }
    // The object that scripts of local documents see as window.external, with a reference for
    // the caller; null for none. Asked once for each new document.
    virtual IDispatch* GetExternal() { return nullptr; }
};

class HtmlHost;
struct HtmlHostDeleter {
    void operator()(HtmlHost* host) const;
};
// Destroying a host through this pointer is safe inside its own callbacks.
using HtmlHostPtr = std::unique_ptr<HtmlHost, HtmlHostDeleter>;

class HtmlHost {
public:
    HtmlHost(const HtmlHost&) = delete;
    HtmlHost& operator=(const HtmlHost&) = delete;

    // The browser window (a child of the parent given at creation); the host follows its size.
    HWND Window() const { return window_; }

    // Starts a navigation (before-navigate first). Returns false when it was cancelled, refused
    // (a URL that has no host form) or nested too deep.
    bool Navigate(const NavigateRequest& request);
    bool Navigate(const std::string& url)
    {
        NavigateRequest request;
        request.url = url;
        return Navigate(request);
    }
    // Replaces the top-level document by `html` (Windows-1252), without before-navigate. The new
    // document has no base and a local origin; its completion is posted like any other.
    virtual void LoadText(const std::string& html) = 0;

    // The top-level document's URL in program form ("" before the first document).
    virtual std::string LocationUrl() const = 0;
    virtual std::string Title() const = 0;
    virtual std::string StatusText() const = 0;
    virtual Origin DocumentOrigin() const = 0;
    // Whether a document is loading (its completion not yet posted).
    virtual bool Busy() const = 0;

    // Page functions of the top-level document: a global script function called synchronously with
    // one number or none. Results: S_OK with the value (VT_EMPTY for undefined, VT_BOOL, VT_R8 for
    // every number, VT_BSTR); DISP_E_UNKNOWNNAME when there is no such function; DISP_E_EXCEPTION
    // when it threw.
    virtual bool HasPageFunction(const std::string& name) = 0;
    virtual HRESULT CallPageFunction(const std::string& name, std::optional<double> argument, com::Variant* result) = 0;

    // Print (through the print-dialog hook), copy the selection, select all. S_OK when done,
    // S_FALSE when the user cancelled the print dialog, a failure code otherwise.
    virtual HRESULT Exec(BrowserCommand command) = 0;

    // While the program starts (until its event loop first waits for more events), this host's
    // loads wait for that first wait even when its window is seen: for the views of tool windows
    // shown at start, whose pages come after what the main window shows. Navigation itself
    // (before-navigate, Busy) is unchanged; hosts that load nothing in the background ignore it.
    virtual void LoadAfterStartUp() {}

protected:
    HtmlHost(HtmlHostEvents* events);
    virtual ~HtmlHost();

    // Backends start a navigation that before-navigate let through.
    virtual bool StartNavigation(const NavigateRequest& request) = 0;

    // Creates the browser window inside `parent`; backends call it from their factory.
    bool CreateBrowserWindow(HWND parent, const RECT& rect, int id);
    // Window messages of the browser window (after the host's own bookkeeping).
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The browser window is going: backends stop drawing into it.
    virtual void WindowDestroyed() {}

    // Calls before-navigate for a navigation the page started; returns whether it may go on.
    // Backends use it for links, form posts and frame loads.
    bool AskBeforeNavigate(const BeforeNavigateInfo& info);
    // A top-level document started loading (the start-up screenshot waits until its completion is
    // delivered). Navigate calls it; backends call it for loads the page starts and for LoadText.
    void TopLevelLoadStarted();
    // Posts document-complete events (in the order given) to the queue.
    void PostDocumentComplete(std::vector<DocumentInfo> documents);
    void NotifyStatusText(const std::string& text);
    void NotifyTitle(const std::string& title);
    com::ComPtr<IDispatch> AskExternal();

    // Every call into the client goes through a guard: a host destroyed meanwhile is freed when
    // the outermost guard ends. Backends check Alive() after a guarded call before touching more.
    class CallbackGuard {
    public:
        explicit CallbackGuard(HtmlHost* host);
        ~CallbackGuard();
        CallbackGuard(const CallbackGuard&) = delete;
        CallbackGuard& operator=(const CallbackGuard&) = delete;

    private:
        platform::DepthGuard depth_;
    };
    bool Alive() const { return !dying_; }

    HtmlHostEvents* events_;

private:
    friend struct HtmlHostDeleter;
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Destroy();
    void DeliverPosted(uint64_t ticket);

    HWND window_ = nullptr;
    int callbackDepth_ = 0;
    int navigateDepth_ = 0;
    bool dying_ = false;
    uint64_t nextTicket_ = 1;
    std::vector<std::pair<uint64_t, std::vector<DocumentInfo>>> posted_;
};

// The backend a factory makes.
enum class HostKind {
    Recording, // no pages, driven by the test
    WebKit,    // Qt WebKit; needs platform_html_webkit linked and the Qt display backend started
    Default,   // WebKit when it is registered and Qt runs, else Recording
};

// Creates a host with its browser window as child `id` of `parent`, covering `rect` (client
// coordinates of the parent). Null when the window cannot be made or the kind is unavailable.
HtmlHostPtr CreateHtmlHost(HostKind kind, HWND parent, const RECT& rect, int id, HtmlHostEvents* events);

// The host that owns a browser window, or null.
HtmlHost* HostFromWindow(HWND browserWindow);

// How the WebKit backend makes itself known to the factory (platform_html_webkit calls it when
// it starts); null removes it.
using HostFactory = HtmlHostPtr (*)(HWND parent, const RECT& rect, int id, HtmlHostEvents* events);
void RegisterWebKitFactory(HostFactory factory);

} // namespace html
