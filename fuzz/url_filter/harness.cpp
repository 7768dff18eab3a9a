// Addresses from pages: any text is cancelled or navigated, never crashes, and only commands that
// fit WM_COMMAND reach the main window. The address goes through the filter of an HTML view whose
// main window records the commands it hears; globe requests land in pane 0 of the pending slot.
#include "atlas/atlas_app.h"
#include "panes/ctrl_palette_view.h"
#include "panes/url_command.h"
#include "platform/mfc.h"
#include "platform/user_headless.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::vector<WPARAM>& Heard()
{
    static std::vector<WPARAM> heard;
    return heard;
}

class RecordingFrame : public CFrameWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            Heard().push_back(wParam);
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

CAtlasApp& App()
{
    static CAtlasApp app;
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The view hears addresses as C strings, so the classifier is asked about the same text: what
    // follows a NUL never reaches the filter.
    std::string url(reinterpret_cast<const char*>(data), size);
    url.resize(std::min(url.size(), url.find('\0')));
    UrlCommand command = ClassifyUrlCommand(url);
    Check(command.kind != UrlCommandKind::Command || (command.commandId >= 1 && command.commandId <= 0xFFFF));

    user::headless::Start(400, 300);
    CAtlasApp& app = App();
    app.pendingCommand = PendingCommand{};
    Heard().clear();
    auto* frame = new RecordingFrame;
    Check(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}));
    app.m_pMainWnd = frame;
    auto* view = new CCtrlPaletteView;
    Check(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, frame, AFX_IDW_PANE_FIRST));
    view->Navigate2("D:\\HTML\\PAGE.HTM");

    std::vector<BYTE> post;
    BOOL cancel = FALSE;
    view->OnBeforeNavigate2(url.c_str(), 0, "", post, "", &cancel);
    for (WPARAM id : Heard())
        Check(id >= 1 && id <= 0xFFFF && int(id) == command.commandId);
    Check(Heard().size() <= 1);
    Check(command.kind == UrlCommandKind::None || cancel);
    if (app.pendingCommand.kind != PendingNone) {
        Check(command.kind == UrlCommandKind::LoadGlobe);
        Check(app.pendingCommand.kind == PendingLoadGlobe && app.pendingCommand.pane == 0);
    }

    frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
    mfc::ResetState();
    user::headless::Stop();
    return 0;
}
