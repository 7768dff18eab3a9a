// Interfaces between an embeddable control and its container that script hosts and containers ask
// for beyond the automation ones: safety options, class information and property pages.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/wingdi.h" // HWND

// Bit flags for the supported and enabled masks of IObjectSafety. Each takes its own bit, so a
// caller joins them with OR (both give 0x3) and tests each with AND.
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;

// For the interface named by riid, GetInterfaceSafetyOptions reports which option bits the object
// supports and which are on. SetInterfaceSafetyOptions takes a mask that names the bits to change
// and `enabled` that gives their new values.
struct IObjectSafety : IUnknown {
    static constexpr IID kIID = com::Guid("{CB5BDC81-93C1-11CF-8F20-00805F2CD064}");
    virtual HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) = 0;

protected:
    // A protected non-virtual destructor means no one can delete the object through an interface
    // pointer. Its lifetime ends only through Release; for a com::Object, InnerRelease deletes it
    // when the count falls to 0.
    ~IObjectSafety() = default;
};

struct IProvideClassInfo : IUnknown {
    static constexpr IID kIID = com::Guid("{B196B283-BAB4-101A-B69C-00AA00341D07}");
    // The ITypeInfo handed out is an interface pointer, so by COM convention the caller owns one
    // reference and releases it.
    virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;

protected:
    ~IProvideClassInfo() = default;
};

// The only kind for GetGUID declared here.
constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

// Base names IProvideClassInfo, so com::Object's QueryInterface returns this interface for either
// IID. MatchesInterface walks Base until it reaches IUnknown.
struct IProvideClassInfo2 : IProvideClassInfo {
    static constexpr IID kIID = com::Guid("{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}");
    using Base = IProvideClassInfo;
    // GUIDKIND_DEFAULT_SOURCE_DISP_IID: the event interface the object fires through.
    virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;

protected:
    ~IProvideClassInfo2() = default;
};

// A counted array: cElems GUIDs begin at pElems.
struct CAUUID {
    ULONG cElems = 0;
    GUID* pElems = nullptr; // CoTaskMemAlloc'ed; the caller frees it
};

