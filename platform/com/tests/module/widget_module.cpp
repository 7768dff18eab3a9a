// A test-only control library: one class, registered by a registry script, built with hidden
// visibility so that it exports the four server entry points and nothing else.
#include "widget.h"

#include <cctype>
#include <cstdio>

namespace {

// Registry script for the single class. It writes a versioned ProgID, and a version-independent
// one whose CurVer names the versioned one, plus the class key under CLSID. The unregistration
// tests show that removal keeps the CLSID key and any key others added below ComTest.Widget, while
// the keys written here go. InprocServer32 is the value creation reads to find the library.
const char kScript[] = R"(
HKCR
{
    ComTest.Widget.1 = s 'Widget Class'
    {
        CLSID = s '{3F1C2A10-5B7E-4C2D-9E4F-1A2B3C4D5E60}'
    }
    ComTest.Widget = s 'Widget Class'
    {
        CLSID = s '{3F1C2A10-5B7E-4C2D-9E4F-1A2B3C4D5E60}'
        CurVer = s 'ComTest.Widget.1'
    }
    NoRemove CLSID
    {
        ForceRemove {3F1C2A10-5B7E-4C2D-9E4F-1A2B3C4D5E60} = s 'Widget Class'
        {
            ProgID = s 'ComTest.Widget.1'
            VersionIndependentProgID = s 'ComTest.Widget'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ToolboxBitmap32 = s '%MODULE%, 1'
            MiscStatus = s '0'
            {
                '1' = s '131473'
            }
            'TypeLib' = s '{3F1C2A11-5B7E-4C2D-9E4F-1A2B3C4D5E60}'
            'Version' = s '1.0'
        }
    }
}
)";

// Handed to the module with the class table. It lists the dual interface and the event
// dispinterface under the GUIDs from widget.h.
const com::TypeLibraryDesc kTypeLibrary = {
    "TestWidgetLib",
    LIBID_TestWidgetLib,
    1,
    0,
    0,
    "TestWidget 1.0 Type Library",
    {{"ITestWidget", ITestWidget::kIID, false, "ITestWidget Interface", nullptr},
     {"_ITestWidgetEvents", DIID_ITestWidgetEvents, true, "_ITestWidgetEvents Interface", nullptr}},
    {},
};

} // namespace

// Declared ahead of g_module so the class table can hold its address before Widget is defined.
// Though extern "C", it is not exported, as a test checks with dlsym.
extern "C" HRESULT WidgetCreate(IUnknown* outer, REFIID riid, void** out);

// One entry binds the CLSID to its creator and its script. Every Widget passes this module to its
// base. The tests show that a live widget or a locked class factory makes the unload query answer
// S_FALSE.
static com::ServerModule g_module({{CLSID_TestWidget, &WidgetCreate, kScript}}, &kTypeLibrary);

