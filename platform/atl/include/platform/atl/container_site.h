// The container side, for programs and tests that host a control: a client site whose IDispatch
// answers ambient properties from a table and which records what the control tells it of its focus
// and activation, the embedding sequence, a sink that records events and one that records advise
// notices.
#pragma once

#include "platform/com/connection.h"
#include "platform/com/ole.h"
#include "platform/com/stream.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace atl {

class ContainerSite final : public com::Object<IOleClientSite, IDispatch, IOleInPlaceSite, IOleControlSite> {
public:
    static com::ComPtr<ContainerSite> Make();

    // What the control told the site, in order: "OnFocus(1)", "OnFocus(0)", "OnUIActivate",
    // "OnUIDeactivate"; `onNotice` (when set) hears each as it comes.
    std::vector<std::string> notices;
    std::function<void(const std::string&)> onNotice;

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

    // IOleInPlaceSite: activation is always allowed; UI activation is recorded.
    HRESULT GetWindow(HWND*) override { return E_NOTIMPL; }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override { return S_OK; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override;
    HRESULT GetWindowContext(void**, void**, RECT*, RECT*, void*) override { return E_NOTIMPL; }
    HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT OnUIDeactivate(BOOL) override;
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT OnPosRectChange(const RECT*) override { return S_OK; }

    // IOleControlSite: focus changes are recorded.
    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT GetExtendedControl(IDispatch**) override { return E_NOTIMPL; }
    HRESULT TransformCoords(POINTL*, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    HRESULT OnFocus(BOOL gotFocus) override;
    HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }

private:
    ContainerSite() = default;
    void Notice(std::string text);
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

// An advise sink that records what it hears, in order: "OnDataChange", "OnViewChange", "OnRename",
// "OnSave", "OnClose"; `onNotice` (when set) hears each as it comes.
class RecordingAdviseSink final : public com::Object<IAdviseSink> {
public:
    static com::ComPtr<RecordingAdviseSink> Make(std::function<void(const std::string&)> onNotice = {});

    void OnDataChange(FORMATETC*, STGMEDIUM*) override { Notice("OnDataChange"); }
    void OnViewChange(DWORD, LONG) override { Notice("OnViewChange"); }
    void OnRename(IMoniker*) override { Notice("OnRename"); }
    void OnSave() override { Notice("OnSave"); }
    void OnClose() override { Notice("OnClose"); }

    std::vector<std::string> notices;
    // How many of `notices` are `name`.
    size_t Count(const std::string& name) const;

private:
    explicit RecordingAdviseSink(std::function<void(const std::string&)> onNotice) : onNotice_(std::move(onNotice)) {}
    void Notice(std::string text);
    std::function<void(const std::string&)> onNotice_;
};

// Finds the default event interface of `control` as a container does: the class's type information
// from IProvideClassInfo, its implemented type marked default and source, that type's GUID.
// IID_NULL when any step fails.
IID FindEventInterface(IUnknown* control);

// Advises `sink` to the point of `object` for `iid`: the cookie, 0 when that fails.
DWORD AdviseSink(IUnknown* object, REFIID iid, IUnknown* sink);

} // namespace atl