struct ISpecifyPropertyPages : IUnknown {
    static constexpr IID kIID = com::Guid("{B196B28B-BAB4-101A-B69C-00AA00341D07}");
    // Fills `pages` with the class ids of the object's property pages; the stock page CLSIDs below
    // are values such a list can hold.
    virtual HRESULT GetPages(CAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

// Namespace-scope aliases of each kIID. Code written against the IID_ names and template code that
// reads I::kIID therefore compare the same value.
inline constexpr IID IID_IObjectSafety = IObjectSafety::kIID;
inline constexpr IID IID_IProvideClassInfo2 = IProvideClassInfo2::kIID;
inline constexpr IID IID_ISpecifyPropertyPages = ISpecifyPropertyPages::kIID;
inline constexpr CLSID CLSID_StockFontPage = com::Guid("{7EBDAAE0-8120-11CF-899F-00AA00688B10}");
inline constexpr CLSID CLSID_StockColorPage = com::Guid("{7EBDAAE1-8120-11CF-899F-00AA00688B10}");

// Embedding: the container's site for an object and the object's side of it.
struct IMoniker;
// These and IMoniker are only declared. The interfaces below take nothing but pointers to them, so
// an incomplete type is enough.
struct IOleContainer;
// Declared ahead because IOleObject's InitFromData and GetClipboardData name it before its
// definition further down.
struct IDataObject;
struct MSG;
struct LOGPALETTE;
struct DVTARGETDEVICE;

// A data format a data advise sink asks about. Controls offer no data formats of their own: a
// sink advised for any format hears of every change, with no data.
struct FORMATETC {
    // 0 names no clipboard format. This matches the header's note that a sink advised for any
    // format hears of every change.
    WORD cfFormat = 0;
    DVTARGETDEVICE* ptd = nullptr;
    // Equal to DVASPECT_CONTENT below, so a default FORMATETC asks about the content aspect.
    DWORD dwAspect = 1; // DVASPECT_CONTENT
    LONG lindex = -1;
    DWORD tymed = 0;
};
struct STGMEDIUM {
    DWORD tymed = 0; // TYMED_NULL: no data
    void* data = nullptr;
    IUnknown* pUnkForRelease = nullptr;
};
// A flag for STATDATA::advf and DAdvise's `flags`.
constexpr DWORD ADVF_NODATA = 1;

// What an object tells its container's advise sinks: data and view changes, renames, saves, closes.
struct IAdviseSink : IUnknown {
    static constexpr IID kIID = com::Guid("{0000010F-0000-0000-C000-000000000046}");
    // Every sink method returns void, so the object calling them gets no result back.
    virtual void OnDataChange(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual void OnViewChange(DWORD aspect, LONG index) = 0;
    virtual void OnRename(IMoniker* moniker) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;

protected:
    ~IAdviseSink() = default;
};

// One advise connection, as the enumerators of an object's advise sinks give it (the sink with a
// reference the caller releases).
struct STATDATA {
    // Held by value, so each STATDATA carries its own copy of the format.
    FORMATETC formatetc;
    DWORD advf = 0;
    IAdviseSink* pAdvSink = nullptr;
    // The connection number that Advise returned and that Unadvise takes for this sink.
    DWORD dwConnection = 0;
};
struct IEnumSTATDATA : IUnknown {
    static constexpr IID kIID = com::Guid("{00000105-0000-0000-C000-000000000046}");
    // The usual COM enumerator. Next fills up to `count` items and stores how many in `fetched`.
    // Skip moves past items, Reset starts over, and Clone gives a second enumerator at the same
    // position.
    virtual HRESULT Next(ULONG count, STATDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATDATA** out) = 0;

protected:
    ~IEnumSTATDATA() = default;
};

// A verb an object answers in DoVerb, as its verb enumerator gives it (the name belongs to the
// enumerator's caller, freed with CoTaskMemFree; null for a verb without a menu name).
struct OLEVERB {
    // The number DoVerb takes as `verb`, such as OLEIVERB_PRIMARY (0) or one of the negative verbs
    // below.
    LONG lVerb = 0;
    LPOLESTR lpszVerbName = nullptr;
    DWORD fuFlags = 0;
    DWORD grfAttribs = 0;
};
struct IEnumOLEVERB : IUnknown {
    static constexpr IID kIID = com::Guid("{00000104-0000-0000-C000-000000000046}");
    virtual HRESULT Next(ULONG count, OLEVERB* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumOLEVERB** out) = 0;

protected:
    ~IEnumOLEVERB() = default;
};

// Values for the `form` argument of IOleObject::GetUserType; each picks one name the object
// returns.
constexpr DWORD USERCLASSTYPE_FULL = 1;
constexpr DWORD USERCLASSTYPE_SHORT = 2;
constexpr DWORD USERCLASSTYPE_APPNAME = 3;

// The extent that IOleObject's SetExtent and GetExtent and IQuickActivate's content extent pass,
// as width cx and height cy.
struct SIZEL {
    LONG cx = 0;
    LONG cy = 0;
};

// A point in LONGs; IOleControlSite::TransformCoords takes one as its himetric side.
struct POINTL {
    LONG x = 0;
    LONG y = 0;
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

// Bits ORed into the status from GetMiscStatus and into QACONTROL::dwMiscStatus. For example,
// INSIDEOUT | ACTIVATEWHENVISIBLE = 0x80 | 0x100 = 0x180.
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;
constexpr DWORD DVASPECT_CONTENT = 1;
// The primary verb is 0 and the standard verbs are negative.
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
// Its high bit is clear, so SUCCEEDED is true for it: a DoVerb that returns it has still
// succeeded.
constexpr HRESULT OLEOBJ_S_INVALIDVERB = 0x00040180;
// The values for Close's saveOption.
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;

struct IOleObject : IUnknown {
    static constexpr IID kIID = com::Guid("{00000112-0000-0000-C000-000000000046}");
    // The container gives the object its site here. It reads the site back through GetClientSite.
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
    // Advise stores a connection number in `connection`. Unadvise takes that number back, and
    // EnumAdvise lists the live connections as STATDATA.
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** advise) = 0;
    // Returns the OLEMISC_ bits for `aspect`.
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;

protected:
    ~IOleObject() = default;
};

inline constexpr IID IID_IOleClientSite = IOleClientSite::kIID;
inline constexpr IID IID_IOleObject = IOleObject::kIID;

// In-place activation: the object's window inside the container's.
struct IOleWindow : IUnknown {
    static constexpr IID kIID = com::Guid("{00000114-0000-0000-C000-000000000046}");
    virtual HRESULT GetWindow(HWND* hwnd) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;

protected:
    ~IOleWindow() = default;
};

// Base chains to IOleWindow, so a com::Object that lists this interface also answers IOleWindow's
// IID with it.
struct IOleInPlaceObject : IOleWindow {
    static constexpr IID kIID = com::Guid("{00000113-0000-0000-C000-000000000046}");
    using Base = IOleWindow;
    // Destroys the object's window; the object stays loaded and can be activated again.
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    // Moves the object's window to `position` (client coordinates of the container's window).
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;

protected:
    ~IOleInPlaceObject() = default;
};

// The chain runs to IOleInPlaceObject and then to IOleWindow, so one entry in an object's
// interface list answers all three IIDs.
struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
    static constexpr IID kIID = com::Guid("{1C2056CC-5EF4-101B-8BC8-00AA003E3B29}");
    using Base = IOleInPlaceObject;
    // The container passes window messages in for an object with no window of its own. The
    // message's LRESULT comes back through `result`.
    virtual HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
    virtual HRESULT GetDropTarget(void** target) = 0;

protected:
    ~IOleInPlaceObjectWindowless() = default;
};

// This also derives from IOleWindow. Find checks the list in order, so an object that lists both
// in-place interfaces answers IOleWindow with whichever comes first.
struct IOleInPlaceActiveObject : IOleWindow {
    static constexpr IID kIID = com::Guid("{00000117-0000-0000-C000-000000000046}");
    using Base = IOleWindow;
    virtual HRESULT TranslateAccelerator(MSG* msg) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, void* window, BOOL frame) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;

protected:
    ~IOleInPlaceActiveObject() = default;
};

// An incomplete tag, so HACCEL is an opaque pointer that converts to no other handle type.
struct HACCEL__;
using HACCEL = HACCEL__*;

// A control's keyboard mnemonics: an accelerator table and its entry count.
struct CONTROLINFO {
    // Defaults to the struct's size, so each copy states its own size.
    ULONG cb = sizeof(CONTROLINFO);
    HACCEL hAccel = nullptr;
    // The number of entries in hAccel. A null table with 0 entries gives the control no mnemonics.
    USHORT cAccel = 0;
    DWORD dwFlags = 0;
};

struct IOleControl : IUnknown {
    static constexpr IID kIID = com::Guid("{B196B288-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
    virtual HRESULT OnMnemonic(MSG* msg) = 0;
    // `id` is the DISPID of the ambient property that changed.
    virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
    // TRUE stops the control from firing events and FALSE resumes it.
    virtual HRESULT FreezeEvents(BOOL freeze) = 0;

protected:
    ~IOleControl() = default;
};

struct IDataObject : IUnknown {
    static constexpr IID kIID = com::Guid("{0000010E-0000-0000-C000-000000000046}");
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    // Unlike the typed enumerators above, this returns its enumerator as an untyped void**.
    virtual HRESULT EnumFormatEtc(DWORD direction, void** formats) = 0;
    // Advise connections made here are listed by EnumDAdvise as STATDATA, with `flags` in advf,
    // for example ADVF_NODATA.
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** advise) = 0;

protected:
    ~IDataObject() = default;
};

// Drawing an object into any device context the container gives.
struct RECTL {
    // A rectangle in LONG edges, as Draw's bounds and GetRect use it.
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
using ULONG_PTR = uintptr_t;
constexpr HRESULT DV_E_DVASPECT = MakeHresult(0x8004006B);
using ContinueDrawing = BOOL (*)(ULONG_PTR argument);

struct IViewObject : IUnknown {
    static constexpr IID kIID = com::Guid("{0000010D-0000-0000-C000-000000000046}");
    // DVASPECT_CONTENT into `drawDC` over `bounds` (the device context's logical coordinates).
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target, HDC targetDC, HDC drawDC,
                         const RECTL* bounds, const RECTL* windowBounds, ContinueDrawing proceed,
                         ULONG_PTR argument) = 0;
    virtual HRESULT GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target, HDC targetDC,
                                LOGPALETTE** colours) = 0;
    // `freeze` receives a number that Unfreeze takes back.
    virtual HRESULT Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) = 0;
    virtual HRESULT Unfreeze(DWORD freeze) = 0;
    // The view holds one sink, set here and read back through GetAdvise.
    virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
    virtual HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) = 0;

