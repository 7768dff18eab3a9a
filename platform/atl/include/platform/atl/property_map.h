// Persistence over a control's property map: the extent and a list of properties, read through the
// object's IDispatch (property get) and loaded through it (property put), so loads take the same
// path, checks and notifications as a script's put.
#pragma once

#include "platform/com/stream.h"

#include <vector>

namespace atl {

struct PropertyEntry {
    const char16_t* name;
    DISPID id;
    VARTYPE vt; // VT_DISPATCH for an object property (the font)
};

struct Extent {
    LONG cx = 0;
    LONG cy = 0;
};

// Writes every property under its name, after "_cx" and "_cy".
HRESULT SaveToBag(IDispatch* self, const std::vector<PropertyEntry>& map, const Extent& extent, IPropertyBag* bag);
// A property the bag lacks keeps its value; one whose value does not take the declared type, or that
// the object's put refuses, is skipped and reported to `log`; the rest load. Fails only for null
// arguments.
HRESULT LoadFromBag(IDispatch* self, const std::vector<PropertyEntry>& map, Extent* extent, IPropertyBag* bag,
                    IErrorLog* log);

// Stream form: "_cx" and "_cy" as two 32-bit little-endian numbers, then each property's value in
// map order as com::WriteVariant writes it.
HRESULT SaveToStream(IDispatch* self, const std::vector<PropertyEntry>& map, const Extent& extent, IStream* stream);
// Reads every value first: a short stream, an unknown or wrong value type, or a broken object record
// fails with E_FAIL (or the reader's error) and changes nothing. Bytes after the map stay unread.
HRESULT LoadFromStream(IDispatch* self, const std::vector<PropertyEntry>& map, Extent* extent, IStream* stream);

} // namespace atl
