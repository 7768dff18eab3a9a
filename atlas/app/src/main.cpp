// The atlas program: Orvisto [--data DIR] (also started as Mappelon).
#include "atlas/atlas_app.h"
#include "platform/html_webkit.h"
#include "platform/mfc.h"
#include "platform/run_mode.h"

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

int main(int argc, char** argv)
{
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
    // On Qt (desktop or offscreen) the HTML panes show real pages; the in-memory screen has none.
    if (user::runmode::Current().display != user::runmode::Display::Headless)
        html::webkit::Install();
    user::runmode::SetCloseAction([] {
        if (CWnd* frame = theApp.m_pMainWnd)
            frame->PostMessage(WM_CLOSE);
    });
    int status = 1;
    if (theApp.InitApplication() && theApp.InitInstance())
        status = theApp.Run();
    else
        theApp.ExitInstance();
    user::runmode::Stop();
    return status;
}
