// html-demo: the HTML host at work on Qt WebKit.
//
//   html-demo [--display qt|offscreen|headless] [--screenshot FILE]
//
// The page asks the program through window.external (type a name, press the button: the answer
// appears under it), its "_GO_" link is caught before navigation and the program navigates to the
// other page instead, and the program calls the page's ShowNumber function once the page is
// complete (the number appears and the band turns green). The pages are written to a scratch
// folder under TMPDIR and removed at exit. Under the headless display there is no engine: the view
// stays empty.
#include "demo.h"

#include "platform/html_webkit.h"
#include "cli/cli.h"
#include "platform/run_mode.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Answered before the display starts and before any data is read.
const cli::Tool kStandardOptions = {
    "html-demo",
    "html-demo [--display MODE] [--screenshot FILE]\n"
    "  shows two pages that talk to the program through window.external\n"
    "  --display MODE    qt (the desktop, default), offscreen or headless (also ATLAS_DISPLAY)\n"
    "  --screenshot FILE the screen as PNG once the program is idle, then it closes\n"
    "  --help, --version this text, or the version; nothing else is read or shown"};

int main(int argc, char** argv)
{
    if (cli::HandleStandardOptions(kStandardOptions, argc, argv))
        return 0;
    if (int status = user::runmode::Start(argc, argv, "html-demo"))
        return status;
    if (argc > 1) {
        std::fprintf(stderr, "usage: html-demo [--display qt|offscreen|headless] [--screenshot FILE]\n");
        user::runmode::Stop();
        return 2;
    }
    if (user::runmode::Current().display != user::runmode::Display::Headless)
        html::webkit::Install();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/html-demo-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data())) {
        std::fprintf(stderr, "html-demo: cannot make a folder for the pages\n");
        return 1;
    }
    std::string folder = buffer.data();
    htmldemo::Demo* demo = htmldemo::Create(folder, 40, 30, 640, 480);
    if (!demo) {
        std::fprintf(stderr, "html-demo: cannot create the window\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    HWND frame = htmldemo::Frame(demo);
    user::runmode::SetCloseAction([frame] { PostMessage(frame, WM_CLOSE, 0, 0); });
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    htmldemo::Destroy(demo);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    user::runmode::Stop();
    return int(msg.wParam);
}
