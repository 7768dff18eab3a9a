// The embedding interfaces a full window control offers its container, written once for every
// control. Each part derives from its interface and calls back into the control class T, which
// derives from ControlWindow and provides:
//   void DrawContent(HDC dc, const RECT& bounds);  what OnDraw paints (ControlWindow)
//   HRESULT ActivateInPlace(HWND parent, const RECT& position);   creates the window
//   void DeactivateInPlace();                  destroys it; the object stays usable
//   atl::Extent& ControlExtent();              the extent in HIMETRIC
//   static constexpr DWORD kMiscStatus, kViewStatus;
//   static constexpr const char16_t* kUserType;   the class's name for users ("ZeqView Class")
// and the interfaces IOleObject, IPersistStreamInit, IConnectionPointContainer and IProvideClassInfo2.
// Optional hooks: void OnClientSite(IOleClientSite*) after the site is set (ambients are read there),
// void OnAmbientChanged(DISPID) when the container says an ambient changed (DISPID_UNKNOWN: any),
// void OnExtentChanged() after a new extent.
// Members no container of ours needs answer E_NOTIMPL.
#pragma once

#include "platform/atl/advise_list.h"
#include "platform/atl/control_window.h"
#include "platform/atl/property_map.h"
#include "platform/com/connection.h"
#include "platform/com/ole.h"
#include "platform/com/storage.h"
#include "platform/gdi_guards.h"
#include "platform/winuser.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace atl {

template <class T> class ViewObjectImpl : public IViewObjectEx {
public:
    // The content only, drawn by the control's own OnDraw into the given device context and bounds.
    HRESULT Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawDC, const RECTL* bounds, const RECTL*,
                 ContinueDrawing, ULONG_PTR) override
    {
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        if (!drawDC || !bounds)
            return E_INVALIDARG;
        RECT r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        // The control paints its window's worth of content: the container's bounds clip it, and the
        // clip box the device context had is given back afterwards.
        gdi::ClipSaver savedClip(drawDC);
        RECT clip = r;
        if (savedClip.HadClip())
            IntersectRect(&clip, &savedClip.Box(), &r);
        {
            gdi::OwnedRegion region(CreateRectRgnIndirect(&clip));
            SelectClipRgn(drawDC, region.Get());
        }
        static_cast<T*>(this)->DrawContent(drawDC, r);
        return S_OK;
    }
    HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
    // One view sink: a new one replaces the last, null removes it.
    HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override
    {
        viewSink_ = com::ComPtr<IAdviseSink>(sink);
        viewAspects_ = aspects;
        viewFlags_ = flags;
        return S_OK;
    }
    HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override
    {
        if (aspects)
            *aspects = viewAspects_;
        if (flags)
            *flags = viewFlags_;
        if (sink) {
            *sink = viewSink_.Get();
            if (*sink)
                (*sink)->AddRef();
        }
        return S_OK;
    }
    HRESULT GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size) override
    {
        if (!size)
            return E_POINTER;
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        const Extent& e = static_cast<T*>(this)->ControlExtent();
        size->cx = e.cx;
        size->cy = e.cy;
        return S_OK;
    }
    HRESULT GetRect(DWORD, RECTL*) override { return E_NOTIMPL; }
    HRESULT GetViewStatus(DWORD* status) override
    {
        if (!status)
            return E_POINTER;
        *status = T::kViewStatus;
        return S_OK;
    }
    HRESULT QueryHitPoint(DWORD, const RECT*, POINT, LONG, DWORD*) override { return E_NOTIMPL; }
    HRESULT QueryHitRect(DWORD, const RECT*, const RECT*, LONG, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, void*, SIZEL*) override { return E_NOTIMPL; }

    // The control's picture changed: an in-place active control repaints its window; one that is
    // not tells the view sink, whose container draws it through Draw.
    void FireViewChange()
    {
        if (HWND hwnd = static_cast<T*>(this)->Window()) {
            InvalidateRect(hwnd, nullptr, FALSE);
            return;
        }
        if (viewSink_ && (viewAspects_ & DVASPECT_CONTENT)) {
            com::ComPtr<IAdviseSink> sink = viewSink_; // the sink may replace itself
            sink->OnViewChange(DVASPECT_CONTENT, -1);
        }
    }

