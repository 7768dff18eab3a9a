// The OklamoObjects server module: the list control's class factory, registration and type library.
#include "oklamo/llist_control.h"

namespace {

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

const com::TypeLibraryDesc kTypeLibrary = {
    "OKLAMOOBJECTSLib",
    LIBID_OKLAMOOBJECTSLib,
    1,
    0,
    0x409,
    "OklamoObjects 1.0 Type Library",
    {{"IOklamoLList", IOklamoLList::kIID, false}, {"_IOklamoLListEvents", DIID__IOklamoLListEvents, true}},
};

HRESULT CreateLList(IUnknown* outer, REFIID riid, void** out);

com::ServerModule g_module({{CLSID_OklamoLList, &CreateLList, kScript}}, &kTypeLibrary);

HRESULT CreateLList(IUnknown* outer, REFIID riid, void** out)
{
    return oklamo::COklamoLList::CreateInstance(&g_module, outer, riid, out);
}

} // namespace

COM_SERVER_EXPORTS(g_module)
