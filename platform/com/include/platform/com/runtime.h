// The runtime: creating objects by CLSID and ProgID through the registry and server modules loaded
// with dlopen, and the process's table of class objects. One shared library holds it, so every module
// of a process sees one table.
#pragma once

#include "platform/com/object.h"

#include <string>

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// Initialisation is counted and otherwise a no-op: every call runs on the calling thread.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
HRESULT OleInitialize(void* reserved);
void OleUninitialize();

// The class object for a CLSID: one registered with CoRegisterClassObject, else the one of the module
// that HKCR\CLSID\{clsid}\InprocServer32 names (loaded once, kept until CoFreeUnusedLibraries).
// REGDB_E_CLASSNOTREG without such an entry, CO_E_DLLNOTFOUND when the module does not load,
// CO_E_ERRORINDLL when it lacks DllGetClassObject.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** out);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** out);
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
// Unloads each loaded module whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// HKCR\<progid>: its CurVer (followed, at most 8 steps) or else its CLSID value. CO_E_CLASSSTRING for an
// unknown ProgID.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// HKCR\CLSID\{clsid}\ProgID, as task memory. REGDB_E_CLASSNOTREG when there is none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

namespace com {

// Creation by ProgID (or a "{...}" CLSID text), for callers holding 8-bit text.
HRESULT CreateInstanceByName(std::string_view progIdOrClsid, REFIID riid, void** out);
// Whether a module with this native path is loaded by the runtime now.
bool IsModuleLoaded(std::string_view path);

} // namespace com
