/*
 * Loads shared libraries as Windows modules. LoadLibraryA maps the path, calls dlopen, and
 * registers the loader's handle in the handle table as a Module, so callers hold a table handle.
 * GetProcAddress looks that handle up for dlsym. FreeLibrary removes it before dlclose, so a freed
 * handle no longer resolves.
 */
#include "platform/library.h"

#include "platform/handle_table.h"
#include "platform/path_mapper.h"
#include "platform/winerror.h"

#include <dlfcn.h>

#include <string>

namespace {

// The loader's handle behind a module handle; null (last error set) when there is none.
void* Loaded(HMODULE module)
{
    void* object = handles::Find(module, handles::Kind::Module);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace

HMODULE LoadLibraryA(LPCSTR path)
{
    std::string native = path ? paths::MapPath(path) : std::string();
    void* object = native.empty() ? nullptr : dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!object) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE module = handles::AddAs<HMODULE>(handles::Kind::Module, object);
    // When no handle could be made, the library is closed again.
    if (!module) {
        dlclose(object);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    void* object = Loaded(module);
    if (!object)
        return nullptr;
    void* symbol = name ? dlsym(object, name) : nullptr;
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    void* object = handles::Remove(module, handles::Kind::Module);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return dlclose(object) == 0 ? TRUE : FALSE;
}
