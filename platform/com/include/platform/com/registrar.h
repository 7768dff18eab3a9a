// Registration: the registry-script interpreter, type-library registration from descriptors and the
// server module that a control library's four exports call.
//
// Registry scripts (as the controls carry them):
//
//     HKCR
//     {
//         NoRemove CLSID
//         {
//             ForceRemove {6CB53B30-...} = s 'ZeqView Class'
//             {
//                 InprocServer32 = s '%MODULE%'
//                 {
//                     val ThreadingModel = s 'Apartment'
//                 }
//             }
//         }
//     }
//
// A key is a name (bare, or quoted with '' for a quote inside), optionally `= <type> '<value>'` for its
// default value and a `{ ... }` body of subkeys and `val <name> = <type> '<value>'` named values. Types:
// s (text), d (number, decimal or 0x hex, stored as a DWORD), b (hex bytes). Roots: HKCR, HKCU, HKLM,
// HKU and their long names. %NAME% is replaced from the caller's table everywhere in the script (%%
// is a percent sign); an unknown name is an error.
// Registering creates each key (ForceRemove: after deleting its whole tree first; Delete: only deletes
// the tree) and writes its values. Unregistering walks the same keys depth first: it deletes the named
// values it wrote and then each key that has no subkeys left, except those marked NoRemove; a key
// marked ForceRemove goes with its whole tree.
// A script is parsed whole before anything is written: a malformed one changes nothing.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/module_resources.h"
#include "platform/com/object.h"
#include "platform/registry.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace com {

using ScriptReplacements = std::vector<std::pair<std::string, std::string>>;

// E_INVALIDARG for a malformed script (the line and reason in *error), HRESULT_FROM_WIN32 of a failed
// registry call, else S_OK.
HRESULT RegisterScript(std::string_view script, const ScriptReplacements& replacements, std::string* error = nullptr);
HRESULT UnregisterScript(std::string_view script, const ScriptReplacements& replacements, std::string* error = nullptr);

// Parses a script (with its replacements) without touching the registry: S_OK or E_INVALIDARG.
HRESULT CheckRegistryScript(std::string_view script, const ScriptReplacements& replacements,
                            std::string* error = nullptr);

// Deletes a key with everything below it; ERROR_SUCCESS also when it did not exist.
LONG DeleteKeyTree(HKEY root, std::string_view subKey);

// A type library: the library, the interfaces it describes (registered, and read through ITypeLib
// and ITypeInfo, typeinfo.h) and its classes.
struct InterfaceDesc {
    std::string name;
    IID iid;
    bool dispinterface = false; // false: a dual interface
    std::string helpString;
    // The members, as the object's dispatch table (or, for an event interface, its event list)
    // holds them; null: none described.
    const std::vector<DispMember>* members = nullptr;
};
struct CoClassDesc {
    std::string name;
    CLSID clsid;
    std::string helpString;
    IID defaultInterface;
    IID defaultSource; // IID_NULL: the class fires no events
};
struct TypeLibraryDesc {
    std::string name;
    GUID libid;
    WORD major = 1;
    WORD minor = 0;
    LCID lcid = 0;
    std::string helpString;
    std::vector<InterfaceDesc> interfaces;
    std::vector<CoClassDesc> classes;
};

// HKCR\TypeLib\{libid}\<major.minor> = help string, with FLAGS, HELPDIR and <lcid>\win64 = the module
// path; HKCR\Interface\{iid} = name, with ProxyStubClsid32 and TypeLib (Version value) for each interface.
HRESULT RegisterTypeLibrary(const TypeLibraryDesc& library, std::string_view modulePath);
// Removes the version key (and the library key when no other version is left) and the interface keys.
HRESULT UnregisterTypeLibrary(const TypeLibraryDesc& library);

// One creatable class of a server module.
struct ClassRegistration {
    CLSID clsid;
    CreateFunction create;
    const char* registryScript; // may be null
};

// The server side of a control library: its classes, its type library and its object count.
class ServerModule : public ModuleCounter {
public:
    ServerModule(std::vector<ClassRegistration> classes, const TypeLibraryDesc* typeLibrary = nullptr,
                 const ModuleResources* resources = nullptr);

    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** out);
    HRESULT CanUnloadNow() const { return Count() == 0 ? S_OK : S_FALSE; }
    // Runs each class's script with %MODULE% = ModulePath() and registers the type library.
    HRESULT RegisterServer();
    HRESULT UnregisterServer();
    // The native path of the shared object this module object lives in.
    std::string ModulePath() const;
    // Its version block, strings and bitmaps (null when it carries none).
    const ModuleResources* Resources() const { return resources_; }

private:
    std::vector<ClassRegistration> classes_;
    const TypeLibraryDesc* typeLibrary_;
    const ModuleResources* resources_;
};

} // namespace com

// The four exports of a control library and its resources' entry point, and nothing else of the
// layer: a module built with hidden visibility writes COM_SERVER_EXPORTS(itsServerModule) once.
#define COM_SERVER_EXPORTS(module)                                                                                     \
    extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID c, REFIID i, void** o)        \
    {                                                                                                                  \
        return (module).GetClassObject(c, i, o);                                                                       \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return (module).CanUnloadNow(); }    \
    extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()                                      \
    {                                                                                                                  \
        return (module).RegisterServer();                                                                              \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()                                    \
    {                                                                                                                  \
        return (module).UnregisterServer();                                                                            \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) const com::ModuleResources* GetModuleResources()                 \
    {                                                                                                                  \
        return (module).Resources();                                                                                   \
    }
