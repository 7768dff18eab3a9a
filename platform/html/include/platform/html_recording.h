// The recording host: loads nothing, records what the program asks of it and lets a test play the
// page's part (clicking links, finishing loads with a frame set, defining page functions, calling
// window.external), with the same URL rules, event order and bridge checks as the real backend.
#pragma once

#include "platform/html_host.h"

#include <functional>
#include <map>

namespace html {

class RecordingHost final : public HtmlHost {
public:
    // The recording host behind a host, or null for another backend.
    static RecordingHost* From(HtmlHost* host);

    // Navigations that before-navigate let through (program form), and the commands executed.
    const std::vector<NavigateRequest>& Navigations() const { return navigations_; }
    const std::vector<BrowserCommand>& Commands() const { return commands_; }
    // The last text document and where the last print went.
    const std::string& LoadedText() const { return text_; }
    const std::vector<PrintTarget>& Prints() const { return prints_; }

    // The page follows a link as written in it (in `frameName`'s document, or the top-level one):
    // before-navigate sees it in program form; when it goes ahead it is recorded like Navigate.
    // Returns whether it went ahead.
    bool ClickHref(const std::string& href, const std::string& frameName = {});
    // The current document is a frame set with these frames (named, in document order); each
    // frame loads `frameUrls[i]` (host form is derived from the program form given).
    void SetFrames(std::vector<std::pair<std::string, std::string>> framesNameAndProgramUrl);
    // The load ends: a completion for every frame, then for the top-level document, is posted.
    void FinishLoad();
    // Whether every top-level load ends by itself as soon as its navigation went through (or its
    // text was taken), as if the page had loaded at once. Off for tests, which play the page's part
    // and end each load with FinishLoad; on in a running program (the factory turns it on while
    // the run mode is active), whose start-up screenshot must not wait for pages nobody loads.
    void SetCompletesLoads(bool on) { completesLoads_ = on; }
    bool CompletesLoads() const { return completesLoads_; }

    // Page functions of the current document (dropped by the next navigation or text load).
    using PageFunction = std::function<HRESULT(std::optional<double> argument, com::Variant* result)>;
    void DefinePageFunction(const std::string& name, PageFunction function);

    // A script of the current document calls window.external.member(args...). Fails with
    // DISP_E_UNKNOWNNAME when the member is not listed, E_ACCESSDENIED for a remote document.
    HRESULT CallExternal(const std::string& member, std::vector<com::Variant> args, com::Variant* result,
                         std::string* error = nullptr);
    // The page sets its status text or title.
    void SetStatusText(const std::string& text);
    void SetTitle(const std::string& title);
    // How many times the host asked its client for window.external.
    int ExternalRequests() const { return externalRequests_; }

    // HtmlHost
    void LoadText(const std::string& html) override;
    std::string LocationUrl() const override { return location_; }
    std::string Title() const override { return title_; }
    std::string StatusText() const override { return status_; }
    Origin DocumentOrigin() const override;
    bool Busy() const override { return busy_; }
    bool HasPageFunction(const std::string& name) override;
    HRESULT CallPageFunction(const std::string& name, std::optional<double> argument, com::Variant* result) override;
    HRESULT Exec(BrowserCommand command) override;

    explicit RecordingHost(HtmlHostEvents* events) : HtmlHost(events) {}
    using HtmlHost::CreateBrowserWindow;

protected:
    bool StartNavigation(const NavigateRequest& request) override;

private:
    void NewDocument(const std::string& programUrl, const std::string& hostUrl);

    std::vector<NavigateRequest> navigations_;
    std::vector<BrowserCommand> commands_;
    std::vector<PrintTarget> prints_;
    std::string text_;
    std::string location_;
    std::string hostUrl_; // of the top-level document
    std::string title_;
    std::string status_;
    bool busy_ = false;
    bool completesLoads_ = false;
    struct Frame {
        std::string name;
        std::string programUrl;
        std::string hostUrl;
    };
    std::vector<Frame> frames_;
    std::map<std::string, PageFunction> functions_;
    com::ComPtr<IDispatch> external_;
    int externalRequests_ = 0;
};

} // namespace html
