#include "print_device.h"

#include <QGuiApplication>

#include <clocale>

namespace print {

void EnsureQtApplication()
{
    if (QCoreApplication::instance()) {
        return;
    }
    // The headless window backend runs without Qt; the print support needs an application for
    // its fonts and paint engines, and an offscreen one shows nothing. It lives until the process
    // ends, as the Qt backend's does.
    static int argc = 3;
    static char arg0[] = "print";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    new QGuiApplication(argc, argv);
    // Qt sets the locale from the environment; our number formatting expects the C one.
    std::setlocale(LC_NUMERIC, "C");
}

int ClampDpi(int dpi)
{
    if (dpi < kMinDpi) {
        return kMinDpi;
    }
    if (dpi > kMaxDpi) {
        return kMaxDpi;
    }
    return dpi;
}

} // namespace print