protected:
    ~IViewObject() = default;
};

struct IViewObject2 : IViewObject {
    static constexpr IID kIID = com::Guid("{00000127-0000-0000-C000-000000000046}");
    using Base = IViewObject;
    // Adds the extent of the view for `aspect` as a SIZEL.
    virtual HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, SIZEL* size) = 0;

protected:
    ~IViewObject2() = default;
};

// Bits for GetViewStatus and QACONTROL::dwViewStatus; OPAQUE | SOLIDBKGND = 3.
constexpr DWORD VIEWSTATUS_OPAQUE = 1;
constexpr DWORD VIEWSTATUS_SOLIDBKGND = 2;

// The chain runs IViewObjectEx to IViewObject2 to IViewObject, so an object that lists only
// IViewObjectEx answers all three IIDs.
struct IViewObjectEx : IViewObject2 {
    static constexpr IID kIID = com::Guid("{3AF24292-0C96-11CE-A0CF-00AA00600AB8}");
    using Base = IViewObject2;
    virtual HRESULT GetRect(DWORD aspect, RECTL* rect) = 0;
    virtual HRESULT GetViewStatus(DWORD* status) = 0;
    virtual HRESULT QueryHitPoint(DWORD aspect, const RECT* bounds, POINT location, LONG closeHint, DWORD* hit) = 0;
    virtual HRESULT QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* location, LONG closeHint,
                                 DWORD* hit) = 0;
    virtual HRESULT GetNaturalExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, HDC targetDC, void* info,
                                     SIZEL* size) = 0;

