/*
 * A test-side container for an OLE control. ContainerSite answers ambient-property gets from a map
 * filled by SetAmbient and records UI-activation and focus callbacks as text notices;
 * RecordingAdviseSink keeps and counts notices of its own; RecordingSink records the DISPID of
 * each event dispatch it receives. FindEventInterface reads the control's class type info to find
 * its default source interface, and AdviseSink and AdviseTo connect a sink to that interface
 * through the control's connection point container. Embed runs the embedding order: it sets the
 * client site before or after loading, as the control's misc status asks, then loads from a
 * property bag or calls InitNew, then activates in place.
 */
#include "platform/atl/container_site.h"

#include "platform/atl/ole_control.h"
#include "platform/com/typeinfo.h"

#include <algorithm>

namespace atl {

// The object starts with the single reference that the returned pointer adopts. A plain new throws
// on allocation failure rather than returning null.
com::ComPtr<ContainerSite> ContainerSite::Make()
{
    auto* site = new ContainerSite;
    site->InnerAddRef();
    return com::ComPtr<ContainerSite>::Adopt(site);
}

// Setting an id a second time replaces its earlier value.
void ContainerSite::SetAmbient(DISPID id, com::Variant value) { ambients_[id] = std::move(value); }

// Reports no type info, so callers must already know the ambient DISPIDs.
HRESULT ContainerSite::GetTypeInfoCount(UINT* n)
{
    if (!n)
        return E_POINTER;
    *n = 0;
    return S_OK;
}

// Only property gets are answered. A method call, a put, or an id never set returns
// DISP_E_MEMBERNOTFOUND. A null result still returns S_OK, so a caller can test whether an ambient
// exists.
HRESULT ContainerSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*)
{
    if (!(flags & DISPATCH_PROPERTYGET))
        return DISP_E_MEMBERNOTFOUND;
    auto it = ambients_.find(id);
    if (it == ambients_.end())
        return DISP_E_MEMBERNOTFOUND;
    if (!result)
        return S_OK;
    return VariantCopy(result, &it->second);
}

// notices keeps every notice in arrival order, and onNotice, if set, sees each one as it happens.
void ContainerSite::Notice(std::string text)
{
    notices.push_back(text);
    if (onNotice)
        onNotice(text);
}

HRESULT ContainerSite::OnUIActivate()
{
    Notice("OnUIActivate");
    return S_OK;
}

HRESULT ContainerSite::OnUIDeactivate(BOOL)
{
    Notice("OnUIDeactivate");
    return S_OK;
}

HRESULT ContainerSite::OnFocus(BOOL gotFocus)
{
    Notice(gotFocus ? "OnFocus(1)" : "OnFocus(0)");
    return S_OK;
}

com::ComPtr<RecordingAdviseSink> RecordingAdviseSink::Make(std::function<void(const std::string&)> onNotice)
{
    auto* sink = new RecordingAdviseSink(std::move(onNotice));
    sink->InnerAddRef();
    return com::ComPtr<RecordingAdviseSink>::Adopt(sink);
}

void RecordingAdviseSink::Notice(std::string text)
{
    notices.push_back(text);
    if (onNotice_)
        onNotice_(text);
}

// Counts exact whole-string matches only, so "OnFocus" matches neither "OnFocus(1)" nor
// "OnFocus(0)".
size_t RecordingAdviseSink::Count(const std::string& name) const
{
    return size_t(std::count(notices.begin(), notices.end(), name));
}

// Returns the first implemented interface that is flagged both default and source. It returns
// IID_NULL when there is no class info, when the type is not a coclass (its cImplTypes is treated
// as 0), or when no such interface resolves. For example, an entry flagged FSOURCE alone is
// skipped.
IID FindEventInterface(IUnknown* control)
{
    auto info = control ? com::ComPtr<IUnknown>(control).As<IProvideClassInfo>() : com::ComPtr<IProvideClassInfo>();
    com::ComPtr<ITypeInfo> coclass;
    if (!info || FAILED(info->GetClassInfo(coclass.Receive())) || !coclass)
        return IID_NULL;
    TYPEATTR* attr = nullptr;
    if (FAILED(coclass->GetTypeAttr(&attr)) || !attr)
        return IID_NULL;
    // The count is copied out because the TYPEATTR is released before the loop.
    const WORD implemented = attr->typekind == TKIND_COCLASS ? attr->cImplTypes : 0;
    coclass->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < implemented; ++i) {
        INT flags = 0;
        HREFTYPE ref = 0;
        com::ComPtr<ITypeInfo> events;
        if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
            (flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE) ||
            FAILED(coclass->GetRefTypeOfImplType(i, &ref)) || FAILED(coclass->GetRefTypeInfo(ref, events.Receive())) ||
            !events)
            continue;
        TYPEATTR* eventAttr = nullptr;
        if (FAILED(events->GetTypeAttr(&eventAttr)) || !eventAttr)
            continue;
        // The guid is copied before its TYPEATTR is released.
        const IID iid = eventAttr->guid;
        events->ReleaseTypeAttr(eventAttr);
        return iid;
    }
    return IID_NULL;
}

