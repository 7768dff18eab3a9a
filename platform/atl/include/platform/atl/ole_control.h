// The embedding interfaces a full window control offers its container, written once for every
// control. Each part derives from its interface and calls back into the control class T, which
// provides:
//   HWND Window() const;                       the control's window while in-place active, else null
//   void DrawContent(HDC dc, const RECT& bounds);  what OnDraw paints (ControlWindow)
//   HRESULT ActivateInPlace(HWND parent, const RECT& position);   creates the window
//   void DeactivateInPlace();                  destroys it; the object stays usable
//   atl::Extent& ControlExtent();              the extent in HIMETRIC
//   static constexpr DWORD kMiscStatus, kViewStatus;
// and the interfaces IOleObject, IPersistStreamInit, IConnectionPointContainer and IProvideClassInfo2.
// Members no container of ours needs answer E_NOTIMPL.
#pragma once

#include "platform/atl/property_map.h"
#include "platform/com/connection.h"
#include "platform/com/ole.h"
#include "platform/com/storage.h"
#include "platform/gdi_guards.h"
#include "platform/winuser.h"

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
    HRESULT SetAdvise(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
    HRESULT GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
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

protected:
    ~ViewObjectImpl() = default;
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
        static_cast<T*>(this)->DeactivateInPlace();
        return S_OK;
    }
    HRESULT UIDeactivate() override { return S_OK; }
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

class OleControlImpl : public IOleControl {
public:
    HRESULT GetControlInfo(void*) override { return E_NOTIMPL; }
    HRESULT OnMnemonic(MSG*) override { return E_NOTIMPL; }
    HRESULT OnAmbientPropertyChange(DISPID) override { return E_NOTIMPL; }
    HRESULT FreezeEvents(BOOL) override { return E_NOTIMPL; }

protected:
    ~OleControlImpl() = default;
};

class DataObjectImpl : public IDataObject {
public:
    HRESULT GetData(void*, void*) override { return E_NOTIMPL; }
    HRESULT GetDataHere(void*, void*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(void*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(void*, void*) override { return E_NOTIMPL; }
    HRESULT SetData(void*, void*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, void**) override { return E_NOTIMPL; }
    HRESULT DAdvise(void*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

protected:
    ~DataObjectImpl() = default;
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
        return persist->Save(stream.Get(), TRUE);
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

protected:
    ~PersistStorageImpl() = default;
};

// IOleObject for a control without ambients of its own: the site, the activating verbs, Close, the
// extent and the misc status. T additionally provides GetClassID (IPersist).
template <class T> class OleObjectImpl : public IOleObject {
public:
    HRESULT SetClientSite(IOleClientSite* site) override
    {
        site_ = com::ComPtr<IOleClientSite>(site);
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
        static_cast<T*>(this)->DeactivateInPlace();
        return S_OK;
    }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    // The activating verbs create the window as a child of `parent` over `position`, or show and move
    // the one there is; hide hides it. Other verbs: OLEOBJ_S_INVALIDVERB.
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND parent, const RECT* position) override
    {
        T* self = static_cast<T*>(this);
        switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_UIACTIVATE:
        case OLEIVERB_INPLACEACTIVATE:
            if (HWND hwnd = self->Window()) {
                ShowWindow(hwnd, SW_SHOW);
                if (position)
                    SetWindowPos(hwnd, nullptr, position->left, position->top, position->right - position->left,
                                 position->bottom - position->top, SWP_NOZORDER | SWP_NOACTIVATE);
                return S_OK;
            }
            if (!parent || !position)
                return E_INVALIDARG;
            return self->ActivateInPlace(parent, *position);
        case OLEIVERB_HIDE:
            if (HWND hwnd = self->Window())
                ShowWindow(hwnd, SW_HIDE);
            return S_OK;
        default:
            return OLEOBJ_S_INVALIDVERB;
        }
    }
    HRESULT EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* clsid) override
    {
        return static_cast<IPersistStreamInit*>(static_cast<T*>(this))->GetClassID(clsid);
    }
    HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override
    {
        if (!size)
            return E_POINTER;
        if (aspect != DVASPECT_CONTENT)
            return E_FAIL;
        Extent& e = static_cast<T*>(this)->ControlExtent();
        e.cx = size->cx;
        e.cy = size->cy;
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
    HRESULT Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override
    {
        if (!status)
            return E_POINTER;
        *status = T::kMiscStatus;
        return S_OK;
    }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

protected:
    ~OleObjectImpl() = default;
    com::ComPtr<IOleClientSite> site_;
};

} // namespace atl