protected:
    ~ViewObjectImpl() = default;

private:
    com::ComPtr<IAdviseSink> viewSink_;
    DWORD viewAspects_ = 0;
    DWORD viewFlags_ = 0;
};

template <class T> HRESULT WindowOf(const T* control, HWND* hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = control->Window();
    return *hwnd ? S_OK : E_FAIL;
}

template <class T> class InPlaceObjectImpl : public IOleInPlaceObjectWindowless {
public:
    HRESULT GetWindow(HWND* hwnd) override { return WindowOf(static_cast<T*>(this), hwnd); }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override
    {
        static_cast<T*>(this)->DeactivateUI();
        static_cast<T*>(this)->DeactivateInPlace();
        return S_OK;
    }
    HRESULT UIDeactivate() override
    {
        static_cast<T*>(this)->DeactivateUI();
        return S_OK;
    }
    HRESULT SetObjectRects(const RECT* position, const RECT*) override
    {
        if (!position)
            return E_POINTER;
        if (HWND hwnd = static_cast<T*>(this)->Window())
            SetWindowPos(hwnd, nullptr, position->left, position->top, position->right - position->left,
                         position->bottom - position->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    // Window-only: messages reach the control through its own window.
    HRESULT OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return E_NOTIMPL; }
    HRESULT GetDropTarget(void**) override { return E_NOTIMPL; }

protected:
    ~InPlaceObjectImpl() = default;
};

template <class T> class InPlaceActiveObjectImpl : public IOleInPlaceActiveObject {
public:
    HRESULT GetWindow(HWND* hwnd) override { return WindowOf(static_cast<T*>(this), hwnd); }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*) override { return E_NOTIMPL; }
    HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT ResizeBorder(const RECT*, void*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }

protected:
    ~InPlaceActiveObjectImpl() = default;
};

// IOleControl: no mnemonics; ambient changes go to the control's OnAmbientChanged hook; events
// are dropped while frozen (FreezeEvents(TRUE) counts up, FALSE down; an event fired while the
// count is above 0 reaches no sink and is not sent later).
template <class T> class OleControlImpl : public IOleControl {
public:
    HRESULT GetControlInfo(CONTROLINFO* info) override
    {
        if (!info)
            return E_POINTER;
        info->hAccel = nullptr;
        info->cAccel = 0;
        info->dwFlags = 0;
        return S_OK;
    }
    HRESULT OnMnemonic(MSG*) override { return S_OK; }
    HRESULT OnAmbientPropertyChange(DISPID id) override
    {
        if constexpr (requires(T& t) { t.OnAmbientChanged(id); })
            static_cast<T*>(this)->OnAmbientChanged(id);
        return S_OK;
    }
    HRESULT FreezeEvents(BOOL freeze) override
    {
        if (freeze)
            ++frozen_;
        else if (frozen_ > 0)
            --frozen_;
        return S_OK;
    }
    bool EventsFrozen() const { return frozen_ > 0; }

protected:
    ~OleControlImpl() = default;

private:
    int frozen_ = 0;
};

// IDataObject: no data formats of its own, but data advise sinks, told when a persisted property
// changes (FireDataChange).
class DataObjectImpl : public IDataObject {
public:
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, void**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override
    {
        return dataSinks_.Add(sink, format, flags, connection);
    }
    HRESULT DUnadvise(DWORD connection) override { return dataSinks_.Remove(connection); }
    HRESULT EnumDAdvise(IEnumSTATDATA** out) override { return dataSinks_.Enumerate(out); }

    void FireDataChange() { dataSinks_.SendOnDataChange(); }

protected:
    ~DataObjectImpl() = default;

private:
    AdviseList dataSinks_;
};

// Advises `sink` to the object's point for `iid`; 0 when the object has no such point or the sink
// does not take it.
DWORD AdviseTo(IConnectionPointContainer* container, REFIID iid, IUnknown* sink);