HRESULT Embed(IUnknown* control, IOleClientSite* site, IPropertyBag* bag, IErrorLog* log, HWND parent,
              const RECT& position)
{
    if (!control)
        return E_POINTER;
    com::ComPtr<IOleObject> object = com::ComPtr<IUnknown>(control).As<IOleObject>();
    if (!object)
        return E_NOINTERFACE;
    DWORD misc = 0;
    object->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // The control's misc status decides whether the site is set before or after the load.
    bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
    HRESULT hr = S_OK;
    if (siteFirst)
        hr = object->SetClientSite(site);
    HRESULT loaded = S_OK;
    if (SUCCEEDED(hr)) {
        com::ComPtr<IPersistPropertyBag> bagPersist = com::ComPtr<IUnknown>(control).As<IPersistPropertyBag>();
        // With no bag, or with a control lacking IPersistPropertyBag, InitNew is called if
        // available. A bag that could not be used is reported as E_NOINTERFACE, but activation
        // still goes ahead.
        if (bag && bagPersist) {
            loaded = bagPersist->Load(bag, log);
        } else {
            if (com::ComPtr<IPersistStreamInit> init = com::ComPtr<IUnknown>(control).As<IPersistStreamInit>())
                init->InitNew();
            if (bag)
                loaded = E_NOINTERFACE;
        }
    }
    if (SUCCEEDED(hr) && !siteFirst)
        hr = object->SetClientSite(site);
    if (SUCCEEDED(hr))
        hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, parent, &position);
    // A failure from setting the site or from DoVerb takes precedence. Otherwise the load result
    // is returned: Load E_FAIL followed by DoVerb S_OK gives E_FAIL.
    return FAILED(hr) ? hr : loaded;
}

com::ComPtr<RecordingSink> RecordingSink::Make(REFIID events, std::function<void(DISPID)> onEvent)
{
    auto* sink = new RecordingSink(events, std::move(onEvent));
    sink->InnerAddRef();
    return com::ComPtr<RecordingSink>::Adopt(sink);
}

RecordingSink::RecordingSink(REFIID events, std::function<void(DISPID)> onEvent)
    : iid_(events), onEvent_(std::move(onEvent))
{}

void* RecordingSink::FindInterface(REFIID riid)
{
    // The connection point asks for its own interface.
    return riid == iid_ ? static_cast<IDispatch*>(this) : nullptr;
}

HRESULT RecordingSink::GetTypeInfoCount(UINT* n)
{
    if (!n)
        return E_POINTER;
    *n = 0;
    return S_OK;
}

// Records every call whatever its flags. lastArgCount is 0 when params is null.
HRESULT RecordingSink::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    events.push_back(id);
    lastFlags = flags;
    lastArgCount = params ? params->cArgs : 0;
    if (onEvent_)
        onEvent_(id);
    return S_OK;
}

// 0 doubles as the failure value: null arguments, no connection point for iid, or a refused
// Advise.
DWORD AdviseTo(IConnectionPointContainer* container, REFIID iid, IUnknown* sink)
{
    if (!container || !sink)
        return 0;
    com::ComPtr<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(iid, point.Receive())) || !point)
        return 0;
    DWORD cookie = 0;
    return SUCCEEDED(point->Advise(sink, &cookie)) ? cookie : 0;
}

DWORD AdviseSink(IUnknown* object, REFIID iid, IUnknown* sink)
{
    com::ComPtr<IConnectionPointContainer> container =
        object ? com::ComPtr<IUnknown>(object).As<IConnectionPointContainer>()
               : com::ComPtr<IConnectionPointContainer>();
    return AdviseTo(container.Get(), iid, sink);
}

} // namespace atl
