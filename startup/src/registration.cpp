// The control file's registration: one load, one call, one free.
#include "startup/registration.h"

#include "platform/com/library.h"

#include <cstdint>

namespace startup {

std::string RegisterControlFile(const std::string& path)
{
    // When loading fails there is nothing to free, so it returns at once.
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
        return "No handle for OCX";
    std::string status;
    if (FARPROC entry = GetProcAddress(module, "DllRegisterServer")) {
        using RegisterServer = int32_t (*)();
        const int32_t result = reinterpret_cast<RegisterServer>(entry)();
        status = result == 0 ? "Registered" : "Registeration failed";
    } else {
        status = "No address for DllRegisterServer";
    }
    // Freed on both paths once the lookup, and any call, is done.
    FreeLibrary(module);
    return status;
}

} // namespace startup