template <class T> class QuickActivateImpl : public IQuickActivate {
public:
    // The site first (the controls ask for it before their properties), then the event sink on the
    // default source point and the notification sink on the IPropertyNotifySink point when the
    // control has one; the control's status comes back.
    HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) override
    {
        if (!container || !control)
            return E_POINTER;
        T* self = static_cast<T*>(this);
        HRESULT hr = static_cast<IOleObject*>(self)->SetClientSite(container->pClientSite);
        if (FAILED(hr))
            return hr;
        *control = QACONTROL();
        control->dwMiscStatus = T::kMiscStatus;
        control->dwViewStatus = T::kViewStatus;
        IID events = IID_NULL;
        auto* points = static_cast<IConnectionPointContainer*>(self);
        if (container->pUnkEventSink &&
            SUCCEEDED(static_cast<IProvideClassInfo2*>(self)->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events)))
            control->dwEventCookie = AdviseTo(points, events, container->pUnkEventSink);
        if (container->pPropertyNotifySink)
            control->dwPropNotifyCookie = AdviseTo(points, IID_IPropertyNotifySink, container->pPropertyNotifySink);
        return S_OK;
    }
    HRESULT SetContentExtent(SIZEL* size) override
    {
        return static_cast<IOleObject*>(static_cast<T*>(this))->SetExtent(DVASPECT_CONTENT, size);
    }
    HRESULT GetContentExtent(SIZEL* size) override
    {
        return static_cast<IOleObject*>(static_cast<T*>(this))->GetExtent(DVASPECT_CONTENT, size);
    }

protected:
    ~QuickActivateImpl() = default;
};

// The name of the one stream a control keeps in a storage: the same bytes as its stream form.
inline constexpr char16_t kContentsStream[] = u"Contents";