namespace {

class Widget final
    : public com::Object<ITestWidget, IConnectionPointContainer, IPersistStreamInit, IPersistPropertyBag> {
public:
    // Allows creation inside an outer object. The aggregation test shows such a creation must ask
    // for IID_IUnknown, or it fails with CLASS_E_NOAGGREGATION.
    static constexpr bool kAggregatable = true;

    Widget() : Object(&g_module), events_(this, DIID_ITestWidgetEvents), notify_(this, IID_IPropertyNotifySink) {}

    // ITestWidget
    HRESULT get_Caption(BSTR* caption) override
    {
        if (!caption)
            return E_POINTER;
        *caption = caption_.CopyOut();
        return S_OK;
    }
    HRESULT put_Caption(BSTR caption) override
    {
        caption_ = com::Bstr::Copy(caption);
        // IsDirty reports S_OK from here until a save that clears the flag.
        dirty_ = true;
        return S_OK;
    }
    HRESULT get_Level(LONG* level) override
    {
        if (!level)
            return E_POINTER;
        *level = level_;
        return S_OK;
    }
    // A negative level is refused before any sink is asked. If a property-notify sink refuses the
    // edit, the caller gets S_FALSE and the level, dirty flag and events are untouched. Only after
    // the store are the sinks told and the event fired, so a sink reading Level sees the new
    // value. The test logs edit:2, changed:2, then E:1(I4:9).
    HRESULT put_Level(LONG level) override
    {
        if (level < 0)
            return E_INVALIDARG;
        if (!notify_.RequestEdit(DISPID_WIDGET_LEVEL))
            return S_FALSE;
        level_ = level;
        dirty_ = true;
        notify_.Changed(DISPID_WIDGET_LEVEL);
        // Nothing after Fire touches a member, because a sink may drop the caller's last reference
        // inside the event, as one test does.
        events_.Fire(DISPID_WIDGET_LEVELCHANGED, {com::Variant::I4(level)});
        return S_OK;
    }
    // Builds "<caption> <count> <factor>" and then the suffix. For example, caption "2.5", count
    // 1, factor 3 and suffix I4 9 give "2.5 1 39". A left-out suffix arrives as VT_ERROR holding
    // DISP_E_PARAMNOTFOUND and adds nothing.
    HRESULT Describe(SHORT count, double factor, VARIANT_BOOL upper, VARIANT suffix, BSTR* text) override
    {
        if (!text)
            return E_POINTER;
        char number[64];
        std::snprintf(number, sizeof number, " %d %g", int(count), factor);
        std::string s = caption_.ToAnsi() + number;
        if (!(suffix.vt == VT_ERROR && suffix.scode == DISP_E_PARAMNOTFOUND)) {
            com::Variant t;
            // A failed coercion returns its code before *text is written; the local Variant holds
            // the converted string.
            HRESULT hr = VariantChangeType(&t, &suffix, 0, VT_BSTR);
            if (FAILED(hr))
                return hr;
            s += com::AnsiFromBstr(t.bstrVal);
        }
        // Any nonzero value counts, so both VARIANT_TRUE (-1) and 1 upper-case the text. The
        // unsigned char cast keeps toupper defined for bytes above 127.
        if (upper)
            for (char& c : s)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        *text = com::BstrFromAnsi(s);
        return S_OK;
    }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* n) override { return com::DispatchMembers<Widget>::GetTypeInfoCount(n); }
    HRESULT GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override
    {
        return com::DispatchMembers<Widget>::GetTypeInfo(i, l, t);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return com::DispatchMembers<Widget>::GetIDsOfNames(Table(), riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return com::DispatchMembers<Widget>::Invoke(Table(), this, id, riid, flags, p, r, e, a);
    }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override
    {
        // Only these two points exist; asking for any other IID, such as IID_IStream in a test,
        // gives CONNECT_E_NOCONNECTION.
        return com::EnumConnectionPointsIn({&events_, &notify_}, out);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override
    {
        return com::FindConnectionPointIn({&events_, &notify_}, riid, out);
    }

    // IPersistStreamInit and IPersistPropertyBag
    HRESULT GetClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = CLSID_TestWidget;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT InitNew() override
    {
        caption_ = com::Bstr();
        level_ = 0;
        return S_OK;
    }
    // Reads the caption variant and then the level variant into locals, in the order Save writes
    // them. The members change only after both reads succeed with the right types, so a short
    // stream (STG_E_READFAULT in the tests) or a wrong type leaves the widget as it was.
    HRESULT Load(IStream* stream) override
    {
        com::Variant caption, level;
        HRESULT hr = com::ReadVariant(stream, &caption);
        if (SUCCEEDED(hr))
            hr = com::ReadVariant(stream, &level);
        if (SUCCEEDED(hr) && (caption.vt != VT_BSTR || level.vt != VT_I4))
            hr = E_FAIL;
        if (FAILED(hr))
            return hr;
        caption_ = com::Bstr::Copy(caption.bstrVal);
        level_ = level.lVal;
        dirty_ = false;
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override
    {
        com::Variant caption;
        caption.vt = VT_BSTR;
        caption.bstrVal = caption_.CopyOut();
        HRESULT hr = com::WriteVariant(stream, caption);
        if (SUCCEEDED(hr))
            hr = com::WriteVariant(stream, com::Variant::I4(level_));
        if (SUCCEEDED(hr) && clearDirty)
            dirty_ = false;
        return hr;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override
    {
        if (!size)
            return E_POINTER;
        // For a caption "Globe" of 5 characters, this gives 2 + 4 + 10 + 2 + 4 = 22 bytes.
        size->QuadPart = 2 + 4 + caption_.Length() * 2 + 2 + 4;
        return S_OK;
    }
    // Presetting vt asks the bag for those types, so a bag holding the level as the text "7" still
    // yields a long. A missing property fails before either member changes; the empty-bag test
    // expects E_INVALIDARG.
    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override
    {
        if (!bag)
            return E_POINTER;
        com::Variant caption, level;
        caption.vt = VT_BSTR;
        level.vt = VT_I4;
        HRESULT hr = bag->Read(u"Caption", &caption, log);
        if (SUCCEEDED(hr))
            hr = bag->Read(u"Level", &level, log);
        if (FAILED(hr))
            return hr;
        caption_ = com::Bstr::Copy(caption.bstrVal);
        level_ = level.lVal;
        return S_OK;
    }
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL) override
    {
        if (!bag)
            return E_POINTER;
        com::Variant caption;
        caption.vt = VT_BSTR;
        caption.bstrVal = caption_.CopyOut();
        com::Variant level = com::Variant::I4(level_);
        HRESULT hr = bag->Write(u"Caption", &caption);
        if (SUCCEEDED(hr))
            hr = bag->Write(u"Level", &level);
        if (SUCCEEDED(hr) && clearDirty)
            dirty_ = false;
        return hr;
    }

    // Built once, on first use. Caption has DISPID 0, the default member, so converting the object
    // itself to text yields the caption. Parameter names resolve to their positions (factor is 1),
    // and upper is coerced to VT_BOOL before the call.
    static const com::DispatchTable<Widget>& Table()
    {
        static const com::DispatchTable<Widget> table = [] {
            com::DispatchTable<Widget> t;
            t.PropGet(DISPID_WIDGET_CAPTION, "Caption", &ITestWidget::get_Caption)
                .PropPut(DISPID_WIDGET_CAPTION, "Caption", &ITestWidget::put_Caption)
                .PropGet(DISPID_WIDGET_LEVEL, "Level", &ITestWidget::get_Level)
                .PropPut(DISPID_WIDGET_LEVEL, "Level", &ITestWidget::put_Level)
                .Method(DISPID_WIDGET_DESCRIBE, "Describe", &ITestWidget::Describe,
                        {com::DispParam("count"), com::DispParam("factor"), com::DispParam("upper", VT_BOOL),
                         com::DispParam::Optional("suffix")});
            return t;
        }();
        return table;
    }

private:
    com::ConnectionPoint events_;
    com::ConnectionPoint notify_;
    com::Bstr caption_;
    LONG level_ = 0;
    bool dirty_ = false;
};

} // namespace

extern "C" HRESULT WidgetCreate(IUnknown* outer, REFIID riid, void** out)
{
    return Widget::Create<Widget>(outer, riid, out);
}

// Emits the exported entry points for g_module. The tests find DllGetClassObject and
// DllRegisterServer, and no DllInstall.
COM_SERVER_EXPORTS(g_module)
