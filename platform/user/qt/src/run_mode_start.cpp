// Starting a program's display as the run mode asks: Qt on the desktop or offscreen, or the
// in-memory screen.
#include "platform/run_mode.h"

#include "platform/machine.h"
#include "platform/user_headless.h"
#include "platform/user_qt.h"

#include <cstdio>
#include <cstdlib>

namespace user::runmode {
namespace {

bool g_qtStarted = false;
bool g_headlessStarted = false;

// Qt aborts the process when it cannot reach a display; we would rather say why and exit 2.
bool DesktopReachable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) {
        std::string p = platform;
        if (p.rfind("xcb", 0) != 0 && p.rfind("wayland", 0) != 0)
            return true; // offscreen, minimal, vnc...: no display needed
        if (p.rfind("wayland", 0) == 0)
            return std::getenv("WAYLAND_DISPLAY") != nullptr;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

} // namespace

int Start(int& argc, char** argv, const std::string& programName)
{
    Settings settings;
    std::string error;
    if (ReadSettings(argc, argv, programName, &settings, &error) != 0) {
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
        return 2;
    }
    // The machine folder as this program finds it: its own again, without leftovers of killed runs.
    machine::Claim();
    switch (settings.display) {
    case Display::Qt:
        if (!DesktopReachable()) {
            std::fprintf(stderr, "no display: set DISPLAY or ATLAS_DISPLAY=offscreen\n");
            return 2;
        }
        qt::Start(argc, argv);
        g_qtStarted = true;
        break;
    case Display::Offscreen:
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qt::Start(argc, argv, SIZE{settings.screenWidth, settings.screenHeight}, settings.screenBits);
        g_qtStarted = true;
        break;
    case Display::Headless:
        headless::StartLive(settings.screenWidth, settings.screenHeight, settings.screenBits);
        g_headlessStarted = true;
        break;
    }
    if (Begin(settings, &error) != 0) {
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
        Stop();
        return 2;
    }
    return 0;
}

void Stop()
{
    End();
    if (g_qtStarted)
        qt::Stop();
    if (g_headlessStarted)
        headless::Stop();
    g_qtStarted = g_headlessStarted = false;
}

} // namespace user::runmode
