// The globe control as its containers see it: the dual interface, its events, the window commands
// and the identifiers of the type library.
#pragma once

#include "platform/com.h"

// These identify the type library, the control class and its event interface to containers, so a
// container built against them finds nothing once any of them changes.
inline constexpr GUID LIBID_ZEQLib = com::Guid("{6CB53B20-3BF1-11D2-AF7A-0040D00029BC}");
inline constexpr CLSID CLSID_ZeqControl = com::Guid("{6CB53B30-3BF1-11D2-AF7A-0040D00029BC}");
inline constexpr IID DIID__IZEQCtlEvents = com::Guid("{6CB53B31-3BF1-11D2-AF7A-0040D00029BC}");

// Dispatch ids of the IZeqControl members as GetIDsOfNames and Invoke use them. A property's get_
// and put_ methods share one id.
constexpr DISPID DISPID_ZEQ_LOADFROMFILE = 1;
constexpr DISPID DISPID_ZEQ_LOADLABELS = 11;
constexpr DISPID DISPID_ZEQ_DISTANCE = 13;
constexpr DISPID DISPID_ZEQ_REDRAW = 14;
constexpr DISPID DISPID_ZEQ_LATITUDE = 15;
constexpr DISPID DISPID_ZEQ_LONGITUDE = 16;
constexpr DISPID DISPID_ZEQ_LABELS = 17;
constexpr DISPID DISPID_ZEQ_GRID = 18;
constexpr DISPID DISPID_ZEQ_SHADOW = 19;
constexpr DISPID DISPID_ZEQ_OBJECT_NAME = 20;
constexpr DISPID DISPID_ZEQ_USER_STRING = 21;
constexpr DISPID DISPID_ZEQ_NUMBER_OF_USER_STRINGS = 22;
constexpr DISPID DISPID_ZEQ_NUMBER_OF_USER_FLOATS = 23;
constexpr DISPID DISPID_ZEQ_USER_FLOAT = 24;
constexpr DISPID DISPID_ZEQ_IS_TRACKING = 25;
constexpr DISPID DISPID_ZEQ_CROSS = 26;
constexpr DISPID DISPID_ZEQ_CROSS_COLOR = 27;
constexpr DISPID DISPID_ZEQ_CROSS_SIZE = 28;

// Event ids live on _IZEQCtlEvents, a separate number space from the method ids, so 1 appears
// again.
constexpr DISPID DISPID_ZEQ_IDENTIFICATION_EVENT = 1; // never fired
constexpr DISPID DISPID_ZEQ_NAVIGATION_EVENT = 2;

// WM_COMMAND identifiers the control's window answers.
constexpr UINT ID_GRID = 0x8000;
// All four ids fit the 16-bit command id that WM_COMMAND carries.
constexpr UINT ID_SHADOW = 0x8001;
constexpr UINT ID_LABELS = 0x8002;
constexpr UINT ID_ABOUT = 0x8003;

// A dual interface: IDispatch plus these methods in vtable order. Callers bind to that order, so a
// new method goes at the end. kIID is the id that QueryInterface is asked for.
struct IZeqControl : IDispatch {
    static constexpr IID kIID = com::Guid("{6CB53B2F-3BF1-11D2-AF7A-0040D00029BC}");
    using Base = IDispatch;
    virtual HRESULT LoadFromFile(BSTR path) = 0;
    virtual HRESULT LoadLabels(BSTR first, BSTR second) = 0;
    // The parameter names give the units: distance in kilometres, latitude and longitude in
    // degrees.
    virtual HRESULT get_distance(double* kilometres) = 0;
    virtual HRESULT put_distance(double kilometres) = 0;
    virtual HRESULT redraw() = 0;
    virtual HRESULT get_latitude(double* degrees) = 0;
    virtual HRESULT put_latitude(double degrees) = 0;
    virtual HRESULT get_longitude(double* degrees) = 0;
    virtual HRESULT put_longitude(double degrees) = 0;
    virtual HRESULT get_labels(LONG* value) = 0;
    virtual HRESULT put_labels(LONG value) = 0;
    virtual HRESULT get_grid(LONG* on) = 0;
    virtual HRESULT put_grid(LONG on) = 0;
    virtual HRESULT get_shadow(LONG* on) = 0;
    virtual HRESULT put_shadow(LONG on) = 0;
    virtual HRESULT get_object_name(BSTR* name) = 0;
    virtual HRESULT get_user_string(LONG index, BSTR* text) = 0;
    // Both counts take an index along with the out value.
    virtual HRESULT get_number_of_user_strings(LONG index, LONG* count) = 0;
    virtual HRESULT get_number_of_user_floats(LONG index, LONG* count) = 0;
    virtual HRESULT get_user_float(LONG index, double* value) = 0;
    virtual HRESULT get_is_tracking(LONG* started) = 0;
    virtual HRESULT get_cross(SHORT* mode) = 0;
    virtual HRESULT put_cross(SHORT mode) = 0;
    // The crosshair's colour and size can only be set through this interface; only the mode can be
    // read.
    virtual HRESULT put_cross_color(OLE_COLOR colour) = 0;
    virtual HRESULT put_cross_size(SHORT size) = 0;

protected:
    // The protected non-virtual destructor keeps callers from deleting through this interface;
    // they release it through IUnknown instead.
    ~IZeqControl() = default;
};
