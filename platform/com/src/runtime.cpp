/*
 * Runs an in-process COM layer on top of dlopen. A single process-wide Runtime holds an init
 * counter, the shared libraries loaded so far keyed by native path, and the class objects
 * registered at run time. CoCreateInstance goes through CoGetClassObject. That call answers from
 * registered class objects first, then the built-in font factory, then the InprocServer32 path
 * read from the registry, loading that library once and calling its DllGetClassObject.
 * CoFreeUnusedLibraries later closes libraries whose DllCanUnloadNow agrees, and the ProgID and
 * CLSID conversions read the same registry keys.
 */
#include "platform/com/runtime.h"

#include "internal.h"
#include "platform/ansi.h"
#include "platform/com/font.h"
#include "platform/handle_table.h"
#include "platform/path_mapper.h"

#include <dlfcn.h>

#include <map>
#include <new>
#include <vector>

namespace {

using com::ComPtr;

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT (*)();

// One dlopen handle with its two exports. getClassObject is never null in a cached entry, while
// canUnloadNow may be null, and a module without it stays loaded.
struct LoadedModule {
    void* handle = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    CanUnloadNowFn canUnloadNow = nullptr;
};

// cookie is the handle-table serial given back to the caller; classObject holds one reference
// taken in CoRegisterClassObject and dropped in CoRevokeClassObject.
struct RegisteredClass {
    DWORD cookie;
    CLSID clsid;
    IUnknown* classObject;
};

struct Runtime {
    int initCount = 0;
    std::map<std::string, LoadedModule> modules; // by native path
    std::vector<RegisteredClass> classes;        // in the order registered: the first of a class answers
};

// A function-local static, so the state is built on first use and every call in this file shares
// one instance.
Runtime& State()
{
    static Runtime runtime;
    return runtime;
}

// Null text yields an empty string rather than a failure.
std::string Narrow(LPCOLESTR text) { return text ? ansi::FromUtf16(std::u16string_view(text)) : std::string(); }

// A registered path starting with '/' is already native and used as is; anything else goes through
// the path mapper, and the caller treats an empty result as a missing library.
std::string NativeModulePath(const std::string& registered)
{
    if (!registered.empty() && registered[0] == '/')
        return registered;
    return paths::MapPath(registered);
}

// Each path is opened at most once, and later requests reuse the cached entry. RTLD_NOW resolves
// all symbols at load, so unresolved imports fail here rather than at first call. RTLD_LOCAL keeps
// the module's symbols out of the global namespace. A library without DllGetClassObject is closed
// again and not cached, so a later call tries to open it again.
HRESULT ModuleClassObject(const std::string& path, REFCLSID clsid, REFIID riid, void** out)
{
    Runtime& rt = State();
    auto it = rt.modules.find(path);
    if (it == rt.modules.end()) {
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h)
            return CO_E_DLLNOTFOUND;
        LoadedModule m;
        m.handle = h;
        m.getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(h, "DllGetClassObject"));
        m.canUnloadNow = reinterpret_cast<CanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
        if (!m.getClassObject) {
            dlclose(h);
            return CO_E_ERRORINDLL;
        }
        it = rt.modules.emplace(path, m).first;
    }
    return it->second.getClassObject(clsid, riid, out);
}

} // namespace

// Only counts nesting: the first call returns S_OK and each further one S_FALSE, and no other call
// in this file checks the count.
HRESULT CoInitialize(void*) { return ++State().initCount == 1 ? S_OK : S_FALSE; }
HRESULT CoInitializeEx(void* reserved, DWORD) { return CoInitialize(reserved); }
// Stops at zero, so an extra uninitialize cannot make the count negative.
void CoUninitialize()
{
    if (State().initCount > 0)
        --State().initCount;
}
HRESULT OleInitialize(void* reserved) { return CoInitialize(reserved); }
void OleUninitialize() { CoUninitialize(); }

// Lookup order is classes registered at run time (the first match wins), then the built-in font
// factory, then the InprocServer32 value under HKCR\CLSID\{guid}. The class context and server
// info are ignored.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    for (const RegisteredClass& c : State().classes)
        if (c.clsid == clsid)
            return c.classObject->QueryInterface(riid, out);
    // The font class is answered without any registry entry, and a fresh factory is created on
    // each call.
    if (clsid == CLSID_StdFont) {
        ComPtr<IClassFactory> f;
        HRESULT hr = com::Object<IClassFactory>::Create<com::ClassFactory>(nullptr, IID_IClassFactory, f.ReceiveVoid(),
                                                                           &com::internal::CreateStdFont, nullptr);
        return SUCCEEDED(hr) ? f->QueryInterface(riid, out) : hr;
    }
    auto server =
        com::internal::ReadRegistryString(HKEY_CLASSES_ROOT, "CLSID\\" + com::GuidToString(clsid) + "\\InprocServer32");
    if (!server || server->empty())
        return REGDB_E_CLASSNOTREG;
    std::string path = NativeModulePath(*server);
    if (path.empty())
        return CO_E_DLLNOTFOUND;
    return ModuleClassObject(path, clsid, riid, out);
}

