// Loading the WebKit backend's library with the dynamic loader and calling its entry point.
#include "platform/html_webkit_loader.h"

#include <dlfcn.h>

namespace html {
namespace {

// The backend's library in the folder this layer's library was loaded from (built and installed
// side by side); the bare name, for the loader's own search, when that folder is unknown.
std::string WebKitLibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LoadWebKitHost), &info) && info.dli_fname) {
        std::string self = info.dli_fname;
        size_t slash = self.rfind('/');
        if (slash != std::string::npos)
            return self.substr(0, slash + 1) + HTML_WEBKIT_LIBRARY;
    }
    return HTML_WEBKIT_LIBRARY;
}

} // namespace

bool LoadWebKitHost(std::string* error)
{
    // Loaded once for the life of the process: its Qt objects outlive any host.
    static bool installed = false;
    if (installed)
        return true;
    // Lazy binding: the backend calls a small part of Qt WebKit, and the peer programs it is
    // measured against bind lazily too.
    void* library = dlopen(WebKitLibraryPath().c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        if (error)
            *error = why ? why : "the HTML host library cannot be loaded";
        return false;
    }
    auto install = reinterpret_cast<void (*)()>(dlsym(library, kWebKitInstallSymbol));
    if (!install) {
        if (error)
            *error = std::string("the HTML host library has no ") + kWebKitInstallSymbol;
        dlclose(library);
        return false;
    }
    install();
    installed = true;
    return true;
}

} // namespace html
