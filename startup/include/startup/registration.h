// Registration of the control file that lies beside the start-up program.
#pragma once

#include <string>

namespace startup {

// Loads the file, calls its "DllRegisterServer" export and frees it again. Returns the outcome as
// the INI file records it: "Registered" (the call returned 0), "Registeration failed" (any other
// result), "No address for DllRegisterServer" or "No handle for OCX" (the file did not load).
std::string RegisterControlFile(const std::string& path);

} // namespace startup
