// Interfaces between an embeddable control and its container that script hosts and containers ask
// for beyond the automation ones: safety options, class information and property pages.
#pragma once

#include "platform/com/dispatch.h"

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
