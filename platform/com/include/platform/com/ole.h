// Interfaces between an embeddable control and its container that script hosts and containers ask
// for beyond the automation ones: safety options, class information and property pages.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/wingdi.h" // HWND

constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;

struct IObjectSafety : IUnknown {
    static constexpr IID kIID = com::Guid("{CB5BDC81-93C1-11CF-8F20-00805F2CD064}");
    virtual HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) = 0;

protected:
    ~IObjectSafety() = default;
};

struct IProvideClassInfo : IUnknown {
    static constexpr IID kIID = com::Guid("{B196B283-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;

protected:
    ~IProvideClassInfo() = default;
};

constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr IID kIID = com::Guid("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}");
    using Base = IProvideClassInfo;
    // GUIDKIND_DEFAULT_SOURCE_DISP_IID: the event interface the object fires through.
    virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;

protected:
    ~IProvideClassInfo2() = default;
};

struct CAUUID {
    ULONG cElems = 0;
    GUID* pElems = nullptr; // CoTaskMemAlloc'ed; the caller frees it
};

struct ISpecifyPropertyPages : IUnknown {
    static constexpr IID kIID = com::Guid("{B196B28B-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetPages(CAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

inline constexpr IID IID_IObjectSafety = IObjectSafety::kIID;
inline constexpr IID IID_IProvideClassInfo2 = IProvideClassInfo2::kIID;
inline constexpr IID IID_ISpecifyPropertyPages = ISpecifyPropertyPages::kIID;
inline constexpr CLSID CLSID_StockFontPage = com::Guid("{7EBDAAE0-8120-11CF-899F-00AA00688B10}");
inline constexpr CLSID CLSID_StockColorPage = com::Guid("{7EBDAAE1-8120-11CF-899F-00AA00688B10}");

// Embedding: the container's site for an object and the object's side of it.
struct IMoniker;
struct IOleContainer;
struct IDataObject;
struct IAdviseSink;
struct IEnumOLEVERB;
struct IEnumSTATDATA;
struct MSG;
struct LOGPALETTE;

struct SIZEL {
    LONG cx = 0;
    LONG cy = 0;
};

struct IOleClientSite : IUnknown {
    static constexpr IID kIID = com::Guid("{00000118-0000-0000-C000-000000000046}");
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT GetContainer(IOleContainer** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;

protected:
    ~IOleClientSite() = default;
};

constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr HRESULT OLEOBJ_S_INVALIDVERB = 0x00040180;
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;

struct IOleObject : IUnknown {
    static constexpr IID kIID = com::Guid("{00000112-0000-0000-C000-000000000046}");
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR app, LPCOLESTR object) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
    virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** data) = 0;
    virtual HRESULT DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent, const RECT* pos) = 0;
    virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    virtual HRESULT GetUserType(DWORD form, LPOLESTR* type) = 0;
    virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** advise) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;

protected:
    ~IOleObject() = default;
};

inline constexpr IID IID_IOleClientSite = IOleClientSite::kIID;
inline constexpr IID IID_IOleObject = IOleObject::kIID;