protected:
    ~IViewObjectEx() = default;
};

// Quick activation: the container hands its site and sinks over in one call.
struct QACONTAINER {
    // Defaults to the struct's size, as QACONTROL::cbSize does.
    ULONG cbSize = sizeof(QACONTAINER);
    IOleClientSite* pClientSite = nullptr;
    IAdviseSink* pAdviseSink = nullptr;
    IUnknown* pPropertyNotifySink = nullptr; // advised to the object's IPropertyNotifySink point
    IUnknown* pUnkEventSink = nullptr;       // advised to the object's default event point
    DWORD dwAmbientFlags = 0;
    ULONG colorFore = 0;
    ULONG colorBack = 0;
    void* pFont = nullptr;
    void* pUndoMgr = nullptr;
    DWORD dwAppearance = 0;
    LONG lcid = 0;
    void* hpal = nullptr;
    void* pBindHost = nullptr;
};

struct QACONTROL {
    ULONG cbSize = sizeof(QACONTROL);
    DWORD dwMiscStatus = 0;
    DWORD dwViewStatus = 0;
    DWORD dwEventCookie = 0;      // 0 when the event sink was not advised
    DWORD dwPropNotifyCookie = 0; // 0 when the notification sink was not advised
    DWORD dwPointerActivationPolicy = 0;
};

