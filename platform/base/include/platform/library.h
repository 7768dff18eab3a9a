// Modules: loading a shared object by its Windows-form path and calling its exports, as a program
// does with a control file to run its registration entry. Module handles come from the handle
// table, so a freed module's handle fails every later call.
#pragma once

#include "platform/windef.h"

// Cast to the export's real type before the call.
using FARPROC = void (*)();

// The path goes through the path mapper (drive letters, either separator, names matched without
// regard to case). Null when the file does not load, with the last error set (126, the system's
// "module not found"). Each call gives a new handle; the object stays loaded until every handle
// to it is freed.
HMODULE LoadLibraryA(LPCSTR path);
// Null when the module lacks the export (last error 127, "procedure not found") or the handle is
// not a loaded module's (last error 6, "invalid handle").
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// FALSE with last error 6 for a handle that is not a loaded module's (one freed already included).
BOOL FreeLibrary(HMODULE module);
