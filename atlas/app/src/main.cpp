// The atlas program: Orvisto [--data DIR] (also started as Mappelon).
#include "atlas/atlas_app.h"
#include "platform/html_webkit_loader.h"
#include "platform/mfc.h"
#include "cli/cli.h"
#include "platform/run_mode.h"
#include "platform/startup_marks.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

CAtlasApp theApp;

// Takes "--data DIR" out of the arguments; false when the option has no folder.
bool TakeDataOption(int& argc, char** argv, std::string& folder)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") != 0)
            continue;
        if (i + 1 >= argc)
            return false;
        folder = argv[i + 1];
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
        --i;
    }
    return true;
}

} // namespace

// Answered before the display starts and before any data is read.
const cli::Tool kStandardOptions = {
    "Orvisto",
    "Orvisto [--data DIR] [--display MODE] [--screenshot FILE]\n"
    "  --data DIR        the atlas's data folder (the CD drive); default: as plnx.ini says\n"
    "  --display MODE    qt (the desktop, default), offscreen or headless (also ATLAS_DISPLAY)\n"
    "  --screenshot FILE the screen as PNG once the program is idle, then it closes\n"
    "  --help, --version this text, or the version; nothing else is read or shown"};

int main(int argc, char** argv)
{
    platform::MarkStartupStage("main");
    if (cli::HandleStandardOptions(kStandardOptions, argc, argv))
        return 0;
    std::string data;
    if (!TakeDataOption(argc, argv, data)) {
        std::fprintf(stderr, "Orvisto: --data needs a folder\n");
        return 2;
    }
    if (!data.empty()) {
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(data, error);
        if (error || !std::filesystem::is_directory(absolute, error)) {
            std::fprintf(stderr, "Orvisto: no data folder %s\n", data.c_str());
            return 2;
        }
        theApp.dataFolder = absolute.string();
    }
    if (int status = user::runmode::Start(argc, argv, "Orvisto"))
        return status;
    // The panes' pages run on WebKit wherever there is a screen; the headless display has no
    // engine and keeps the recording host, and does not load WebKit at all.
    if (user::runmode::Current().display != user::runmode::Display::Headless) {
        std::string error;
        if (!html::LoadWebKitHost(&error)) {
            std::fprintf(stderr, "Orvisto: the HTML host cannot be loaded: %s\n", error.c_str());
            user::runmode::Stop();
            return 2;
        }
    }
    platform::MarkStartupStage("display");
    user::runmode::SetCloseAction([] {
        CWnd* frame = theApp.m_pMainWnd;
        if (frame && ::IsWindow(frame->m_hWnd))
            frame->PostMessage(WM_CLOSE);
        else
            ::PostQuitMessage(0);
    });
    int status = 1;
    if (theApp.InitApplication() && theApp.InitInstance())
        status = theApp.Run();
    else
        theApp.ExitInstance();
    user::runmode::Stop();
    return status;
}
