// Loading a shared object by its Windows-form path and calling its exports, as a program does with a
// control file to run its registration entry.
#pragma once

#include "platform/windef.h"

#include <cstdint>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
// Cast to the export's real type before the call.
using FARPROC = void (*)();

// The path goes through the path mapper (drive letters, either separator, names matched without
// regard to case). Null when the file does not load, with the last error set (126, the system's
// "module not found").
HMODULE LoadLibraryA(LPCSTR path);
// Null when the module lacks the export (last error 127, "procedure not found").
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
