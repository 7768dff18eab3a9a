// Loading the Qt WebKit backend of the HTML host at run time, so that a program links neither Qt
// WebKit nor its libraries and pays for loading them only on a display that shows pages.
#pragma once

#include <string>

namespace html {

// Loads the backend's library (found beside the HTML layer's own) and installs it as
// html::webkit::Install does: call after the Qt display backend has started. Loading it again is
// a no-op. False, with *error saying why, when the library or its entry point cannot be loaded;
// the factory then keeps to the recording host.
bool LoadWebKitHost(std::string* error);

// The entry point the backend's library exports for the loader.
inline constexpr const char* kWebKitInstallSymbol = "AtlasHtmlWebKitInstall";

} // namespace html
