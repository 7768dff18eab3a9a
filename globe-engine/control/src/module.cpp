// The globe control's server side inside libzeq: class factory, registration and type library.
#include "zeq/zeq_control_object.h"

namespace {

const char kScript[] = R"(
HKCR
{
    ZeqView.ZeqView.1 = s 'ZeqView Class'
    {
        CLSID = s '{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}'
    }
    ZeqView.ZeqView = s 'ZeqView Class'
    {
        CurVer = s 'ZeqView.ZeqView.1'
    }
    NoRemove CLSID
    {
        ForceRemove {6CB53B30-3BF1-11D2-AF7A-0040D00029BC} = s 'ZeqView Class'
        {
            ProgID = s 'ZeqView.ZeqView.1'
            VersionIndependentProgID = s 'ZeqView.ZeqView'
            'Programmable'
            'Control'
            'Insertable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'ToolboxBitmap32' = s '%MODULE%, 1'
            'MiscStatus' = s '0'
            {
                '1' = s '131473'
            }
            'TypeLib' = s '{6CB53B20-3BF1-11D2-AF7A-0040D00029BC}'
            'Version' = s '1.0'
        }
    }
}
)";

const com::TypeLibraryDesc kTypeLibrary = {
    "ZEQLib",
    LIBID_ZEQLib,
    1,
    0,
    0,
    "zeQ 1.0 Type Library",
    {{"IZeqControl", IZeqControl::kIID, false}, {"_IZEQCtlEvents", DIID__IZEQCtlEvents, true}},
};

HRESULT CreateZeqControl(IUnknown* outer, REFIID riid, void** out);

com::ServerModule g_module({{CLSID_ZeqControl, &CreateZeqControl, kScript}}, &kTypeLibrary);

HRESULT CreateZeqControl(IUnknown* outer, REFIID riid, void** out)
{
    return zeqcontrol::ZeqControlObject::CreateInstance(&g_module, outer, riid, out);
}

} // namespace

COM_SERVER_EXPORTS(g_module)
