// The OklamoObjects server module: the list control's class factory, registration, type library and
// the module's resources (version block, project name string, toolbox bitmap).
#include "oklamo/llist_control.h"

namespace {

// Registration script for the server's single class. The versioned and version-independent ProgIDs
// both name one CLSID, and the CLSID key holds the control categories, the in-process server entry
// with apartment threading, the toolbox bitmap, the type library and the version. The bitmap is
// named by resource 101, the same id Resources() gives the toolbox bitmap, so the two ids must
// change together.
const char kScript[] = R"(
HKCR
{
    OklamoObjects.OklamoLList.1 = s 'OklamoLList Class'
    {
        CLSID = s '{55A6237D-00AA-421F-A5B2-46A793497F8A}'
        'Insertable'
    }
    OklamoObjects.OklamoLList = s 'OklamoLList Class'
    {
        CLSID = s '{55A6237D-00AA-421F-A5B2-46A793497F8A}'
        CurVer = s 'OklamoObjects.OklamoLList.1'
    }
    NoRemove CLSID
    {
        ForceRemove {55A6237D-00AA-421F-A5B2-46A793497F8A} = s 'OklamoLList Class'
        {
            ProgID = s 'OklamoObjects.OklamoLList.1'
            VersionIndependentProgID = s 'OklamoObjects.OklamoLList'
            ForceRemove 'Programmable'
            ForceRemove 'Control'
            ForceRemove 'Insertable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 101'
            'MiscStatus' = s '0'
            {
                '1' = s '131473'
            }
            'TypeLib' = s '{6EFFC95C-C0F0-490E-945A-FB6B62239C8D}'
            'Version' = s '1.0'
        }
    }
}
)";

// A list on the toolbox: white rows in a frame, the second one selected.
const com::ModuleResources& Resources()
{
    // A function-local static, built on the first call. g_module can take its address while
    // g_module itself is being initialized, with no dependence on the order of namespace-scope
    // initializers, and the address stays valid for the rest of the process. String 100 holds the
    // project name and bitmap 101 is the toolbox image the script points at.
    static const com::ModuleResources resources = {
        {{1, 0, 0, 1}, {1, 0, 0, 1}, "OklamoObjects Module", "OklamoObjects Module", "OklamoObjects",
         "OklamoObjects.DLL", true},
        {{100, "OklamoObjects"}},
        {com::BitmapFromRows(101, {
                                      "7777777777777777",
                                      "8888888888888887",
                                      "8FFFFFFFFFFFF787",
                                      "8F000000FFFFF787",
                                      "8FFFFFFFFFFFF787",
                                      "8444444444444787",
                                      "84FFFFFFF444F787",
                                      "8444444444444787",
                                      "8FFFFFFFFFFFF787",
                                      "8F00000FFFFFF787",
                                      "8FFFFFFFFFFFF787",
                                      "8FFFFFFFFFFFF787",
                                      "8F0000000FFFF787",
                                      "8FFFFFFFFFFFF787",
                                      "8777777777777787",
                                      "7777777777777777",
                                  })},
    };
    return resources;
}

// Declared ahead because g_module's class table needs this function's address, while the
// definition below needs g_module.
HRESULT CreateLList(IUnknown* outer, REFIID riid, void** out);

// One table row ties CLSID_OklamoLList to its creation function and its registration script. The
// control's type library and the module resources are handed over with it.
com::ServerModule g_module({{CLSID_OklamoLList, &CreateLList, kScript}}, &oklamo::COklamoLList::TypeLibrary(),
                           &Resources());

HRESULT CreateLList(IUnknown* outer, REFIID riid, void** out)
{
    // The instance is created against this module, and `outer` is passed on for aggregation. The
    // test fixture calls the same CreateInstance directly with a null module and no outer object.
    return oklamo::COklamoLList::CreateInstance(&g_module, outer, riid, out);
}

} // namespace

COM_SERVER_EXPORTS(g_module)
