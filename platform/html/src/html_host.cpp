// The backend-independent half of a host: its window, before-navigate nesting, posted
// document-complete events and destruction that waits for the callback it happens in.
#include "platform/html_host.h"

#include "platform/html_url.h"
#include "platform/run_mode.h"

#include <algorithm>

namespace html {
namespace {

// Private message whose wParam carries a ticket that DeliverPosted looks up in posted_.
constexpr UINT kMsgDocumentComplete = WM_USER + 0x100;

struct PrintHook {
    PrintDialogHook hook = nullptr;
    void* context = nullptr;
};
// One hook serves the whole process; each SetPrintDialogHook call replaces both the hook and its
// context.
PrintHook& CurrentPrintHook()
{
    static PrintHook hook;
    return hook;
}

// Null until RegisterWebKitFactory sets it; while null, CreateHtmlHost can only make recording
// hosts.
HostFactory& WebKitFactory()
{
    static HostFactory factory = nullptr;
    return factory;
}

} // namespace

HtmlHostPtr MakeRecordingHost(HWND parent, const RECT& rect, int id, HtmlHostEvents* events);

void SetPrintDialogHook(PrintDialogHook hook, void* context) { CurrentPrintHook() = {hook, context}; }

// With no hook installed, *hooked is false and printing does not go on.
bool RunPrintDialogHook(HWND owner, PrintTarget* target, bool* hooked)
{
    const PrintHook& h = CurrentPrintHook();
    *hooked = h.hook != nullptr;
    return h.hook && h.hook(owner, target, h.context);
}

void HtmlHostDeleter::operator()(HtmlHost* host) const
{
    if (host)
        host->Destroy();
}

HtmlHost::HtmlHost(HtmlHostEvents* events) : events_(events) {}

// Run mode is told the document is complete so no pending load outlives the host. Slot 0 is
// cleared before DestroyWindow so that messages sent during destruction reach DefWindowProc rather
// than this half-destroyed host.
HtmlHost::~HtmlHost()
{
    user::runmode::DocumentComplete(this);
    if (window_ && IsWindow(window_)) {
        SetWindowLongPtr(window_, 0, 0);
        HWND w = window_;
        window_ = nullptr;
        DestroyWindow(w);
    }
}

void HtmlHost::Destroy()
{
    events_ = nullptr; // the client is going: nothing reaches it from now on
    // Inside a callback the host only marks itself dying; the action CallbackGuard hands to its
    // depth helper deletes it afterwards.
    if (callbackDepth_ > 0) {
        dying_ = true;
        return;
    }
    delete this;
}

// depth_ is bound to callbackDepth_, which Destroy checks, and is given an action that deletes the
// host once it has been marked dying, so a host destroyed inside a callback lives until that
// callback's guard is done.
HtmlHost::CallbackGuard::CallbackGuard(HtmlHost* host)
    : depth_(host->callbackDepth_, [host] {
          if (host->dying_)
              delete host;
      })
{
}

HtmlHost::CallbackGuard::~CallbackGuard() = default;

bool HtmlHost::CreateBrowserWindow(HWND parent, const RECT& rect, int id)
{
    WNDCLASS wc;
    // The class is registered once per process; later hosts find it through GetClassInfo.
    // cbWndExtra reserves slot 0 for the host pointer read by WindowProc and HostFromWindow.
    if (!GetClassInfo(nullptr, kBrowserWindowClass, &wc)) {
        wc = WNDCLASS();
        wc.lpfnWndProc = &HtmlHost::WindowProc;
        wc.cbWndExtra = sizeof(void*);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kBrowserWindowClass;
        if (!RegisterClass(&wc))
            return false;
    }
    // The child-control id travels in the menu parameter, as Windows expects for child windows.
    window_ = CreateWindowEx(0, kBrowserWindowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    if (!window_)
        return false;
    SetWindowLongPtr(window_, 0, reinterpret_cast<LONG_PTR>(this));
    return true;
}

LRESULT HtmlHost::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* host = reinterpret_cast<HtmlHost*>(GetWindowLongPtr(hwnd, 0));
    // A dying host, or a window whose slot has been cleared, gets default handling only.
    if (!host || host->dying_)
        return DefWindowProc(hwnd, message, wParam, lParam);
    CallbackGuard guard(host); // a client may destroy the host inside this message
    if (message == kMsgDocumentComplete) {
        host->DeliverPosted(static_cast<uint64_t>(wParam));
        return 0;
    }
    // WM_NCDESTROY is the window's last message: the backend hears of it first, then the host
    // forgets the window so its destructor does not destroy it a second time.
    if (message == WM_NCDESTROY) {
        host->WindowDestroyed();
        host->window_ = nullptr;
        SetWindowLongPtr(hwnd, 0, 0);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return host->HandleMessage(message, wParam, lParam);
}

LRESULT HtmlHost::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window_, message, wParam, lParam);
}

