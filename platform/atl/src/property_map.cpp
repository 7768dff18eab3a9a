/*
 * Saves and restores the properties listed in a PropertyEntry map, together with the extent,
 * either through a property bag or through a stream. Values are read with dispatch property gets
 * and restored with property puts. Saving goes through the map in order after the extent. The
 * stream form writes an 8-byte little-endian extent header and then each value with
 * com::WriteVariant, with no names, so the stream must be loaded with the same map in the same
 * order. A bag load skips names it lacks and passes each property's failure to the error log. A
 * stream load reads and checks every value before it changes anything.
 */
#include "platform/atl/property_map.h"

#include <cstring>

namespace atl {

namespace {

HRESULT GetProperty(IDispatch* self, DISPID id, VARIANT* out)
{
    DISPPARAMS none;
    return self->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr);
}

HRESULT PutProperty(IDispatch* self, DISPID id, VARIANT* value)
{
    // Automation requires a property put's single argument to be named DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS args;
    args.rgvarg = value;
    args.rgdispidNamedArgs = &named;
    args.cArgs = 1;
    args.cNamedArgs = 1;
    return self->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &args, nullptr, nullptr, nullptr);
}

// The two object types are interchangeable, so an entry declared VT_DISPATCH accepts a VT_UNKNOWN
// value and the reverse.
bool IsObjectType(VARTYPE vt) { return vt == VT_DISPATCH || vt == VT_UNKNOWN; }

// The property's current value in its declared type.
HRESULT ReadCurrent(IDispatch* self, const PropertyEntry& e, com::Variant* value)
{
    com::Variant got;
    HRESULT hr = GetProperty(self, e.id, &got);
    if (FAILED(hr))
        return hr;
    if (IsObjectType(e.vt) && IsObjectType(got.vt)) {
        *value = std::move(got);
        return S_OK;
    }
    if (got.vt == e.vt) {
        *value = std::move(got);
        return S_OK;
    }
    // Other types are coerced, e.g. a VT_I4 value 5 for a VT_BSTR entry becomes the text "5". A
    // conversion that fails returns its HRESULT.
    return VariantChangeType(value, &got, 0, e.vt);
}

void Report(IErrorLog* log, const char16_t* name, HRESULT hr)
{
    if (!log)
        return;
    EXCEPINFO info;
    info.scode = hr;
    log->AddError(name, &info);
}

HRESULT ReadExact(IStream* stream, void* buffer, ULONG size)
{
    ULONG got = 0;
    HRESULT hr = stream->Read(buffer, size, &got);
    if (FAILED(hr))
        return hr;
    // A short read fails with E_FAIL, so a truncated stream is never taken as a whole header.
    return got == size ? S_OK : E_FAIL;
}

LONG Le32(const uint8_t* b)
{
    // Assembled little-endian whatever the host's byte order, e.g. bytes 10 27 00 00 (hex) give
    // 10000.
    return LONG(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

} // namespace

HRESULT SaveToBag(IDispatch* self, const std::vector<PropertyEntry>& map, const Extent& extent, IPropertyBag* bag)
{
    if (!self || !bag)
        return E_POINTER;
    com::Variant cx = com::Variant::I4(extent.cx);
    com::Variant cy = com::Variant::I4(extent.cy);
    HRESULT hr = bag->Write(u"_cx", &cx);
    if (SUCCEEDED(hr))
        hr = bag->Write(u"_cy", &cy);
    // The failure check sits at the top of the loop. A failed extent write therefore stops before
    // any property, and the last entry's failure falls through to the return.
    for (const PropertyEntry& e : map) {
        if (FAILED(hr))
            return hr;
        com::Variant value;
        hr = ReadCurrent(self, e, &value);
        if (SUCCEEDED(hr))
            hr = bag->Write(e.name, &value);
    }
    return hr;
}

HRESULT LoadFromBag(IDispatch* self, const std::vector<PropertyEntry>& map, Extent* extent, IPropertyBag* bag,
                    IErrorLog* log)
{
    if (!self || !bag || !extent)
        return E_POINTER;
    com::Variant cx, cy;
    // The preset type tells the bag what is wanted. A returned value is used only if it is still
    // VT_I4; otherwise the extent keeps its value.
    cx.vt = VT_I4;
    cy.vt = VT_I4;
    if (SUCCEEDED(bag->Read(u"_cx", &cx, log)) && cx.vt == VT_I4)
        extent->cx = cx.lVal;
    if (SUCCEEDED(bag->Read(u"_cy", &cy, log)) && cy.vt == VT_I4)
        extent->cy = cy.lVal;
    for (const PropertyEntry& e : map) {
        com::Variant value;
        value.vt = e.vt;
        HRESULT hr = bag->Read(e.name, &value, log);
        if (hr == E_INVALIDARG)
            continue; // not in the bag: the property keeps its value
        // The bag may return a different type. Apart from the two object types, such a value is
        // refused and logged instead of being put.
        if (SUCCEEDED(hr) && !(value.vt == e.vt || (IsObjectType(e.vt) && IsObjectType(value.vt))))
            hr = DISP_E_TYPEMISMATCH;
        if (SUCCEEDED(hr))
            hr = PutProperty(self, e.id, &value);
        if (FAILED(hr))
            Report(log, e.name, hr);
    }
    // Once the pointers are checked the result is always S_OK; per-property failures reach only
    // the log.
    return S_OK;
}

HRESULT SaveToStream(IDispatch* self, const std::vector<PropertyEntry>& map, const Extent& extent, IStream* stream)
{
    if (!self || !stream)
        return E_POINTER;
    uint8_t head[8];
    for (int i = 0; i < 4; ++i) {
        // Low byte first, the layout Le32 reads back.
        head[i] = uint8_t(uint32_t(extent.cx) >> (8 * i));
        head[4 + i] = uint8_t(uint32_t(extent.cy) >> (8 * i));
    }
    ULONG written = 0;
    HRESULT hr = stream->Write(head, sizeof head, &written);
    // A short write counts as a full medium.
    if (SUCCEEDED(hr) && written != sizeof head)
        hr = STG_E_MEDIUMFULL;
    for (const PropertyEntry& e : map) {
        if (FAILED(hr))
            return hr;
        com::Variant value;
        hr = ReadCurrent(self, e, &value);
        if (SUCCEEDED(hr))
            hr = com::WriteVariant(stream, value);
    }
    return hr;
}

HRESULT LoadFromStream(IDispatch* self, const std::vector<PropertyEntry>& map, Extent* extent, IStream* stream)
{
    if (!self || !stream || !extent)
        return E_POINTER;
    uint8_t head[8];
    HRESULT hr = ReadExact(stream, head, sizeof head);
    if (FAILED(hr))
        return hr;
    // All values are read and type-checked first, so a mismatch or a short stream returns before
    // the extent or any property changes.
    std::vector<com::Variant> values(map.size());
    for (size_t i = 0; i < map.size(); ++i) {
        hr = com::ReadVariant(stream, &values[i]);
        if (FAILED(hr))
            return hr;
        VARTYPE want = map[i].vt;
        VARTYPE got = values[i].vt;
        if (!(got == want || (IsObjectType(want) && IsObjectType(got))))
            return E_FAIL;
    }
    extent->cx = Le32(head);
    extent->cy = Le32(head + 4);
    for (size_t i = 0; i < map.size(); ++i) {
        // Values already checked against their types; a put that still refuses (a stock edit the
        // container declines) leaves that one property as it was.
        PutProperty(self, map[i].id, &values[i]);
    }
    // The puts' results are ignored, and the load succeeds once every value has passed its check.
    return S_OK;
}

} // namespace atl