struct IQuickActivate : IUnknown {
    static constexpr IID kIID = com::Guid("{CF51ED10-62FE-11CF-BF86-00A0C9034836}");
    // The container fills `container`, and the object writes its status bits and the advise
    // cookies into `control`.
    virtual HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) = 0;
    virtual HRESULT SetContentExtent(SIZEL* size) = 0;
    virtual HRESULT GetContentExtent(SIZEL* size) = 0;

protected:
    ~IQuickActivate() = default;
};

// The container's side of in-place activation and of a control's focus, as a control tells it.
struct IOleInPlaceSite : IOleWindow {
    static constexpr IID kIID = com::Guid("{00000119-0000-0000-C000-000000000046}");
    using Base = IOleWindow;
    // Asked before the object activates in place.
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    // The object became UI active (its own focus, menus and tools) / stopped being so.
    virtual HRESULT OnUIActivate() = 0;
    // Gives the frame and the document as void**, along with the object's position and clip
    // rectangles.
    virtual HRESULT GetWindowContext(void** frame, void** document, RECT* position, RECT* clip, void* info) = 0;
    virtual HRESULT Scroll(SIZE extent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    // The object reports a new position rectangle to its container.
    virtual HRESULT OnPosRectChange(const RECT* position) = 0;

protected:
    ~IOleInPlaceSite() = default;
};
struct IOleControlSite : IUnknown {
    static constexpr IID kIID = com::Guid("{B196B289-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT OnControlInfoChanged() = 0;
    // TRUE keeps the control in-place active until a matching call with FALSE.
    virtual HRESULT LockInPlaceActive(BOOL lock) = 0;
    virtual HRESULT GetExtendedControl(IDispatch** control) = 0;
    virtual HRESULT TransformCoords(POINTL* himetric, void* container, DWORD flags) = 0;
    virtual HRESULT TranslateAccelerator(MSG* msg, DWORD modifiers) = 0;
    // The control's window gained (TRUE) or lost (FALSE) the keyboard focus.
    virtual HRESULT OnFocus(BOOL gotFocus) = 0;
    virtual HRESULT ShowPropertyFrame() = 0;

protected:
    ~IOleControlSite() = default;
};
// Each alias below is the interface's kIID under its usual IID_ name.
inline constexpr IID IID_IOleInPlaceSite = IOleInPlaceSite::kIID;
inline constexpr IID IID_IOleControlSite = IOleControlSite::kIID;
inline constexpr IID IID_IAdviseSink = IAdviseSink::kIID;

inline constexpr IID IID_IOleWindow = IOleWindow::kIID;
inline constexpr IID IID_IOleInPlaceObject = IOleInPlaceObject::kIID;
inline constexpr IID IID_IOleInPlaceObjectWindowless = IOleInPlaceObjectWindowless::kIID;
inline constexpr IID IID_IOleInPlaceActiveObject = IOleInPlaceActiveObject::kIID;
inline constexpr IID IID_IOleControl = IOleControl::kIID;
inline constexpr IID IID_IDataObject = IDataObject::kIID;
inline constexpr IID IID_IViewObject = IViewObject::kIID;
inline constexpr IID IID_IViewObject2 = IViewObject2::kIID;
inline constexpr IID IID_IViewObjectEx = IViewObjectEx::kIID;
inline constexpr IID IID_IQuickActivate = IQuickActivate::kIID;
inline constexpr IID IID_IProvideClassInfo = IProvideClassInfo::kIID;
