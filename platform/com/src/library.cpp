/*
 * Maps the Windows module loader onto dlopen. Paths go through the path mapper, failures set the
 * matching Win32 last-error code, and the HMODULE is the dlopen handle itself.
 */
#include "platform/com/library.h"

#include "platform/path_mapper.h"
#include "platform/winerror.h"

#include <dlfcn.h>

namespace {
} // namespace

HMODULE LoadLibraryA(LPCSTR path)
{
    std::string native = path ? paths::MapPath(path) : std::string();
    // RTLD_NOW makes unresolved symbols fail the load here rather than at first call.
    void* handle = native.empty() ? nullptr : dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    void* symbol = module && name ? dlsym(module, name) : nullptr;
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return dlclose(module) == 0 ? TRUE : FALSE;
}
