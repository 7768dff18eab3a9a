// The recording host: the page's side played by tests, the host's rules kept.
#include "platform/html_recording.h"

#include "host_internal.h"
#include "platform/html_url.h"
#include "platform/run_mode.h"

namespace html {

// The HtmlHostPtr owns the host before its window exists, so a failed window creation releases it
// through the deleter.
HtmlHostPtr MakeRecordingHost(HWND parent, const RECT& rect, int id, HtmlHostEvents* events)
{
    auto* recording = new RecordingHost(events);
    HtmlHostPtr host(recording);
    if (!recording->CreateBrowserWindow(parent, rect, id))
        return nullptr;
    // A running program has no test to end its loads.
    recording->SetCompletesLoads(user::runmode::Active());
    return host;
}

RecordingHost* RecordingHost::From(HtmlHost* host) { return dynamic_cast<RecordingHost*>(host); }

// Each new document drops the previous frames, page functions and cached external object, and
// stays busy until FinishLoad.
void RecordingHost::NewDocument(const std::string& programUrl, const std::string& hostUrl)
{
    location_ = programUrl;
    hostUrl_ = hostUrl;
    frames_.clear();
    functions_.clear();
    external_.Reset();
    busy_ = true;
}

bool RecordingHost::StartNavigation(const NavigateRequest& request)
{
    auto hostUrl = ToHostUrl(request.url);
    if (!hostUrl)
        return false;
    navigations_.push_back(request);
    // A named frame of the current document is updated in place and completes with id i + 1, the
    // number FinishLoad gives it. A name matching no frame loads a whole new document instead.
    if (!request.targetFrame.empty()) {
        // A frame of the current document loads on its own; its completion follows at once.
        for (size_t i = 0; i < frames_.size(); ++i) {
            if (frames_[i].name != request.targetFrame)
                continue;
            frames_[i].programUrl = request.url;
            frames_[i].hostUrl = *hostUrl;
            PostDocumentComplete({{request.url, frames_[i].name, uint32_t(i + 1), false}});
            return true;
        }
    }
    NewDocument(request.url, *hostUrl);
    if (completesLoads_)
        FinishLoad(); // posted: delivered after Navigate has marked the load as started
    return true;
}

void RecordingHost::LoadText(const std::string& html)
{
    // Loading text passes no before-navigate and always finishes, whatever SetCompletesLoads
    // chose; its base kTextDocumentBase makes relative links resolve to relative paths.
    text_ = html;
    NewDocument("about:blank", std::string(kTextDocumentBase));
    TopLevelLoadStarted();
    FinishLoad();
}

Origin RecordingHost::DocumentOrigin() const { return OriginOf(hostUrl_); }

// When several frames share the name, the last is used; an empty or unknown name clicks in the top
// document.
bool RecordingHost::ClickHref(const std::string& href, const std::string& frameName)
{
    std::string documentUrl = hostUrl_;
    int frame = -1;
    for (size_t i = 0; i < frames_.size(); ++i)
        if (!frameName.empty() && frames_[i].name == frameName)
            frame = int(i);
    if (frame >= 0)
        documentUrl = frames_[size_t(frame)].hostUrl;
    auto resolved = ResolveHref(href, documentUrl);
    if (!resolved)
        return false;
    auto program = ToProgramUrl(*resolved, documentUrl);
    if (!program)
        return false; // a URL the host refuses never reaches the program
    BeforeNavigateInfo info;
    info.request.url = *program;
    info.frameName = frame >= 0 ? frameName : std::string();
    info.topLevel = frame < 0;
    // The snapshot lets a frame click be dropped when the client replaced the document or its
    // frames inside before-navigate; the click still reports true.
    size_t framesBefore = frames_.size();
    std::string documentBefore = hostUrl_;
    CallbackGuard guard(this);
    // A cancelled click, or one after which Alive() is false, loads nothing.
    if (!AskBeforeNavigate(info) || !Alive())
        return false;
    navigations_.push_back(info.request);
    if (frame < 0) {
        NewDocument(*program, *resolved);
        TopLevelLoadStarted();
        if (completesLoads_)
            FinishLoad();
    } else if (hostUrl_ == documentBefore && frames_.size() == framesBefore) {
        frames_[size_t(frame)].programUrl = *program;
        frames_[size_t(frame)].hostUrl = *resolved;
    }
    return true;
}

void RecordingHost::SetFrames(std::vector<std::pair<std::string, std::string>> frames)
{
    frames_.clear();
    std::string document = hostUrl_;
    CallbackGuard guard(this);
    for (auto& [name, url] : frames) {
        // Each frame's load passes before-navigate; a cancelled frame stays empty.
        BeforeNavigateInfo info;
        info.request.url = url;
        info.frameName = name;
        info.topLevel = false;
        if (!AskBeforeNavigate(info)) {
            if (!Alive())
                return;
            continue;
        }
        // The check follows each accepted frame, because the client may navigate the whole view
        // inside before-navigate.
        if (hostUrl_ != document)
            return; // the client navigated the whole view meanwhile
        // A frame whose URL has no host form keeps an empty host URL, so relative links clicked in
        // it fail to resolve.
        frames_.push_back({name, url, ToHostUrl(url).value_or("")});
    }
}

void RecordingHost::FinishLoad()
{
    // Frames get ids from 1 in their order and the top document comes last with id 0, so each
    // frame's completion is delivered before the page's.
    std::vector<DocumentInfo> done;
    uint32_t id = 1;
    for (const Frame& f : frames_)
        done.push_back({f.programUrl, f.name, id++, false});
    done.push_back({location_, {}, 0, true});
    busy_ = false;
    PostDocumentComplete(std::move(done));
}

void RecordingHost::DefinePageFunction(const std::string& name, PageFunction function)
{
    functions_[name] = std::move(function);
}

bool RecordingHost::HasPageFunction(const std::string& name) { return functions_.count(name) != 0; }

HRESULT RecordingHost::CallPageFunction(const std::string& name, std::optional<double> argument, com::Variant* result)
{
    auto it = functions_.find(name);
    if (it == functions_.end())
        return DISP_E_UNKNOWNNAME;
    PageFunction f = it->second; // the page may redefine itself while it runs
    com::Variant value;
    CallbackGuard guard(this);
    // Any failure of the page function becomes DISP_E_EXCEPTION, and *result is left untouched.
    HRESULT hr = f(argument, &value);
    if (FAILED(hr))
        return DISP_E_EXCEPTION;
    if (result)
        *result = std::move(value);
    return S_OK;
}

HRESULT RecordingHost::CallExternal(const std::string& member, std::vector<com::Variant> args, com::Variant* result,
                                    std::string* error)
{
    // Only local documents reach the external object; remote pages and a host without a document
    // are refused with E_ACCESSDENIED.
    if (DocumentOrigin() != Origin::Local) {
        if (error)
            *error = "window.external is not available";
        return E_ACCESSDENIED;
    }
    // The client is asked once per document, counted in externalRequests_; a null answer is not
    // kept, so the next call asks again.
    if (!external_) {
        ++externalRequests_;
        external_ = AskExternal();
    }
    com::ComPtr<IDispatch> external = external_; // kept while the call runs, whatever the page does
    CallbackGuard guard(this);
    return CallExternalMember(external.Get(), member, std::move(args), result, error);
}

void RecordingHost::SetStatusText(const std::string& text)
{
    status_ = text;
    NotifyStatusText(text);
}

void RecordingHost::SetTitle(const std::string& title)
{
    title_ = title;
    NotifyTitle(title);
}

HRESULT RecordingHost::Exec(BrowserCommand command)
{
    if (command == BrowserCommand::Print) {
        PrintTarget target;
        bool hooked = false;
        // Without a hook, or when the hook declines, Print returns S_FALSE and is recorded neither
        // as a print nor as a command.
        if (!RunPrintDialogHook(Window(), &target, &hooked))
            return S_FALSE;
        prints_.push_back(target);
    }
    commands_.push_back(command);
    return S_OK;
}

} // namespace html
