// The globe control's server side inside libzeq: class factory, registration, type library and the
// module's resources (version block, string table, toolbox bitmap).
#include "zeq/zeq_control_object.h"

namespace {

// Registry script for the control's class. It registers a versioned and a version-independent
// ProgID, both naming the same CLSID. Under that CLSID it registers the in-process server with
// apartment threading, the toolbox bitmap as resource 1 of the module, the type library and
// version 1.0. %MODULE% stands for the module's path when the script runs. ForceRemove replaces
// the whole CLSID key on each registration, while NoRemove keeps the shared CLSID root when the
// server is unregistered.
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

// A globe on the toolbox: a blue disc with a cyan meridian and equator.
const com::ModuleResources& Resources()
{
    static const com::ModuleResources resources = {
        {{1, 0, 0, 1}, {1, 0, 0, 1}, "zeQ Module", "zeQ Module", "ZEQ", "ZEQ.DLL", true},
        {{7, "ZEQ"}},
        {com::BitmapFromRows(208, {
                                      "7777777777777777",
                                      "7777774444477777",
                                      "7777444B44444777",
                                      "7774444B44444477",
                                      "7744444B4444C477",
                                      "7444444B44444C47",
                                      "7444444B44444447",
                                      "7BBBBBBBBBBBBBB7",
                                      "7444444B44444447",
                                      "7444444B44444447",
                                      "7444444B44444447",
                                      "7744444B44444477",
                                      "7774444B44444777",
                                      "7777444B44447777",
                                      "7777774444777777",
                                      "7777777777777777",
                                  })},
    };
    return resources;
}

// Declared ahead because g_module names this factory while the factory's body names g_module.
HRESULT CreateZeqControl(IUnknown* outer, REFIID riid, void** out);

// One class entry pairs CLSID_ZeqControl with its factory and registry script. This global is
// built during static initialisation and calls Resources() and TypeLibrary() at that point.
com::ServerModule g_module({{CLSID_ZeqControl, &CreateZeqControl, kScript}},
                           &zeqcontrol::ZeqControlObject::TypeLibrary(), &Resources());

HRESULT CreateZeqControl(IUnknown* outer, REFIID riid, void** out)
{
    // Each instance is given the module as its counter.
    return zeqcontrol::ZeqControlObject::CreateInstance(&g_module, outer, riid, out);
}

} // namespace

// The server's exported entry points are generated from g_module.
COM_SERVER_EXPORTS(g_module)