template <class T> class PersistStorageImpl : public IPersistStorage {
public:
    HRESULT InitNew(IStorage*) override { return static_cast<IPersistStreamInit*>(static_cast<T*>(this))->InitNew(); }
    HRESULT Load(IStorage* storage) override
    {
        if (!storage)
            return E_POINTER;
        com::ComPtr<IStream> stream;
        HRESULT hr =
            storage->OpenStream(kContentsStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Receive());
        if (FAILED(hr))
            return hr;
        return static_cast<IPersistStreamInit*>(static_cast<T*>(this))->Load(stream.Get());
    }
    HRESULT Save(IStorage* storage, BOOL) override
    {
        if (!storage)
            return E_POINTER;
        auto* persist = static_cast<IPersistStreamInit*>(static_cast<T*>(this));
        com::ComPtr<IStream> stream;
        HRESULT hr = storage->CreateStream(kContentsStream, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                           stream.Receive());
        if (FAILED(hr))
            return hr;
        CLSID clsid;
        if (SUCCEEDED(persist->GetClassID(&clsid)))
            storage->SetClass(clsid);
        hr = persist->Save(stream.Get(), TRUE);
        if (SUCCEEDED(hr))
            static_cast<T*>(this)->SendOnSave();
        return hr;
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

protected:
    ~PersistStorageImpl() = default;
};

// IOleObject: the site (handed on to the control's window, which tells it of focus and activation),
// the activating verbs and their enumerator, Close, the extent, the misc status, the user type and
// the advise sinks that hear of saves, closes and renames. T additionally provides GetClassID
// (IPersist).
template <class T> class OleObjectImpl : public IOleObject {
public:
    HRESULT SetClientSite(IOleClientSite* site) override
    {
        site_ = com::ComPtr<IOleClientSite>(site);
        T* self = static_cast<T*>(this);
        self->SetContainerSite(site);
        if constexpr (requires(T& t) { t.OnClientSite(site); }) {
            if (site)
                self->OnClientSite(site);
        }
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** site) override
    {
        if (!site)
            return E_POINTER;
        *site = site_.Get();
        if (*site)
            (*site)->AddRef();
        return S_OK;
    }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD) override
    {
        T* self = static_cast<T*>(this);
        self->DeactivateUI();
        self->DeactivateInPlace();
        advise_.SendOnClose();
        return S_OK;
    }
    // The object keeps no moniker; its advise sinks hear of the new name.
    HRESULT SetMoniker(DWORD, IMoniker* moniker) override
    {
        advise_.SendOnRename(moniker);
        return S_OK;
    }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    // The activating verbs create the window as a child of `parent` over `position`, or show and move
    // the one there is; UI activation then gives it the focus and tells the site. Hide hides it.
    // Other verbs: OLEOBJ_S_INVALIDVERB.
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND parent, const RECT* position) override
    {
        T* self = static_cast<T*>(this);
        switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_UIACTIVATE:
        case OLEIVERB_INPLACEACTIVATE: {
            HRESULT hr = S_OK;
            if (HWND hwnd = self->Window()) {
                ShowWindow(hwnd, SW_SHOW);
                if (position)
                    SetWindowPos(hwnd, nullptr, position->left, position->top, position->right - position->left,
                                 position->bottom - position->top, SWP_NOZORDER | SWP_NOACTIVATE);
            } else {
                if (!parent || !position)
                    return E_INVALIDARG;
                hr = self->ActivateInPlace(parent, *position);
            }
            if (SUCCEEDED(hr) && verb == OLEIVERB_UIACTIVATE)
                self->ActivateUI();
            return hr;
        }
        case OLEIVERB_HIDE:
            if (HWND hwnd = self->Window())
                ShowWindow(hwnd, SW_HIDE);
            return S_OK;
        default:
            return OLEOBJ_S_INVALIDVERB;
        }
    }
    // The verbs DoVerb answers; the standard verbs have no menu names.
    HRESULT EnumVerbs(IEnumOLEVERB** verbs) override
    {
        static const std::vector<OLEVERB> kVerbs = {
            {OLEIVERB_PRIMARY, nullptr, 0, 0},          {OLEIVERB_SHOW, nullptr, 0, 0},
            {OLEIVERB_HIDE, nullptr, 0, 0},             {OLEIVERB_UIACTIVATE, nullptr, 0, 0},
            {OLEIVERB_INPLACEACTIVATE, nullptr, 0, 0},
        };
        return EnumerateVerbs(kVerbs, verbs);
    }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* clsid) override
    {
        return static_cast<IPersistStreamInit*>(static_cast<T*>(this))->GetClassID(clsid);
    }
    // The class's name for users, in every form (the registry holds no shorter ones).
    HRESULT GetUserType(DWORD form, LPOLESTR* type) override
    {
        if (!type)
            return E_POINTER;
        *type = nullptr;
        if (form < USERCLASSTYPE_FULL || form > USERCLASSTYPE_APPNAME)
            return E_INVALIDARG;
        std::u16string_view name(T::kUserType);
        *type = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
        if (!*type)
            return E_OUTOFMEMORY;
        std::copy(name.begin(), name.end(), *type);
        (*type)[name.size()] = 0;
        return S_OK;
    }
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override
    {
        if (!size)
            return E_POINTER;
        if (aspect != DVASPECT_CONTENT)
            return E_FAIL;
        T* self = static_cast<T*>(this);
        Extent& e = self->ControlExtent();
        const bool changed = e.cx != size->cx || e.cy != size->cy;
        e.cx = size->cx;
        e.cy = size->cy;
        if (changed) {
            if constexpr (requires(T& t) { t.OnExtentChanged(); })
                self->OnExtentChanged();
            self->FireDataChange();
        }
        return S_OK;
    }
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override
    {
        if (!size)
            return E_POINTER;
        if (aspect != DVASPECT_CONTENT)
            return E_FAIL;
        const Extent& e = static_cast<T*>(this)->ControlExtent();
        size->cx = e.cx;
        size->cy = e.cy;
        return S_OK;
    }
    HRESULT Advise(IAdviseSink* sink, DWORD* connection) override { return advise_.Add(sink, nullptr, 0, connection); }
    HRESULT Unadvise(DWORD connection) override { return advise_.Remove(connection); }
    HRESULT EnumAdvise(IEnumSTATDATA** out) override { return advise_.Enumerate(out); }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override
    {
        if (!status)
            return E_POINTER;
        *status = T::kMiscStatus;
        return S_OK;
    }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // The object was saved: its advise sinks hear of it.
    void SendOnSave() { advise_.SendOnSave(); }

protected:
    ~OleObjectImpl() = default;
    com::ComPtr<IOleClientSite> site_;

private:
    AdviseList advise_;
};

} // namespace atl