// Gets the factory through CoGetClassObject, so registered objects and the font class apply here
// too; the factory reference is released when the function returns.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, riid, out);
}

// The list keeps its own reference. AddRef happens only once the handle and the list entry both
// exist, so each failure path leaves the object's count unchanged. The flags are ignored.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD, DWORD, DWORD* cookie)
{
    if (!classObject || !cookie)
        return E_INVALIDARG;
    Runtime& rt = State();
    // Cookies are the serials of handle-table entries: a revoked cookie is never given out again.
    void* handle = handles::Add(handles::Kind::ClassObjectCookie, classObject);
    if (!handle)
        return E_OUTOFMEMORY;
    try {
        rt.classes.push_back({handles::Serial(handle), clsid, classObject});
    } catch (const std::bad_alloc&) {
        handles::Remove(handle, handles::Kind::ClassObjectCookie);
        return E_OUTOFMEMORY;
    }
    classObject->AddRef();
    *cookie = handles::Serial(handle);
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    // Removing the handle first checks that the cookie is a live class-object cookie, so a stale
    // or foreign value fails before the list is searched.
    if (!handles::Remove(handles::FromSerial(cookie), handles::Kind::ClassObjectCookie))
        return E_INVALIDARG;
    auto& classes = State().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it)
        if (it->cookie == cookie) {
            IUnknown* obj = it->classObject;
            // The entry is erased before Release, so any code run by the final release sees the
            // list without it.
            classes.erase(it);
            obj->Release();
            return S_OK;
        }
    return E_INVALIDARG;
}

// Asks each module that exports DllCanUnloadNow; only an S_OK answer unloads it, and erase returns
// the next iterator so the walk continues.
void CoFreeUnusedLibraries()
{
    auto& modules = State().modules;
    for (auto it = modules.begin(); it != modules.end();) {
        if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
            dlclose(it->second.handle);
            it = modules.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    *clsid = CLSID_NULL;
    std::string name = Narrow(progId);
    // A backslash would let the name reach keys outside its own entry, so such names are rejected.
    if (name.empty() || name.find('\\') != std::string::npos)
        return CO_E_CLASSSTRING;
    auto clsidOf = [](const std::string& id) -> std::optional<CLSID> {
        auto text = com::internal::ReadRegistryString(HKEY_CLASSES_ROOT, id + "\\CLSID");
        CLSID c{};
        if (text && com::ParseGuid(*text, c))
            return c;
        return std::nullopt;
    };
    // A version-independent name leads to the current version through CurVer.
    std::string current = name;
    // Follows CurVer at most 8 times. It stops on a missing or empty value, a value naming itself
    // (case-insensitively) or one containing a backslash. Example: Lib.Item with CurVer Lib.Item.2
    // reads Lib.Item.2\CLSID, and if that has no usable GUID, falls back to Lib.Item\CLSID.
    for (int step = 0; step < 8; ++step) {
        auto next = com::internal::ReadRegistryString(HKEY_CLASSES_ROOT, current + "\\CurVer");
        if (!next || next->empty() || ansi::EqualNoCase(*next, current) || next->find('\\') != std::string::npos)
            break;
        current = *next;
    }
    auto c = clsidOf(current);
    if (!c)
        c = clsidOf(name);
    if (!c)
        return CO_E_CLASSSTRING;
    *clsid = *c;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (!progId)
        return E_INVALIDARG;
    *progId = nullptr;
    auto text = com::internal::ReadRegistryString(HKEY_CLASSES_ROOT, "CLSID\\" + com::GuidToString(clsid) + "\\ProgID");
    if (!text || text->empty())
        return REGDB_E_CLASSNOTREG;
    std::u16string w = ansi::ToUtf16(*text);
    // The string comes from CoTaskMemAlloc with a terminating zero; the caller owns it and frees
    // it with CoTaskMemFree.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    if (!out)
        return E_OUTOFMEMORY;
    std::copy(w.begin(), w.end(), out);
    out[w.size()] = 0;
    *progId = out;
    return S_OK;
}

namespace com {

// The text is parsed only by CLSIDFromString; its error is returned unchanged and nothing is
// created.
HRESULT CreateInstanceByName(std::string_view progIdOrClsid, REFIID riid, void** out)
{
    std::u16string w = ansi::ToUtf16(progIdOrClsid);
    CLSID clsid{};
    HRESULT hr = CLSIDFromString(w.c_str(), &clsid);
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, out);
}

// Matches the exact native path string used as the cache key, so the same file under another
// spelling reports false.
bool IsModuleLoaded(std::string_view path) { return State().modules.count(std::string(path)) != 0; }

} // namespace com
