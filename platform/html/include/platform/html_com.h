// The browser's object-model face: the interfaces through which a framework's HTML view and the
// programs reach the browser, its documents and its host UI handler. Only the members the programs
// call are declared.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/stream.h"
#include "platform/winuser.h"

// ExecWB commands and options.
enum OLECMDID { OLECMDID_PRINT = 6, OLECMDID_COPY = 12, OLECMDID_SELECTALL = 17 };
enum OLECMDEXECOPT {
    OLECMDEXECOPT_DODEFAULT = 0,
    OLECMDEXECOPT_PROMPTUSER = 1,
    OLECMDEXECOPT_DONTPROMPTUSER = 2,
};

// The browser.
struct IWebBrowser2 : IDispatch {
    static constexpr IID kIID = com::Guid("{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}");
    using Base = IDispatch;
    // URL (VT_BSTR); flags (VT_I4); target frame (VT_BSTR); posted data (VT_ARRAY | VT_UI1 is not
    // carried: a VT_BSTR of raw bytes); headers (VT_BSTR). Missing arguments may be null or VT_EMPTY.
    virtual HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                              VARIANT* headers) = 0;
    // The current top-level document (null before the first one).
    virtual HRESULT get_Document(IDispatch** document) = 0;
    virtual HRESULT get_LocationURL(BSTR* url) = 0;
    virtual HRESULT get_Busy(VARIANT_BOOL* busy) = 0;
    virtual HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out) = 0;

protected:
    ~IWebBrowser2() = default;
};

// A document: its script's global object.
struct IHTMLDocument2 : IDispatch {
    static constexpr IID kIID = com::Guid("{332C4425-26CB-11D0-B483-00C04FD90119}");
    using Base = IDispatch;
    // The script's globals: GetIDsOfNames finds a global by name, Invoke with DISPATCH_PROPERTYGET
    // gives its value (a function is an object whose default member calls it).
    virtual HRESULT get_Script(IDispatch** script) = 0;

protected:
    ~IHTMLDocument2() = default;
};

constexpr DWORD DOCHOSTUIFLAG_NO3DBORDER = 0x4;
constexpr DWORD DOCHOSTUIDBLCLK_DEFAULT = 0;

struct DOCHOSTUIINFO {
    ULONG cbSize = sizeof(DOCHOSTUIINFO);
    DWORD dwFlags = 0;
    DWORD dwDoubleClick = 0;
    LPOLESTR pchHostCss = nullptr;
    LPOLESTR pchHostNS = nullptr;
};

// What the hosting program answers about the browser's user interface.
struct IDocHostUIHandler : IUnknown {
    static constexpr IID kIID = com::Guid("{BD3F23C0-D43E-11CF-893B-00AA00BDCE1A}");
    // S_OK: the host showed (or suppressed) the menu; S_FALSE: the browser's own.
    virtual HRESULT ShowContextMenu(DWORD id, POINT* point, IUnknown* commandTarget, IDispatch* object) = 0;
    virtual HRESULT GetHostInfo(DOCHOSTUIINFO* info) = 0;
    virtual HRESULT ShowUI(DWORD id, IUnknown* activeObject, IUnknown* commandTarget, IUnknown* frame,
                           IUnknown* document) = 0;
    virtual HRESULT HideUI() = 0;
    virtual HRESULT UpdateUI() = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, IUnknown* window, BOOL frameWindow) = 0;
    // S_OK: the host took the key; S_FALSE: it goes on to the browser.
    virtual HRESULT TranslateAccelerator(MSG* msg, const GUID* group, DWORD commandId) = 0;
    virtual HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD reserved) = 0;
    virtual HRESULT GetDropTarget(IUnknown* dropTarget, IUnknown** replacement) = 0;
    // window.external, with a reference for the caller.
    virtual HRESULT GetExternal(IDispatch** external) = 0;
    virtual HRESULT TranslateUrl(DWORD translate, LPOLESTR url, LPOLESTR* translated) = 0;
    virtual HRESULT FilterDataObject(IUnknown* object, IUnknown** replacement) = 0;

protected:
    ~IDocHostUIHandler() = default;
};

inline constexpr IID IID_IWebBrowser2 = IWebBrowser2::kIID;
inline constexpr IID IID_IHTMLDocument2 = IHTMLDocument2::kIID;
inline constexpr IID IID_IDocHostUIHandler = IDocHostUIHandler::kIID;
