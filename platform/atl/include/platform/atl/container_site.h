// The container side, for programs and tests that host a control: a client site whose IDispatch
// answers ambient properties from a table, the embedding sequence, and a sink that records events.
#pragma once

#include "platform/com/connection.h"
#include "platform/com/ole.h"
#include "platform/com/stream.h"

#include <functional>
#include <map>
#include <vector>

namespace atl {

class ContainerSite final : public com::Object<IOleClientSite, IDispatch> {
public:
    static com::ComPtr<ContainerSite> Make();

    // An ambient the site answers; one not set answers DISP_E_MEMBERNOTFOUND.
    void SetAmbient(DISPID id, com::Variant value);

    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    HRESULT GetTypeInfoCount(UINT* n) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override;

private:
    ContainerSite() = default;
    std::map<DISPID, com::Variant> ambients_;
};

// Embeds `control` as a container does: the site before the saved properties when the control's misc
// status asks for it (OLEMISC_SETCLIENTSITEFIRST), after them otherwise; the properties from `bag`
// through IPersistPropertyBag when both are there, else InitNew; then in-place activation in `parent`
// over `position`. Returns the first failure (a control without IPersistPropertyBag given a bag:
// E_NOINTERFACE, after activation, so the caller can put the properties by name instead).
HRESULT Embed(IUnknown* control, IOleClientSite* site, IPropertyBag* bag, IErrorLog* log, HWND parent,
              const RECT& position);

// An event sink for one dispinterface: records each event's DISPID and calls `onEvent` (which may
// release the control).
class RecordingSink final : public com::Object<IDispatch> {
public:
    static com::ComPtr<RecordingSink> Make(REFIID events, std::function<void(DISPID)> onEvent = {});

    HRESULT GetTypeInfoCount(UINT* n) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override;

    std::vector<DISPID> events;
    // The flags and argument count of the last call, for callers that check how events are fired.
    WORD lastFlags = 0;
    UINT lastArgCount = 0;

private:
    RecordingSink(REFIID events, std::function<void(DISPID)> onEvent);
    void* FindInterface(REFIID riid) override;

    IID iid_;
    std::function<void(DISPID)> onEvent_;
};

// Advises `sink` to the point of `object` for `iid`: the cookie, 0 when that fails.
DWORD AdviseSink(IUnknown* object, REFIID iid, IUnknown* sink);

} // namespace atl
