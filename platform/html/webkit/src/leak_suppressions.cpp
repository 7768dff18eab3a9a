// The engine, the font configuration and the desktop's message bus library (which Qt's X11
// platform opens) keep process-lifetime caches that they never free, and
// the C library keeps the composite locale name it builds when Qt's print support sets a locale
// category; the leak checker is told to ignore allocations made inside them (ours are still
// checked). The C library's function is matched by a part of its name that both symbolizers give
// ("__argz_add_sep" by one, "argz_add_sep" by the other).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5WebKit.so\nleak:libQt5WebKitWidgets.so\nleak:libfontconfig.so\nleak:libdbus-1.so\n"
           "leak:argz_add_sep\n";
}