HtmlHost* HostFromWindow(HWND browserWindow)
{
    // The class name is checked first so that slot 0 of an unrelated window is never read as a
    // host.
    char name[64] = {};
    if (!IsWindow(browserWindow) || !GetClassName(browserWindow, name, sizeof name) ||
        std::string(name) != kBrowserWindowClass)
        return nullptr;
    return reinterpret_cast<HtmlHost*>(GetWindowLongPtr(browserWindow, 0));
}

bool HtmlHost::Navigate(const NavigateRequest& request)
{
    // A navigation is refused before the client is asked when the host is dying, when nesting from
    // before-navigate handlers is past kMaxNavigateNesting, or when the URL has no host form.
    if (dying_ || navigateDepth_ > kMaxNavigateNesting || !ToHostUrl(request.url))
        return false;
    BeforeNavigateInfo info;
    info.request = request;
    // dying_ is read again because the client may destroy the host inside OnBeforeNavigate.
    if (!AskBeforeNavigate(info) || dying_)
        return false;
    if (!StartNavigation(request))
        return false;
    // Only a load of the whole view, with no target frame, marks the document pending for run
    // mode.
    if (request.targetFrame.empty())
        TopLevelLoadStarted();
    return true;
}

void HtmlHost::TopLevelLoadStarted() { user::runmode::DocumentPending(this); }

bool HtmlHost::AskBeforeNavigate(const BeforeNavigateInfo& info)
{
    if (dying_ || navigateDepth_ > kMaxNavigateNesting)
        return false;
    // With no client left, every navigation is allowed.
    if (!events_)
        return true;
    bool cancel = false;
    CallbackGuard guard(this);
    // navigateDepth_ is raised only around the client call, so a Navigate made from inside it sees
    // the deeper nesting.
    ++navigateDepth_;
    events_->OnBeforeNavigate(info, &cancel);
    --navigateDepth_;
    return !cancel && !dying_;
}

void HtmlHost::PostDocumentComplete(std::vector<DocumentInfo> documents)
{
    if (!window_ || documents.empty())
        return;
    // Each batch gets its own ticket, so one posted message delivers exactly the batch it was
    // posted with; a ticket no longer in posted_ is ignored.
    uint64_t ticket = nextTicket_++;
    posted_.emplace_back(ticket, std::move(documents));
    PostMessage(window_, kMsgDocumentComplete, static_cast<WPARAM>(ticket), 0);
}

void HtmlHost::DeliverPosted(uint64_t ticket)
{
    auto it = std::find_if(posted_.begin(), posted_.end(), [&](const auto& p) { return p.first == ticket; });
    if (it == posted_.end())
        return;
    // The batch is moved out and erased before any callback, so a client that posts more or
    // navigates inside OnDocumentComplete does not disturb this loop.
    std::vector<DocumentInfo> documents = std::move(it->second);
    posted_.erase(it);
    for (const DocumentInfo& d : documents) {
        if (dying_)
            return;
        // With the client gone, a top-level document still ends run mode's pending load; frame
        // documents are dropped.
        if (!events_) {
            if (d.topLevel)
                user::runmode::DocumentComplete(this);
            continue;
        }
        if (d.topLevel)
            user::runmode::DocumentComplete(this);
        events_->OnDocumentComplete(d);
    }
}

void HtmlHost::NotifyStatusText(const std::string& text)
{
    if (dying_ || !events_)
        return;
    CallbackGuard guard(this);
    events_->OnStatusTextChange(text);
}

void HtmlHost::NotifyTitle(const std::string& title)
{
    if (dying_ || !events_)
        return;
    CallbackGuard guard(this);
    events_->OnTitleChange(title);
}

com::ComPtr<IDispatch> HtmlHost::AskExternal()
{
    if (dying_ || !events_)
        return {};
    CallbackGuard guard(this);
    // The pointer GetExternal returns is taken over through Adopt.
    return com::ComPtr<IDispatch>::Adopt(events_->GetExternal());
}

void RegisterWebKitFactory(HostFactory factory) { WebKitFactory() = factory; }

// Recording kind always gets the recording host; WebKit kind gets the factory's host or null; any
// other kind tries the factory first and falls back to the recording host.
HtmlHostPtr CreateHtmlHost(HostKind kind, HWND parent, const RECT& rect, int id, HtmlHostEvents* events)
{
    if (kind != HostKind::Recording && WebKitFactory()) {
        if (HtmlHostPtr host = WebKitFactory()(parent, rect, id, events))
            return host;
    }
    if (kind == HostKind::WebKit)
        return nullptr;
    return MakeRecordingHost(parent, rect, id, events);
}

} // namespace html
