// The test-only server module's class, as its clients see it: one dual interface with two
// properties and one method, and one event.
#pragma once

#include "platform/com.h"

inline constexpr CLSID CLSID_TestWidget = com::Guid("{3F1C2A10-5B7E-4C2D-9E4F-1A2B3C4D5E60}");
inline constexpr GUID LIBID_TestWidgetLib = com::Guid("{3F1C2A11-5B7E-4C2D-9E4F-1A2B3C4D5E60}");
inline constexpr IID DIID_ITestWidgetEvents = com::Guid("{3F1C2A13-5B7E-4C2D-9E4F-1A2B3C4D5E60}");

constexpr DISPID DISPID_WIDGET_CAPTION = 0; // the default member
constexpr DISPID DISPID_WIDGET_LEVEL = 2;
constexpr DISPID DISPID_WIDGET_DESCRIBE = 3;
constexpr DISPID DISPID_WIDGET_LEVELCHANGED = 1; // event

struct ITestWidget : IDispatch {
    static constexpr IID kIID = com::Guid("{3F1C2A12-5B7E-4C2D-9E4F-1A2B3C4D5E60}");
    using Base = IDispatch;
    virtual HRESULT get_Caption(BSTR* caption) = 0;
    virtual HRESULT put_Caption(BSTR caption) = 0;
    // Level: 0 or more (E_INVALIDARG below); a put asks the property-notify sinks first, tells them
    // afterwards, and fires LevelChanged(level).
    virtual HRESULT get_Level(LONG* level) = 0;
    virtual HRESULT put_Level(LONG level) = 0;
    // "<caption> <count> <factor><suffix>", upper-cased when `upper`; suffix optional.
    virtual HRESULT Describe(SHORT count, double factor, VARIANT_BOOL upper, VARIANT suffix, BSTR* text) = 0;

protected:
    ~ITestWidget() = default;
};
